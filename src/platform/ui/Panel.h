#pragma once

#include "Control.h"

#include <QFrame>

namespace talix::ui {

enum class BevelCut { None, Lowered, Raised };

// A container with an optional two-part bevel and a centred caption.
class TALIXUI_EXPORT Panel : public Control<QFrame> {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    BevelCut bevelOuter() const { return m_outer; }
    void setBevelOuter(BevelCut cut);
    BevelCut bevelInner() const { return m_inner; }
    void setBevelInner(BevelCut cut);
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    // Fills the background with the palette's window colour (else shows the parent's).
    void setOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();
    QString m_caption;
    BevelCut m_outer = BevelCut::Raised;
    BevelCut m_inner = BevelCut::None;
    int m_bevelWidth = 1;
};

// A line or box drawn as an engraved bevel.
class TALIXUI_EXPORT Bevel : public Control<QWidget> {
    Q_OBJECT
public:
    enum class Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
    enum class Style { Lowered, Raised };

    explicit Bevel(QWidget* parent = nullptr);
    Shape shape() const { return m_shape; }
    void setShape(Shape shape);
    Style style() const { return m_style; }
    void setStyle(Style style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape = Shape::Box;
    Style m_style = Style::Lowered;
};

} // namespace talix::ui
