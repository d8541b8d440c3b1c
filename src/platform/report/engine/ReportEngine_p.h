#pragma once

#include "DataSource.h"
#include "RenderedReport.h"
#include "ReportLayout.h"

#include <QDateTime>
#include <atomic>
#include <memory>

namespace talix::report {

// Lays the rows of a data source out in the bands of a layout, page by page. The same
// code runs both passes: the counting pass (buildPages off) makes every break decision and
// only counts pages; the second pass builds display lists with the count printed. A run
// that needs no page count before its end (print, PDF) is one pass with pageCountLater.
class ReportEngine {
public:
    struct Options {
        bool buildPages = true;
        int pageCount = 0; // printed by pageCount / pageNofM items
        // One pass: pageCount is not known yet; the items that print it are filled in
        // when the last page is done.
        bool pageCountLater = false;
        // With pageCountLater, for pages written out before the run ends: the items that
        // print the count become deferred parts (see takeDeferredParts), and finished pages
        // are never changed again.
        bool deferPageCount = false;
        QDateTime now; // printed by date and time items
        const std::atomic<bool>* cancel = nullptr;
    };

    ReportEngine(std::shared_ptr<const ReportLayout> layout, DataSource& source,
                 std::shared_ptr<PageResources> resources, Options options);
    ~ReportEngine();

    // Moves the source to its first row, checks every field name against it and starts
    // the first page. Throws ReportError naming the item and JSON path of a field the
    // source lacks.
    void start();
    // Processes one row, or finishes the report after the last; false when finished or
    // cancelled.
    bool step();
    bool cancelled() const;
    int pagesStarted() const;
    // After start(): the layout's document information, with the items it names filled in
    // from the first row.
    const DocumentInfo& documentInfo() const;
    std::vector<std::shared_ptr<const Page>> takePages();
    // After the run: the deferred parts, by the index their marks carry; each a page of
    // its own that holds only that part.
    std::vector<std::shared_ptr<const Page>> takeDeferredParts();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace talix::report
