#pragma once

#include "OracleDialect.h"
#include "OracleRuntime.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <ostream>
#include <stdexcept>

struct sqlite3;

namespace talix::db::oracle::test {

using Row = QStringList;
using Rows = QList<Row>;
using Binds = QList<QPair<QString, QVariant>>;

// A database step failed; the message carries SQLite's own text and the statement.
struct SqlFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An in-memory SQLite connection prepared as the engine prepares one: the ERP schemas
// attached, the Oracle runtime installed, and a dialect whose routines are the functions
// registered on the connection (asked through pragma_function_list).
class OracleDb {
public:
    explicit OracleDb(const QString& userName = QStringLiteral("TALIX_TEST"));
    ~OracleDb();
    OracleDb(const OracleDb&) = delete;
    OracleDb& operator=(const OracleDb&) = delete;

    sqlite3* handle() const { return db_; }
    OracleSession& session() { return *session_; }
    const OracleDialect& dialect() const { return dialect_; }

    // Runs SQLite SQL as it is (fixtures). Throws SqlFailure.
    void exec(const QString& sqliteSql);
    // Translates an Oracle text and runs its statements in order, with the binds each one
    // uses; returns the rows of the last statement, every value as text, null as "<null>".
    // Throws SqlFailure naming the failing translated statement.
    // `columns` receives the column names of the last statement.
    Rows query(const QString& oracleSql, const Binds& binds = {}, QStringList* columns = nullptr);
    // Runs one SQLite statement and returns its rows (same text form as query()).
    Rows run(const QString& sqliteSql, const Binds& binds = {}, QStringList* columns = nullptr);
    // Registers a test routine under its mangled name that returns `result` for any argument.
    void addRoutine(const QString& mangledName, int arguments, const QVariant& result);

private:
    sqlite3* db_ = nullptr;
    std::shared_ptr<OracleSession> session_;
    OracleDialect dialect_;
};

// Lines joined by "\n", as a query hands its SQL lines to the engine.
QString lines(const QStringList& sqlLines);

} // namespace talix::db::oracle::test

// Readable QString and QStringList values in GoogleTest messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE
