#include "C_Form5.h"

#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/SpeedButton.h"
#include "ui/TableView.h"

#include <QPlainTextEdit>
#include <QTextEdit>

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
{
    bindField(B_Sair, QStringLiteral("B_Sair"));
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // Through the button, so Esc also runs whatever a descendant put on it.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject*)
{
    // Lets the screen repaint while a large window is being built.
    talix::ui::Application::instance().processMessages();
}

void TF_Single_Form5::FormShow(QObject*)
{
}

void TF_Single_Form5::FormDestroy(QObject*)
{
}

void TF_Single_Form5::FormKeyPress(QObject*, talix::ui::KeyPressArgs* key)
{
    navigateOnEnter(*this, key);
}

void navigateOnEnter(talix::ui::Form& form, talix::ui::KeyPressArgs* key)
{
    if (key->key != QChar(13))
        return;
    QWidget* active = form.activeControl();
    // The grid suite's table view is not a data grid of this kind: Enter moves on from it.
    auto* grid = qobject_cast<talix::ui::DBGrid*>(active);
    if (grid && !qobject_cast<talix::ui::TableView*>(active)) {
        // The grid still receives the Enter.
        const int next = grid->selectedIndex() < grid->fieldCount() - 1 ? grid->selectedIndex() + 1 : 0;
        grid->setSelectedIndex(next);
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active))
        return;
    key->key = QChar();
    form.selectNext(active, true);
}
