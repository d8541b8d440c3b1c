#pragma once

#include "OracleDialect.h"
#include "ScopeTable_p.h"
#include "TokenCursor_p.h"

#include <QString>
#include <QStringList>

namespace talix::db::oracle::detail {

// Oracle's type of an expression, from literals, built-ins and the columns the statement's
// FROM items have; Unknown where it cannot tell.
class ExpressionTypes {
public:
    ExpressionTypes(const TokenCursor& cursor, const ColumnLookup& columns)
        : c_(cursor)
        , scopes_(cursor, columns)
    {
    }

    ValueType typeOf(int b, int e);
    // The columns of a table, as the connection told them.
    const QHash<QString, ValueType>& tableColumns(const QString& schema, const QString& table)
    {
        return scopes_.tableColumns(schema, table);
    }

private:
    ValueType factorType(int b, int e);
    ValueType functionType(int name, int open, int close);
    ValueType caseType(int first, int e);
    ValueType columnType(int at, const QStringList& parts);
    ValueType scopeColumn(int scope, const QString& qualifier, const QString& column, bool* found);
    ValueType itemColumn(const ScopeTable::Item& item, const QString& column, bool* found);

    const TokenCursor& c_;
    ScopeTable scopes_;
    int typeDepth_ = 0; // typeOf() calls in progress: a bound on the stack it uses
};

} // namespace talix::db::oracle::detail
