#pragma once

#include "C_Global_Form5.h"

#include "ui/Event.h"

namespace talix::ui {
class SpeedButton;
}

// A single window: "&Sair" with Esc, Enter to the next control, and the create, show and
// destroy steps that descendants redeclare and call first.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    Q_INVOKABLE void B_SairClick(QObject* sender);
    Q_INVOKABLE void Sair1Click(QObject* sender);
    Q_INVOKABLE void FormCreate(QObject* sender);
    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void FormDestroy(QObject* sender);
    Q_INVOKABLE void FormKeyPress(QObject* sender, talix::ui::KeyPressArgs* key);

protected:
    talix::ui::SpeedButton* B_Sair = nullptr;
};

// Enter-key navigation of the base forms (the print base form uses it too): in a data grid
// Enter selects the next column (wrapping), in a multi-line text it types a line break,
// anywhere else the key is consumed and the focus moves to the next control.
void navigateOnEnter(talix::ui::Form& form, talix::ui::KeyPressArgs* key);
