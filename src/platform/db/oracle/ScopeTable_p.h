#pragma once

#include "OracleDialect.h"
#include "TokenCursor_p.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace talix::db::oracle::detail {

// The FROM items of each query level of one statement, and the columns they have: what a
// column name in an expression can refer to. Built on first use; the connection is asked
// at most once per table.
class ScopeTable {
public:
    struct Item {
        QString alias;         // as Oracle names it: unquoted in capitals
        QString schema, table; // a table or view
        int subquery = -1;     // or the '(' of a subquery
    };
    // A query level's FROM items, for the SELECT (or UPDATE, DELETE) at `verb`, in force over
    // the tokens [verb, end).
    struct Scope {
        int verb = 0;
        int end = 0;
        std::vector<Item> items;
    };
    struct SubqueryColumns {
        QHash<QString, std::pair<int, int>> named; // column name -> its expression's range
        std::pair<int, int> first{-1, -1};         // the first column's expression
        int select = -1;                           // the subquery's SELECT (its scope, for *)
        bool star = false;
    };

    ScopeTable(const TokenCursor& cursor, const ColumnLookup& columns)
        : c_(cursor)
        , columns_(columns)
    {
    }

    // The innermost scope the token at i is in, or -1.
    int scopeAt(int i);
    // The scope around the query of `scope`, or -1.
    int enclosingScope(int scope) const;
    const Scope& scope(int k) const { return scopes_[size_t(k)]; }
    const QHash<QString, ValueType>& tableColumns(const QString& schema, const QString& table);
    const SubqueryColumns& subqueryColumns(int open);

private:
    void build();
    void addScope(int verb, int itemsFrom, int levelEnd);

    const TokenCursor& c_;
    const ColumnLookup& columns_;
    std::vector<Scope> scopes_;
    bool built_ = false;
    QHash<QString, QHash<QString, ValueType>> tables_; // answers of columns_ during this call
    QHash<int, SubqueryColumns> subqueries_;
};

// How Oracle names what a token names: unquoted in capitals, quoted as written.
QString nameOf(const Token& tk);
// The parts of the dotted name starting at `first` (quoted parts too), as nameOf() reads
// them; `last` receives the index of its final part.
QStringList namesOf(const TokenCursor& c, int first, int end, int* last);

bool anyWord(const Token& tk, std::initializer_list<QStringView> words);

} // namespace talix::db::oracle::detail
