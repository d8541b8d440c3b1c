#include "ShippingDetailsBatch.h"
#include "Deployment.h"
#include "deployment/DeploymentRoute.h"
#include "deployment/SettingsFile.h"

#include "ModuleObjects.h"
#include "ShippingDetailsResource.h"
#include "ShippingDetailsSteps.h"
#include "U_Datamodule_Library.h"

#include "db/Database.h"
#include "db/Query.h"
#include "report/PagePainter.h"
#include "report/QueryDataSource.h"
#include "report/RenderedReport.h"
#include "report/Report.h"
#include "report/ReportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace {

constexpr double kPngDpi = 150;

[[noreturn]] void refuse(const QString& text)
{
    throw ShippingDetailsBatch::Refusal(text.toStdString());
}

void writePng(const talix::report::Page& page, const QString& fileName)
{
    const QSizeF mm = page.sizeMm();
    QImage image(qRound(mm.width() / 25.4 * kPngDpi), qRound(mm.height() / 25.4 * kPngDpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kPngDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kPngDpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setTransform(talix::report::millimetreTransform(kPngDpi, kPngDpi));
        talix::report::paint(painter, page);
    }
    // A page that fails to write must not leave a truncated picture in place of a good one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw talix::report::ReportError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

} // namespace

ShippingDetailsBatch::ShippingDetailsBatch(Options options)
    : m_options(std::move(options))
{
}

void ShippingDetailsBatch::connect()
{
    talix::deployment::Request request;
    request.folder = m_options.erpFolder;
    request.folderOption = QStringLiteral("--db");
    request.programDir = QCoreApplication::applicationDirPath();
    request.demoFolder = talix::deployment::demoErpFolder();
    request.read = talix::erp::erpReadOptions();
    talix::deployment::useInstallation(request);
    talix::deployment::Deployment deployment;
    try {
        deployment = talix::deployment::locateDeployment(request);
    } catch (const talix::deployment::DeploymentError& e) {
        refuse(e.text());
    }
    if (!deployment.exists)
        refuse(QStringLiteral("Não há banco de dados do ERP em %1 (falta %2; crie-o com \"talix-erp demo %1\").")
                   .arg(QDir::toNativeSeparators(deployment.folder), QStringLiteral("deployment.ini")));
    // The module finds its deployment through these variables when no host runs it; the
    // data is the chosen folder's, not that of a folder its settings file may still name.
    const talix::erp::DeploymentSettings& settings = deployment.settings;
    qputenv("TALIX_SETTINGS", QFile::encodeName(deployment.file));
    if (settings.onServer())
        qunsetenv("TALIX_SERVER_NAME");
    else
        qputenv("TALIX_SERVER_NAME", QFile::encodeName(settings.serverName));
    // The server's routines are the ERP's to name, also for a settings file written before
    // they were a setting.
    qputenv("TALIX_SERVER_EXTENSION", QFile::encodeName(settings.serverExtension));
    qputenv("TALIX_SERVER_EXTENSION_ENTRY_POINT", settings.serverExtensionEntryPoint.toUtf8());
    loadModule();
    DataModule_Library->Database1->open();
}

void ShippingDetailsBatch::checkCompany()
{
    talix::db::Query companies;
    companies.setDatabaseName(QStringLiteral("Data_Base"));
    companies.setSql(ShippingDetailsResource().companiesSql());
    companies.open();
    if (companies.eof())
        refuse(ShippingDetails::noCompanyMessage());
    for (; !companies.eof(); companies.next())
        if (companies.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() == m_options.company)
            return;
    refuse(QStringLiteral("A empresa %1 não está entre as empresas liberadas para o usuário.").arg(m_options.company));
}

void ShippingDetailsBatch::run(QStringList& written)
{
    if (ShippingDetails::isBlank(m_options.invoice))
        refuse(ShippingDetails::invoiceMissingMessage());
    connect();
    checkCompany();
    // The session works for the document's company, as a clerk's would.
    DataModule_Library->SetEmpresa(m_options.company);

    const QString code = QString::number(m_options.company);
    const QString invoiceId = ShippingDetails::findInvoice(m_options.invoice, code);
    if (invoiceId.isEmpty())
        refuse(ShippingDetails::invoiceNotFoundMessage());

    const ShippingDetailsResource resource;
    talix::db::Query rows;
    rows.setDatabaseName(QStringLiteral("Data_Base"));
    // The document reads its rows once, forwards: none of them need be kept.
    rows.setUniDirectional(true);
    rows.setSql(resource.reportSql());
    ShippingDetails::openReportQuery(rows, m_options.company, invoiceId);
    if (rows.eof())
        refuse(ShippingDetails::noDataMessage());

    auto report = talix::report::Report::fromJson(resource.reportLayout(), resource.fileName());
    talix::report::QueryDataSource source(rows);
    report->setDataSource(&source);
    ShippingDetails::CompanyLogos logos;
    report->setBeforePrint([r = report.get(), &code, &logos] { ShippingDetails::beforePrint(*r, code, logos); });

    if (!m_options.pdfFile.isEmpty()) {
        int pages = 0;
        report->setDevice(talix::report::Report::Device::PdfFile);
        report->setPdfFileName(m_options.pdfFile);
        // A PDF streamed page by page learns its page count only at its end: count the pages.
        report->pdfOptions().progress = [&pages](int page, int) {
            pages = page;
            return true;
        };
        report->print();
        written << QStringLiteral("%1 (%2 %3)")
                       .arg(QFileInfo(m_options.pdfFile).absoluteFilePath())
                       .arg(pages)
                       .arg(pages == 1 ? QStringLiteral("página") : QStringLiteral("páginas"));
    }
    if (!m_options.pngFolder.isEmpty()) {
        const QDir folder(m_options.pngFolder);
        if (!folder.exists())
            refuse(QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(m_options.pngFolder)));
        auto rendered = report->generate();
        for (int i = 0; i < rendered->pageCount(); ++i) {
            const QString name =
                folder.absoluteFilePath(QStringLiteral("page-%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
            writePng(*rendered->page(i), name);
            written << name;
        }
    }
}
