#include "TableView.h"

#include "Application.h"

#include "db/Query.h"
#include "text/NumberFormat.h"

#include <QHeaderView>
#include <QMargins>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>

namespace talix::ui {

namespace {

// The footer strip: one sunken cell per summary, under its column, following the columns'
// widths and the horizontal scrolling.
class FooterStrip : public QWidget {
public:
    explicit FooterStrip(TableView* view)
        : QWidget(view)
        , m_view(view)
    {
        setObjectName(QStringLiteral("footer"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The figures are the grid's library's conversions (its format settings).
        const text::FormatScope formats(Application::formatSettings());
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        const QHeaderView* header = m_view->horizontalHeader();
        const std::vector<FooterSummary>& summaries = m_view->footerSummaries();
        for (int i = 0; i < int(summaries.size()); ++i) {
            const DBGridColumn* column = m_view->columnByField(summaries[i].fieldName);
            if (!column || header->isSectionHidden(column->index()))
                continue;
            const int x = header->sectionViewportPosition(column->index());
            const QRect cell(x + 1, 1, header->sectionSize(column->index()) - 2, height() - 2);
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.rect = cell;
            frame.state |= QStyle::State_Sunken;
            frame.lineWidth = 1;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
            painter.drawText(cell.adjusted(3, 0, -3, 0), int(column->alignment), m_view->footerText(i));
        }
    }

private:
    TableView* m_view;
};

} // namespace

TableView::TableView(QWidget* parent)
    : DBGrid(parent)
{
    m_footer = new FooterStrip(this);
    m_footer->hide();
    const auto refresh = [this] { m_footer->update(); };
    connect(model(), &QAbstractItemModel::modelReset, this, refresh);
    connect(model(), &QAbstractItemModel::rowsInserted, this, refresh);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(model(), &QAbstractItemModel::dataChanged, this, refresh);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, refresh);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
}

TableView::~TableView() = default;

void TableView::setFooterSummaries(const std::vector<FooterSummary>& summaries)
{
    m_summaries = summaries;
    m_footer->setVisible(!m_summaries.empty());
    updateGeometries();
}

QWidget* TableView::footer() const
{
    return m_footer;
}

double TableView::figure(const FooterSummary& summary) const
{
    switch (summary.kind) {
    case FooterSummary::Kind::Count:
        break;
    }
    // The rows of the view's data: all of the query's, also those the view has not read yet.
    db::Query* query = dataSet();
    return query && query->isActive() ? query->recordCount() : 0;
}

QString TableView::footerText(int index) const
{
    if (index < 0 || index >= int(m_summaries.size()))
        return QString();
    const FooterSummary& summary = m_summaries[std::size_t(index)];
    const double value = figure(summary);
    return summary.displayFormat.isEmpty() ? text::formatFloat(u"0", value)
                                           : text::formatFloat(summary.displayFormat, value);
}

void TableView::resizeEvent(QResizeEvent* event)
{
    DBGrid::resizeEvent(event);
    placeFooter();
}

int TableView::footerHeight() const
{
    return m_summaries.empty() ? 0 : fontMetrics().height() + 8;
}

void TableView::updateGeometries()
{
    DBGrid::updateGeometries();
    if (m_summaries.empty())
        return;
    // The table lays its viewport out with no room below the rows; the footer takes its
    // strip after that (the table works out its scroll range again for the smaller viewport).
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight())
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight());
    placeFooter();
}

void TableView::placeFooter()
{
    if (m_summaries.empty())
        return;
    const QRect area = viewport()->geometry();
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight());
    m_footer->raise();
    m_footer->update();
}

} // namespace talix::ui
