#pragma once

#include "TargetSyntax_p.h"
#include "Tokenizer.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace talix::db::oracle::detail {

using RoutineLookup = std::function<bool(const QString& mangledName)>;

// Writes the SQLite form of one tokenized Oracle text. Ranges are half-open token index
// ranges [b, e); a "level" is the inside of one pair of parentheses (or the whole statement)
// and is walked without entering nested groups. One writer serves one translate() call.
class StatementWriter {
public:
    StatementWriter(const std::vector<Token>& tokens, const RoutineLookup& isRoutine, const TargetSyntax& target,
                    const ColumnLookup& columns);

    int size() const { return int(t_.size()); }
    const Token& at(int i) const { return t_[size_t(i)]; }
    // The index of the ')' closing the '(' at `open`, or -1 when the text leaves it open.
    int closing(int open) const { return match_[size_t(open)]; }

    // First significant (non-blank, non-comment) token at or after i, or `end`.
    int sig(int i, int end) const;
    // Last significant token in [b, e), or -1.
    int lastSig(int b, int e) const;
    // The token after i at the same level: past the whole group when i opens one.
    int step(int i) const;
    // Next significant token after i at the same level, or `end`.
    int nextSig(int i, int end) const { return sig(step(i), end); }
    // An unquoted keyword that never stands for a value (SELECT, AND, FROM, ...).
    bool isReserved(int i) const { return reserved_[size_t(i)]; }
    bool startsSubquery(int open) const;

    QString raw(int b, int e) const;
    // A parenthesis level: a query gets its (+) joins rewritten; anything else is an expression.
    QString level(int b, int e);
    // Everything but the (+) joins: functions, built-ins, routine names, || chains, nested levels.
    QString expression(int b, int e);
    // expression() of [b, e) without the blanks and comments at either end.
    QString trimmedExpression(int b, int e);

    // Unquoted parts of a dotted name starting at `first`; `last` receives the index of its
    // final part. Empty when a part is quoted.
    QStringList dottedName(int first, int end, int* last) const;
    bool isRoutine(const QStringList& parts);

    // Oracle's type of the expression in [b, e) (ExpressionTypes.cpp), from literals,
    // built-ins and the columns the statement's FROM items have; Unknown where it cannot tell.
    ValueType typeOf(int b, int e);
    // INSERT INTO t (columns) VALUES (values): a text stored into a DATE or NUMBER column is
    // converted as the server converts it. Call before writing the statement.
    void markStoredConversions(int b, int e);

private:
    struct Chain {
        std::vector<std::pair<int, int>> terms; // token ranges of the operands
        std::vector<QStringView> ops;           // + - || between them
        int last = -1;                          // last token of the chain
        bool products = false;                  // some term multiplies or divides
        bool needsRewrite() const;
    };

    int writeToken(int i, int end, int& prev, QString& out);
    // Writes the sort keys of an ORDER BY starting at b; returns the index after them.
    int orderKeys(int b, int e, QString& out);
    QString dateLiteral(int literal) const;
    QString quotedName(const Token& tk) const;
    // Whether a '(' after the token at prev stands as an item of a FROM list.
    bool startsFromItem(int prev) const;
    // Whether an alias follows the ')' at close.
    bool aliasFollows(int close, int end) const;
    // DECODE(e, s1, r1, ... [, default]) with its parentheses at open and close, as a CASE.
    QString decodeCase(int open, int close);
    // The target's name for an Oracle type word, or empty.
    QString typeName(const Token& tk) const;
    void refuseUnsupported(const Token& tk) const;
    // Select-list items of the query in [b, e) that need an alias to carry Oracle's name.
    void markHeadings(int b, int e);
    void markHeading(int b, int e);
    void appendHeading(int levelStart, int written, QString& out);
    bool canStartOperand(int prev) const;
    bool isOperandStart(int i) const;
    bool isOperandEnd(int i) const;
    bool parseChain(int i, int end, Chain& chain) const;
    int parseTerm(int i, int end, bool* product) const;
    int parseFactor(int i, int end) const;
    QString renderChain(const Chain& chain);
    QString renderTerm(int b, int e);
    // A string literal or a TO_CHAR call: already a text for ora_concat.
    bool isText(int b, int e) const;
    // A || operand as the target's ora_concat takes it.
    QString concatOperand(const QString& operand, int b, int e);

