#include "U_RShippingDetails.h"

#include "DBLookupComboBox.h"
#include "ShippingDetailsSteps.h"
#include "TppDBPipeline.h"
#include "TppReport.h"
#include "U_FuncoesServidor.h"

#include "C_PesquisaGlobal5.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "report/Report.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/Edit.h"
#include "ui/Exceptions.h"
#include "ui/Label.h"
#include "ui/MessageDialogTexts.h"
#include "ui/SpeedButton.h"

#include <QApplication>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>

TF_RShippingDetails* F_RShippingDetails = nullptr;

TF_RShippingDetails::TF_RShippingDetails(QWidget* parent)
    : TF_Print_Form5(parent)
{
    bindField(Label2, QStringLiteral("Label2"));
    bindField(DBLookupComboBox1, QStringLiteral("DBLookupComboBox1"));
    bindField(Label3, QStringLiteral("Label3"));
    bindField(edInvoice, QStringLiteral("edInvoice"));
    bindField(b_Invoice, QStringLiteral("b_Invoice"));
    bindField(Q_Empresa, QStringLiteral("Q_Empresa"));
    bindField(DS_Empresa, QStringLiteral("DS_Empresa"));
    bindField(Q_RelatorioShippingDetails, QStringLiteral("Q_RelatorioShippingDetails"));
    bindField(DS_RelatorioShippingDetails, QStringLiteral("DS_RelatorioShippingDetails"));
    bindField(ppDBPipeline1, QStringLiteral("ppDBPipeline1"));
    bindField(RB_Relatorio, QStringLiteral("RB_Relatorio"));
    // The host's own windows decide when the application ends, never this one.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// A modeless window is released when the clerk closes it, or freed with the module: the
// pointer is cleared here so it never names a freed window.
TF_RShippingDetails::~TF_RShippingDetails()
{
    if (F_RShippingDetails == this)
        F_RShippingDetails = nullptr;
}

void TF_RShippingDetails::refuse(const QString& message, QWidget* focus)
{
    talix::ui::messageDlg(message, talix::ui::MsgIcon::Information, talix::ui::MsgButton::Ok);
    if (focus)
        focus->setFocus();
    talix::ui::abortSilently();
}

QVariant TF_RShippingDetails::companyCode()
{
    Q_Empresa->open();
    if (Q_Empresa->isEmpty())
        refuse(ShippingDetails::noCompanyMessage(), nullptr);
    // The list reopens on the company it showed; when that company is no longer listed
    // (a new session under the window) the list shows none, and no other may be used.
    const QVariant shown = DBLookupComboBox1->keyValue();
    if (shown.isNull())
        refuse(ShippingDetails::companyMissingMessage(), DBLookupComboBox1);
    DBLookupComboBox1->setKeyValue(shown);
    return Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

void TF_RShippingDetails::FormShow(QObject* sender)
{
    TF_Print_Form5::FormShow(sender);
    Q_Empresa->open();
    DBLookupComboBox1->setKeyValue(U_FuncoesServidor::EmpresaAtual());
    // A session company the user may not see would leave the list blank while the search
    // and the report silently use the first company: show that company instead.
    if (DBLookupComboBox1->keyValue().isNull() && !DBLookupComboBox1->keys().empty())
        DBLookupComboBox1->setKeyValue(DBLookupComboBox1->keys().front());
}

void TF_RShippingDetails::b_InvoiceClick(QObject*)
{
    edInvoice->setFocus();
    const QString sql = ShippingDetails::invoiceSearchSql(ShippingDetails::codeText(companyCode()));
    const QVariant chosen = F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgWordSearch, QString());
    if (!chosen.isNull())
        edInvoice->setText(chosen.toString());
}

void TF_RShippingDetails::edInvoiceKeyDown(QObject* sender, talix::ui::KeyDownArgs* key)
{
    if (key->key == Qt::Key_F3)
        b_InvoiceClick(sender);
}

void TF_RShippingDetails::B_ImprimeClick(QObject* sender)
{
    TF_Print_Form5::B_ImprimeClick(sender);
    if (ShippingDetails::isBlank(edInvoice->text()))
        refuse(ShippingDetails::invoiceMissingMessage(), edInvoice);
    const QVariant company = companyCode();
    const QString invoiceId = ShippingDetails::findInvoice(edInvoice->text(), ShippingDetails::codeText(company));
    if (invoiceId.isEmpty())
        refuse(ShippingDetails::invoiceNotFoundMessage(), edInvoice);

    ShippingDetails::openReportQuery(*Q_RelatorioShippingDetails, company.toDouble(), invoiceId);
    if (Q_RelatorioShippingDetails->isEmpty())
        refuse(ShippingDetails::noDataMessage(), nullptr);

    m_reportCompany = ShippingDetails::codeText(company);
    talix::report::Report& report = RB_Relatorio->report();
    if (sender == B_Imprime) {
        // The clerk may print to a file as well as to a printer.
        report.printOptions().printDialog = [](QPrinter& printer, int pageCount) {
            talix::ui::PrintDialogOptions options;
            options.printToFile = true;
            options.pageNumbers = true;
            options.minPage = 1;
            options.maxPage = pageCount;
            return talix::ui::dialogs().printerDialog(printer, options);
        };
        report.setDevice(talix::report::Report::Device::Printer);
        RB_Relatorio->print();
    } else {
        report.setDevice(talix::report::Report::Device::Screen);
        report.setDataSource(&ppDBPipeline1->rows());
        Preview(this, &report);
    }
}

void TF_RShippingDetails::RB_RelatorioBeforePrint(QObject*)
{
    ShippingDetails::beforePrint(RB_Relatorio->report(), m_reportCompany, m_logos);
}

bool clocksTooFarApart(const QDateTime& server, const QDateTime& local)
{
    constexpr qint64 kThreeHoursMs = 3 * 60 * 60 * 1000;
    const qint64 serverAhead = local.msecsTo(server);
    return serverAhead > kThreeHoursMs || serverAhead < -kThreeHoursMs;
}

namespace {

void destroyForm(TF_RShippingDetails* form)
{
    if (F_RShippingDetails == form)
        F_RShippingDetails = nullptr;
    form->free();
}

} // namespace

void ExibirFormulario(TF_RShippingDetails* form, bool modal)
{
    QDateTime server;
    try {
        server = U_FuncoesServidor::DataHoraServidor();
    } catch (...) {
        // A window that will never be shown is not left behind until the module unloads.
        destroyForm(form);
        throw;
    }
    const QDateTime local = QDateTime::currentDateTime();
    if (!modal) {
        // Closed by the clerk, the window goes with its query, its pages and its preview.
        form->setReleaseOnClose(true);
        form->show();
        return;
    }
    const auto destroy = qScopeGuard([form] { destroyForm(form); });
    if (clocksTooFarApart(server, local)) {
        talix::ui::messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                              talix::ui::MsgIcon::Warning, talix::ui::MsgButton::Ok);
        return;
    }
    form->showModal();
}

void ExibirRShippingDetails(bool modal)
{
    F_RShippingDetails = talix::ui::Application::instance().createForm<TF_RShippingDetails>();
    ExibirFormulario(F_RShippingDetails, modal);
}
