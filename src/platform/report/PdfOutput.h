#pragma once

#include "ReportExport.h"
#include "ReportLayout.h"

#include <QString>
#include <functional>

namespace talix::report {

class RenderedReport;

struct PdfOptions {
    // Each text that is not empty takes the place of the report's own (its layout's document
    // information, made from its first row; the title falls back to the document name).
    DocumentInfo info;
    QString creator; // empty: this program's name and version
    // Called after each page (1-based) with the page count; returning false cancels. A
    // report written by its PDF device learns the count with its last page: 0 before.
    std::function<bool(int page, int pageCount)> progress;
};

// Writes every page of the report to a PDF file with its fonts embedded. The file is
// written under a temporary name in the same folder and renamed when complete, so a
// failure or a cancel leaves an existing file as it was. Returns false when cancelled;
// throws ReportError when the file cannot be written.
TALIXREPORT_EXPORT bool writePdf(RenderedReport& report, const QString& fileName, const PdfOptions& options = {});

} // namespace talix::report
