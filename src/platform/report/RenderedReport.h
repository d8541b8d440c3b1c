#pragma once

#include "FontTable.h"
#include "ReportExport.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace talix::report {

// One drawing command of a rendered page. Coordinates are millimetres from the paper's
// top-left corner. Kept small (28 bytes): a 100,000-line report holds about a million.
struct DisplayItem {
    // Deferred: a part of the page known only when the run ends (the page count of a run
    // written straight to a file); `text` is its index in the run's deferred parts.
    // OutlineEntry: where an entry of the document's outline points (x, y: the top-left of
    // the band that starts it); `text` and `length` hold its title as for a Text, `font` its
    // depth (0: outermost). Nothing is drawn.
    enum Kind : quint8 { Text, Rect, Image, Deferred, OutlineEntry };
    enum Flag : quint8 {
        Clip = 1,
        Later = 2, // Text: filled in after the page was finished; `text` indexes Page's later texts
        // Text: the current date or time, which a page printed later prints as of then; the
        // bits from kClockShift on hold its index in PageResources::clocks.
        Clock = 4,
    };
    static constexpr int kClockShift = 3;
    static constexpr int kMaxClocks = 0xFF >> kClockShift; // more items of a report print their laid-out time
    int clock() const { return flags & Clock ? flags >> kClockShift : -1; }

    float x = 0, y = 0; // Text: where the text starts, at the top of its line; Rect: top-left
    float w = 0;        // Text: width of its box; Rect: width
    union {
        float h = 0; // Rect: height
        float dx;    // Text: how far right of its box's left edge the text starts
    };
    quint32 text = 0;   // Text: offset in the page's text; Image: index in Page::images()
    quint16 length = 0; // Text: number of UTF-16 units
    quint16 font = 0;   // Text: id in the report's FontTable
    quint16 color = 0;  // Text, Rect: index in PageResources::colors
    Kind kind = Text;
    quint8 flags = 0; // Text: Clip to the box (x - dx, y, w, line height)
};
static_assert(sizeof(DisplayItem) == 28, "display items are the bulk of a report's memory");

// An image placed on a page: the part `source` of the picture drawn into `target` (mm).
struct ImageItem {
    QRectF target;
    QRectF source;
    int image = 0; // index in PageResources::images
};

class PageArena;

// An item that prints the current date or time, as the painter needs it to print the
// moment a page is printed at (see PrintClock).
struct ClockItem {
    SystemVariable variable = SystemVariable::DateTime; // Date, Time or DateTime
    QString displayFormat;
    Alignment alignment = Alignment::Left;
    bool clipsWhenWider = false; // a fixed box that cuts a text wider than itself

    friend bool operator==(const ClockItem&, const ClockItem&) = default;
    // The item's text at `now`.
    TALIXREPORT_EXPORT QString textAt(const QDateTime& now) const;
};

// What the pages of one report share: fonts and pictures, stored once, and the memory
// their display lists are kept in.
struct PageResources {
    PageResources();
    ~PageResources();
    PageResources(const PageResources&) = delete;
    PageResources& operator=(const PageResources&) = delete;

    FontTable fonts;
    std::vector<QImage> images;
    QHash<qint64, int> imageIds; // QImage::cacheKey -> index, so a logo is embedded once
    std::vector<QRgb> colors;
    std::unique_ptr<PageArena> arena;
    // Off when pages are written out and dropped one by one: each page then owns its
    // display list, freed with it.
    bool keepPagesInArena = true;
    // The page being laid out collects here (one at a time); finished, it is copied into
    // the arena and these are reused.
    std::vector<DisplayItem> buildingItems;
    QString buildingText;

    std::vector<ClockItem> clocks;

    int internImage(const QImage& image);
    quint16 internColor(QRgb color);
    int internClock(const ClockItem& clock); // -1 when there are kMaxClocks already
};

// One laid-out page: an immutable display list. Painted by paint() in PagePainter.h.
class TALIXREPORT_EXPORT Page {
public:
    int number() const { return m_number; } // 1-based
    QSizeF sizeMm() const { return m_size; }
    std::span<const DisplayItem> items() const { return {m_items, m_itemCount}; }
    const std::vector<ImageItem>& images() const { return m_images; }
    QStringView textOf(const DisplayItem& item) const
    {
        if (item.flags & DisplayItem::Later) [[unlikely]]
            return m_laterTexts[item.text];
        return QStringView(m_text + item.text, item.length);
    }
    const PageResources& resources() const { return *m_resources; }

    // The texts of the page in drawing order, one per line (for tests and search).
    QStringList texts() const;

private:
    friend class PageBuilder;
    int m_number = 0;
    QSizeF m_size;
    DisplayItem* m_items = nullptr; // in the resources' arena
    size_t m_itemCount = 0;
    const char16_t* m_text = nullptr; // in the resources' arena
    std::vector<ImageItem> m_images;
    std::vector<QString> m_laterTexts;
    std::vector<DisplayItem> m_ownItems; // where m_items points when not in the arena
    std::u16string m_ownText;
    std::shared_ptr<const PageResources> m_resources;
};

class DataSource;
class ReportEngine;
struct RunState;

// The pages of one run of a report. A report generated for the screen lays its pages
// out when they are first asked for (the page count is known from the counting pass);
// its data source must then stay open and unmoved until complete() or until this object
// is released. Printer and PDF output always receive a complete report.
class TALIXREPORT_EXPORT RenderedReport {
public:
    ~RenderedReport();
    RenderedReport(const RenderedReport&) = delete;
    RenderedReport& operator=(const RenderedReport&) = delete;

    int pageCount() const { return m_pageCount; }
    QSizeF pageSizeMm() const { return m_pageSize; }
    const QString& documentName() const { return m_documentName; }
    // The layout's document information, with the items it names filled in from the first row.
    const DocumentInfo& documentInfo() const { return m_info; }

    // 0-based. Lays out the pages up to this one when needed; throws ReportError when that
    // fails (for example the data source was closed meanwhile, or the database failed when
    // the query was run again); from then on every page not laid out throws the same.
    std::shared_ptr<const Page> page(int index);
    bool isComplete() const { return !m_engine && m_failure.isEmpty(); }
    int laidOutPages() const { return int(m_pages.size()); }
    // Lays out every remaining page and releases the data source; throws like page().
    void complete();

private:
    friend class Report;
    RenderedReport();
    void pull(int pages);
    void layOut(int pages);
    void stop(const QString& failure);

    std::vector<std::shared_ptr<const Page>> m_pages;
    int m_pageCount = 0;
    QSizeF m_pageSize;
    QString m_documentName;
    DocumentInfo m_info;
    std::shared_ptr<PageResources> m_resources;
    std::shared_ptr<RunState> m_run;    // its source and cancel flag
    std::unique_ptr<DataSource> m_rows; // what m_engine reads, when not the run's source
    std::unique_ptr<ReportEngine> m_engine;
    QString m_failure;
};

} // namespace talix::report
