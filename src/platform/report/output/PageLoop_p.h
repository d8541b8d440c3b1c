#pragma once

#include <QTransform>
#include <functional>
#include <memory>

class QPainter;

namespace talix::report {

class Page;

// The pages an output paints, one at a time, in order.
class PageSequence {
public:
    virtual ~PageSequence() = default;
    // The next page, or null after the last (or when the run was cancelled). Throws
    // ReportError.
    virtual std::shared_ptr<const Page> next() = 0;
    // Whether the pages stopped because their run was cancelled.
    virtual bool cancelled() const { return false; }
};

// The one loop of every output: for each page, start it (`startPage`, from the second page
// on), paint it through `toDevice` (millimetres to device units), report it to `progress`
// (1-based; false cancels) and let it go. Items printing the current date or time print
// the moment their page is painted. False when cancelled, by `progress` or in the
// run making the pages; the painter stays active.
bool paintPages(QPainter& painter, PageSequence& pages, const QTransform& toDevice,
                const std::function<void()>& startPage, const std::function<bool(int page)>& progress);

} // namespace talix::report
