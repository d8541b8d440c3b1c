#include "output/PageLoop_p.h"

#include "PagePainter.h"
#include "RenderedReport.h"

#include <QPainter>

namespace talix::report {

bool paintPages(QPainter& painter, PageSequence& pages, const QTransform& toDevice,
                const std::function<void()>& startPage, const std::function<bool(int page)>& progress)
{
    int painted = 0;
    PrintClock clock;
    while (const std::shared_ptr<const Page> page = pages.next()) {
        if (painted > 0)
            startPage();
        painter.setTransform(toDevice);
        // The date and time a page prints are when it is printed, not when it was laid out.
        clock.set(QDateTime::currentDateTime());
        paint(painter, *page, clock);
        ++painted;
        if (progress && !progress(painted))
            return false;
    }
    return !pages.cancelled();
}

} // namespace talix::report
