#pragma once

#include <QPaintDevice>
#include <QSizeF>
#include <QString>
#include <memory>

class QIODevice;

namespace talix::report {

class PdfEngine;
struct PdfMetadata;

// A paint device that writes a PDF file as it is painted, page by page, with its
// TrueType fonts embedded as subsets. Device units are PDF points (72 per inch), y down.
//
// Qt's own PDF writer positions every glyph with its own operator, which makes dense
// report pages cost over a microsecond per glyph; this device writes one text operator
// per string and streams each page out when the next begins. It supports what report
// pages use: filled rectangles and paths, text, images and rectangular clips.
class PdfDevice : public QPaintDevice {
public:
    // `out` must be open for writing and outlive the device.
    PdfDevice(QIODevice* out, QSizeF pageSizePoints);
    ~PdfDevice() override;

    // The document information; before the painter ends.
    void setMetadata(const PdfMetadata& metadata);
    // Ends the current page and starts the next; call between pages while painting.
    void newPage();
    // Deferred parts (see DisplayItem::Deferred), after the last page: what is painted
    // between these two is part `part`. Every part a page refers to must be painted.
    void beginPart(int part);
    void endPart();
    // False when writing to the output failed; valid after the painter has ended.
    bool ok() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<PdfEngine> m_engine;
    QSizeF m_size;
};

} // namespace talix::report
