#pragma once

#include "PesquisaStyle.h"
#include "SearchDialog.h"
#include "SearchPanel.h"

#include "ui/Form.h"

#include <QVariant>

namespace talix::db {
class Query;
}
namespace talix::ui {
class DBGrid;
class DBGridColumn;
struct KeyDownArgs;
class MenuItem;
class Panel;
class SpeedButton;
} // namespace talix::ui

// The search dialog of the earlier layout: the same word search and title sort as
// TF_PesquisaGlobal5, with a search button in the search panel, "Contendo" first among the
// operators, no first order, every column listed (ROWID too) and no automatic acceptance.
class TF_PesquisaGlobal2 : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // Shows the rows of SQL modally and returns column ResultField (1-based) of the accepted
    // row; Null on cancel, for an empty grid and for a database null. DefaultField and
    // DefaultOperator (1-based) preselect the search column and operator. A query the
    // database rejects throws before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // The predicate that follows the column expression in a search condition.
    Q_INVOKABLE QString Predicado(const QString& operador, const QString& valor);

    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void B_PesquisaClick(QObject* sender);
    Q_INVOKABLE void Pesquisar1Click(QObject* sender);
    Q_INVOKABLE void Localizar1Click(QObject* sender);
    Q_INVOKABLE void DBGrid1DblClick(QObject* sender);
    Q_INVOKABLE void DBGrid1KeyDown(QObject* sender, talix::ui::KeyDownArgs* key);
    Q_INVOKABLE void DBGrid1TitleClick(QObject* sender, talix::ui::DBGridColumn* column);
    Q_INVOKABLE void Word_SearchKeyDown(QObject* sender, talix::ui::KeyDownArgs* key);

private:
    talix::db::Query* Query = nullptr;
    talix::ui::DBGrid* DBGrid1 = nullptr;
    talix::ui::Panel* Panel1 = nullptr;
    talix::ui::SpeedButton* B_Pesquisa = nullptr;
    talix::ui::ComboBox* ComboBox1 = nullptr;
    talix::ui::ComboBox* ComboBox2 = nullptr;
    talix::ui::Edit* Word_Search = nullptr;
    talix::ui::RadioButton* RadioMaiuscula = nullptr;
    talix::ui::RadioButton* RadioMinuscula = nullptr;
    talix::ui::MenuItem* Pesquisar1 = nullptr;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
