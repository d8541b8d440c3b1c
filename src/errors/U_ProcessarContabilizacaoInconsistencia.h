#pragma once

#include "C_Form5.h"

namespace talix::db {
class DataSource;
class Query;
} // namespace talix::db
namespace talix::ui {
class TableView;
} // namespace talix::ui
class TppDBPipeline;
class TppReport;

// "Inconsistências Contábeis": the rows the server's accounting left in its inconsistency
// table, in a grid with a count footer, and printed as "Relação Inconsistências
// Contabilização". Opened only by the error dialog's accounting path.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil; // company text of the report header, set at creation
    QString sPeriodoContabil; // period text of the report header, set at creation

    Q_INVOKABLE void FormCreate(QObject* sender);
    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void B_ImprimeClick(QObject* sender);
    Q_INVOKABLE void RelatorioBeforePrint(QObject* sender);

    // The grid footer's count as it shows: "Total:" and the rows with thousands separators.
    QString totalText() const;

    talix::ui::SpeedButton* B_Imprime = nullptr;
    talix::db::Query* Q_Inconsistencia = nullptr;
    talix::db::DataSource* DS_Inconsistencia = nullptr;
    TppDBPipeline* Q_Relatorio = nullptr;
    TppReport* Relatorio = nullptr;
    talix::ui::TableView* cxGrid1 = nullptr;
};

// The window of the accounting path in progress; null otherwise.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
