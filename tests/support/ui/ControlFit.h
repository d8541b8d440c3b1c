#pragma once

// Whether each control of a window shows the whole of what it holds, with the fonts the
// window really gets: captions, list items and the text of edit boxes.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace talix::test {

inline QString shown(QString caption)
{
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

inline int advance(const QWidget& w, const QString& text)
{
    return w.fontMetrics().horizontalAdvance(text);
}

// The controls of a window whose text does not fit, as "name: text (needs N, has M)".
inline QStringList misfits(const QWidget& window)
{
    QStringList found;
    auto check = [&](const QWidget& w, const QString& text, int room) {
        const int needed = advance(w, text);
        if (!text.isEmpty() && needed > room)
            found << QStringLiteral("%1: \"%2\" (needs %3, has %4)").arg(w.objectName(), text).arg(needed).arg(room);
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap()) {
            check(*label, shown(label->text()), label->contentsRect().width());
        } else if (auto* button = qobject_cast<const QToolButton*>(w)) {
            // Beside a glyph the caption shares the width with it; above it, it has it all.
            int room = button->width() - 4;
            if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull())
                room -= button->iconSize().width() + 4;
            check(*button, shown(button->text()), room);
            // Under a glyph the caption's whole line must fit below it, or it shows cut in half.
            if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !button->icon().isNull()
                && !button->text().isEmpty()) {
                const int needed = button->iconSize().height() + button->fontMetrics().height() + 2;
                if (needed > button->height())
                    found << QStringLiteral("%1: \"%2\" under its glyph (needs %3 high, has %4)")
                                 .arg(button->objectName(), shown(button->text()))
                                 .arg(needed)
                                 .arg(button->height());
            }
        } else if (auto* other = qobject_cast<const QAbstractButton*>(w)) {
            check(*other, shown(other->text()), other->width());
        } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // What QLineEdit paints in: its contents less the text margins and its own
            // 2-pixel margin on each side.
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth =
                edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect contents = edit->style()
                                       ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                       .marginsRemoved(edit->textMargins());
            check(*edit, edit->displayText(), contents.width() - 4);
        } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                check(*combo, combo->itemText(i), field.width());
        }
    }
    return found;
}

} // namespace talix::test
