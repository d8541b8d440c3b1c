// The Shipping Details PDF as a reader shows it: what the document says of itself, its
// outline, and how containers read across pages. shipping-details runs as a process
// against the reference ERP database; the PDFs are read with poppler's tools and qpdf.

#include "ErpDatabaseFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The document of one invoice, written to `pdf`.
void print(const QString& erpFolder, const QString& invoice, const QString& pdf)
{
    run(QStringLiteral(TALIX_SHIPPING_DETAILS),
        {QStringLiteral("--db"), erpFolder, QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--invoice"), invoice, QStringLiteral("--pdf"), pdf});
}

QStringList pagesOf(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .split(u'\f', Qt::SkipEmptyParts);
}

// The lines of a page below its page header (which ends with the "Advanced:" line) and
// above its footer, without blank lines.
QStringList bodyOf(const QString& page)
{
    QStringList lines = page.split(u'\n');
    // indexOf matches whole lines.
    const qsizetype header = lines.indexOf(QRegularExpression(QStringLiteral("\\s*Advanced:.*")));
    lines = lines.mid(header + 1);
    const qsizetype footer = lines.indexOf(QRegularExpression(QStringLiteral("Talix - Sistemas Corporativos.*")));
    lines = lines.mid(0, footer);
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    return lines;
}

const QRegularExpression kContainerHeader(QStringLiteral("^\\s*Container\\s+(\\S.*\\S)\\s*$"));
const QRegularExpression kColumnTitles(QStringLiteral("^\\s*Code\\s+Product\\s+Cartons\\s+Net Weight"));
const QRegularExpression kProductLine(QStringLiteral("^\\s*10\\d\\d\\s+\\S.*\\d\\.\\d\\d\\s*$"));
const QRegularExpression kContainerTotal(QStringLiteral("^\\s*Total Container"));

// Where the pictures of page one are drawn, in millimetres from the page's top-left
// corner: the page's content stream followed through its graphics states (q, Q, cm) to
// each image it draws (Do).
std::vector<QRectF> picturesOnPageOne(const QString& pdf)
{
    const QString pages = run(QStringLiteral("qpdf"), {QStringLiteral("--show-pages"), pdf});
    const auto content = QRegularExpression(QStringLiteral("page 1: .*\n  content:\n    (\\d+) 0 R")).match(pages);
    if (!content.hasMatch()) {
        ADD_FAILURE() << pages.toStdString();
        return {};
    }
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--show-object=") + content.captured(1), QStringLiteral("--filtered-stream-data"), pdf});
    qpdf.waitForFinished(30000);
    const QByteArray stream = qpdf.readAllStandardOutput();
    const QString box =
        run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + pages.section(u' ', 2, 2), pdf});
    const double pageHeight =
        QRegularExpression(QStringLiteral("/MediaBox \\[ ?0 0 [\\d.]+ ([\\d.]+)")).match(box).captured(1).toDouble();
    EXPECT_GT(pageHeight, 800) << box.toStdString();

    std::vector<QRectF> out;
    std::vector<QTransform> saved;
    QTransform ctm;
    std::vector<double> operands;
    QByteArray lastName;
    for (qsizetype i = 0; i < stream.size();) {
        const char c = stream[i];
        if (c == '(') { // a string: skipped whole, escapes and nested parentheses included
            int depth = 0;
            for (; i < stream.size(); ++i) {
                if (stream[i] == '\\')
                    ++i;
                else if (stream[i] == '(')
                    ++depth;
                else if (stream[i] == ')' && --depth == 0)
                    break;
            }
            ++i;
            operands.clear();
            continue;
        }
        if (QChar::isSpace(uchar(c)) || c == '[' || c == ']') {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < stream.size() && !QChar::isSpace(uchar(stream[end])) && stream[end] != '(' && stream[end] != '['
               && stream[end] != ']' && stream[end] != '/')
            ++end;
        const QByteArray token = stream.mid(i, end - i);
        i = end;
        bool number = false;
        const double value = token.toDouble(&number);
        if (number) {
            operands.push_back(value);
            continue;
        }
        if (token.startsWith('/')) {
            lastName = token.mid(1);
        } else if (token == "q") {
            saved.push_back(ctm);
        } else if (token == "Q" && !saved.empty()) {
            ctm = saved.back();
            saved.pop_back();
        } else if (token == "cm" && operands.size() >= 6) {
            const double* m = &operands[operands.size() - 6];
            ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
        } else if (token == "Do" && lastName.startsWith("Im")) {
            const QRectF square = ctm.mapRect(QRectF(0, 0, 1, 1));
            const double mm = 25.4 / 72;
            out.emplace_back(square.left() * mm, (pageHeight - square.bottom()) * mm, square.width() * mm,
                             square.height() * mm);
        }
        operands.clear();
    }
    return out;
}

