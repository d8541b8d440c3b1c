// Who may do what on the ERP's server, as the server itself answers: the catalogue's rights
// against the table of privileges.txt, logins without the role, a login of another ERP of the
// same server, and the rows of each company that a user's statements read.
#include "DemoData.h"
#include "ErpError.h"
#include "ErpServerSuite.h"
#include "ServerPrivileges.h"
#include "ServerSession.h"
#include "ShippingDetailsSql.h"

#include "ShippingDetailsSteps.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Query.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace talix;
using erp::ErpError;
using erp::ServerSession;

namespace {

// Runs one statement and gives the server's error text when it throws ErpError, or an empty string
// when it succeeds, so that a check such as contains("permission denied") is false for a statement
// the server allowed.
QString failure(ServerSession& session, const QString& sql)
{
    try {
        session.exec(sql);
    } catch (const ErpError& e) {
        return e.text();
    }
    return {};
}

// Every row a statement gives, as "a|b|c" lines; the error's text instead when it fails.
QStringList rowsOf(const QString& database, const QStringList& sql, const QVariantList& params = {})
{
    // A failing statement gives a one-line list starting with "error: " rather than throwing, so
    // callers check value(0) before comparing; an empty list means the statement ran and found no
    // rows.
    QStringList rows;
    db::Query q;
    q.setDatabaseName(database);
    q.setSql(sql);
    // Params is a flat list of name and value pairs, so {"1", invoice} binds the value invoice to
    // the parameter named 1; the loop steps by two.
    for (int i = 0; i < params.size(); i += 2)
        q.paramByName(params[i].toString()).setValue(params[i + 1]);
    try {
        q.open();
        // Each row becomes one string of its fields joined by '|', for example "7|ABC|2", so two
        // result sets compare as plain string lists.
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.field(i).asString();
            rows << row.join(u'|');
        }
    } catch (const std::exception& e) {
        return {QStringLiteral("error: ") + QString::fromUtf8(e.what())};
    }
    return rows;
}

// The server is built once for the whole suite and every test shares it, so a test that changes a
// row or a user's state puts it back before it ends.
class ServerRightsTest : public test::ErpServerSuite {
protected:
    static void SetUpTestSuite() { buildErpServer(true); }

    // The grantee's name in privileges.txt for a server role of this ERP.
    QString symbolOf(const QString& role) const
    {
        // Roles on the server carry the ERP's database name as a prefix, so with a database erp1
        // the role erp1_dono reads as owner. A role not in the table comes back unchanged, which
        // makes an unexpected grantee stand out in the comparison.
        const QString prefix = erpServer->database() + u'_';
        static const std::pair<const char*, const char*> names[] = {{"sessao", "session"},
                                                                    {"talix_user", "app"},
                                                                    {"dono", "owner"},
                                                                    {"exportacao", "main"},
                                                                    {"consulta", "limited"}};
        for (const auto& [suffix, symbol] : names)
            if (role == prefix + QLatin1String(suffix))
                return QLatin1String(symbol);
        return role;
    }
};

