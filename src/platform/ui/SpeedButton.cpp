#include "SpeedButton.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

namespace talix::ui {

SpeedButton::SpeedButton(QWidget* parent)
    : Control<QToolButton>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] { fireEvent(OnClick, this); });
}

void SpeedButton::setLayout(Layout layout)
{
    m_layout = layout;
    updateIcon();
}

void SpeedButton::setGlyph(const QString& resourcePath)
{
    m_glyph = resourcePath;
    updateIcon();
}

void SpeedButton::setNumGlyphs(int count)
{
    m_numGlyphs = std::clamp(count, 1, 4);
    updateIcon();
}

void SpeedButton::updateIcon()
{
    QPixmap all;
    if (!m_glyph.isEmpty())
        all.load(m_glyph);
    if (all.isNull()) {
        setIcon(QIcon());
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    const int w = all.width() / m_numGlyphs;
    QIcon glyphs(all.copy(0, 0, w, all.height()));
    // The second glyph of a strip is the disabled one.
    if (m_numGlyphs >= 2)
        glyphs.addPixmap(all.copy(w, 0, w, all.height()), QIcon::Disabled);
    setIcon(glyphs);
    m_glyphSize = QSize(w, all.height());
    setToolButtonStyle(captionBelowOrAboveGlyph() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    fitGlyph();
}

bool SpeedButton::captionBelowOrAboveGlyph() const
{
    return (m_layout == Layout::GlyphTop || m_layout == Layout::GlyphBottom) && !icon().isNull();
}

namespace {
// Between the glyph and the caption, and at the button's top and bottom edges.
constexpr int glyphCaptionGap = 1;
constexpr int edge = 1;
} // namespace

void SpeedButton::fitGlyph()
{
    if (m_glyphSize.isEmpty())
        return;
    if (!captionBelowOrAboveGlyph()) {
        setIconSize(m_glyphSize);
        return;
    }
    // A short tool-bar button keeps its whole caption line and shrinks the glyph instead.
    const int room = height() - fontMetrics().height() - glyphCaptionGap - 2 * edge;
    const int h = std::clamp(room, 1, m_glyphSize.height());
    setIconSize(QSize(std::max(1, m_glyphSize.width() * h / m_glyphSize.height()), h));
}

void SpeedButton::resizeEvent(QResizeEvent* event)
{
    Control<QToolButton>::resizeEvent(event);
    fitGlyph();
}

void SpeedButton::changeEvent(QEvent* event)
{
    Control<QToolButton>::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitGlyph();
}

void SpeedButton::paintEvent(QPaintEvent* event)
{
    if (!captionBelowOrAboveGlyph()) {
        Control<QToolButton>::paintEvent(event);
        return;
    }
    // The style's own layout pads the glyph so much that a short button cuts the caption
    // in half; the frame is the style's, the glyph and the caption are placed here.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QSize glyph = iconSize();
    const int line = fontMetrics().height();
    const int top = std::max(0, (height() - glyph.height() - glyphCaptionGap - line) / 2);
    const bool glyphFirst = m_layout == Layout::GlyphTop;
    const int glyphTop = glyphFirst ? top : top + line + glyphCaptionGap;
    const int captionTop = glyphFirst ? top + glyph.height() + glyphCaptionGap : top;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    painter.drawPixmap((width() - glyph.width()) / 2, glyphTop, icon().pixmap(glyph, devicePixelRatioF(), mode));
    painter.drawItemText(QRect(0, captionTop, width(), line), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                         palette(), isEnabled(), text(), QPalette::ButtonText);
}

void SpeedButton::click()
{
    OnClick(this);
}

} // namespace talix::ui
