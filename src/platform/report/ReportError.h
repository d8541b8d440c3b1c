#pragma once

#include "ReportExport.h"

#include <QString>
#include <stdexcept>

namespace talix::report {

// A failure of the report engine: a layout that does not load, a field the data source
// lacks, no printer, a PDF that cannot be written. what() holds the same text in UTF-8.
class TALIXREPORT_EXPORT ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A print that did not go out as asked: the printer and why, in words for the clerk.
class TALIXREPORT_EXPORT PrintError : public ReportError {
public:
    PrintError(const QString& printer, const QString& message);
    const QString& printer() const { return m_printer; }

private:
    QString m_printer;
};

} // namespace talix::report
