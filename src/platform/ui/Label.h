#pragma once

#include "Control.h"

#include <QLabel>

namespace talix::ui {

// A caption on the form; never takes the focus.
class TALIXUI_EXPORT Label : public Control<QLabel> {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    // The caption as written ("&Nome"); shown without the accelerator marker.
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

private:
    QString m_caption;
    bool m_autoSize = true;
};

// A picture from the resources (or a file); "stretch" scales it to the control.
class TALIXUI_EXPORT Image : public Control<QLabel> {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);
    QString picture() const { return m_picture; }
    // False when the picture could not be read (the control then shows nothing).
    bool setPicture(const QString& path);

private:
    QString m_picture;
};

} // namespace talix::ui