class ShippingDocument : public testing::Test {
protected:
    static const talix::test::ErpDatabaseFixture& demo() { return talix::test::ErpDatabaseFixture::sharedDemo(); }
    QTemporaryDir dir;
};

TEST_F(ShippingDocument, NamesItsInvoiceCompanyAndUser)
{
    const QString pdf = dir.filePath(QStringLiteral("001.pdf"));
    print(demo().folder(), QStringLiteral("EXP-2024/001"), pdf);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const char* line : {"(?m)^Title:\\s+Shipping Details EXP-2024/001$",
                             "(?m)^Subject:\\s+Exportadora Café São João Ltda\\.$", "(?m)^Author:\\s+EXPORTACAO$",
                             "(?m)^Creator:\\s+shipping-details \\d+\\.\\d+", "(?m)^Metadata Stream:\\s+yes$"})
        EXPECT_TRUE(info.contains(QRegularExpression(QString::fromUtf8(line)))) << line << "\n" << info.toStdString();
    const QString xmp = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    EXPECT_TRUE(xmp.contains(QStringLiteral(">Exportadora Café São João Ltda.<"))) << xmp.toStdString();
}

// A one-page document carries only what its text needs of its fonts, and its text is still
// all there to select and search.
TEST_F(ShippingDocument, OnePageDocumentIsSmallAndItsTextSelectable)
{
    const QString pdf = dir.filePath(QStringLiteral("001.pdf"));
    print(demo().folder(), QStringLiteral("EXP-2024/001"), pdf);
    EXPECT_LT(QFileInfo(pdf).size(), 40 * 1024);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* expected :
         {"Shipping Details", "Exportadora Café São João Ltda.", "Invoice: EXP-2024/001", "Container MSCU 123456-5",
          "Code Product", "Total Container", "Total Geral", "210,762.94", "Talix - Sistemas Corporativos",
          "Usuário: EXPORTACAO", "Emissão:", "Pag.: 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    EXPECT_EQ(fonts.count(QRegularExpression(QStringLiteral("CID TrueType +Identity-H +yes +yes +yes"))), 3)
        << fonts.toStdString();
}

// The logo fills its box exactly: 1.323 mm and 0.265 mm into the header band, which starts
// at the 6.35 mm margins, 38.1 x 15.346 mm.
TEST_F(ShippingDocument, LogoIsDrawnExactlyInItsBox)
{
    const QString pdf = dir.filePath(QStringLiteral("001.pdf"));
    print(demo().folder(), QStringLiteral("EXP-2024/001"), pdf);
    const std::vector<QRectF> pictures = picturesOnPageOne(pdf);
    ASSERT_EQ(pictures.size(), 1u);
    const QRectF logo = pictures.front();
    EXPECT_NEAR(logo.left(), 6.35 + 1.323, 0.005);
    EXPECT_NEAR(logo.top(), 6.35 + 0.265, 0.005);
    EXPECT_NEAR(logo.width(), 38.1, 0.005);
    EXPECT_NEAR(logo.height(), 15.346, 0.005);
}

// EXP-2024/005: four containers over three pages. Each outline entry names its container
// and points at the page where the container starts, as the printed text shows it.
TEST_F(ShippingDocument, OutlineListsTheContainersWithTheirPages)
{
    const QString pdf = dir.filePath(QStringLiteral("005.pdf"));
    print(demo().folder(), QStringLiteral("EXP-2024/005"), pdf);
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 3);

    // Where each container starts and where the grand total is, from the text: a header not
    // directly continuing the container of the page before.
    QStringList expected;
    QString previousContainer;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList body = bodyOf(pages[p]);
        for (int i = 0; i < body.size(); ++i) {
            const auto header = kContainerHeader.match(body[i]);
            if (header.hasMatch() && !(i == 0 && header.captured(1) == previousContainer))
                expected << QStringLiteral("%1 @%2").arg(header.captured(0).simplified()).arg(p + 1);
            if (header.hasMatch())
                previousContainer = header.captured(1);
            if (body[i].contains(QStringLiteral("Total Geral")))
                expected << QStringLiteral("Total Geral @%1").arg(p + 1);
        }
    }
    ASSERT_EQ(expected.size(), 5) << expected.join(u'\n').toStdString();

    const QJsonArray outline =
        QJsonDocument::fromJson(
            run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf})
                .toUtf8())
            .object()
            .value(QStringLiteral("outlines"))
            .toArray();
    QStringList read;
    for (const QJsonValue& entry : outline)
        read << QStringLiteral("%1 @%2")
                    .arg(entry[QStringLiteral("title")].toString())
                    .arg(entry[QStringLiteral("destpageposfrom1")].toInt());
    EXPECT_EQ(read.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// A page on which a container goes on starts with its number and column titles.
TEST_F(ShippingDocument, ContinuationPageStartsWithItsContainer)
{
    const QString pdf = dir.filePath(QStringLiteral("005.pdf"));
    print(demo().folder(), QStringLiteral("EXP-2024/005"), pdf);
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 3);
    const QStringList first = bodyOf(pages[0]);
    const QStringList second = bodyOf(pages[1]);
    ASSERT_GE(second.size(), 3);
    // The container of the last lines of page one.
    QString continued;
    for (const QString& line : first)
        if (const auto m = kContainerHeader.match(line); m.hasMatch())
            continued = m.captured(1);
    ASSERT_TRUE(kProductLine.match(first.back()).hasMatch()) << "page one ends inside a container";
    EXPECT_EQ(second[0].simplified().toStdString(), ("Container " + continued).toStdString());
    EXPECT_TRUE(kColumnTitles.match(second[1]).hasMatch()) << second[1].toStdString();
    EXPECT_TRUE(kProductLine.match(second[2]).hasMatch()) << second[2].toStdString();
}

