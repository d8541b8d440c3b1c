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

// The shared search dialog: runs a caller's query as an inline view, lets the user narrow it
// by a word search on one column and sort it by a column title, and returns one column of
// the row the user accepts. A search that leaves exactly one row accepts it at once.
class TF_PesquisaGlobal5 : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Shows the rows of SQL modally and returns column ResultField (1-based, counted in the
    // query's own column list, a ROWID column included) of the accepted row; Null on cancel,
    // for an empty grid and for a database null. DefaultField and DefaultOperator (1-based)
    // preselect the search column and operator; OrderField names a column for the first
    // order. A query the database rejects throws before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // The predicate that follows the column expression in a search condition.
    Q_INVOKABLE QString Predicado(const QString& operador, const QString& valor);

    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void B_LocalizaClick(QObject* sender);
    Q_INVOKABLE void Pesquisar1Click(QObject* sender);
    Q_INVOKABLE void Localizar1Click(QObject* sender);
    Q_INVOKABLE void DBGrid1DblClick(QObject* sender);
    Q_INVOKABLE void DBGrid1TitleClick(QObject* sender, talix::ui::DBGridColumn* column);
    Q_INVOKABLE void Word_SearchChange(QObject* sender);
    Q_INVOKABLE void Word_SearchKeyDown(QObject* sender, talix::ui::KeyDownArgs* key);
    Q_INVOKABLE void QueryAfterOpen(QObject* sender);

private:
    SearchPanel searchPanel() const;

    talix::db::Query* Query = nullptr;
    talix::ui::DBGrid* DBGrid1 = nullptr;
    talix::ui::Panel* Panel1 = nullptr;
    talix::ui::SpeedButton* B_Localiza = nullptr;
    talix::ui::ComboBox* ComboBox1 = nullptr;
    talix::ui::ComboBox* ComboBox2 = nullptr;
    talix::ui::Edit* Word_Search = nullptr;
    talix::ui::RadioButton* RadioMaiuscula = nullptr;
    talix::ui::RadioButton* RadioMinuscula = nullptr;
    talix::ui::MenuItem* Pesquisar1 = nullptr;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
