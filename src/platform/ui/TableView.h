#pragma once

#include "DBGrid.h"

#include <vector>

namespace talix::ui {

// One summary of a table view's footer: a figure over the rows, shown under a column.
struct FooterSummary {
    enum class Kind { Count };
    QString fieldName; // the column it stands under (and the field it sums up)
    Kind kind = Kind::Count;
    QString displayFormat; // a number format ("Total:,0"); empty: the plain number
};

// A data-bound table view, the grid suite's kind of grid: a data grid with a footer of
// summaries under its columns. It is no data grid of the forms library for the keyboard:
// Enter moves on from it as from an edit, and does not walk its columns.
class TALIXUI_EXPORT TableView : public DBGrid {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // No summaries: no footer.
    void setFooterSummaries(const std::vector<FooterSummary>& summaries);
    const std::vector<FooterSummary>& footerSummaries() const { return m_summaries; }
    // The text the footer shows for the summary at index (0-based), as it is now.
    QString footerText(int index) const;
    QWidget* footer() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    double figure(const FooterSummary& summary) const;
    int footerHeight() const;
    void placeFooter();

    std::vector<FooterSummary> m_summaries;
    QWidget* m_footer = nullptr;
};

} // namespace talix::ui
