#pragma once

#include "PesquisaStyle.h"
#include "SearchDialog.h"
#include "SearchPanel.h"

#include "ui/Form.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace talix::db {
class Query;
}
namespace talix::ui {
class CheckBox;
class DBGrid;
struct CloseQueryArgs;
struct DrawCellArgs;
struct KeyDownArgs;
class MenuItem;
class Panel;
class SpeedButton;
} // namespace talix::ui

// What a caller asks of the multi-select search dialog; reset to these defaults after every
// call, so a caller sets what it needs before each one.
struct TParametrosPesquisa {
    QString Sql;                          // the caller's query
    QVariant ResultField = 1;             // single-select: 1-based column; multi-select: 0-based
    QVariant DefaultField = 2;            // 1-based among the searchable columns
    QVariant DefaultOperator = 3;         // 1-based; 3 is "Contendo"
    QString nomeCampoAtivo;               // the 0/1 active-flag column, in capitals; empty for none
    pgStyle Style = pgWordSearch;         // carried along; the dialog always searches by word
    bool utilizaMultiplasSelecao = false; // tick any number of rows (a first column SEL of 0/1)
};

// The search dialog that returns a list: in multi-select mode the user ticks rows (the
// ticks stay in the dialog's copy of the rows) and gets one value per ticked row. An active
// filter lists active rows, inactive rows or both, inactive ones in red.
class TF_PesquisaGlobal5Report : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql modally. Accepted: a new list, owned by the
    // caller, of the chosen values as text (a null as ""); in multi-select mode one per ticked
    // row in the query's order, or the one row's value when the result has one. Null when
    // the dialog closed without OK, and when anything failed (logged, never shown).
    std::unique_ptr<QStringList> Open();

    // The predicate that follows the column expression in a search condition.
    Q_INVOKABLE QString Predicado(const QString& operador, const QString& valor);

    Q_INVOKABLE void FormCreate(QObject* sender);
    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void FormCloseQuery(QObject* sender, talix::ui::CloseQueryArgs* args);
    Q_INVOKABLE void B_LocalizaClick(QObject* sender);
    Q_INVOKABLE void Pesquisar1Click(QObject* sender);
    Q_INVOKABLE void Localizar1Click(QObject* sender);
    Q_INVOKABLE void Word_SearchChange(QObject* sender);
    Q_INVOKABLE void Word_SearchKeyDown(QObject* sender, talix::ui::KeyDownArgs* key);
    Q_INVOKABLE void chkAtivosClick(QObject* sender);
    Q_INVOKABLE void chkInativosClick(QObject* sender);
    Q_INVOKABLE void cxGrid1DBTableView1DblClick(QObject* sender);
    Q_INVOKABLE void cxGrid1DBTableView1CustomDrawCell(QObject* sender, talix::ui::DrawCellArgs* cell);
    Q_INVOKABLE void b_SelecionarTodosClick(QObject* sender);
    Q_INVOKABLE void b_DesmarcarTodosClick(QObject* sender);
    Q_INVOKABLE void b_InverterSelecaoClick(QObject* sender);

private:
    void InicializaParametros();
    void MontaSQLBase();
    void openDialog(std::unique_ptr<QStringList>& result);
    void bindColumns();
    void acceptSingleRow();
    void tickAll(const std::function<int(int)>& newTick);
    bool activeFilterShown() const;

    bool m_resettingFilter = false;
    talix::db::Query* Query = nullptr;
    talix::ui::DBGrid* cxGrid1 = nullptr;
    talix::ui::Panel* Panel1 = nullptr;
    talix::ui::Panel* pnlAtivo = nullptr;
    talix::ui::Panel* pnlMultiplasSelecao = nullptr;
    talix::ui::CheckBox* chkAtivos = nullptr;
    talix::ui::CheckBox* chkInativos = nullptr;
    talix::ui::SpeedButton* B_Localiza = nullptr;
    talix::ui::ComboBox* ComboBox1 = nullptr;
    talix::ui::ComboBox* ComboBox2 = nullptr;
    talix::ui::Edit* Word_Search = nullptr;
    talix::ui::RadioButton* RadioMaiuscula = nullptr;
    talix::ui::RadioButton* RadioMinuscula = nullptr;
    talix::ui::MenuItem* Pesquisar1 = nullptr;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
