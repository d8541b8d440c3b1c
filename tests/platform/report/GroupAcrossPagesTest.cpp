#include "ReportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace talix::report;

namespace {

// From the fixture's layout: margins 10, header 20, footer 8 on A4; a group header 8 mm,
// lines 5 mm, a group footer 6 mm: 48 lines after a header fill the body to 1 mm short.
constexpr double kBodyTop = 30;
constexpr double kBodyBottom = 297 - 10 - 8;

struct Split {
    const char* name;
    int firstGroupLines;
    int secondGroupLines;
};

[[maybe_unused]] void PrintTo(const Split& s, std::ostream* os)
{
    *os << s.name;
}

// Wherever the page breaks fall, every page a group continues on names the group first,
// a group's total never stands at the top of a page without a line of the group above it,
// and a group's header never stands at the bottom of a page without its first line.
class GroupAcrossPages : public testing::TestWithParam<Split> {};

TEST_P(GroupAcrossPages, everyPageNamesItsGroupAndNoTotalOrHeaderStandsAlone)
{
    SeparatorsGuard separators;
    auto report = Report::fromJson(orderListJson(), "test:orders");
    report->layout().groups[0].reprintOnSubsequent = true;
    auto rows = orderRows();
    const Split& split = GetParam();
    for (int i = 0; i < split.firstGroupLines; ++i)
        addOrder(*rows, "A", QStringLiteral("a%1").arg(i), 1, 1.0);
    for (int i = 0; i < split.secondGroupLines; ++i)
        addOrder(*rows, "B", QStringLiteral("b%1").arg(i), 1, 1.0);
    report->setDataSource(rows.get());
    auto rendered = report->generate();
    ASSERT_TRUE(rendered);

    int lines = 0, totals = 0;
    QString lastLineGroup;
    for (const auto& page : allPages(*rendered)) {
        // The body of the page, top to bottom.
        std::vector<PlacedText> body;
        for (const PlacedText& t : placedTexts(*page))
            if (t.top >= kBodyTop - 1e-3 && t.top < kBodyBottom)
                body.push_back(t);
        std::stable_sort(body.begin(), body.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
        std::set<QString> named;         // groups whose header is on the page so far
        std::map<QString, bool> started; // header on the page -> a line of it below
        std::set<QString> linesOnPage;
        const std::string where = "page " + std::to_string(page->number());
        for (size_t i = 0; i < body.size(); ++i) {
            const QString& text = body[i].text;
            if (text == "Customer" && i + 1 < body.size()) {
                named.insert(body[i + 1].text);
                started[body[i + 1].text] = false;
            } else if (text.size() > 1 && (text[0] == u'a' || text[0] == u'b') && text[1].isDigit()) {
                const QString group = text[0] == u'a' ? "A" : "B";
                ++lines;
                lastLineGroup = group;
                linesOnPage.insert(group);
                started[group] = true;
                EXPECT_TRUE(named.count(group)) << where << ": " << text.toStdString() << " without its group above";
            } else if (text == "Subtotal") {
                ++totals;
                EXPECT_TRUE(linesOnPage.count(lastLineGroup))
                    << where << ": the total of " << lastLineGroup.toStdString() << " without a line of it";
            }
        }
        for (const auto& [group, withLine] : started)
            EXPECT_TRUE(withLine) << where << ": the header of " << group.toStdString() << " alone";
    }
    EXPECT_EQ(lines, split.firstGroupLines + split.secondGroupLines) << "every line printed once";
    EXPECT_EQ(totals, 2);
}

INSTANTIATE_TEST_SUITE_P(Breaks, GroupAcrossPages,
                         testing::Values(Split{"lastLineFillsThePage", 48, 3},
                                         Split{"totalWouldBeFirstOnPageTwo", 47, 3}, Split{"oneLineShort", 46, 3},
                                         Split{"secondHeaderAtTheBottom", 43, 1},
                                         Split{"oneLineGroupWhoseTotalDoesNotFit", 44, 1},
                                         Split{"oneLineGroupAtTheEdge", 45, 1}, Split{"threePages", 100, 30},
                                         Split{"longSecondGroup", 20, 90}),
                         [](const testing::TestParamInfo<Split>& row) { return row.param.name; });

// A footer keeps its last line with it on the next page, and the page starts with the
// group's header again: measured where it lands.
TEST(GroupAcrossPagesPlacement, aMovedLastLineFollowsTheRepeatedHeader)
{
    SeparatorsGuard separators;
    auto report = Report::fromJson(orderListJson(), "test:orders");
    report->layout().groups[0].reprintOnSubsequent = true;
    auto rows = orderRows();
    for (int i = 0; i < 48; ++i)
        addOrder(*rows, "A", QStringLiteral("a%1").arg(i), 1, 1.0);
    report->setDataSource(rows.get());
    auto rendered = report->generate();
    ASSERT_EQ(rendered->pageCount(), 2);
    const auto first = placedTexts(*rendered->page(0));
    EXPECT_NE(findText(first, "a46"), nullptr);
    EXPECT_EQ(findText(first, "a47"), nullptr) << "the last line went with the total";
    const auto second = placedTexts(*rendered->page(1));
    const PlacedText* header = findText(second, "Customer");
    const PlacedText* line = findText(second, "a47");
    const PlacedText* total = findText(second, "Subtotal");
    ASSERT_TRUE(header && line && total);
    EXPECT_NEAR(header->top, kBodyTop + 1, 1e-3);
    EXPECT_NEAR(line->top, kBodyTop + 8, 1e-3);
    EXPECT_NEAR(total->top, kBodyTop + 8 + 5 + 1, 1e-3);
}

} // namespace
