#pragma once

#include "SearchDialog.h"

#include "ui/Form.h"

#include <QVariant>
#include <QVector>

namespace talix::db {
class Query;
}
namespace talix::ui {
class DBGrid;
class DBGridColumn;
class Edit;
class MenuItem;
class Panel;
class RadioButton;
class SpeedButton;
} // namespace talix::ui

// The older search dialog: the caller writes the dialog's query itself, with a parameter
// WordSearch that the search fills; a title click rewrites the whole text and alternates
// ascending and descending order. Every column of the accepted row can be read back.
class TF_PesquisaGlobal : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    int ResultField = 0;     // 1-based column returned by Open; set before Open
    bool WordSearch = false; // show the search panel and fill :WordSearch; set before Open

    // Shows the rows of the dialog's Query (its text set by the caller) modally and returns
    // column ResultField of the accepted row; Null on cancel and for an empty grid.
    QVariant Open();
    // Column column (1-based) of the row accepted by the last Open; valid until the next
    // Open, for 1 to the number of columns that call had.
    QVariant GetResults(int column) const;

    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void B_PesquisaClick(QObject* sender);
    Q_INVOKABLE void Pesquisar1Click(QObject* sender);
    Q_INVOKABLE void Pesquisar2Click(QObject* sender);
    Q_INVOKABLE void DBGrid1DblClick(QObject* sender);
    Q_INVOKABLE void DBGrid1TitleClick(QObject* sender, talix::ui::DBGridColumn* column);

private:
    QString searchParameter() const;

    QVector<QVariant> Results;
    talix::db::Query* Query = nullptr;
    talix::ui::DBGrid* DBGrid1 = nullptr;
    talix::ui::Panel* Panel1 = nullptr;
    talix::ui::SpeedButton* B_Pesquisa = nullptr;
    talix::ui::Edit* Word_Search = nullptr;
    talix::ui::RadioButton* RadioButton2 = nullptr;
    talix::ui::RadioButton* RadioButton3 = nullptr;
    talix::ui::MenuItem* Pesquisar1 = nullptr;
};

// Sorts the rows of grid's query by column on the server, rewriting the whole text: the first
// click on a column sorts ascending, the next one descending, and so on. A text the server
// then rejects gives the message "Erro no filtro!" and the previous text runs again.
void OrdenaGridPorColuna(talix::ui::DBGrid* grid, talix::ui::DBGridColumn* column);

// The text OrdenaGridPorColuna gives the query for a click on fieldName, from the whole
// current text (its lines joined by line breaks, one at the end).
QString sortedText(const QString& text, const QString& fieldName);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
