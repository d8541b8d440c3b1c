#pragma once

#include "Chains_p.h"
#include "ExpressionTypes_p.h"
#include "Headings_p.h"
#include "RoutineNames_p.h"
#include "TargetSyntax_p.h"
#include "TokenCursor_p.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace talix::db::oracle::detail {

// Writes the target's form of one tokenized Oracle text. The passes that decide something
// for the whole statement (headings, ROWNUM, outer joins, conversions) mark tokens or
// ranges before the tokens are written; the writer then walks each level once. One writer
// serves one translate() call.
class StatementWriter : public TokenCursor {
public:
    StatementWriter(const std::vector<Token>& tokens, const RoutineLookup& isRoutine, const TargetSyntax& target,
                    const ColumnLookup& columns);

    // A parenthesis level: a query gets its (+) joins rewritten; anything else is an expression.
    QString level(int b, int e);
    // Everything but the (+) joins: functions, built-ins, routine names, || chains, nested levels.
    QString expression(int b, int e);
    // expression() of [b, e) without the blanks and comments at either end.
    QString trimmedExpression(int b, int e);

    bool isRoutine(const QStringList& parts) { return routines_.isRoutine(parts); }

    // Oracle's type of the expression in [b, e) (see ExpressionTypes).
    ValueType typeOf(int b, int e) { return types_.typeOf(b, e); }
    // INSERT INTO t (columns) VALUES (values): a text stored into a DATE or NUMBER column is
    // converted as the server converts it. Call before writing the statement.
    void markStoredConversions(int b, int e);

private:
    // Where writing one token (or the construct it starts) left off: the next token to
    // write and the last one written.
    struct Written {
        int next;
        int last;
    };
    Written writeToken(int i, int end, int prev, QString& out);
    Written writeWord(int i, int end, int prev, QString& out);
    Written writeDottedName(int i, int last, int end, const QStringList& parts, QString& out);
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

    // --- + - * / || chains (Chains.cpp) ---
    // The chain of operands starting at i, written as the target computes it: *last set to
    // its last token. False, with nothing written, when it needs no rewriting.
    bool writeChain(int i, int end, QString& out, int* last);
    QString renderChain(const OperandChain& chain);
    QString renderTerm(int b, int e);
    // A string literal or a TO_CHAR call: already a text for ora_concat.
    bool isText(int b, int e) const;
    // A || operand as the target's ora_concat takes it.
    QString concatOperand(const QString& operand, int b, int e);

    // --- Implicit conversions (Conversions.cpp) ---
    // A comparison or LIKE starting at i whose operands Oracle converts: written with the
    // conversion, *next set past it. False, with nothing written, when none is needed.
    bool writeComparison(int i, int end, QString& out, int* next);
    // A call of a built-in that takes a text, at `name` with its '(' at `open`, whose first
    // argument is a date or a number: written with that argument in ora_to_char.
    bool writeTextCall(int name, int open, const QString& writtenName, QString& out, int* next);
    QString wrapped(QStringView function, int b, int e);

    QString queryPart(int b, int e);
    bool containsOwnOuterJoin(int b, int e) const;
    // Turns the (+) conditions of one SELECT into LEFT JOINs (OuterJoin.cpp). False, with
    // nothing written, when the query has a shape it does not handle.
    bool rewriteOuterJoins(int b, int e, QString& out);

    const TargetSyntax& target_;
    RoutineNames routines_;
    ExpressionTypes types_;
    Headings headings_;
    // Operand ranges written inside a conversion: first token -> {last token, function}.
    QHash<int, std::pair<int, QStringView>> conversions_;
    // > 0 while writing conditions that became ON clauses: their (+) markers are dropped.
    int dropMarks_ = 0;
    int subqueryAliases_ = 0; // aliases given to subqueries in FROM
};

} // namespace talix::db::oracle::detail
