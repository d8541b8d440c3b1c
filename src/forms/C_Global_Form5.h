#pragma once

#include "ui/Form.h"

// The root of the module's base forms: a white tool bar strip at the top and nothing
// else; every behaviour is added by the descendants' handlers.
class TF_Global_Form5 : public talix::ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
};
