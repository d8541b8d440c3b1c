#pragma once

#include "engine/ReportEngine_p.h"
#include "pages/PageBuilder_p.h"

#include "text/NumberFormat.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <optional>

namespace talix::report {

// The state of one run of the engine and its steps, in files by job: FieldBinding.cpp
// (fields to columns, reading a row), ItemEmitting.cpp (measuring bands, items to display
// items), PageFlow.cpp (pages, columns, bands that move or split), GroupsAndSums.cpp (group
// breaks, sums, the end of the run).
struct ReportEngine::Private {
    static constexpr double kPointInMm = 25.4 / 72;
    // Positions closer than this are the same; it absorbs rounding of designed sizes.
    static constexpr double kEpsilon = 1e-6;

    struct ItemInfo {
        int font = -1;
        int slot = -1;         // value slot of its field
        int calc = -1;         // index in Private::calcs
        quint16 textColor = 0; // ids in PageResources::colors
        quint16 backColor = 0;
        quint16 lineColor = 0;
        int clock = -1; // an item printing the current date or time: its PageResources::clocks index
        // Text items: how far the band is free of other items beside the box, on its left
        // and on its right (mm): where a number too wide for its box may still run.
        double roomLeft = 0;
        double roomRight = 0;
        talix::text::NumberFormat numberFormat; // its display format, parsed once
        // The last date text made, for the value it was made of: dates repeat on every page
        // (an invoice's dates in the page header, the printing date in the footer), and
        // formatting one costs more than laying out a line.
        struct {
            bool valid = false;
            QDate date;
            QTime time;
            QString text;
        } mutable lastDate;
    };

    struct BandInfo {
        std::vector<ItemInfo> items;
        bool hasStretchingMemo = false;
    };

    struct Calc {
        const ReportItem* item;
        int slot;
        int resetGroup; // -1: never
        double sum = 0;
        qint64 count = 0;
    };

    // A band measured for one row: its height and the wrapped lines of its memos.
    struct Measured {
        double height = 0;
        std::vector<QStringList> memoLines; // per item; empty when the band has no memo
    };

    std::shared_ptr<const ReportLayout> layout;
    DataSource& source;
    std::shared_ptr<PageResources> resources;
    Options options;

    // A report has a handful of bands: a short list beats hashing their addresses.
    std::vector<std::pair<const Band*, BandInfo>> bandInfos;
    std::vector<Calc> calcs;
    std::vector<int> slotColumn;  // slot -> data source column
    std::vector<int> slotsToRead; // slots read on every row in this pass
    std::vector<int> groupSlot;   // group -> slot of its break field
    // The row at hand, the one printed before it (group footers print its values) and the
    // one after it, read ahead so that the last line of a group knows it is the last.
    std::vector<QVariant> current, previous, upcoming;
    bool haveCurrent = false;
    bool haveUpcoming = false;
    std::vector<QVariant> groupKey;
    std::vector<bool> groupActive;

    // geometry
    double paperWidth = 0, paperHeight = 0;
    double bodyTop = 0, bodyBottom = 0;
    double columnWidth = 0;
    // flow state
    std::unique_ptr<PageBuilder> page;
    std::vector<std::shared_ptr<const Page>> finished;
    int pageNumber = 0;
    int column = 0;
    double y = 0;
    double columnTop = 0;
    bool pageHasBody = false;
    bool firstRow = true;
    bool done = false;
    DocumentInfo documentInfo; // the layout's, with the items it names filled in from the first row
    bool wasCancelled = false;

    Private(std::shared_ptr<const ReportLayout> l, DataSource& s, std::shared_ptr<PageResources> r, Options o)
        : layout(std::move(l))
        , source(s)
        , resources(std::move(r))
        , options(std::move(o))
    {
    }

    const ReportLayout& L() const { return *layout; }

    [[noreturn]] void fail(const QString& path, const QString& what) const;

    // ---------------------------------------------------------------- preparation

    int slotFor(const QString& field, const QString& path, QHash<QString, int>& slotByName);

    void prepare();

    static bool printed(const Band& band) { return band.present && band.visible; }

    const BandInfo& infoOf(const Band& band) const;

    // Reads the source's current row into `row`.
    void readRow(std::vector<QVariant>& row);
    // From the first row on: the source one row ahead of `current`.
    void startRows();
    void nextRow();

    // The text an item prints for these values, as a text of its own; empty for lines and
    // pictures.
    QString printedText(const ReportItem& item, const std::vector<QVariant>& values) const;
    // A text naming items in braces, with what they print for these values.
    QString withItemTexts(QStringView text, const std::vector<QVariant>& values) const;
    // What an outline entry at this band says (see Band::outlineText).
    QString outlineTextOf(const Band& band, const std::vector<QVariant>& values) const;

    // ---------------------------------------------------------------- measuring

    Measured measure(const Band& band, const std::vector<QVariant>& values) const;

    // The top and bottom (band-relative) of everything printed in the band, so that a band
    // taller than a page is cut between lines, never through one.
    std::vector<std::pair<double, double>> fragments(const Band& band, const Measured& m) const;

    // ---------------------------------------------------------------- emitting

    // The text an item prints: a view of a caption or of a text value as it stands (no
    // copy: most cells of a report are texts), or of `scratch` holding what was made.
    QStringView itemText(const ReportItem& item, const ItemInfo& info, const std::vector<QVariant>& values,
                         QString& scratch) const;

    static bool printsNow(const ReportItem& item);

