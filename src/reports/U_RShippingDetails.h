#pragma once

#include "C_Print_Form5.h"
#include "ShippingDetailsSteps.h"

class TDBLookupComboBox;
class TppDBPipeline;
class TppReport;

namespace talix::db {
class DataSource;
class Query;
} // namespace talix::db
namespace talix::ui {
class Edit;
class Label;
} // namespace talix::ui

// The Shipping Details report's window: a company and an invoice number, typed or found
// with F3, then "&Visualiza" or "&Imprime". The report, its queries and its layout come
// from the form resource.
class TF_RShippingDetails : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RShippingDetails(QWidget* parent = nullptr);
    ~TF_RShippingDetails() override; // clears F_RShippingDetails when it is this window

    Q_INVOKABLE void FormShow(QObject* sender);
    Q_INVOKABLE void b_InvoiceClick(QObject* sender);
    Q_INVOKABLE void edInvoiceKeyDown(QObject* sender, talix::ui::KeyDownArgs* key);
    Q_INVOKABLE void B_ImprimeClick(QObject* sender);
    Q_INVOKABLE void RB_RelatorioBeforePrint(QObject* sender);

    TppReport* report() const { return RB_Relatorio; }

protected:
    talix::ui::Label* Label2 = nullptr;
    TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    talix::ui::Label* Label3 = nullptr;
    talix::ui::Edit* edInvoice = nullptr;
    talix::ui::SpeedButton* b_Invoice = nullptr;
    talix::db::Query* Q_Empresa = nullptr;
    talix::db::DataSource* DS_Empresa = nullptr;
    talix::db::Query* Q_RelatorioShippingDetails = nullptr;
    talix::db::DataSource* DS_RelatorioShippingDetails = nullptr;
    TppDBPipeline* ppDBPipeline1 = nullptr;
    TppReport* RB_Relatorio = nullptr;

private:
    // The code of the company the list shows, its row made current; refuses (message,
    // silent abort) when the user may see no company at all or the list shows none.
    QVariant companyCode();
    // Information box, focus to `focus` (unchanged when null), silent abort.
    [[noreturn]] void refuse(const QString& message, QWidget* focus);

    QString m_reportCompany; // the company of the document being printed
    ShippingDetails::CompanyLogos m_logos;
};

// The window the latest Ex_F_RShippingDetails created; cleared when a modal one is destroyed.
extern TF_RShippingDetails* F_RShippingDetails;

// Whether the server's and the local clock are more than 3 hours (0.125 day) apart, either
// way; exactly 3 hours is close enough.
bool clocksTooFarApart(const QDateTime& server, const QDateTime& local);

// Shows a created report window. Modal: checks the server's clock first (a warning instead
// of the window when it is too far from the local one) and destroys the window when its
// showing ends. Modeless: shows it and returns at once.
void ExibirFormulario(TF_RShippingDetails* form, bool modal);

// The export's work: a new window, then ExibirFormulario.
void ExibirRShippingDetails(bool modal);