TEST_F(ServerRightsTest, TheServerGrantsExactlyThePrivilegesTable)
{
    // Each grantee, privilege and object of the table becomes one line in the same
    // grantee|privilege|object form that the server query below builds.
    QStringList expected;
    for (const erp::ServerPrivilege& p : erp::serverPrivileges())
        for (const QString& privilege : p.privileges)
            expected << p.grantee + u'|' + privilege + u'|' + p.object;
    // The users' logins belong to the login group and to nothing else.
    expected << QStringLiteral("main|MEMBER|ROLE session") << QStringLiteral("limited|MEMBER|ROLE session");

    auto admin = erpServer->adminSession();
    const QString schemas = QStringLiteral("('public', 'talix', 'talix_fis', 'talix_ven', 'talix_fin')");
    // Lists every privilege on the database, the business schemas, their relations (tables, views,
    // materialized views, partitioned and foreign tables, sequences) and their SECURITY DEFINER
    // functions. A null ACL is read through acldefault so default grants count too, and the
    // owner's own rights are left out because the table does not list them.
    const QString rights = admin->text(
        "WITH objects(object, acl, owner) AS ("
        "  SELECT 'DATABASE', coalesce(d.datacl, acldefault('d', d.datdba)), d.datdba FROM pg_database d"
        "   WHERE d.datname = current_database()"
        "  UNION ALL SELECT 'SCHEMA ' || n.nspname, coalesce(n.nspacl, acldefault('n', n.nspowner)), n.nspowner"
        "   FROM pg_namespace n WHERE n.nspname IN "
        + schemas
        + "  UNION ALL SELECT 'TABLE ' || n.nspname || '.' || c.relname, coalesce(c.relacl, acldefault('r', "
          "c.relowner)), c.relowner FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
          "   WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f', 'S') AND n.nspname IN "
        + schemas
        + "  UNION ALL SELECT 'FUNCTION ' || n.nspname || '.' || p.proname || '(' || "
          "pg_get_function_identity_arguments(p.oid) || ')', coalesce(p.proacl, acldefault('f', p.proowner)), "
          "p.proowner FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
          "   WHERE p.prosecdef AND n.nspname IN "
        + schemas
        + ") SELECT string_agg(CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee) END"
          " || '|' || a.privilege_type || '|' || o.object, E'\\n')"
          " FROM objects o, aclexplode(o.acl) a WHERE a.grantee <> o.owner");
    // Role memberships in which either the group or the member carries this ERP's prefix, written
    // as member|MEMBER|ROLE group.
    const QString memberships = admin->text(
        "SELECT string_agg(pg_get_userbyid(m.member) || '|MEMBER|ROLE ' || r.rolname, E'\\n') "
        "FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid "
        "WHERE starts_with(r.rolname, '"
        + erpServer->database() + "_') OR starts_with(pg_get_userbyid(m.member), '" + erpServer->database() + "_')");
    QStringList actual;
    // Empty lines are skipped so that an aggregate finding nothing adds no line to the comparison.
    for (const QString& line : (rights + u'\n' + memberships).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList columns = line.split(u'|');
        columns[0] = symbolOf(columns[0]);
        if (columns[2].startsWith(QLatin1String("ROLE ")))
            columns[2] = QStringLiteral("ROLE ") + symbolOf(columns[2].mid(5));
        actual << columns.join(u'|');
    }
    // Both lists are sorted because neither the table nor the catalogue has a fixed order; joining
    // them makes a failure print the two full listings.
    expected.sort();
    actual.sort();
    EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(ServerRightsTest, ALoginReadsNothingWithoutTheRoleAndTheRoleChangesNoBusinessRow)
{
    auto admin = erpServer->adminSession();
    // Every table and view of the business schemas, so that a table added later is covered without
    // changing this test.
    const QStringList tables =
        admin
            ->text("SELECT string_agg(n.nspname || '.' || c.relname, ',' ORDER BY 1) FROM pg_class c "
                   "JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE c.relkind IN ('r', 'v') AND n.nspname IN ('talix', 'talix_fis', 'talix_ven', 'talix_fin')")
            .split(u',');
    // Guards against a query that finds almost nothing, which would let every check below pass
    // without testing anything.
    ASSERT_GE(tables.size(), 20);
    // The only tables the app role may write to; the checks on writes and on the talix schema skip
    // them.
    const QSet<QString> sessionRows{QStringLiteral("talix.talix_session"),
                                    QStringLiteral("talix_fis.inconsistencia_contabilizacao")};
    for (bool limited : {false, true}) {
        // Plain is the login without the role and app is the login with it, tried for both the
        // main and the limited user.
        auto plain = erpServer->userSession(limited);
        auto app = erpServer->appSession(limited);
        for (const QString& table : tables) {
            const std::string name = table.toStdString() + (limited ? " (limited user)" : " (main user)");
            EXPECT_TRUE(failure(*plain, "SELECT 1 FROM " + table + " LIMIT 1").contains("permission denied")) << name;
            if (!sessionRows.contains(table)) {
                EXPECT_TRUE(failure(*app, "INSERT INTO " + table + " DEFAULT VALUES").contains("permission denied"))
                    << name;
                EXPECT_TRUE(failure(*app, "DELETE FROM " + table).contains("permission denied")) << name;
                EXPECT_TRUE(failure(*app, "TRUNCATE " + table).contains("permission denied")) << name;
            }
            if (table.startsWith(QLatin1String("talix.")) && !sessionRows.contains(table)) {
                // In the talix schema the role may not even read, apart from the two session
                // tables.
                EXPECT_TRUE(failure(*app, "SELECT 1 FROM " + table + " LIMIT 1").contains("permission denied"))
                    << name << ": the users, their companies and roles are the owner's";
            }
        }
        EXPECT_TRUE(failure(*app, "UPDATE talix_ven.invoice SET nome_navio = 'X' WHERE codigo_empresa_faturamento = 1")
                        .contains("permission denied"));
    }
    // Shows that neither user's UPDATE changed a row, even one that the permission check might
    // have missed.
    EXPECT_EQ(admin->text("SELECT count(*) FROM talix_ven.invoice WHERE nome_navio = 'X'"), "0");
}

TEST_F(ServerRightsTest, ALoginOfAnotherErpOfTheServerCannotConnect)
{
    // A second ERP on the same server whose logins are tried against this ERP's database.
    const test::ErpServerFixture other(false);
    const erp::DeploymentSettings& mine = erpServer->deployment();
    const erp::DeploymentSettings& theirs = other.deployment();
    for (const auto& [user, password] :
         {std::pair{theirs.userName, theirs.password}, std::pair{theirs.limitedUserName, theirs.limitedPassword}}) {
        try {
            ServerSession intruder(mine.odbcConnectionString, user, password);
            // Connecting is already the failure; the probe below still checks that the routine
            // would have refused such a login.
            ADD_FAILURE() << user.toStdString() << " connected to another ERP's database";
            // What it could have done: probe invoices through the accounting routine.
            EXPECT_TRUE(failure(intruder, "SELECT talix_fis__pkg_contabilizacao__contabiliza_invoice(1)")
                            .contains("permission denied"));
        } catch (const ErpError& e) {
            EXPECT_TRUE(e.text().contains("permission denied for database")) << e.what();
            // The refusal must not echo the password back in its text.
            EXPECT_FALSE(e.text().contains(password));
        }
    }
    // Its own database takes it, so it is the database that refuses.
    EXPECT_NO_THROW(ServerSession(theirs.odbcConnectionString, theirs.userName, theirs.password));
}

TEST_F(ServerRightsTest, EachUserReadsTheRowsOfItsCompaniesOnly)
{
    // The rows of an invoice follow it; an invoice belongs to its billing company and to
    // the company of its sales order. %1 is the list of the user's companies.
    const QString invoices = "SELECT i.id_invoice FROM talix_ven.invoice i JOIN talix_ven.ordem_venda o ON "
                             "o.id_ordem_venda = i.id_ordem_venda WHERE i.codigo_empresa_faturamento IN (%1) "
                             "OR o.codigo_empresa IN (%1)";
    struct Case {
        const char* table;
        const char* key; // what the rows are counted by
        QString allowed; // the rows the user may read, as the superuser selects them
    };
    const Case cases[] = {
        {"talix_fis.empresa", "codigo_empresa", "codigo_empresa IN (%1)"},
        {"talix_ven.ordem_venda", "codigo_empresa", "codigo_empresa IN (%1)"},
        {"talix_ven.invoice", "codigo_empresa_faturamento", "id_invoice IN (" + invoices + ")"},
        {"talix_ven.container", "id_invoice", "id_invoice IN (" + invoices + ")"},
        {"talix_ven.container_produto", "id_container",
         "id_container IN (SELECT id_container FROM talix_ven.container WHERE id_invoice IN (" + invoices + "))"},
        {"talix_fin.movimento_contrato_cambio", "id_invoice", "id_invoice IN (" + invoices + ")"},
    };
    // Groups the visible rows by the case's key and gives them as "k=n" pairs in key order, for
    // example "1=3,4=1", or "none" when there are no rows. The app session sees only what the
    // server lets it see, and the superuser's filtered count is what it should see.
    const auto counts = [](ServerSession& session, const Case& c, const QString& where) {
        return session.text(QStringLiteral("SELECT coalesce(string_agg(k || '=' || n, ',' ORDER BY k), 'none') FROM "
                                           "(SELECT %1 k, count(*) n FROM %2 %3 GROUP BY 1) x")
                                .arg(QLatin1String(c.key), QLatin1String(c.table), where));
    };
    auto admin = erpServer->adminSession();
    // The main user has companies 1 to 5 and the limited user has companies 2 and 5.
    for (const auto& [limited, companies] : {std::pair{false, "1, 2, 3, 4, 5"}, std::pair{true, "2, 5"}}) {
        auto app = erpServer->appSession(limited);
        for (const Case& c : cases) {
            const QString expected = counts(*admin, c, "WHERE " + c.allowed.arg(QLatin1String(companies)));
            EXPECT_EQ(counts(*app, c, {}), expected) << c.table << (limited ? " (limited user)" : " (main user)");
            if (limited) {
                // The unfiltered count must differ from the filtered one; otherwise the demo data
                // would hold no other company's row and the equality above would prove nothing.
                EXPECT_NE(counts(*admin, c, {}), expected) << c.table << ": the case shows no other company's row";
            }
        }
    }
    // The routines that read with their owner's rights do not find another company's invoice.
    const QString companyOne = admin->text("SELECT min(id_invoice) FROM talix_ven.invoice WHERE "
                                           "codigo_empresa_faturamento = 1 AND numero_invoice = '"
                                           + QLatin1String(erp::demo::kTwoContainers) + "'");
    const QString accounting = "SELECT talix_fis__pkg_contabilizacao__contabiliza_invoice(" + companyOne + ")";
    // The routine runs with its owner's rights but still refuses the limited user the other
    // company's invoice, while the main user gets no such error.
    EXPECT_TRUE(failure(*erpServer->appSession(true), accounting).contains("ORA-20001")) << "limited user";
    EXPECT_FALSE(failure(*erpServer->appSession(), accounting).contains("ORA-20001")) << "main user";
}

TEST_F(ServerRightsTest, TheModulesStatementsGiveTheLimitedUserItsCompaniesRowsAsToTheMainUser)
{
    auto mainBase = erpServer->makeDatabase(QStringLiteral("rights_main"));
    // One database per user over the same server; the second one logs on as the limited user.
    auto limitedBase = erpServer->makeDatabase(QStringLiteral("rights_limited"), true);
    const QSet<int> allowed{2, 5};
    for (int company = 1; company <= 5; ++company) {
        // For each company, the limited user's invoice search must match the main user's search
        // when the company is one of its own, and must be empty otherwise.
        const QStringList search = {ShippingDetails::invoiceSearchSql(QString::number(company)) + " order by 1"};
        const QStringList all = rowsOf(QStringLiteral("rights_main"), search);
        ASSERT_FALSE(all.value(0).startsWith(QLatin1String("error"))) << all.value(0).toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("rights_limited"), search), allowed.contains(company) ? all : QStringList())
            << "the invoice search of company " << company;
    }
    // A statement in two lines that looks up an invoice by number, restricted to billing company
    // 1.
    const QStringList found = {"SELECT id_invoice FROM talix_ven.invoice WHERE numero_invoice = :1",
                               "AND (codigo_empresa_faturamento = 1)"};
    // Both invoices are billed by company 1; only kOtherCompanyOrder belongs to company 2's sales
    // order, so only that one reaches the limited user.
    for (const char* invoice : {erp::demo::kTwoContainers, erp::demo::kOtherCompanyOrder}) {
        const QStringList byMain = rowsOf(QStringLiteral("rights_main"), found, {"1", invoice});
        ASSERT_EQ(byMain.size(), 1) << invoice;
        // Invoice 006 is billed by company 1 for company 2's order: company 2's as well.
        EXPECT_EQ(rowsOf(QStringLiteral("rights_limited"), found, {"1", invoice}),
                  QString::fromLatin1(invoice) == QLatin1String(erp::demo::kOtherCompanyOrder) ? byMain : QStringList())
            << invoice;
    }
    auto admin = erpServer->adminSession();
    // Each invoice as "id:company", where the company is the one of its sales order; the two
    // section calls split it again.
    const QStringList invoices =
        admin
            ->text("SELECT string_agg(i.id_invoice || ':' || o.codigo_empresa, ',' ORDER BY 1) FROM "
                   "talix_ven.invoice i JOIN talix_ven.ordem_venda o ON o.id_ordem_venda = i.id_ordem_venda")
            .split(u',');
    int reportsWithRows = 0;
    for (const QString& invoice : invoices) {
        const int company = invoice.section(u':', 1).toInt();
        const QVariantList params{"id_invoice", invoice.section(u':', 0, 0).toInt(), "codigo_empresa", company};
        const QStringList all = rowsOf(QStringLiteral("rights_main"), test::shippingDetailsReportSql(), params);
        ASSERT_FALSE(all.value(0).startsWith(QLatin1String("error"))) << all.value(0).toStdString();
        const QStringList limited = rowsOf(QStringLiteral("rights_limited"), test::shippingDetailsReportSql(), params);
        EXPECT_EQ(limited, allowed.contains(company) ? all : QStringList())
            << "the report of invoice " << invoice.toStdString();
        // Counts the reports that belong to an allowed company and have rows; the check below
        // needs at least one so the comparison is not only of empty lists.
        reportsWithRows += allowed.contains(company) && !all.isEmpty();
    }
    EXPECT_GE(reportsWithRows, 1) << "no report of an allowed company to compare";
}

} // namespace

