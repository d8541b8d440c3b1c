#pragma once

#include "Control.h"

#include <QCheckBox>
#include <QRadioButton>

namespace talix::ui {

// OnClick follows every change of the check, by the user or in code, as the system's
// check boxes do.
class TALIXUI_EXPORT CheckBox : public Control<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
};

// Radio buttons of one parent exclude each other; OnClick follows each one becoming checked.
class TALIXUI_EXPORT RadioButton : public Control<QRadioButton> {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
};

} // namespace talix::ui