    // --- Implicit conversions (ExpressionTypes.cpp) ---
    // A query level's FROM items, for the SELECT (or UPDATE, DELETE) at `verb`, in force over
    // the tokens [verb, end).
    struct ScopeItem {
        QString alias;         // as Oracle names it: unquoted in capitals
        QString schema, table; // a table or view
        int subquery = -1;     // or the '(' of a subquery
    };
    struct Scope {
        int verb = 0;
        int end = 0;
        std::vector<ScopeItem> items;
    };
    struct SubqueryColumns {
        QHash<QString, std::pair<int, int>> named; // column name -> its expression's range
        std::pair<int, int> first{-1, -1};         // the first column's expression
        int select = -1;                           // the subquery's SELECT (its scope, for *)
        bool star = false;
    };
    void buildScopes();
    void addScope(int verb, int itemsFrom, int levelEnd);
    int scopeAt(int i);
    int enclosingScope(int scope) const;
    ValueType factorType(int b, int e);
    ValueType functionType(int name, int open, int close);
    ValueType caseType(int first, int e);
    ValueType columnType(int at, const QStringList& parts);
    ValueType scopeColumn(int scope, const QString& qualifier, const QString& column, bool* found);
    ValueType itemColumn(const ScopeItem& item, const QString& column, bool* found);
    const QHash<QString, ValueType>& tableColumns(const QString& schema, const QString& table);
    const SubqueryColumns& subqueryColumns(int open);
    // A comparison or LIKE starting at i whose operands Oracle converts: written with the
    // conversion, *next set past it. False, with nothing written, when none is needed.
    bool writeComparison(int i, int end, QString& out, int* next);
    // A call of a built-in that takes a text, at `name` with its '(' at `open`, whose first
    // argument is a date or a number: written with that argument in ora_to_char.
    bool writeTextCall(int name, int open, const QString& writtenName, QString& out, int* next);
    QString wrapped(QStringView function, int b, int e);

    QString queryPart(int b, int e);
    // Marks a WHERE condition on ROWNUM as skipped and returns the LIMIT that replaces it.
    QString rownumLimit(int b, int e);
    bool containsOwnOuterJoin(int b, int e) const;
    // Turns the (+) conditions of one SELECT into LEFT JOINs (OuterJoin.cpp). False, with
    // nothing written, when the query has a shape it does not handle.
    bool rewriteOuterJoins(int b, int e, QString& out);

    const std::vector<Token>& t_;
    std::vector<int> match_;
    std::vector<bool> reserved_;
    std::vector<bool> skip_; // tokens that are not written (a ROWNUM condition become LIMIT)
    const RoutineLookup& lookup_;
    const TargetSyntax& target_;
    const ColumnLookup& columns_;
    std::vector<int> parent_; // the '(' around each token, -1 at the top level
    std::vector<Scope> scopes_;
    bool scopesBuilt_ = false;
    QHash<QString, QHash<QString, ValueType>> tables_; // answers of columns_ during this call
    QHash<int, SubqueryColumns> subqueries_;
    // Operand ranges written inside a conversion: first token -> {last token, function}.
    QHash<int, std::pair<int, QStringView>> conversions_;
    int typeDepth_ = 0;
    QHash<QString, bool> routines_; // answers of lookup_ during this call
    // By an item's last token: its first token and the " AS \"NAME\"" to write after it.
    QHash<int, std::pair<int, QString>> headings_;
    bool anyOuterJoin_ = false;
    bool anyRownum_ = false;
    int dropMarks_ = 0;
    int subqueryAliases_ =
        0; // aliases given to subqueries in FROM // > 0 while writing conditions that became ON clauses
};

// Lower-cased and joined by "__": the SQLite function name of a server routine.
QString mangle(const QStringList& parts);

} // namespace talix::db::oracle::detail
