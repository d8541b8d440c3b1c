#include "SpeedButton.h"

#include <QPixmap>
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
    setIcon(QIcon(all.copy(0, 0, w, all.height())));
    setIconSize(QSize(w, all.height()));
    setToolButtonStyle(m_layout == Layout::GlyphTop || m_layout == Layout::GlyphBottom
                           ? Qt::ToolButtonTextUnderIcon
                           : Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::click()
{
    OnClick(this);
}

} // namespace talix::ui
