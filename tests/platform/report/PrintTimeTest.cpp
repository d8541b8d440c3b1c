#include "PdfReaders.h"
#include "ReportFixture.h"

#include "report/PdfOutput.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace talix::report;

namespace {

// The order list with the current date and time in its footer, right-aligned in a box that
// ends 90 mm from the paper's left edge.
QJsonObject withPrintTime()
{
    QJsonObject json = orderListJson();
    QJsonObject bands = json.value("bands").toObject();
    QJsonObject footer = bands.value("footer").toObject();
    QJsonArray items = footer.value("items").toArray();
    items.append(QJsonObject{{"type", "systemVariable"},
                             {"name", "varNow"},
                             {"variable", "dateTime"},
                             {"left", 40},
                             {"top", 1},
                             {"width", 40},
                             {"alignment", "right"}});
    footer.insert("items", items);
    bands.insert("footer", footer);
    json.insert("bands", bands);
    return json;
}

// A report laid out for the preview and printed later prints the moment it is printed,
// in the same place: what the Emissão of the footer means.
TEST(PrintTime, pagesPrintedLaterPrintTheTimeTheyArePrintedAt)
{
    SeparatorsGuard separators;
    auto report = Report::fromJson(withPrintTime(), "test:orders");
    auto rows = orderRows();
    for (int i = 0; i < 60; ++i)
        addOrder(*rows, "A", QStringLiteral("a%1").arg(i), 1, 1.0);
    report->setDataSource(rows.get());
    auto preview = report->generateForScreen();
    ASSERT_EQ(preview->pageCount(), 2);
    const QRegularExpression stamp(R"re(^(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)$)re");
    QString laidOut;
    for (const PlacedText& t : placedTexts(*preview->page(0)))
        if (stamp.match(t.text).hasMatch())
            laidOut = t.text;
    ASSERT_FALSE(laidOut.isEmpty());

    QThread::msleep(1100); // the clock moves on to another second
    QTemporaryDir dir;
    const QString pdf = dir.filePath("later.pdf");
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-QDateTime::currentDateTime().time().msec());
    ASSERT_TRUE(writePdf(*preview, pdf));
    const QDateTime after = QDateTime::currentDateTime();

    // Each page's time, and where it ends (pdftotext's word boxes, points).
    const QString boxes = runTool("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression word(
        R"re(<page |<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QStringList words;
    std::vector<double> ends;
    int pages = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++pages;
            continue;
        }
        words << m.captured(3);
        ends.push_back(m.captured(2).toDouble());
    }
    ASSERT_EQ(pages, 2);
    int printed = 0;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const auto m = stamp.match(words[i] + u' ' + words[i + 1]);
        if (!m.hasMatch())
            continue;
        ++printed;
        const QDateTime when(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                             QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
        EXPECT_NE(m.captured(0), laidOut) << "the preview's time printed";
        EXPECT_GE(when, before);
        EXPECT_LE(when, after);
        EXPECT_NEAR(ends[size_t(i + 1)], (10 + 40 + 40) * 72 / 25.4, 0.5) << "keeps its right edge";
    }
    EXPECT_EQ(printed, 2) << boxes.toStdString();

    // The preview itself still shows the time it was made at.
    EXPECT_NE(findText(placedTexts(*preview->page(1)), laidOut), nullptr);
}

} // namespace
