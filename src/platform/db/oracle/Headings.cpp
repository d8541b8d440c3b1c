#include "Headings_p.h"

#include <algorithm>

namespace talix::db::oracle::detail {

void Headings::mark(int b, int e)
{
    for (int part = c_.sig(b, e); part < e; part = c_.nextSig(part, e)) {
        if (!c_.at(part).isWord(u"SELECT"))
            continue;
        int list = c_.sig(part + 1, e);
        if (list < e
            && (c_.at(list).isWord(u"DISTINCT") || c_.at(list).isWord(u"ALL") || c_.at(list).isWord(u"UNIQUE")))
            list = c_.sig(list + 1, e);
        int itemStart = list;
        for (int i = list;; i = c_.nextSig(i, e)) {
            const bool end = i >= e || c_.at(i).isWord(u"FROM") || c_.at(i).isWord(u"INTO");
            if (!end && c_.at(i).kind != TokenKind::Comma)
                continue;
            markItem(itemStart, i);
            if (end)
                break;
            itemStart = i + 1;
        }
    }
}

void Headings::markItem(int b, int e)
{
    const int first = c_.sig(b, e);
    const int last = c_.lastSig(b, e);
    if (first >= e || last < first)
        return;
    for (int i = first; i <= last; ++i) {
        if (c_.at(i).kind == TokenKind::OpenParen && (c_.closing(i) < 0 || c_.closing(i) > last))
            return; // an unbalanced text goes to SQLite as it is, to be refused there
    }
    const Token& tail = c_.at(last);
    const int before = last > first ? c_.lastSig(first, last) : -1;
    // An alias of its own: "expr alias" or "expr AS alias".
    const bool aliased = before >= 0
                         && (tail.kind == TokenKind::QuotedIdentifier
                             || (tail.kind == TokenKind::Identifier && !c_.isReserved(last) && !tail.isWord(u"END")))
                         && (c_.at(before).isWord(u"AS") || c_.isOperandEnd(before));
    if (aliased || tail.isOperator(u"*"))
        return;
    // A column, plain or qualified, keeps the name SQLite gives it; a pseudo-column or a
    // packaged function without parentheses does not.
    bool column = true;
    for (int i = first; i <= last && column; i = c_.sig(i + 1, last + 1)) {
        column = c_.at(i).kind == TokenKind::QuotedIdentifier || c_.at(i).kind == TokenKind::Dot
                 || (c_.at(i).kind == TokenKind::Identifier && !c_.isReserved(i));
    }
    if (column && first == last) {
        static constexpr QStringView pseudo[] = {u"SYSDATE", u"USER", u"ROWNUM", u"NULL", u"SYSTIMESTAMP", u"UID"};
        column =
            std::none_of(std::begin(pseudo), std::end(pseudo), [&](QStringView w) { return c_.at(first).isWord(w); });
    } else if (column && c_.at(first).kind == TokenKind::Identifier) {
        int lastPart = first;
        column = !routines_.isRoutine(c_.dottedName(first, last + 1, &lastPart));
    }
    // A lone literal: SQLite names it after its text too.
    if (column || (first == last && (c_.at(first).kind == TokenKind::Number || c_.at(first).kind == TokenKind::String)))
        return;
    QString heading;
    for (int i = first; i <= last; ++i) {
        if (!c_.at(i).isTrivia())
            heading += c_.at(i).text;
    }
    pending_.insert(last,
                    {first, QStringLiteral(" AS \"") + heading.toUpper().replace(u'"', QStringLiteral("\"\"")) + u'"'});
}

void Headings::appendPending(int levelStart, int written, QString& out)
{
    // Only where the whole item is written, not inside the parts of it written on the way.
    const auto it = pending_.constFind(written);
    if (it != pending_.cend() && levelStart <= it->first) {
        out += it->second;
        pending_.erase(it);
    }
}

} // namespace talix::db::oracle::detail
