#pragma once

#include "Control.h"

#include <QColor>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

namespace talix::db {
class DataSource;
class Query;
} // namespace talix::db

namespace talix::ui {

class DBGrid;
class DataSetModel;

// One column of a data grid: which field it shows and how.
class TALIXUI_EXPORT DBGridColumn {
public:
    QString name; // the column's own name in the form resource, if any
    QString fieldName;
    QString caption; // the title; the field name when empty, unless blankTitle
    int width = -1;  // pixels; -1 for the default
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int minWidth = 0;      // pixels; fitting to the content never goes below it
    bool readOnly = false; // the user cannot change its cells (the grid's own setting aside)
    // A check box per row: checked while the field's text is checkedValue; the user's tick
    // stores checkedValue or uncheckedValue in the field (a query with cached updates).
    bool checkBox = false;
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");

    DBGrid* grid() const { return m_grid; }
    int index() const { return m_index; } // 0-based among all columns of the grid
    bool blankTitle = false;              // no title at all, not even the field name
    QString title() const { return blankTitle ? QString() : caption.isEmpty() ? fieldName : caption; }

private:
    friend class DBGrid;
    DBGrid* m_grid = nullptr;
    int m_index = -1;
};

using TitleClickEvent = Event<DBGridColumn*>;

// The colours of one cell about to be painted, for a handler to change. The current row
// comes with the selection's colours; textColor and background are what the cell gets.
struct DrawCellArgs {
    int row = -1;          // 0-based, among the rows read for the view
    int column = -1;       // 0-based grid column
    bool selected = false; // the row is the current one
    QColor textColor;
    QColor background;
};
using DrawCellEvent = Event<DrawCellArgs*>;

// A grid over the rows of a query, followed through a data source. The grid's current row
// is the query's current record; rows are read as the view needs them. Columns come from
// the query's fields at every open, unless columns were set (from the resource).
class TALIXUI_EXPORT DBGrid : public Control<QTableView> {
    Q_OBJECT
public:
    enum Option {
        Editing = 0x1,
        Titles = 0x2,
        Indicator = 0x4,
        ColumnResize = 0x8,
        ColLines = 0x10,
        RowLines = 0x20,
        Tabs = 0x40,
        RowSelect = 0x80,
        AlwaysShowSelection = 0x100,
        ConfirmDelete = 0x200,
        CancelOnExit = 0x400,
        MultiSelect = 0x800,
        TitleClick = 0x1000,
        TitleHotTrack = 0x2000,
    };

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    TitleClickEvent OnTitleClick;
    // Raised for every cell painted; while a handler is assigned, it alone decides the
    // colours, those of the current row included.
    DrawCellEvent OnDrawCell;

    db::DataSource* dataSource() const;
    void setDataSource(db::DataSource* source); // not owned
    db::Query* dataSet() const;                 // the data source's query, or null

    int options() const { return m_options; }
    void setOptions(int options);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    // --- columns ---
    // The columns are those of the query as it is now, also while the query is still telling
    // its observers that it opened.
    int columnCount() const;
    DBGridColumn* column(int index) const;
    DBGridColumn* columnByField(const QString& fieldName) const;
    // Fixed columns (kept across opens); an empty list goes back to one column per field.
    void setColumns(const std::vector<DBGridColumn>& columns);
    bool hasFixedColumns() const { return m_fixedColumns; }
    void setColumnVisible(int index, bool visible);
    // Shows field fieldName in column index (of fixed columns, which stay across opens).
    void setColumnField(int index, const QString& fieldName);
    // On: the shown columns share the grid's width. Off: each column as wide as its title
    // and the rows read so far need (at least its minWidth).
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }
    // The number of columns shown; the selected index runs from 0 to fieldCount() - 1.
    int fieldCount() const;
    // The selected (current) column, counted among the shown columns; -1 without rows.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    DBGridColumn* selectedColumn() const;

    // Reads the rows again (after the query changed outside its notifications).
    void refresh();

    // The display text of a field on a row read for the view (0-based); "" when the row
    // is not read yet or the field does not exist.
    QString cellText(int row, const QString& fieldName) const;
    // Text colour per row (an invalid colour keeps the default), e.g. inactive rows in red.
    void setRowTextColor(std::function<QColor(int row)> color);

private:
    friend class DataSetModel;
    void rebuildColumns();
    DBGridColumn* columnAt(int index) const; // without bringing the columns up to date
    bool isEditable(int column) const;
    void fitColumns();
    void applyColumns();
    // Sizes the columns without a width of their own to the rows read so far (at most the
    // grid's width each); call once the first rows of an open are read.
    void measureContents();
    void followRecord(int row);
    QList<int> shownColumns() const;
    std::vector<int> m_contentWidths; // per column, pixels; 0 where nothing was measured

    std::function<QColor(int row)> m_rowTextColor;
    std::unique_ptr<DataSetModel> m_model;
    std::vector<std::unique_ptr<DBGridColumn>> m_columns;
    bool m_fixedColumns = false;
    bool m_readOnly = false;
    bool m_autoWidth = false;
    bool m_following = false;
    int m_options = Titles | Indicator | ColumnResize | ColLines | RowLines | Tabs | ConfirmDelete | CancelOnExit
                    | TitleClick | TitleHotTrack;
};

} // namespace talix::ui

// Registered with Qt by this library, as the other event argument types (RegisteredTypes.cpp).
Q_DECLARE_METATYPE(talix::ui::DBGridColumn*)
Q_DECLARE_METATYPE(talix::ui::DrawCellArgs*)
