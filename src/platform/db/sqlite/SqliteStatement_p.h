#pragma once

#include "../Engine.h"
#include "../Field.h"
#include "SqliteHandle_p.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace talix::db::sqlite {

// The statements of one translated Oracle text. An anonymous block runs inside a
// savepoint as one unit; otherwise the statements run in order and the last one is the
// row source.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<Handle> handle, QString oracleSql, QStringList statements,
                    bool isBlock, bool sensitive);
    ~SqliteStatement() override;

    QStringList parameterNames() const override;
    void bind(const QString& name, const QVariant& value, int fieldType) override;
    void execute() override;
    bool fetch() override;
    int columnCount() const override;
    QString columnName(int i) const override;
    int columnType(int i) const override;
    QVariant value(int i) const override;

private:
    struct Bound { QVariant value; FieldType type; };

    void bindAll(sqlite3_stmt* stmt);
    void runToEnd(sqlite3_stmt* stmt);
    void runStatements(bool keepLastAsCursor);
    void describeColumns();
    void finalizeCursor();
    [[noreturn]] void fail(int rc, bool atPrepare, sqlite3_stmt* toFinalize = nullptr) const;
    void exec(const QByteArray& sql);

    std::shared_ptr<Handle> m_handle;
    QString m_oracleSql;
    QStringList m_statements;
    bool m_isBlock;
    bool m_sensitive;
    QStringList m_quotedIdentifiers;
    QHash<QString, Bound> m_binds;   // by lower-case name

    sqlite3_stmt* m_cursor = nullptr;
    bool m_rowPending = false;    // execute() stepped onto the first row already
    bool m_onRow = false;
    bool m_done = true;
    QStringList m_columnNames;
    std::vector<FieldType> m_declaredTypes;   // Unknown where the column has no declared type
    // The last date read per column: building a local QDateTime costs microseconds, and a
    // date column often repeats its value down the rows (an invoice's dates on every line).
    mutable std::vector<std::pair<QString, QDateTime>> m_lastDates;
};

} // namespace talix::db::sqlite
