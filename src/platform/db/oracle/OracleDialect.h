#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <utility>

namespace talix::db::oracle {

// A text the adapter refuses before anything of it runs: more than one statement, a NUL
// character, nesting deeper than the server allows, or a construct it cannot give the
// server's answer for. The message names the reason and never quotes the text.
class DialectError : public std::runtime_error {
public:
    explicit DialectError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Oracle's types as far as its implicit conversions go.
enum class ValueType { Unknown, Text, Number, Date };

// The columns of a table or view (names in capitals) with their types; empty when the
// connection has no such object. `schema` is empty for an unqualified name.
using ColumnLookup = std::function<QHash<QString, ValueType>(const QString& schema, const QString& table)>;

// What one Oracle SQL text becomes on the target server.
struct Translation {
    QStringList statements; // statements to run in order (bind names like :empresa / :1 preserved)
    bool isBlock = false;   // came from an anonymous BEGIN ... END; block: run all statements as one unit
    bool sensitive = false; // holds a secret (SET ROLE ... IDENTIFIED BY): never put its text in an error or log
    // Values the statements take as named parameters of their own (SET ROLE's role and
    // password), bound as texts by the driver along with the caller's: so a password never
    // stands in a statement's text, which the server may log.
    QList<std::pair<QString, QString>> binds;
};

// Rewrites the Oracle SQL the module writes into SQL that means the same on the target: on
// SQLite, a connection prepared by installOracleRuntime(); on PostgreSQL, a database where
// postgresRuntimeSql() has run and the server's routines exist under their mangled names.
// Stateless between calls; one instance may serve every statement of a connection.
//
// What changes: (+) conditions become LEFT JOIN ... ON (the comma-joined items stay first);
// BEGIN ... END; blocks become one statement per PL/SQL statement, procedure calls as
// SELECT routine(args) (an empty list for a block of NULL; only); DELETE without FROM; an
// alias in DELETE/UPDATE gets AS; SYSDATE, USER, NVL, DECODE, TO_CHAR, UPPER, LOWER become
// ora_* calls; a || chain becomes ora_concat(...), which skips nulls and, like Oracle, gives
// null when nothing is left; MINUS becomes EXCEPT; SET ROLE name [IDENTIFIED BY password]
// becomes VALUES (ora_set_role(:talix_role, :talix_role_password)) with the two in `binds` (the
// password a name or in double quotes, as Oracle takes it). Any other text that holds
// IDENTIFIED is refused, never sent. Everything else, comments and blanks included, is
// copied as written.
//
// On PostgreSQL, in addition: DATE literals are typed, the operands of a || chain go through
// ora_to_char (a number or date as Oracle turns it into text), quoted names in capitals are
// written in lower case (the server's folding of unquoted names), Oracle type names become
// the server's (NUMBER -> numeric, VARCHAR2 -> varchar, DATE -> timestamp(0)), and constructs
// it has no equivalent for (CONNECT BY, ROWID, sequences, an unrewritten (+)) are refused.
class OracleDialect {
public:
    // The server the statements are written for.
    enum class Target { SQLite, PostgreSQL };

    // isRoutine answers whether a mangled routine name exists on the connection; it is asked
    // at most once per distinct dotted name and translate() call. Without it no dotted name
    // counts as a routine.
    //
    // columns tells the types of tables' columns, so that Oracle's implicit conversions are
    // written where a statement mixes types (a date compared with a text, a number column
    // searched with LIKE); it is asked at most once per table and translate() call. Without
    // it only literals and built-ins have known types.
    explicit OracleDialect(std::function<bool(const QString& mangledName)> isRoutine = {},
                           Target target = Target::SQLite, ColumnLookup columns = {});

    Target target() const { return target_; }

    // Syntax it does not know passes through unchanged and the server reports its own error.
    // Throws DialectError for a text that must not run at all (see DialectError).
    Translation translate(const QString& oracleSql) const;

    // How deep parentheses and CASE expressions may nest in one statement.
    static constexpr int maxNesting = 255;

    // {"TALIX","PKG_TALIX","GET_EMPRESA"} -> "talix__pkg_talix__get_empresa": the name under
    // which the ERP registers a server routine (an SQLite function, a PostgreSQL function in public).
    static QString mangleRoutineName(const QStringList& parts);

private:
    std::function<bool(const QString&)> isRoutine_;
    Target target_;
    ColumnLookup columns_;
};

} // namespace talix::db::oracle