// 700 lines in containers of 20: wherever the pages break, every page starts with the
// header of the container it shows first, and a container's total has a line of it above.
TEST(ShippingDocumentLong, EveryPageNamesItsContainerAndNoTotalStandsAlone)
{
    const talix::test::ErpDatabaseFixture erp(true, talix::erp::DemoOptions{1, 700});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("700.pdf"));
    print(erp.folder(), QStringLiteral("BENCH-000001"), pdf);
    const QStringList pages = pagesOf(pdf);
    ASSERT_GE(pages.size(), 15);
    int lines = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList body = bodyOf(pages[p]);
        const std::string where = "page " + std::to_string(p + 1);
        ASSERT_FALSE(body.isEmpty()) << where;
        if (body[0].contains(QStringLiteral("Total Geral")))
            continue;
        EXPECT_TRUE(kContainerHeader.match(body[0]).hasMatch()) << where << " starts with: " << body[0].toStdString();
        bool lineAbove = false;
        for (const QString& line : body) {
            if (kProductLine.match(line).hasMatch()) {
                ++lines;
                lineAbove = true;
            } else if (kContainerTotal.match(line).hasMatch()) {
                EXPECT_TRUE(lineAbove) << where << ": a container total without its lines";
                lineAbove = false;
            }
        }
    }
    EXPECT_EQ(lines, 700);
}

} // namespace
