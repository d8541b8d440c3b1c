#pragma once

#include "PdfOutput.h"

#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

namespace talix::report {

class Page;
class PageSequence;

// The pages of a PDF file and what the writer must know of them beforehand.
struct PdfPages {
    PageSequence& pages;
    QSizeF pageSizeMm;
    QString documentName;
    DocumentInfo info; // made from the first row
    // For progress: the page count, or 0 while it is not known (pages written as they are
    // laid out learn it with their last page).
    std::function<int()> pageCount;
    // Asked once after the last page, for the deferred parts the pages refer to.
    std::function<std::vector<std::shared_ptr<const Page>>()> deferredParts;
};

// Writes the pages to the file as they come, under a temporary name renamed when
// complete; see writePdf.
bool writePdfPages(const PdfPages& source, const QString& fileName, const PdfOptions& options);

} // namespace talix::report