    // The text of a date, made only when it differs from the one the item printed last;
    // the text depends on the date and the time of day alone.
    template<typename Make>
    static QStringView dateText(const ItemInfo& info, QDate date, QTime time, Make make)
    {
        auto& last = info.lastDate;
        if (!last.valid || last.date != date || last.time != time) {
            last.text = make();
            last.date = date;
            last.time = time;
            last.valid = true;
        }
        return last.text;
    }

    QString systemVariableText(const ReportItem& item, int number) const;

    QString madeText(const ReportItem& item, const ItemInfo& info, const std::vector<QVariant>& values) const;

    struct Placement {
        double dx = 0;
        double dy = 0; // below the box's top: a narrower number keeps its line's baseline
        int font = -1; // the font the text is drawn with
        bool clip = false;
        QRectF background; // of an opaque item
    };

    // The smallest size a number is drawn at to fit its box, as a share of its font's size.
    static constexpr double kNarrowestNumber = 0.75;

    // Where a text goes in its box: the same measured width decides alignment, clipping
    // and the background of an automatically sized item. A number is never cut (an amount
    // missing its leading digits is a wrong amount) nor printed over another item: one
    // wider than its box is drawn in a smaller size of its font, down to kNarrowestNumber;
    // wider still, it runs out of its box on the side away from its alignment, into the
    // room the band leaves free there, and is drawn smaller only when even that is not
    // enough. Other texts are clipped to the box.
    Placement place(const ReportItem& item, const ItemInfo& info, QStringView text, const QRectF& box,
                    bool number) const;
    // The font and width of a number wider than its box (see place).
    std::pair<int, double> narrowed(const ReportItem& item, const ItemInfo& info, QStringView text, double width,
                                    double boxWidth) const;
    // Fills in roomLeft and roomRight of the band's text items.
    void measureRoom(const Band& band, BandInfo& info) const;

    // Whether the item prints a number (an amount, a count, a page number) for this row.
    static bool printsNumber(const ReportItem& item, const ItemInfo& info, const std::vector<QVariant>& values);

    void emitText(const ReportItem& item, const ItemInfo& info, QStringView text, const QRectF& box, bool number,
                  bool background = true);
    // The current date or time: printed again as of the moment a page is printed.
    static ClockItem clockOf(const ReportItem& item);

    // The number an item prints with its display format, when it prints one: most cells of
    // a report's lines and totals.
    std::optional<double> formattedNumber(const ReportItem& item, const ItemInfo& info,
                                          const std::vector<QVariant>& values) const;

    // Formatted straight into the page's text, measured there and placed.
    void emitNumber(const ReportItem& item, const ItemInfo& info, double number, const QRectF& box);

    static bool printsPageCount(const ReportItem& item);

    // An item printing the page count, in a run that knows it only at its end.
    struct LaterText {
        std::shared_ptr<Page> page;
        const ReportItem* item;
        ItemInfo info;
        QRectF box;
        int pageNumber;
        std::optional<size_t> background;
        size_t text;
    };
    std::vector<LaterText> laterTexts;

    // A deferred part: one per page for "page N of M", one for all pages for the count
    // alone printed at the same place.
    struct DeferredPart {
        const ReportItem* item;
        ItemInfo info;
        QRectF box;
        int pageNumber;
    };
    std::vector<DeferredPart> deferredParts;
    std::vector<std::shared_ptr<const Page>> deferredPages;

    void emitDeferred(const ReportItem& item, const ItemInfo& info, const QRectF& box);

    void makeDeferredParts();

    void emitLater(const ReportItem& item, const ItemInfo& info, const QRectF& box);

    void fillLaterTexts();

    void emitLine(const ReportItem& item, const ItemInfo& info, const QRectF& box);

    void emitImage(const ReportItem& item, const QRectF& box);

    // Emits the parts of the band whose band-relative top lies in [from, to), with the band
    // offset `from` placed at page position (x, y).
    void emitBand(const Band& band, const Measured& m, const std::vector<QVariant>& values, double x, double y0,
                  double from, double to);

    // ---------------------------------------------------------------- page flow

    double columnX() const { return L().page.marginLeft + column * (columnWidth + L().columns.spacing); }

    void beginPage(const std::vector<QVariant>& values);

    void endPage(const std::vector<QVariant>& values);

    // A page band: at a fixed place, never split or moved.
    void placeFixed(const Band& band, const std::vector<QVariant>& values, double x, double top);

    void newPage(const std::vector<QVariant>& values);

    // The next column, or a new page after the last column.
    void advance(const std::vector<QVariant>& values);

    // A body band in the flow: moved to the next column or page when it does not fit with
    // `reserve` mm below it, cut between lines only when it does not fit an empty page
    // either. With `outlineLevel` >= 0 it starts an outline entry of that depth.
    void printBand(const Band& band, const std::vector<QVariant>& values, double reserve = 0, int outlineLevel = -1);

    // ---------------------------------------------------------------- rows

    void accumulate();

    void resetCalcs(int fromGroup);

    void closeGroups(int fromGroup);

    // `closing`: the first group that ends after this row (see closingAfterCurrent).
    void openGroups(int fromGroup, int closing);

    // The first group whose break field differs between `row` and the group's key; the
    // group count when none does.
    int breakLevel(const std::vector<QVariant>& row) const;
    // The first group that ends after the current row: 0 after the last row.
    int closingAfterCurrent() const;
    // The height of the footers of the groups from `fromGroup` on, the inner ones first.
    double footerHeights(int fromGroup, const std::vector<QVariant>& values) const;

    void finish();
};

} // namespace talix::report
