#pragma once

#include "ReportExport.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

class QPainter;

namespace talix::report {

class Page;
struct PageResources;

// The moment pages are printed at, for the items that print the current date or time
// (a preview printed an hour after it was made prints the hour it is printed at). Keeps
// the texts it made for the second it is set to.
class TALIXREPORT_EXPORT PrintClock {
public:
    PrintClock();
    ~PrintClock();
    void set(const QDateTime& now); // kept to the second
    // The text of clock item `clock` of `resources` at that moment.
    const QString& text(const PageResources& resources, int clock);

private:
    QDateTime m_now;
    const PageResources* m_resources = nullptr;
    std::vector<QString> m_texts;
    std::vector<bool> m_made;
};

// Paints one page, for every device: the painter's transform must map millimetres (from
// the paper's top-left corner) to the device; see millimetreTransform. The painter's state
// is left as it was found.
TALIXREPORT_EXPORT void paint(QPainter& painter, const Page& page);
// The same, skipping what lies outside `visibleMm` (a screen showing part of a page).
TALIXREPORT_EXPORT void paint(QPainter& painter, const Page& page, const QRectF& visibleMm);
// The page as printed at the moment `clock` is set to.
TALIXREPORT_EXPORT void paint(QPainter& painter, const Page& page, PrintClock& clock);

// Millimetres to device units for a device of the given resolution (dots per inch).
TALIXREPORT_EXPORT QTransform millimetreTransform(double dpiX, double dpiY);

} // namespace talix::report
