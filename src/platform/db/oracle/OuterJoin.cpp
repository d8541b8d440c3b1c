// Oracle's old outer-join notation: in a comma-joined FROM list, a WHERE condition that
// marks a table's columns with (+) keeps the other side's rows when the marked table has no
// match. Each such condition moves into the ON clause of a LEFT JOIN of the marked table;
// every other condition stays in WHERE, which Oracle also applies after the join.

#include "StatementWriter_p.h"

#include <algorithm>

namespace talix::db::oracle::detail {

namespace {

struct FromItem {
    int b = 0, e = 0;  // token range, blanks and comments trimmed
    QStringList names; // alias, or the table's dotted and bare name; lower case
    QString qualifier; // what names its columns in a select list, as written; empty for a subquery without alias
    bool outer = false;
    std::vector<std::pair<int, int>> conditions;
    std::vector<int> dependsOn; // other items named in its conditions
};

QString nameKey(const Token& tk)
{
    if (tk.kind == TokenKind::QuotedIdentifier)
        return tk.text.mid(1, tk.text.size() - 2)
            .toString()
            .replace(QStringLiteral("\"\""), QStringLiteral("\""))
            .toLower();
    return tk.text.toString().toLower();
}

bool endsWhereClause(const Token& tk)
{
    static constexpr QStringView words[] = {u"GROUP",     u"ORDER", u"HAVING", u"CONNECT", u"START",  u"UNION",
                                            u"INTERSECT", u"MINUS", u"EXCEPT", u"FOR",     u"WINDOW", u"LIMIT"};
    if (tk.kind == TokenKind::Semicolon)
        return true;
    return std::any_of(std::begin(words), std::end(words), [&](QStringView w) { return tk.isWord(w); });
}

int findItem(const std::vector<FromItem>& items, const QString& name)
{
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].names.contains(name))
            return int(k);
    }
    return -1;
}

} // namespace

namespace {

// Helpers that need the writer's navigation but no state of their own.
class JoinScanner {
public:
    explicit JoinScanner(const TokenCursor& w)
        : w_(w)
    {
    }

    // One FROM item: a table (dotted name) or a parenthesized subquery, then an optional alias.
    bool parseItem(FromItem& item) const
    {
        const int first = item.b;
        int last = first;
        const Token& head = w_.at(first);
        if (head.kind == TokenKind::OpenParen) {
            last = w_.closing(first);
            if (last < first || last >= item.e)
                return false;
        } else if (head.kind == TokenKind::Identifier || head.kind == TokenKind::QuotedIdentifier) {
            if (w_.isReserved(first))
                return false;
            QStringList parts;
            for (int i = first;;) {
                parts << nameKey(w_.at(i));
                last = i;
                const int dot = w_.sig(i + 1, item.e);
                if (dot >= item.e || w_.at(dot).kind != TokenKind::Dot)
                    break;
                i = w_.sig(dot + 1, item.e);
                if (i >= item.e
                    || !(w_.at(i).kind == TokenKind::Identifier || w_.at(i).kind == TokenKind::QuotedIdentifier))
                    return false;
            }
            item.names << parts.join(u'.');
            if (parts.size() > 1)
                item.names << parts.last();
            item.qualifier = w_.at(last).text.toString();
        } else {
            return false;
        }
        int next = w_.sig(last + 1, item.e);
        if (next < item.e && w_.at(next).isWord(u"AS"))
            next = w_.sig(next + 1, item.e);
        if (next < item.e) {
            const Token& alias = w_.at(next);
            if (!(alias.kind == TokenKind::QuotedIdentifier
                  || (alias.kind == TokenKind::Identifier && !w_.isReserved(next))))
                return false;
            item.names = QStringList{nameKey(alias)};
            item.qualifier = alias.text.toString();
            if (w_.sig(next + 1, item.e) < item.e)
                return false;
        }
        return true;
    }

    // Splits a condition at its top-level ANDs (not the AND of BETWEEN); a parenthesized
    // conjunction is opened up. False when an OR stands at this level.
    bool splitConjuncts(int b, int e, std::vector<std::pair<int, int>>& out) const
    {
        std::vector<std::pair<int, int>> pieces;
        int start = b;
        bool between = false;
        for (int i = w_.sig(b, e); i < e; i = w_.nextSig(i, e)) {
            const Token& tk = w_.at(i);
            if (tk.isWord(u"BETWEEN")) {
                between = true;
            } else if (tk.isWord(u"AND")) {
                if (between) {
                    between = false;
                } else {
                    pieces.emplace_back(start, i);
                    start = i + 1;
                }
            } else if (tk.isWord(u"OR")) {
                return false;
            }
        }
        pieces.emplace_back(start, e);
        for (const auto& [pb, pe] : pieces) {
            const int first = w_.sig(pb, pe);
            const int last = w_.lastSig(pb, pe);
            if (first >= pe)
                return false;
            std::vector<std::pair<int, int>> inner;
            if (w_.at(first).kind == TokenKind::OpenParen && w_.closing(first) == last && !w_.startsSubquery(first)
                && splitConjuncts(first + 1, last, inner)) {
                out.insert(out.end(), inner.begin(), inner.end());
            } else {
                out.emplace_back(first, last + 1);
            }
        }
        return true;
    }