namespace {

// The engine's log-on error for a user of the ERP, or "" when it logged on.
QString logOnError(const erp::DeploymentSettings& s, bool limited)
{
    // Opens a connection and closes it again at once, so the only result is whether the engine
    // accepted the log-on.
    try {
        const db::ConnectionHandle handle = db::engine::openConnection(
            limited ? s.connectionParams(s.limitedUserName, s.limitedPassword) : s.connectionParams());
        db::engine::closeConnection(handle);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST_F(ServerRightsTest, AnInactiveUserCannotLogOnUntilActiveAgain)
{
    const erp::DeploymentSettings& s = erpServer->deployment();
    auto admin = erpServer->adminSession();
    ASSERT_EQ(logOnError(s, true), "");
    // The test relies on CONSULTA being the ERP user paired with the limited login, since the next
    // log-on as the limited user is the one expected to fail.
    admin->exec("UPDATE talix.usuario SET ativo = 0 WHERE usuario = 'CONSULTA'");
    const QString locked = logOnError(s, true);
    EXPECT_TRUE(locked.contains("ORA-28000: the account is locked")) << locked.toStdString();
    EXPECT_FALSE(locked.contains(s.limitedPassword));
    // Locking one user must leave the main user's log-on untouched.
    EXPECT_EQ(logOnError(s, false), "") << "another user is not locked";
    // Puts the user back so that later tests on the shared server can log on as the limited user.
    admin->exec("UPDATE talix.usuario SET ativo = 1 WHERE usuario = 'CONSULTA'");
    EXPECT_EQ(logOnError(s, true), "");

    // A user paired with a login the ERP does not own changes nothing of that login.
    const QString outsider = erpServer->database() + "_outsider";
    // A login that the ERP did not create, paired below with an inactive ERP user.
    admin->exec("CREATE ROLE " + outsider + " LOGIN");
    admin->exec("INSERT INTO talix.usuario (usuario, nome, senha_hash, ativo) VALUES ('OUTSIDER', 'x', 'x', 0)");
    admin->exec("INSERT INTO talix.usuario_login (usuario, login) VALUES ('OUTSIDER', '" + outsider + "')");
    // The inactive pairing must leave the login able to log on, because the ERP changes only
    // logins it owns.
    EXPECT_EQ(admin->text("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = '" + outsider + "'"), "true");
    // Removes the test rows so the user list is as before for the rest of the suite.
    admin->exec("DELETE FROM talix.usuario_login WHERE usuario = 'OUTSIDER'");
    admin->exec("DELETE FROM talix.usuario WHERE usuario = 'OUTSIDER'");
}

} // namespace
