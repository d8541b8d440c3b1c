#pragma once

#include "ReportExport.h"

#include <QRectF>
#include <QTransform>

class QPainter;

namespace talix::report {

class Page;

// Paints one page, for every device: the painter's transform must map millimetres (from
// the paper's top-left corner) to the device; see millimetreTransform. The painter's state
// is left as it was found.
TALIXREPORT_EXPORT void paint(QPainter& painter, const Page& page);
// The same, skipping what lies outside `visibleMm` (a screen showing part of a page).
TALIXREPORT_EXPORT void paint(QPainter& painter, const Page& page, const QRectF& visibleMm);

// Millimetres to device units for a device of the given resolution (dots per inch).
TALIXREPORT_EXPORT QTransform millimetreTransform(double dpiX, double dpiY);

} // namespace talix::report
