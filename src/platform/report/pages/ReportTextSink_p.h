#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringView>
#include <QTransform>

namespace talix::report {

class FontTable;

// A paint engine that takes report text as it is. Report text needs no shaping: its
// widths are sums of glyph advances (see FontTable), so an engine that writes glyphs
// itself can skip the shaping QPainter::drawText does first, which costs more than the
// writing. The paint routine hands text to such an engine directly, everything else
// still goes through the painter.
class ReportTextSink {
public:
    virtual ~ReportTextSink() = default;
    // `origin`: the start of the baseline in the painter's logical units; `toDevice`: the
    // painter's combined transform; `font`: the id in `fonts` of the face that draws every
    // character of the text, at its size; `clip`: a clip rectangle in logical units, or null.
    virtual void drawReportText(const QTransform& toDevice, const QPointF& origin, QStringView text, int font,
                                const FontTable& fonts, const QColor& color, const QRectF* clip) = 0;
    // Where a page holds the mark of a deferred part (DisplayItem::Deferred): only engines
    // that write pages before the run ends get such pages.
    virtual void drawDeferred(int part) = 0;
    // An entry of the document's outline (DisplayItem::OutlineEntry): `at` in device units.
    virtual void addOutlineEntry(const QPointF& at, int level, QStringView title) = 0;
};

} // namespace talix::report
