// shipping-details on the ERP's PostgreSQL server: for every demo invoice, the PDF's text
// is the SQLite run's, word for word (the moment of printing aside). The report orders its
// lines by container and product code only, so lines of the same product in one container
// may come in any order on a server (as on Oracle); for the invoice that has such lines the
// pages and the lines must agree, in any order.
#include "DemoData.h"
#include "ErpDatabaseFixture.h"
#include "ErpServerFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talix;

namespace {

// The document's text as pdftotext lays it out, the printing time masked; the run's error
// text when it failed.
QString printedText(const QString& erpFolder, int company, const QString& invoice, const QString& pdf)
{
    QProcess batch;
    batch.start(QStringLiteral(TALIX_SHIPPING_DETAILS),
                {QStringLiteral("--db"), erpFolder, QStringLiteral("--company"), QString::number(company),
                 QStringLiteral("--invoice"), invoice, QStringLiteral("--pdf"), pdf});
    if (!batch.waitForFinished(120000) || batch.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(batch.readAllStandardError()).trimmed());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    static const QRegularExpression printedAt(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    return QString::fromUtf8(text.readAllStandardOutput()).replace(printedAt, QStringLiteral("<printed at>"));
}

TEST(ShippingDetailsServer, EveryDemoInvoicePrintsAsOnTheEmbeddedDatabase)
{
    if (!test::ErpServerFixture::available())
        GTEST_SKIP() << "no PostgreSQL";
    const test::ErpDatabaseFixture& embedded = test::ErpDatabaseFixture::sharedDemo();
    const test::ErpServerFixture server(true);
    QTemporaryDir dir;
    const struct {
        int company;
        const char* invoice;
    } cases[] = {
        {1, erp::demo::kTwoContainers},
        {1, erp::demo::kNullShippedQuantity},
        {1, erp::demo::kNegativeLine},
        {1, erp::demo::kNoAdvances},
        {1, erp::demo::kMissingPartners},
        {1, erp::demo::kAccountingError},
        {2, erp::demo::kOnlyCompany2},
        {2, erp::demo::kTwoContainers},
        {3, "PV-2024/301"},
        {4, "CIG-2024/401"},
        {5, "GX-2024/501"},
        {1, erp::demo::kEmptyContainers},
        {1, erp::demo::kOtherCompanyOrder},
    };
    for (const auto& c : cases) {
        const QString invoice = QString::fromUtf8(c.invoice);
        const QString expected = printedText(embedded.folder(), c.company, invoice, dir.filePath("sqlite.pdf"));
        const QString actual = printedText(server.folder(), c.company, invoice, dir.filePath("pgsql.pdf"));
        // Two invoices print nothing for company 1, on both: the same message.
        const bool printsRows = invoice != QLatin1String(erp::demo::kEmptyContainers)
                                && invoice != QLatin1String(erp::demo::kOtherCompanyOrder);
        EXPECT_EQ(expected.contains(QLatin1String("Total Geral")), printsRows) << c.invoice << expected.toStdString();
        EXPECT_EQ(actual.toStdString(), expected.toStdString()) << c.company << " " << c.invoice;
    }

    const QString invoice = QString::fromUtf8(erp::demo::kThreePages);
    const QString expected = printedText(embedded.folder(), 1, invoice, dir.filePath("sqlite.pdf"));
    const QString actual = printedText(server.folder(), 1, invoice, dir.filePath("pgsql.pdf"));
    EXPECT_EQ(actual.count(u'\f'), expected.count(u'\f')) << "pages";
    // pdftotext -layout places columns by what else stands on the page, so a line that moves
    // may gain or lose a blank between two columns: compare the lines' words.
    const auto words = [](const QString& text) {
        QStringList lines = text.split(u'\n');
        for (QString& line : lines)
            line = line.simplified();
        return lines;
    };
    QStringList expectedLines = words(expected);
    QStringList actualLines = words(actual);
    expectedLines.sort();
    actualLines.sort();
    EXPECT_EQ(actualLines, expectedLines);
    EXPECT_GT(expectedLines.size(), 120) << expected.toStdString();
}

} // namespace