    // The qualifier of the column that the (+) at `mark` follows ("p" of p.id_pais (+)).
    QString markedQualifier(int mark, int lowest) const
    {
        int column = previousSignificant(mark, lowest);
        if (column < 0 || !isNameToken(column))
            return {};
        int dot = previousSignificant(column, lowest);
        if (dot < 0 || w_.at(dot).kind != TokenKind::Dot)
            return {};
        QStringList parts;
        for (int part = previousSignificant(dot, lowest); part >= 0 && isNameToken(part);) {
            parts.prepend(nameKey(w_.at(part)));
            dot = previousSignificant(part, lowest);
            if (dot < 0 || w_.at(dot).kind != TokenKind::Dot)
                break;
            part = previousSignificant(dot, lowest);
        }
        return parts.join(u'.');
    }

    // Every qualifier of a dotted column reference in [b, e), nested groups included.
    QStringList qualifiers(int b, int e) const
    {
        QStringList found;
        for (int i = b; i < e; ++i) {
            if (!isNameToken(i))
                continue;
            const int before = previousSignificant(i, b);
            if (before >= 0 && w_.at(before).kind == TokenKind::Dot)
                continue;
            QStringList parts{nameKey(w_.at(i))};
            int last = i;
            for (;;) {
                const int dot = w_.sig(last + 1, e);
                if (dot >= e || w_.at(dot).kind != TokenKind::Dot)
                    break;
                const int next = w_.sig(dot + 1, e);
                if (next >= e || !isNameToken(next))
                    break;
                parts << nameKey(w_.at(next));
                last = next;
            }
            if (parts.size() > 1) {
                parts.removeLast();
                found << parts.join(u'.');
            }
            i = last;
        }
        return found;
    }

    std::vector<int> marks(int b, int e) const
    {
        std::vector<int> found;
        for (int i = b; i < e; ++i) {
            if (w_.at(i).kind == TokenKind::OuterJoin)
                found.push_back(i);
            else if (w_.at(i).kind == TokenKind::OpenParen && w_.startsSubquery(i))
                i = w_.closing(i);
        }
        return found;
    }

private:
    bool isNameToken(int i) const
    {
        const Token& tk = w_.at(i);
        return tk.kind == TokenKind::QuotedIdentifier || (tk.kind == TokenKind::Identifier && !w_.isReserved(i));
    }

    int previousSignificant(int i, int lowest) const
    {
        for (int j = i - 1; j >= lowest; --j) {
            if (!w_.at(j).isTrivia())
                return j;
        }
        return -1;
    }

    const TokenCursor& w_;
};

} // namespace

