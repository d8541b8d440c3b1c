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

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcPhases, "talix.batch.phases", QtWarningMsg)

QElapsedTimer& phaseClock()
{
    static QElapsedTimer clock;
    return clock;
}

constexpr double kPngDpi = 150;

[[noreturn]] void refuse(const QString& text)
{
    throw ShippingDetailsBatch::Refusal(text.toStdString());
}

void writePng(const talix::report::Page& page, const QString& fileName, const QString& shownName)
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
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw talix::report::ReportError(QStringLiteral("%1: a imagem da página não pôde ser gerada").arg(shownName));
    // Written straight to the file, so that a full disk is told in the system's words (the
    // PNG writer's own says only "Write Error"); a page that fails to write never leaves a
    // truncated picture in place of a good one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw talix::report::ReportError(QStringLiteral("%1: %2").arg(shownName, file.errorString()));
    for (qsizetype done = 0; done < png.size();) {
        const ssize_t wrote = ::write(file.handle(), png.constData() + done, size_t(png.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            file.cancelWriting();
            throw talix::report::ReportError(
                QStringLiteral("%1: %2").arg(shownName, QString::fromLocal8Bit(std::strerror(error))));
        }
        done += wrote;
    }
    if (!file.commit())
        throw talix::report::ReportError(QStringLiteral("%1: %2").arg(shownName, file.errorString()));
}

QString pageFileName(int page)
{
    return QStringLiteral("page-%1.png").arg(page, 3, 10, QLatin1Char('0'));
}

// Where an output is written first: beside its final name, so that putting it in place is a
// rename within one file system, and named so that nothing takes it for a document.
QString partialName(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.partial").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
}

// Why a folder cannot take the run's files, or nothing when it can: checked before
// anything is written.
QString folderProblem(const QString& folder, const QString& shownAs)
{
    const QFileInfo info(folder);
    const QString name = QDir::toNativeSeparators(shownAs);
    if (!info.exists())
        return QStringLiteral("a pasta %1 não existe").arg(name);
    if (!info.isDir())
        return QStringLiteral("%1 não é uma pasta").arg(name);
    if (::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("a pasta %1 não aceita gravação: %2")
            .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

void checkPdfTarget(const QString& pdfFile)
{
    const QFileInfo target(pdfFile);
    QString problem = folderProblem(target.absolutePath(), target.path());
    if (problem.isEmpty() && target.exists() && !target.isFile())
        problem = QStringLiteral("o caminho não é um arquivo comum");
    if (!problem.isEmpty())
        refuse(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(target.absoluteFilePath(), problem));
}

void checkPictureFolder(const QString& folder)
{
    QString problem = folderProblem(folder, folder);
    if (!problem.isEmpty()) {
        problem[0] = problem[0].toUpper();
        refuse(problem + u'.');
    }
}

// The outputs written under their partial names, put in place together once all are
// written; removed when the run fails before.
class PendingOutputs {
public:
    ~PendingOutputs()
    {
        for (const auto& [partial, final] : m_files)
            QFile::remove(partial);
    }
    QString add(const QString& finalName)
    {
        m_files.append({partialName(finalName), finalName});
        return m_files.last().first;
    }
    void commit()
    {
        for (const auto& [partial, final] : std::as_const(m_files))
            if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(final).constData()) != 0)
                throw talix::report::ReportError(
                    QStringLiteral("%1: %2").arg(final, QString::fromLocal8Bit(std::strerror(errno))));
        m_files.clear();
    }

private:
    QList<QPair<QString, QString>> m_files;
};

// The page files of an earlier, longer run: only names this program gives its pages.
void removeEarlierPages(const QDir& folder, int pageCount)
{
    static const QRegularExpression pageName(QStringLiteral("^page-([0-9]+)\\.png$"));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("page-*.png")}, QDir::Files)) {
        const QRegularExpressionMatch m = pageName.match(file.fileName());
        bool isNumber = false;
        const int page = m.hasMatch() ? m.captured(1).toInt(&isNumber) : 0;
        if (isNumber && page > pageCount && file.fileName() == pageFileName(page))
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace

void ShippingDetailsBatch::startPhases()
{
    phaseClock().start();
}

void ShippingDetailsBatch::phase(const char* step)
{
    if (lcPhases().isInfoEnabled() && phaseClock().isValid())
        qCInfo(lcPhases, "phase %s %.2f", step, double(phaseClock().nsecsElapsed()) / 1e6);
}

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
    phase("module");
    DataModule_Library->Database1->open();
    phase("log-on");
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
    phase("company");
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
    phase("invoice");
    ShippingDetails::openReportQuery(rows, m_options.company, invoiceId);
    if (rows.eof())
        refuse(ShippingDetails::noDataMessage());

    phase("query");
    auto report = talix::report::Report::fromJson(resource.reportLayout(), resource.fileName());
    phase("layout");
    talix::report::QueryDataSource source(rows);
    report->setDataSource(&source);
    ShippingDetails::CompanyLogos logos;
    report->setBeforePrint([r = report.get(), &code, &logos] { ShippingDetails::beforePrint(*r, code, logos); });

    // Every output is checked before any is written, and none replaces an earlier file until
    // all of them are written: a failing run leaves every earlier file as it was.
    if (!m_options.pdfFile.isEmpty())
        checkPdfTarget(m_options.pdfFile);
    if (!m_options.pngFolder.isEmpty())
        checkPictureFolder(m_options.pngFolder);

    PendingOutputs pending;
    QStringList lines;
    if (!m_options.pdfFile.isEmpty()) {
        int pages = 0;
        report->setDevice(talix::report::Report::Device::PdfFile);
        report->setPdfFileName(pending.add(QFileInfo(m_options.pdfFile).absoluteFilePath()));
        // A PDF streamed page by page learns its page count only at its end: count the pages.
        report->pdfOptions().progress = [&pages](int page, int) {
            pages = page;
            return true;
        };
        try {
            report->print();
        } catch (const talix::report::ReportError& e) {
            // The message names the file the person asked for, not the partial one.
            throw talix::report::ReportError(
                QString::fromUtf8(e.what()).replace(QFileInfo(partialName(m_options.pdfFile)).absoluteFilePath(),
                                                    QFileInfo(m_options.pdfFile).absoluteFilePath()));
        }
        phase("pdf");
        lines << QStringLiteral("%1 (%2 %3)")
                     .arg(QFileInfo(m_options.pdfFile).absoluteFilePath())
                     .arg(pages)
                     .arg(pages == 1 ? QStringLiteral("página") : QStringLiteral("páginas"));
    }
    int pageCount = -1;
    if (!m_options.pngFolder.isEmpty()) {
        const QDir folder(m_options.pngFolder);
        auto rendered = report->generate();
        pageCount = rendered->pageCount();
        for (int i = 0; i < pageCount; ++i) {
            const QString name = folder.absoluteFilePath(pageFileName(i + 1));
            writePng(*rendered->page(i), pending.add(name), name);
            lines << name;
        }
    }
    pending.commit();
    if (pageCount >= 0)
        removeEarlierPages(QDir(m_options.pngFolder), pageCount);
    written << lines;
}
