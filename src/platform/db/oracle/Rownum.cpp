#include "Rownum_p.h"

#include <algorithm>

namespace talix::db::oracle::detail {

// ROWNUM counts the rows as the query finds them, before any sorting or grouping. Its one
// common use, a bound in the WHERE clause ANDed with the rest, becomes a LIMIT; as a column
// it is row_number() over (), which SQLite also numbers before the ORDER BY. Other uses are
// refused rather than given another meaning.
QString rownumLimit(TokenCursor& c, const TargetSyntax& target, int b, int e)
{
    static const QString supported = QStringLiteral(
        "ROWNUM is supported as a column and as ROWNUM < n, ROWNUM <= n or ROWNUM = 1 ANDed into the WHERE clause "
        "of a query without GROUP BY, ORDER BY or DISTINCT; for the first rows in an order write "
        "select * from (select ... order by ...) where rownum <= n");
    int where = -1, whereEnd = e;
    bool shaped = false; // GROUP BY, ORDER BY, DISTINCT or an aggregate: a LIMIT would not mean the same
    for (int i = c.sig(b, e); i < e; i = c.nextSig(i, e)) {
        const Token& tk = c.at(i);
        if (tk.isWord(u"WHERE") && where < 0) {
            where = i;
        } else if (tk.isWord(u"GROUP") || tk.isWord(u"ORDER") || tk.isWord(u"HAVING") || tk.isWord(u"CONNECT")
                   || tk.isWord(u"START") || tk.isWord(u"FOR")) {
            if (where >= 0 && whereEnd == e)
                whereEnd = i;
            shaped = shaped || !tk.isWord(u"FOR");
        } else if (tk.isWord(u"DISTINCT") || tk.isWord(u"UNIQUE")) {
            shaped = true;
        } else if (tk.kind == TokenKind::Identifier && !shaped) {
            static constexpr QStringView aggregates[] = {u"COUNT",   u"SUM",    u"AVG",      u"MIN",   u"MAX",
                                                         u"LISTAGG", u"STDDEV", u"VARIANCE", u"MEDIAN"};
            const int next = c.sig(i + 1, e);
            shaped = next < e && c.at(next).kind == TokenKind::OpenParen
                     && std::any_of(std::begin(aggregates), std::end(aggregates),
                                    [&](QStringView w) { return tk.isWord(w); });
        }
    }
    if (where < 0)
        return {};
    QString limit;
    for (int i = c.sig(where + 1, whereEnd); i < whereEnd; i = c.nextSig(i, whereEnd)) {
        if (!c.at(i).isWord(u"ROWNUM"))
            continue;
        // ROWNUM op bound, or bound op ROWNUM, standing alone between WHERE/AND and AND/the end.
        const int before = c.lastSig(where, i);
        const int op = c.nextSig(i, whereEnd);
        int bound = op < whereEnd ? c.nextSig(op, whereEnd) : whereEnd;
        int opIndex = op;
        int first = i, last = bound;
        QString comparison = op < whereEnd ? c.at(op).text.toString() : QString();
        if (before > where && !c.at(before).isWord(u"AND")) {
            // bound op ROWNUM
            opIndex = before;
            bound = c.lastSig(where, before);
            const int ahead = bound > where ? c.lastSig(where, bound) : -1;
            if (bound <= where || (ahead != where && !(ahead >= 0 && c.at(ahead).isWord(u"AND"))))
                throw DialectError(supported);
            first = bound;
            last = i;
            comparison = c.at(opIndex).text == u"<"    ? QStringLiteral(">")
                         : c.at(opIndex).text == u">"  ? QStringLiteral("<")
                         : c.at(opIndex).text == u">=" ? QStringLiteral("<=")
                         : c.at(opIndex).text == u"<=" ? QStringLiteral(">=")
                                                       : c.at(opIndex).text.toString();
        }
        const int after = last < whereEnd ? c.nextSig(last, whereEnd) : whereEnd;
        const bool boundOk = bound < whereEnd && bound > where
                             && (c.at(bound).kind == TokenKind::Number || c.at(bound).kind == TokenKind::Bind);
        if (shaped || !boundOk || (after < whereEnd && !c.at(after).isWord(u"AND"))
            || !(comparison == u"<" || comparison == u"<=" || comparison == u"=") || !limit.isEmpty())
            throw DialectError(supported);
        for (int k = c.sig(where + 1, whereEnd); k < whereEnd; k = c.nextSig(k, whereEnd)) {
            if (c.at(k).isWord(u"OR"))
                throw DialectError(supported);
        }
        const QString n = c.at(bound).text.toString();
        const QString larger = target.larger.toString();
        limit = comparison == u"<="  ? QStringLiteral("\nLIMIT %1(%2, 0)").arg(larger, n)
                : comparison == u"<" ? QStringLiteral("\nLIMIT %1(%2 - 1, 0)").arg(larger, n)
                                     : QStringLiteral("\nLIMIT CASE WHEN %1 = 1 THEN 1 ELSE 0 END").arg(n);
        // The condition goes, with the AND that joins it to the others (or the WHERE when
        // it stands alone).
        int dropFrom = first, dropTo = last + 1;
        const int prevAnd = c.lastSig(where, first);
        if (prevAnd > where && c.at(prevAnd).isWord(u"AND"))
            dropFrom = prevAnd;
        else if (after < whereEnd)
            dropTo = after + 1;
        else
            dropFrom = where;
        c.drop(dropFrom, dropTo);
    }
    return limit;
}

} // namespace talix::db::oracle::detail
