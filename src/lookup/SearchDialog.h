#pragma once

#include "ui/Form.h"

namespace talix::ui {
class SpeedButton;
}

// What every search dialog does alike: its OK and Cancel buttons end the modal loop, and
// their menu items press them. The resources name these handlers like any other; each
// dialog binds the two buttons in its own constructor, among its other components.
class SearchDialog : public talix::ui::Form {
    Q_OBJECT
public:
    Q_INVOKABLE void B_OKClick(QObject* sender);
    Q_INVOKABLE void B_CancelaClick(QObject* sender);
    Q_INVOKABLE void OK1Click(QObject* sender);
    Q_INVOKABLE void Cancela1Click(QObject* sender);

protected:
    explicit SearchDialog(QWidget* parent = nullptr);

    talix::ui::SpeedButton* B_OK = nullptr;
    talix::ui::SpeedButton* B_Cancela = nullptr;
};
