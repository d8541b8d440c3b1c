#include "ErpDatabaseFixture.h"
#include "ExportFixture.h"
#include "WorkbookReader.h"

using namespace talix;

namespace {

// Numbers the query computes reach the workbook's cells as the server computes them: in
// binary fractions 4.35 * 100 is 434.99999999999994, and a cell written from that double
// shows 434.9999999999999 (1.005 * 1000 hides its 1004.9999999999999 behind 16 digits).
using ExportedNumbersTest = ExportFixture;

TEST_F(ExportedNumbersTest, DecimalResultsAreTheCellsOfBothExports)
{
    struct Export {
        const char* name;
        std::function<void(db::Query*, const QString&)> run;
    };
    const Export exports[] = {
        {"typed.xlsx",
         [this](db::Query* q, const QString& p) {
             dialogs->answerMessage(ui::mrNo); // not opened afterwards
             form->exportar_excel2(q, p);
         }},
        {"texts.xlsx", [this](db::Query* q, const QString& p) { form->exportar_excel(q, p, 0); }},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        db::Query numbers;
        numbers.setDatabaseName("Data_Base");
        numbers.setSql({"select 1.005 * 1000 as a, 4.35 * 100 as b, 0.1 + 0.7 as c from dual"});
        ASSERT_TRUE(test::dbOk([&] { numbers.open(); }));
        const QString path = file(e.name);
        e.run(&numbers, path);
        const auto sheets = test::readWorkbook(path);
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_EQ(sheets[0].rows.size(), 2u);
        const auto& cells = sheets[0].rows[1];
        ASSERT_EQ(cells.size(), 3u);
        const double expected[] = {1005, 435, 0.8};
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(cells[c].type, 'n');
            // Exactly, not within a few units in the last place.
            EXPECT_EQ(cells[c].value.toDouble(), expected[c]) << "column " << c;
        }
    }
}

// A cell's number is a double: a whole number beyond 2^53 keeps its digits as text.
TEST_F(ExportedNumbersTest, IntegersBeyondADoubleKeepTheirDigits)
{
    db::Query numbers;
    numbers.setDatabaseName("Data_Base");
    numbers.setSql({"select 9007199254740993 as grande, 9007199254740992 as limite from dual"});
    ASSERT_TRUE(test::dbOk([&] { numbers.open(); }));
    const QString path = file("grande.xlsx");
    dialogs->answerMessage(ui::mrNo);
    form->exportar_excel2(&numbers, path);
    const auto sheets = test::readWorkbook(path);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 2u);
    const auto& cells = sheets[0].rows[1];
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].type, 's');
    EXPECT_EQ(cells[0].value.toString(), "9007199254740993");
    EXPECT_EQ(cells[1].type, 'n');
    EXPECT_EQ(cells[1].value.toDouble(), 9007199254740992.0);
}

} // namespace
