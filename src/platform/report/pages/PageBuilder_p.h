#pragma once

#include "RenderedReport.h"

namespace talix::report {

// Collects the display list of one page while the engine lays it out.
class PageBuilder {
public:
    PageBuilder(int number, QSizeF sizeMm, std::shared_ptr<PageResources> resources);

    // Colours are ids of PageResources::internColor, interned once per item before the run.
    // `clock`: the index in PageResources::clocks of the item the text is the current date
    // or time of, or -1 (a text drawn in faces of its font's fallback is printed as laid out).
    void addText(const QRectF& box, double dx, int font, quint16 color, QStringView text, bool clip, int clock = -1);
    void addRect(const QRectF& area, quint16 color);
    void addImage(const QRectF& target, const QRectF& source, int image);
    // For text made in place: append to textBuffer(), then addBufferedText() with where
    // it starts; the text runs to the buffer's end. Texts are measured by the font table
    // before they are added (that decides the faces of characters the font lacks).
    QString& textBuffer() { return m_text; }
    void addBufferedText(const QRectF& box, double dx, int font, quint16 color, qsizetype start, bool clip,
                         int clock = -1);
    // A text whose words are known only later (the page count of a report laid out in one
    // pass): an empty text item, and its background when it has one, kept in drawing order
    // and filled in by fillText() once known. Return the item's index in the page.
    size_t addTextPlaceholder(int font, quint16 color);
    size_t addRectPlaceholder(quint16 color);
    // The same for a page written out before the run ends: a mark, in drawing order, where
    // the run's deferred part `part` is drawn once the run is done.
    void addDeferred(int part);
    // An entry of the document's outline of depth `level` pointing at `at` (mm).
    void addOutlineEntry(const QPointF& at, int level, QStringView title);

    std::shared_ptr<const Page> finish();
    // The page being built, for filling its placeholders in after finish().
    std::shared_ptr<Page> page() const { return m_page; }

    // Only while no one else reads the page: before the report holding it is handed out.
    static void fillText(Page& page, size_t index, const QRectF& box, double dx, int font, QStringView text, bool clip);
    static void fillRect(Page& page, size_t index, const QRectF& area);

private:
    // dx: where the text starts right of the box's left edge; dy: below the box's top.
    void pushText(const QRectF& box, double dx, double dy, int font, quint16 color, qsizetype start, qsizetype length,
                  bool clip);

    std::shared_ptr<Page> m_page;
    std::shared_ptr<PageResources> m_resources;
    std::vector<DisplayItem>& m_items; // the resources' building buffers
    QString& m_text;
};

} // namespace talix::report
