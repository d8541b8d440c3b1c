#pragma once

#include "Control.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace talix::ui {

// A single-line text box. OnChange follows every change of the text.
class TALIXUI_EXPORT Edit : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
    NotifyEvent OnChange;
};

// A multi-line text box; Enter types a line break.
class TALIXUI_EXPORT Memo : public Control<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);
    NotifyEvent OnChange;

    QStringList lines() const;
    void setLines(const QStringList& lines);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    bool wordWrap() const { return lineWrapMode() != NoWrap; }
    void setWordWrap(bool on) { setLineWrapMode(on ? WidgetWidth : NoWrap); }
};

// A drop-down list, editable in the "dropDown" style. OnChange follows the user's choices
// and typing only: setting the item in code raises nothing.
class TALIXUI_EXPORT ComboBox : public Control<QComboBox> {
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };

    explicit ComboBox(QWidget* parent = nullptr);
    NotifyEvent OnChange;

    Style style() const { return isEditable() ? Style::DropDown : Style::DropDownList; }
    void setStyle(Style style);
    QStringList items() const;
    void setItems(const QStringList& items);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    QString text() const { return currentText(); }
};

} // namespace talix::ui
