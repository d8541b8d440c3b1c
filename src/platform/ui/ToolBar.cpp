/*
 * Implements toolbar buttons and a toolbar that lays its direct child components out left to right
 * in their current x order, wrapping into rows of the button height when wrapable. The toolbar
 * watches each added child's show and hide to re-arrange, and re-arranges on resize when wrapable.
 * A flag guards the arrangement against re-entry. Buttons fire OnClick on clicks. Divider and
 * separator styles are disabled and draw an etched line or nothing.
 */
#include "ToolBar.h"

#include "Form.h"

#include <QChildEvent>
#include <QPainter>
#include <algorithm>

namespace talix::ui {

ToolButton::ToolButton(QWidget* parent)
    : Control<QToolButton>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { fireEvent(OnClick, this); });
}

void ToolButton::setStyle(Style style)
{
    m_style = style;
    setCheckable(style == Style::Check);
    // Divider and separator are always disabled; other styles keep their current enabled state.
    setEnabled(style != Style::Divider && style != Style::Separator ? isEnabled() : false);
    update();
}

void ToolButton::click()
{
    OnClick(this);
}

void ToolButton::paintEvent(QPaintEvent* event)
{
    // Separator paints nothing and leaves a blank gap; Divider draws a dark and light line pair at
    // the centre.
    if (m_style != Style::Divider && m_style != Style::Separator) {
        QToolButton::paintEvent(event);
        return;
    }
    if (m_style == Style::Divider) {
        QPainter p(this);
        // For a width of 10, x is 4, so the dark line is at 4 and the light line at 5.
        const int x = width() / 2 - 1;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x, 2, x, height() - 3);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 2, x + 1, height() - 3);
    }
}

ToolBar::ToolBar(QWidget* parent)
    : Control<QFrame>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setProperty("_talix_ownLayout", true);
}

void ToolBar::setOpaque(bool opaque)
{
    setAutoFillBackground(opaque);
    update();
}

void ToolBar::setBottomEdge(bool on)
{
    m_bottomEdge = on;
    // The two bottom pixels are reserved for the edge lines drawn in paintEvent.
    setContentsMargins(0, 0, 0, on ? 2 : 0);
    update();
}

void ToolBar::arrange()
{
    if (m_arranging)
        return;
    m_arranging = true;
    QList<QWidget*> buttons;
    // Only visible, non-window direct children that are Components take part.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden() && dynamic_cast<Component*>(child))
            buttons.append(child);
    // Sorting by current x keeps the existing left-to-right order; the stable sort keeps ties in
    // child order.
    std::stable_sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    int x = 0;
    int y = 0;
    for (QWidget* b : buttons) {
        // ToolButtons take the bar's button height; other controls keep their own height.
        const int h = qobject_cast<ToolButton*>(b) ? m_buttonHeight : b->height();
        // Wraps only after at least one item in the row and once the bar has a width; e.g. width
        // 100, x 80, item 30 starts a new row at y plus the button height.
        if (m_wrapable && x > 0 && width() > 0 && x + b->width() > width()) {
            x = 0;
            y += m_buttonHeight;
        }
        b->setGeometry(x, y, b->width(), h);
        x += b->width();
    }
    m_arranging = false;
}

bool ToolBar::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Each new child widget is filtered so that its show or hide re-arranges the bar.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
    } else if (event->type() == QEvent::Resize && m_wrapable) {
        arrange();
    }
    return QFrame::event(event);
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // While the resource loads, buttons still arrive; the form arranges once it is done.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && !isLoading(this))
        arrange();
    return QFrame::eventFilter(watched, event);
}

void ToolBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_bottomEdge) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, height() - 2, width(), height() - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
}

} // namespace talix::ui
