#pragma once

#include "UiExport.h"

#include <QString>
#include <exception>
#include <stdexcept>

namespace talix::ui {

// Ends the current action without any message: the application's exception handling
// swallows it and never hands it to the exception hook.
class TALIXUI_EXPORT EAbort : public std::exception {
public:
    const char* what() const noexcept override;
};

// Throws EAbort. A handler shows its own information box first, then calls this.
[[noreturn]] TALIXUI_EXPORT void abortSilently();

// A form resource that cannot be loaded. Names the resource ("TF_Single_Form5") and the
// JSON path of the faulty entry ("components[2].events.OnClick").
class TALIXUI_EXPORT ResourceError : public std::runtime_error {
public:
    ResourceError(const QString& resource, const QString& path, const QString& message);

    const QString& resource() const { return m_resource; }
    const QString& path() const { return m_path; }
    const QString& message() const { return m_message; }

private:
    QString m_resource;
    QString m_path;
    QString m_message;
};

// Misuse of a form or of one of its components by the program: an unknown component
// name, a modal show of a window that is already visible, a handler of the wrong kind.
class TALIXUI_EXPORT FormError : public std::runtime_error {
public:
    explicit FormError(const QString& message);
};

} // namespace talix::ui
