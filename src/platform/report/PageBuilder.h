#pragma once

#include "RenderedReport.h"

namespace talix::report {

// Collects the display list of one page while the engine lays it out.
class PageBuilder {
public:
    PageBuilder(int number, QSizeF sizeMm, std::shared_ptr<PageResources> resources);

    // Colours are ids of PageResources::internColor, interned once per item before the run.
    void addText(const QRectF& box, double dx, int font, quint16 color, QStringView text, bool clip);
    void addRect(const QRectF& area, quint16 color);
    void addImage(const QRectF& target, const QRectF& source, int image);

    std::shared_ptr<const Page> finish();

private:
    std::shared_ptr<Page> m_page;
    std::shared_ptr<PageResources> m_resources;
};

} // namespace talix::report
