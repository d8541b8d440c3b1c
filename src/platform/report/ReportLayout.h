#pragma once

#include "ReportExport.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringView>
#include <vector>

namespace talix::report {

// All positions and sizes of the layout model are millimetres (double), measured from the
// top-left corner of the band (items) or of the paper (page setup). Font sizes are points,
// line thickness is points.

enum class Alignment : quint8 { Left, Center, Right };

struct FontSpec {
    QString family = QStringLiteral("Arial"); // as designed; mapped to an installed face when measured
    double size = 10;                         // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class ItemType : quint8 { Label, DBText, DBCalc, Line, Image, Memo, DBMemo, SystemVariable };
enum class CalcFunction : quint8 { Sum, Count };
enum class LinePosition : quint8 { Top, Bottom, Left, Right };
enum class SystemVariable : quint8 { Date, Time, DateTime, PageNumber, PageCount, PageNofM };

// One printable item of a band. Which members matter depends on the type; the ones a
// caller changes at run time (caption, picture, visible, tag) have setters as well.
struct TALIXREPORT_EXPORT ReportItem {
    ItemType type = ItemType::Label;
    QString name;     // component name, e.g. "ppDBText1"; unique in the report
    QString jsonPath; // where the item was read from, for error messages

    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    FontSpec font;
    Alignment alignment = Alignment::Left;
    bool autoSize = false; // text items: the box follows the text and nothing is clipped
    bool transparent = true;
    QColor backgroundColor = Qt::white;
    bool visible = true;
    int tag = 0;

    QString caption;                           // Label: its text; Memo: its lines joined by '\n'
    QString field;                             // DBText, DBCalc, DBMemo: data field name
    QString displayFormat;                     // DBText, DBCalc, SystemVariable
    CalcFunction function = CalcFunction::Sum; // DBCalc
    QString resetGroup;                        // DBCalc: name of the group whose break resets it; empty: never
    double thickness = 0.75;                   // Line: points
    LinePosition position = LinePosition::Top; // Line: edge of its box it is drawn along
    QColor lineColor = Qt::black;
    QImage picture;          // Image
    bool stretch = false;    // Image: fill the box; Memo/DBMemo: grow downwards with its lines
    bool center = false;     // Image: centre in the box
    bool keepAspect = false; // Image: scale to fit, keeping the proportions
    SystemVariable variable = SystemVariable::Date;

    void setCaption(const QString& text) { caption = text; }
    void setPicture(const QImage& image) { picture = image; }
    void setVisible(bool on) { visible = on; }
    void setTag(int value) { tag = value; }

    bool isText() const { return type != ItemType::Line && type != ItemType::Image; }
    bool isMemo() const { return type == ItemType::Memo || type == ItemType::DBMemo; }
};

struct TALIXREPORT_EXPORT Band {
    QString name;
    QString jsonPath;
    bool present = false; // the layout defines this band
    double height = 0;
    bool stretch = false; // grows when a memo of it grows
    bool visible = true;
    // Group header and summary: the text of the outline entry the band starts. Empty: the
    // texts of the labels and data texts on the band's first line, left to right. Names of
    // items in braces stand for what they print (see DocumentInfo).
    QString outlineText;
    std::vector<ReportItem> items;
};

struct TALIXREPORT_EXPORT Group {
    QString name; // e.g. "ppGroup3"; DBCalc items name it in resetGroup
    QString jsonPath;
    QString breakField;               // a new group starts whenever this field's value changes
    bool newPage = false;             // each group after the first starts on a new page
    bool reprintOnSubsequent = false; // repeat the header at the top of continuation pages
    bool keepWithDetail = true;       // never leave a header alone at the bottom of a page
    Band header;
    Band footer;
};

// What a document says of itself (a PDF's document information). In a layout, each text may
// name items in braces, "Shipping Details {ppDBText13}": the text the item prints for the
// first row. A run hands on the texts made of them.
struct DocumentInfo {
    QString title; // empty: the document name
    QString subject;
    QString author;
    QString keywords;

    friend bool operator==(const DocumentInfo&, const DocumentInfo&) = default;
};

enum class Orientation : quint8 { Portrait, Landscape };

struct PageSetup {
    QString paper = QStringLiteral("A4");
    double width = 210; // paper width as designed (portrait), mm
    double height = 297;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    double paperWidth() const { return orientation == Orientation::Portrait ? width : height; }
    double paperHeight() const { return orientation == Orientation::Portrait ? height : width; }
};

struct Columns {
    int count = 1;
    double width = 0; // 0: the printable width divided among the columns
    double spacing = 0;
};

// The design of one banded report. Items are addressed by name; pointers to items stay
// valid as long as the layout's bands are not restructured.
struct TALIXREPORT_EXPORT ReportLayout {
    QString name;   // e.g. "RB_Relatorio"
    QString origin; // where the layout came from (resource name), for messages
    QString documentName = QStringLiteral("Report");
    DocumentInfo info;
    // An outline entry (a PDF bookmark) at every group break and at the summary, nested as
    // the groups are. A report without groups has none.
    bool outline = true;
    PageSetup page;
    Columns columns;
    Band title;                // once, at the top of the first page
    Band header;               // top of every page
    Band detail;               // once per row
    Band summary;              // once, after the last row
    Band footer;               // bottom of every page
    std::vector<Group> groups; // outermost first

    ReportItem* item(const QString& itemName); // null when there is none
    const ReportItem* item(const QString& itemName) const;
    std::vector<Band*> bands(); // every band, in print order
    std::vector<const Band*> bands() const;
    int groupIndex(const QString& groupName) const; // -1 when there is none
};

} // namespace talix::report