bool StatementWriter::rewriteOuterJoins(int b, int e, QString& out)
{
    int select = -1, from = -1, where = -1, whereEnd = e;
    for (int i = sig(b, e); i < e; i = nextSig(i, e)) {
        const Token& tk = at(i);
        if (select < 0) {
            if (tk.isWord(u"SELECT"))
                select = i;
        } else if (from < 0) {
            if (tk.isWord(u"FROM"))
                from = i;
        } else if (where < 0) {
            if (tk.isWord(u"WHERE"))
                where = i;
            else if (endsWhereClause(tk))
                return false;
        } else if (endsWhereClause(tk)) {
            whereEnd = i;
            break;
        }
    }
    if (select < 0 || from < 0 || where < 0)
        return false;
    // Only markers in the WHERE clause are understood.
    if (containsOwnOuterJoin(b, where) || containsOwnOuterJoin(whereEnd, e))
        return false;

    const JoinScanner scan(*this);
    std::vector<FromItem> items;
    for (int start = from + 1, i = sig(from + 1, where);; i = nextSig(i, where)) {
        if (i >= where || at(i).kind == TokenKind::Comma) {
            FromItem item;
            item.b = sig(start, i);
            item.e = lastSig(start, i) + 1;
            if (item.b >= i || !scan.parseItem(item))
                return false;
            items.push_back(std::move(item));
            if (i >= where)
                break;
            start = i + 1;
        }
    }

    std::vector<std::pair<int, int>> conjuncts;
    if (!scan.splitConjuncts(where + 1, whereEnd, conjuncts))
        return false;
    std::vector<std::pair<int, int>> remaining;
    for (const auto& conjunct : conjuncts) {
        if (dropped(conjunct.first))
            continue; // a ROWNUM condition, written as a LIMIT
        const std::vector<int> marks = scan.marks(conjunct.first, conjunct.second);
        if (marks.empty()) {
            remaining.push_back(conjunct);
            continue;
        }
        int target = -1;
        for (int mark : marks) {
            const int item = findItem(items, scan.markedQualifier(mark, conjunct.first));
            if (item < 0 || (target >= 0 && item != target))
                return false;
            target = item;
        }
        FromItem& joined = items[size_t(target)];
        joined.outer = true;
        joined.conditions.push_back(conjunct);
        for (const QString& qualifier : scan.qualifiers(conjunct.first, conjunct.second)) {
            const int other = findItem(items, qualifier);
            if (other >= 0 && other != target)
                joined.dependsOn.push_back(other);
        }
    }

    // Inner items first, as a comma join; each outer item after every item its ON refers to.
    std::vector<int> order;
    std::vector<bool> placed(items.size(), false);
    for (size_t k = 0; k < items.size(); ++k) {
        if (!items[k].outer) {
            order.push_back(int(k));
            placed[k] = true;
        }
    }
    if (order.empty())
        return false;
    const size_t innerCount = order.size();
    while (order.size() < items.size()) {
        int pick = -1;
        for (size_t k = 0; k < items.size() && pick < 0; ++k) {
            if (placed[k])
                continue;
            const auto& deps = items[k].dependsOn;
            if (std::all_of(deps.begin(), deps.end(), [&](int d) { return placed[size_t(d)]; }))
                pick = int(k);
        }
        // Conditions that refer to each other in a circle: Oracle refuses them; keep the order.
        for (size_t k = 0; k < items.size() && pick < 0; ++k) {
            if (!placed[k])
                pick = int(k);
        }
        order.push_back(pick);
        placed[size_t(pick)] = true;
    }

    // The joins put the outer items last; a bare * would follow them, but callers read its
    // columns by position in the FROM list's order, so it names each item in that order.
    int list = sig(select + 1, from);
    if (list < from && (at(list).isWord(u"DISTINCT") || at(list).isWord(u"ALL") || at(list).isWord(u"UNIQUE")))
        list = sig(list + 1, from);
    const bool star = list < from && at(list).isOperator(u"*") && sig(list + 1, from) >= from;
    QString text;
    if (star) {
        QStringList columns;
        for (size_t k = 0; k < items.size(); ++k) {
            if (items[k].qualifier.isEmpty())
                items[k].qualifier = QStringLiteral("ora_from_%1").arg(k + 1);
            columns << items[k].qualifier + QStringLiteral(".*");
        }
        text = expression(b, list) + columns.join(QStringLiteral(", ")) + expression(list + 1, from);
    } else {
        text = expression(b, from);
    }
    text += at(from).text;
    // A subquery that gained a name above carries it.
    const auto itemText = [&](const FromItem& item) {
        QString written = trimmedExpression(item.b, item.e);
        if (item.names.isEmpty() && !item.qualifier.isEmpty())
            written += u' ' + item.qualifier;
        return written;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const FromItem& item = items[size_t(order[k])];
        if (k < innerCount) {
            text += k == 0 ? QStringView(u" ") : target_.innerJoinSeparator;
            text += itemText(item);
            continue;
        }
        text += QStringLiteral("\n  LEFT JOIN ") + itemText(item) + QStringLiteral(" ON ");
        ++dropMarks_;
        for (size_t c = 0; c < item.conditions.size(); ++c) {
            if (c > 0)
                text += QStringLiteral(" AND ");
            text += expression(item.conditions[c].first, item.conditions[c].second);
        }
        --dropMarks_;
    }
    text += u'\n';
    if (!remaining.empty()) {
        text += at(where).text.toString() + u' ';
        for (size_t c = 0; c < remaining.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("\n  AND ");
            text += expression(remaining[c].first, remaining[c].second);
        }
        const int lastCondition = lastSig(where + 1, whereEnd);
        text += raw(lastCondition + 1, whereEnd);
    }
    text += expression(whereEnd, e);
    out = text;
    return true;
}

} // namespace talix::db::oracle::detail
