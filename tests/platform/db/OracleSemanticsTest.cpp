// Oracle statements through the engine, as the module runs them, against the rows or the
// error the ERP's Oracle server gives: right or refused, never a quiet wrong value.
#include "DbTestBase.h"
#include "SemanticsCases.h"

using namespace talix::db;
using namespace talix::db::test;

namespace {

// t: k 1..5 with v 'b', NULL, 'a', '' and 'c' (the empty text arrives as it does from a
// client that writes one: through a bound parameter).
class OracleSemantics : public DbTestBase, public testing::WithParamInterface<SemanticsCase> {
protected:
    OracleSemantics()
    {
        folder.run(
            QStringLiteral("talix"),
            QStringLiteral(
                "CREATE TABLE t (k NUMBER, v VARCHAR2(10), d DATE);"
                "INSERT INTO t VALUES (1, 'b', '2024-01-31 10:00:00'), (2, NULL, NULL), (3, 'a', '2024-02-29 00:00:00'),"
                " (5, 'c', '2023-12-01 06:00:00');"));
        Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("insert into talix.t (k, v) values (4, :v)")});
        q.paramByName(QStringLiteral("v")).setAsString(QString());
        q.execSql();
    }

    std::vector<QStringList> rowsOf(const QString& sql)
    {
        std::vector<QStringList> rows;
        auto q = open(sql);
        for (q->first(); !q->eof(); q->next()) {
            QStringList row;
            for (int i = 0; i < q->fieldCount(); ++i)
                row << (q->field(i).isNull() ? QStringLiteral("<null>") : q->field(i).value().toString());
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_P(OracleSemantics, GivesTheServersAnswer)
{
    expectServersAnswer(GetParam(), [this](const QString& sql) { return rowsOf(sql); });
}

INSTANTIATE_TEST_SUITE_P(NullOrdering, OracleSemantics, testing::ValuesIn(nullOrderingCases()), caseName);

INSTANTIATE_TEST_SUITE_P(EmptyText, OracleSemantics, testing::ValuesIn(emptyTextCases()), caseName);

INSTANTIATE_TEST_SUITE_P(Numbers, OracleSemantics, testing::ValuesIn(numbersCases()), caseName);

INSTANTIATE_TEST_SUITE_P(Dates, OracleSemantics, testing::ValuesIn(datesCases()), caseName);

INSTANTIATE_TEST_SUITE_P(CommonlyTyped, OracleSemantics, testing::ValuesIn(commonlyTypedCases()), caseName);

// The same table in a session with the ERP's NLS settings.
class OracleConversions : public OracleSemantics {
protected:
    OracleConversions()
    {
        for (const QString& sql : erpSessionSettings())
            open(sql);
    }
};

TEST_P(OracleConversions, GivesTheServersAnswer)
{
    expectServersAnswer(GetParam(), [this](const QString& sql) { return rowsOf(sql); });
}

INSTANTIATE_TEST_SUITE_P(Conversions, OracleConversions, testing::ValuesIn(conversionCases()), caseName);

// A text stored into a DATE or NUMBER column is read as the session reads it, so that the
// stored value compares and sorts as the date or number it stands for.
TEST_F(OracleConversions, TextsStoredIntoDateAndNumberColumns)
{
    exec(QStringLiteral("insert into talix.t (k, v, d) values ('6,5', 'x', '12/03/2024')"));
    EXPECT_EQ(rowsOf(QStringLiteral("select k, to_char(d, 'YYYY-MM-DD HH24:MI:SS') from talix.t"
                                    " where d = date '2024-03-12'")),
              (std::vector<QStringList>{row({"6.5", "2024-03-12 00:00:00"})}));
    EXPECT_TRUE(errorOf([&] {
                    exec(QStringLiteral("insert into talix.t (k, d) values (7, '2024-13-45')"));
                }).contains(QStringLiteral("ORA-01")));
    EXPECT_TRUE(errorOf([&] {
                    exec(QStringLiteral("insert into talix.t (k) values ('sete')"));
                }).contains(QStringLiteral("ORA-01722")));
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) from talix.t")), std::vector<QStringList>{{"6"}});
}

TEST_F(OracleConversions, ParametersComparedWithADateColumn)
{
    expectParametersComparedWithADateColumn();
}

// Unaliased expressions are named as the server names them: their text in capitals,
// without blanks; columns and aliases keep their names.
TEST_F(OracleSemantics, ColumnHeadingsOfUnaliasedExpressions)
{
    auto q = open(QStringLiteral(
        "select TO_CHAR(SYSDATE, 'DD/MM/YYYY'), sysdate, user, k + 1, nvl(v, 'x') valor, t.k, \"Dq\", count(*) over () "
        "from (select k, v, 1 \"Dq\" from talix.t) t where k = 1"));
    EXPECT_EQ(q->fieldNames(),
              (QStringList{QStringLiteral("TO_CHAR(SYSDATE,'DD/MM/YYYY')"), QStringLiteral("SYSDATE"),
                           QStringLiteral("USER"), QStringLiteral("K+1"), QStringLiteral("VALOR"), QStringLiteral("K"),
                           QStringLiteral("Dq"), QStringLiteral("COUNT(*)OVER()")}));
}

// 100,000 amounts with two places add up to their exact decimal sum, not to the drift of
// as many binary fractions.
TEST_F(OracleSemantics, SumOfAHundredThousandAmounts)
{
    auto q = open(QStringLiteral("with recursive n(i) as (select 1 from dual union all select i + 1 from n"
                                 " where i < 100000) select sum(a) s, count(*) c from"
                                 " (select ((i * 7919) % 100000) / 100 a from n)"));
    qint64 cents = 0;
    for (qint64 i = 1; i <= 100000; ++i)
        cents += (i * 7919) % 100000;
    ASSERT_EQ(q->fieldByName(QStringLiteral("C")).asInteger(), 100000);
    EXPECT_EQ(q->fieldByName(QStringLiteral("S")).value(), QVariant(double(cents) / 100));
}

// A || chain longer than SQLite lets one function call take.
TEST_F(OracleSemantics, AConcatenationOf300Operands)
{
    QStringList operands;
    QString expected;
    for (int k = 0; k < 300; ++k) {
        operands << QStringLiteral("'%1'").arg(k % 10);
        expected += QString::number(k % 10);
    }
    EXPECT_EQ(
        rowsOf(QStringLiteral("select ") + operands.join(QStringLiteral(" || ")) + QStringLiteral(" x from dual")),
        std::vector<QStringList>{{expected}});
}

} // namespace
