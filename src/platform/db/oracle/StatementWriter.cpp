#include "StatementWriter_p.h"

#include "OracleDate.h"
#include "OracleDialect.h"

#include <algorithm>

namespace talix::db::oracle::detail {

namespace {

// Words that never stand for a value: they end an operand and cannot start one.
constexpr QStringView reservedWords[] = {
    u"ALL",     u"AND",    u"AS",     u"ASC",      u"BEGIN",  u"BETWEEN", u"BY",     u"CONNECT",   u"CROSS",
    u"DECLARE", u"DELETE", u"DESC",   u"DISTINCT", u"ELSE",   u"ESCAPE",  u"EXCEPT", u"EXISTS",    u"FETCH",
    u"FOR",     u"FROM",   u"FULL",   u"GROUP",    u"HAVING", u"IN",      u"INNER",  u"INSERT",    u"INTERSECT",
    u"INTO",    u"IS",     u"JOIN",   u"LEFT",     u"LIKE",   u"LIMIT",   u"MINUS",  u"NATURAL",   u"NOT",
    u"NULLS",   u"OFFSET", u"ON",     u"OR",       u"ORDER",  u"OUTER",   u"OVER",   u"PARTITION", u"PRIOR",
    u"RETURN",  u"RIGHT",  u"SELECT", u"SET",      u"START",  u"THEN",    u"UNION",  u"UNIQUE",    u"UPDATE",
    u"USING",   u"VALUES", u"WHEN",   u"WHERE",    u"WITH",
};

bool isArithmetic(const Token& tk)
{
    return tk.kind == TokenKind::Operator
           && (tk.text == u"+" || tk.text == u"-" || tk.text == u"*" || tk.text == u"/" || tk.text == u"||"
               || tk.text == u"**");
}

bool isAdditive(const Token& tk)
{
    return tk.kind == TokenKind::Operator && (tk.text == u"+" || tk.text == u"-" || tk.text == u"||");
}

bool isName(const Token& tk)
{
    return tk.kind == TokenKind::Identifier || tk.kind == TokenKind::QuotedIdentifier;
}

// Oracle built-ins whose SQLite stand-ins the runtime registers under another name.
QString renamedFunction(const Token& tk)
{
    static constexpr std::pair<QStringView, QStringView> renames[] = {
        {u"NVL", u"ora_nvl"},         {u"DECODE", u"ora_decode"},
        {u"TO_CHAR", u"ora_to_char"}, {u"UPPER", u"ora_upper"},
        {u"LOWER", u"ora_lower"},     {u"SUBSTR", u"ora_substr"},
        {u"TRUNC", u"ora_trunc"},     {u"ADD_MONTHS", u"ora_add_months"},
        {u"TO_DATE", u"ora_to_date"}, {u"TO_NUMBER", u"ora_to_number"},
        {u"NVL2", u"ora_nvl2"},       {u"GREATEST", u"ora_greatest"},
        {u"LEAST", u"ora_least"},     {u"CONCAT", u"ora_concat"},
        {u"CHR", u"ora_chr"},         {u"INITCAP", u"ora_initcap"},
        {u"INSTR", u"ora_instr"},     {u"REPLACE", u"ora_replace"},
        {u"LENGTH", u"ora_length"},
    };
    for (const auto& [oracle, sqlite] : renames) {
        if (tk.text.compare(oracle, Qt::CaseInsensitive) == 0)
            return sqlite.toString();
    }
    return {};
}

// The value of a string literal in any of Oracle's spellings: '...', N'...', q'[...]'.
QString literalValue(QStringView text)
{
    if (text.startsWith(u'n') || text.startsWith(u'N'))
        text = text.mid(1);
    if (text.startsWith(u'q') || text.startsWith(u'Q')) {
        // q'<open>...<close>': nothing inside is doubled; the closing pair may be missing.
        const QStringView inner = text.mid(3);
        return (inner.endsWith(u'\'') && inner.size() >= 2 ? inner.chopped(2) : inner).toString();
    }
    QStringView inner = text.mid(1);
    if (inner.endsWith(u'\''))
        inner.chop(1);
    return inner.toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString sqlLiteral(const QString& value)
{
    // Oracle has no empty text: '' is null wherever it stands.
    if (value.isEmpty())
        return QStringLiteral("NULL");
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

QString mangle(const QStringList& parts)
{
    return parts.join(QStringLiteral("__")).toLower();
}

StatementWriter::StatementWriter(const std::vector<Token>& tokens, const RoutineLookup& isRoutine,
                                 const TargetSyntax& target, const ColumnLookup& columns)
    : t_(tokens)
    , match_(tokens.size(), -1)
    , reserved_(tokens.size(), false)
    , skip_(tokens.size(), false)
    , lookup_(isRoutine)
    , target_(target)
    , columns_(columns)
    , parent_(tokens.size(), -1)
{
    // The writer recurses once per nesting level: a bound on the depth is a bound on the
    // stack it uses, whatever text arrives.
    std::vector<int> open;
    int cases = 0;
    const auto checkDepth = [&] {
        if (int(open.size()) + cases > OracleDialect::maxNesting)
            throw DialectError(
                QStringLiteral("the statement nests parentheses or CASE expressions more than %1 levels deep")
                    .arg(OracleDialect::maxNesting));
    };
    for (int i = 0; i < size(); ++i) {
        const Token& tk = t_[size_t(i)];
        parent_[size_t(i)] = open.empty() ? -1 : open.back();
        switch (tk.kind) {
        case TokenKind::Identifier:
            reserved_[size_t(i)] = std::any_of(std::begin(reservedWords), std::end(reservedWords),
                                               [&](QStringView w) { return tk.isWord(w); });
            anyRownum_ = anyRownum_ || tk.isWord(u"ROWNUM");
            if (tk.isWord(u"CASE")) {
                ++cases;
                checkDepth();
            } else if (tk.isWord(u"END") && cases > 0) {
                --cases;
            }
            break;
        case TokenKind::OpenParen:
            open.push_back(i);
            checkDepth();
            break;
        case TokenKind::CloseParen:
            if (!open.empty()) {
                match_[size_t(open.back())] = i;
                match_[size_t(i)] = open.back();
                open.pop_back();
            }
            break;
        case TokenKind::OuterJoin:
            anyOuterJoin_ = true;
            break;
        default:
            break;
        }
    }
}

int StatementWriter::sig(int i, int end) const
{
    while (i < end && t_[size_t(i)].isTrivia())
        ++i;
    return std::min(i, end);
}

int StatementWriter::lastSig(int b, int e) const
{
    for (int i = e - 1; i >= b; --i) {
        if (!t_[size_t(i)].isTrivia())
            return i;
    }
    return -1;
}

int StatementWriter::step(int i) const
{
    if (t_[size_t(i)].kind == TokenKind::OpenParen && match_[size_t(i)] > i)
        return match_[size_t(i)] + 1;
    return i + 1;
}

bool StatementWriter::startsSubquery(int open) const
{
    const int close = match_[size_t(open)];
    if (close < 0)
        return false;
    const int first = sig(open + 1, close);
    return first < close && (at(first).isWord(u"SELECT") || at(first).isWord(u"WITH"));
}

QString StatementWriter::raw(int b, int e) const
{
    QString out;
    for (int i = b; i < e; ++i) {
        if (!skip_[size_t(i)])
            out += t_[size_t(i)].text;
    }
    return out;
}

QStringList StatementWriter::dottedName(int first, int end, int* last) const
{
    QStringList parts;
    int i = first;
    *last = first;
    bool quoted = false;
    for (;;) {
        quoted = quoted || at(i).kind != TokenKind::Identifier;
        parts << at(i).text.toString();
        *last = i;
        const int dot = sig(i + 1, end);
        if (dot >= end || at(dot).kind != TokenKind::Dot)
            break;
        const int next = sig(dot + 1, end);
        if (next >= end || !isName(at(next)))
            break;
        i = next;
    }
    return quoted ? QStringList() : parts;
}

bool StatementWriter::isRoutine(const QStringList& parts)
{
    if (!lookup_ || parts.size() < 2)
        return false;
    const QString name = mangle(parts);
    const auto known = routines_.constFind(name);
    if (known != routines_.cend())
        return known.value();
    const bool answer = lookup_(name);
    routines_.insert(name, answer);
    return answer;
}

QString StatementWriter::level(int b, int e)
{
    const int first = sig(b, e);
    const bool query = first < e && (at(first).isWord(u"SELECT") || at(first).isWord(u"WITH"));
    if (!query)
        return expression(b, e);
    markHeadings(b, e);
    // A subquery keeps its own (+) markers even inside a condition that became an ON clause.
    const int outerDrop = dropMarks_;
    dropMarks_ = 0;
    QString out;
    if (!anyOuterJoin_ && !anyRownum_) {
        out = expression(b, e);
    } else {
        int partStart = b;
        for (int i = first; i < e; i = nextSig(i, e)) {
            const Token& tk = at(i);
            if (i > first
                && (tk.isWord(u"UNION") || tk.isWord(u"INTERSECT") || tk.isWord(u"MINUS") || tk.isWord(u"EXCEPT"))) {
                out += queryPart(partStart, i);
                partStart = i;
            }
        }
        out += queryPart(partStart, e);
    }
    dropMarks_ = outerDrop;
    return out;
}

// Oracle names a selected expression without an alias after its text, in capitals and
// without blanks (TO_CHAR(SYSDATE,'DD/MM/YYYY')); SQLite would name it after the text it
// was rewritten into. Such items get their Oracle name as an alias.
void StatementWriter::markHeadings(int b, int e)
{
    for (int part = sig(b, e); part < e; part = nextSig(part, e)) {
        if (!at(part).isWord(u"SELECT"))
            continue;
        int list = sig(part + 1, e);
        if (list < e && (at(list).isWord(u"DISTINCT") || at(list).isWord(u"ALL") || at(list).isWord(u"UNIQUE")))
            list = sig(list + 1, e);
        int itemStart = list;
        for (int i = list;; i = nextSig(i, e)) {
            const bool end = i >= e || at(i).isWord(u"FROM") || at(i).isWord(u"INTO");
            if (!end && at(i).kind != TokenKind::Comma)
                continue;
            markHeading(itemStart, i);
            if (end)
                break;
            itemStart = i + 1;
        }
    }
}

void StatementWriter::markHeading(int b, int e)
{
    const int first = sig(b, e);
    const int last = lastSig(b, e);
    if (first >= e || last < first)
        return;
    for (int i = first; i <= last; ++i) {
        if (at(i).kind == TokenKind::OpenParen && (closing(i) < 0 || closing(i) > last))
            return; // an unbalanced text goes to SQLite as it is, to be refused there
    }
    const Token& tail = at(last);
    const int before = last > first ? lastSig(first, last) : -1;
    // An alias of its own: "expr alias" or "expr AS alias".
    const bool aliased = before >= 0
                         && (tail.kind == TokenKind::QuotedIdentifier
                             || (tail.kind == TokenKind::Identifier && !isReserved(last) && !tail.isWord(u"END")))
                         && (at(before).isWord(u"AS") || isOperandEnd(before));
    if (aliased || tail.isOperator(u"*"))
        return;
    // A column, plain or qualified, keeps the name SQLite gives it; a pseudo-column or a
    // packaged function without parentheses does not.
    bool column = true;
    for (int i = first; i <= last && column; i = sig(i + 1, last + 1)) {
        column = at(i).kind == TokenKind::QuotedIdentifier || at(i).kind == TokenKind::Dot
                 || (at(i).kind == TokenKind::Identifier && !isReserved(i));
    }
    if (column && first == last) {
        static constexpr QStringView pseudo[] = {u"SYSDATE", u"USER", u"ROWNUM", u"NULL", u"SYSTIMESTAMP", u"UID"};
        column = std::none_of(std::begin(pseudo), std::end(pseudo), [&](QStringView w) { return at(first).isWord(w); });
    } else if (column && at(first).kind == TokenKind::Identifier) {
        int lastPart = first;
        column = !isRoutine(dottedName(first, last + 1, &lastPart));
    }
    // A lone literal: SQLite names it after its text too.
    if (column || (first == last && (at(first).kind == TokenKind::Number || at(first).kind == TokenKind::String)))
        return;
    QString heading;
    for (int i = first; i <= last; ++i) {
        if (!at(i).isTrivia())
            heading += at(i).text;
    }
    headings_.insert(
        last, {first, QStringLiteral(" AS \"") + heading.toUpper().replace(u'"', QStringLiteral("\"\"")) + u'"'});
}

QString StatementWriter::queryPart(int b, int e)
{
    const QString limit = rownumLimit(b, e);
    if (containsOwnOuterJoin(b, e)) {
        QString out;
        if (rewriteOuterJoins(b, e, out))
            return out + limit;
    }
    return expression(b, e) + limit;
}

// ROWNUM counts the rows as the query finds them, before any sorting or grouping. Its one
// common use, a bound in the WHERE clause ANDed with the rest, becomes a LIMIT; as a column
// it is row_number() over (), which SQLite also numbers before the ORDER BY. Other uses are
// refused rather than given another meaning.
QString StatementWriter::rownumLimit(int b, int e)
{
    static const QString supported = QStringLiteral(
        "ROWNUM is supported as a column and as ROWNUM < n, ROWNUM <= n or ROWNUM = 1 ANDed into the WHERE clause "
        "of a query without GROUP BY, ORDER BY or DISTINCT; for the first rows in an order write "
        "select * from (select ... order by ...) where rownum <= n");
    int where = -1, whereEnd = e;
    bool shaped = false; // GROUP BY, ORDER BY, DISTINCT or an aggregate: a LIMIT would not mean the same
    for (int i = sig(b, e); i < e; i = nextSig(i, e)) {
        const Token& tk = at(i);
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
            const int next = sig(i + 1, e);
            shaped = next < e && at(next).kind == TokenKind::OpenParen
                     && std::any_of(std::begin(aggregates), std::end(aggregates),
                                    [&](QStringView w) { return tk.isWord(w); });
        }
    }
    if (where < 0)
        return {};
    QString limit;
    for (int i = sig(where + 1, whereEnd); i < whereEnd; i = nextSig(i, whereEnd)) {
        if (!at(i).isWord(u"ROWNUM"))
            continue;
        // ROWNUM op bound, or bound op ROWNUM, standing alone between WHERE/AND and AND/the end.
        const int before = lastSig(where, i);
        const int op = nextSig(i, whereEnd);
        int bound = op < whereEnd ? nextSig(op, whereEnd) : whereEnd;
        int opIndex = op;
        int first = i, last = bound;
        QString comparison = op < whereEnd ? at(op).text.toString() : QString();
        if (before > where && !at(before).isWord(u"AND")) {
            // bound op ROWNUM
            opIndex = before;
            bound = lastSig(where, before);
            const int ahead = bound > where ? lastSig(where, bound) : -1;
            if (bound <= where || (ahead != where && !(ahead >= 0 && at(ahead).isWord(u"AND"))))
                throw DialectError(supported);
            first = bound;
            last = i;
            comparison = at(opIndex).text == u"<"    ? QStringLiteral(">")
                         : at(opIndex).text == u">"  ? QStringLiteral("<")
                         : at(opIndex).text == u">=" ? QStringLiteral("<=")
                         : at(opIndex).text == u"<=" ? QStringLiteral(">=")
                                                     : at(opIndex).text.toString();
        }
        const int after = last < whereEnd ? nextSig(last, whereEnd) : whereEnd;
        const bool boundOk = bound < whereEnd && bound > where
                             && (at(bound).kind == TokenKind::Number || at(bound).kind == TokenKind::Bind);
        if (shaped || !boundOk || (after < whereEnd && !at(after).isWord(u"AND"))
            || !(comparison == u"<" || comparison == u"<=" || comparison == u"=") || !limit.isEmpty())
            throw DialectError(supported);
        for (int k = sig(where + 1, whereEnd); k < whereEnd; k = nextSig(k, whereEnd)) {
            if (at(k).isWord(u"OR"))
                throw DialectError(supported);
        }
        const QString n = at(bound).text.toString();
        const QString larger = target_.larger.toString();
        limit = comparison == u"<="  ? QStringLiteral("\nLIMIT %1(%2, 0)").arg(larger, n)
                : comparison == u"<" ? QStringLiteral("\nLIMIT %1(%2 - 1, 0)").arg(larger, n)
                                     : QStringLiteral("\nLIMIT CASE WHEN %1 = 1 THEN 1 ELSE 0 END").arg(n);
        // The condition goes, with the AND that joins it to the others (or the WHERE when
        // it stands alone).
        int dropFrom = first, dropTo = last + 1;
        const int prevAnd = lastSig(where, first);
        if (prevAnd > where && at(prevAnd).isWord(u"AND"))
            dropFrom = prevAnd;
        else if (after < whereEnd)
            dropTo = after + 1;
        else
            dropFrom = where;
        for (int k = dropFrom; k < dropTo; ++k)
            skip_[size_t(k)] = true;
    }
    return limit;
}

bool StatementWriter::containsOwnOuterJoin(int b, int e) const
{
    for (int i = b; i < e; ++i) {
        const Token& tk = at(i);
        if (tk.kind == TokenKind::OuterJoin)
            return true;
        if (tk.kind == TokenKind::OpenParen && startsSubquery(i))
            i = match_[size_t(i)];
    }
    return false;
}

QString StatementWriter::expression(int b, int e)
{
    QString out;
    int prev = -1;
    int i = b;
    while (i < e) {
        const Token& tk = at(i);
        if (skip_[size_t(i)]) {
            ++i;
            continue;
        }
        if (tk.isTrivia()) {
            out += tk.text;
            ++i;
            continue;
        }
        if (tk.isWord(u"ORDER")) {
            const int by = sig(i + 1, e);
            if (by < e && at(by).isWord(u"BY")) {
                out += raw(i, by + 1);
                prev = by;
                i = orderKeys(by + 1, e, out);
                continue;
            }
        }
        if (const auto converted = conversions_.constFind(i); converted != conversions_.cend()) {
            // Taken out first: the operand inside is written by this same loop.
            const auto [last, function] = converted.value();
            conversions_.erase(converted);
            out += wrapped(function, i, last + 1);
            prev = last;
            i = last + 1;
            appendHeading(b, prev, out);
            continue;
        }
        if (canStartOperand(prev) && isOperandStart(i)) {
            if (int next = -1; writeComparison(i, e, out, &next)) {
                prev = lastSig(i, next);
                i = next;
                appendHeading(b, prev, out);
                continue;
            }
            Chain chain;
            if (parseChain(i, e, chain) && chain.needsRewrite()) {
                out += renderChain(chain);
                prev = chain.last;
                i = chain.last + 1;
                appendHeading(b, prev, out);
                continue;
            }
        }
        i = writeToken(i, e, prev, out);
        appendHeading(b, prev, out);
    }
    return out;
}

QString StatementWriter::trimmedExpression(int b, int e)
{
    const int first = sig(b, e);
    const int last = lastSig(b, e);
    if (first >= e || last < first)
        return {};
    return expression(first, last + 1);
}

void StatementWriter::appendHeading(int levelStart, int written, QString& out)
{
    if (headings_.isEmpty() || written < 0)
        return;
    // Only where the whole item is written, not inside the parts of it written on the way.
    const auto it = headings_.constFind(written);
    if (it != headings_.cend() && levelStart <= it->first) {
        out += it->second;
        headings_.erase(it);
    }
}

// DATE 'YYYY-MM-DD' and TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.ff]': the stored form of that date.
QString StatementWriter::dateLiteral(int literal) const
{
    const QString value = literalValue(at(literal).text).trimmed();
    const auto date = OracleDate::fromStored(value);
    if (!date)
        throw DialectError(QStringLiteral("ORA-01861: literal does not match format string (a date literal is "
                                          "DATE 'YYYY-MM-DD')"));
    return target_.dateLiteralType.toString() + u'\'' + date->stored() + u'\'';
}

// Null matches null as in DECODE; the expression is written once per search value.
QString StatementWriter::decodeCase(int open, int close)
{
    std::vector<std::pair<int, int>> args;
    int start = open + 1;
    for (int i = start;; i = step(i)) {
        if (i < close && at(i).kind != TokenKind::Comma)
            continue;
        args.emplace_back(start, i);
        if (i >= close)
            break;
        start = i + 1;
    }
    if (args.size() < 3)
        throw DialectError(QStringLiteral("ORA-00938: not enough arguments for function (DECODE)"));
    const QString value = u'(' + trimmedExpression(args[0].first, args[0].second) + u')';
    QString out = QStringLiteral("CASE");
    size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        out += QStringLiteral(" WHEN ") + value + QStringLiteral(" IS NOT DISTINCT FROM (")
               + trimmedExpression(args[k].first, args[k].second) + QStringLiteral(") THEN ")
               + trimmedExpression(args[k + 1].first, args[k + 1].second);
    }
    if (k < args.size())
        out += QStringLiteral(" ELSE ") + trimmedExpression(args[k].first, args[k].second);
    return out + QStringLiteral(" END");
}

bool StatementWriter::startsFromItem(int prev) const
{
    if (prev < 0)
        return false;
    if (at(prev).isWord(u"FROM") || at(prev).isWord(u"JOIN"))
        return true;
    if (at(prev).kind != TokenKind::Comma)
        return false;
    // A comma of a FROM list: the clause word before it at the same level is FROM.
    for (int j = prev - 1; j >= 0; --j) {
        const Token& tk = at(j);
        if (tk.kind == TokenKind::CloseParen && match_[size_t(j)] >= 0)
            j = match_[size_t(j)];
        else if (tk.kind == TokenKind::OpenParen)
            return false;
        else if (isReserved(j) && !tk.isWord(u"AS"))
            return tk.isWord(u"FROM") || tk.isWord(u"JOIN");
    }
    return false;
}

bool StatementWriter::aliasFollows(int close, int end) const
{
    const int next = sig(close + 1, end);
    return next < end
           && (at(next).kind == TokenKind::QuotedIdentifier || at(next).isWord(u"AS")
               || (at(next).kind == TokenKind::Identifier && !isReserved(next)));
}

QString StatementWriter::quotedName(const Token& tk) const
{
    if (!target_.lowerCaseQuotedNames)
        return tk.text.toString();
    const QStringView inner = tk.text.mid(1, tk.text.size() - 2);
    return inner.toString().toUpper() == inner ? tk.text.toString().toLower() : tk.text.toString();
}

QString StatementWriter::typeName(const Token& tk) const
{
    for (const auto& [oracle, target] : target_.typeNames) {
        if (tk.isWord(oracle))
            return target.toString();
    }
    return {};
}

void StatementWriter::refuseUnsupported(const Token& tk) const
{
    for (const auto& [word, construct] : target_.refusedWords) {
        if (tk.isWord(word))
            throw DialectError(QStringLiteral("%1 has no translation for %2").arg(target_.name, construct));
    }
}

// Oracle sorts nulls as the largest value: last going up, first going down. SQLite does the
// opposite, so every sort key that does not say where its nulls go is told.
int StatementWriter::orderKeys(int b, int e, QString& out)
{
    static constexpr QStringView clauseEnds[] = {u"LIMIT", u"OFFSET", u"FETCH", u"FOR", u"ROWS", u"RANGE", u"GROUPS"};
    int end = e;
    for (int i = sig(b, e); i < e; i = nextSig(i, e)) {
        if (at(i).kind == TokenKind::Semicolon
            || std::any_of(std::begin(clauseEnds), std::end(clauseEnds),
                           [&](QStringView w) { return at(i).isWord(w); })) {
            end = i;
            break;
        }
    }
    int keyStart = b;
    for (int i = b;; i = step(i)) {
        if (i < end && at(i).kind != TokenKind::Comma)
            continue;
        const int last = lastSig(keyStart, i);
        if (last < keyStart) {
            out += raw(keyStart, i);
        } else {
            out += expression(keyStart, last + 1);
            const int before = last > keyStart ? lastSig(keyStart, last) : -1;
            const bool placed =
                (at(last).isWord(u"FIRST") || at(last).isWord(u"LAST")) && before >= 0 && at(before).isWord(u"NULLS");
            if (!placed)
                out += at(last).isWord(u"DESC") ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            out += raw(last + 1, i);
        }
        if (i >= end)
            return end;
        out += at(i).text;
        keyStart = i + 1;
    }
}

int StatementWriter::writeToken(int i, int end, int& prev, QString& out)
{
    const Token& tk = at(i);
    const int prevIndex = prev;
    prev = i;
    switch (tk.kind) {
    case TokenKind::OpenParen: {
        const int close = match_[size_t(i)];
        if (close < 0 || close >= end) {
            out += tk.text;
            return i + 1;
        }
        out += u'(';
        out += level(i + 1, close);
        out += u')';
        if (target_.aliasesSubqueries && startsSubquery(i) && startsFromItem(prevIndex) && !aliasFollows(close, end))
            out += QStringLiteral(" ora_subquery_%1").arg(++subqueryAliases_);
        prev = close;
        return close + 1;
    }
    case TokenKind::OuterJoin:
        if (dropMarks_ == 0) {
            if (!target_.refusedWords.empty())
                throw DialectError(QStringLiteral("%1 has no translation for an outer join (+) in this shape: write "
                                                  "it as LEFT JOIN ... ON")
                                       .arg(target_.name));
            out += tk.text;
        }
        return i + 1;
    case TokenKind::QuotedIdentifier:
        out += quotedName(tk);
        return i + 1;
    case TokenKind::Identifier:
        refuseUnsupported(tk);
        break;
    case TokenKind::String:
        out += tk.text.startsWith(u'\'') && tk.text != u"''" ? tk.text.toString() : sqlLiteral(literalValue(tk.text));
        return i + 1;
    case TokenKind::Operator:
        out += tk.text == u"^=" ? QStringLiteral("<>") : tk.text.toString();
        return i + 1;
    default:
        out += tk.text;
        return i + 1;
    }

    const bool qualified = prevIndex >= 0 && at(prevIndex).kind == TokenKind::Dot;
    if (qualified) {
        out += tk.text;
        return i + 1;
    }
    int last = i;
    const int afterName = sig(i + 1, end);
    const QStringList parts =
        afterName < end && at(afterName).kind == TokenKind::Dot ? dottedName(i, end, &last) : QStringList();
    if (last > i) {
        if (isRoutine(parts)) {
            out += mangle(parts);
            const int open = sig(last + 1, end);
            const int close = open < end && at(open).kind == TokenKind::OpenParen ? match_[size_t(open)] : -1;
            if (close > open && close < end) {
                out += u'(' + level(open + 1, close) + u')';
                prev = close;
                return close + 1;
            }
            out += QStringLiteral("()");
            prev = last;
            return last + 1;
        }
        for (int k = i + 1; k <= last; ++k)
            refuseUnsupported(at(k));
        out += raw(i, last + 1);
        prev = last;
        return last + 1;
    }

    const int next = sig(i + 1, end);
    if (next < end && at(next).kind == TokenKind::String && !isReserved(i)) {
        if (tk.isWord(u"DATE") || tk.isWord(u"TIMESTAMP")) {
            out += dateLiteral(next);
            prev = next;
            return next + 1;
        }
        if (tk.isWord(u"INTERVAL"))
            throw DialectError(QStringLiteral("INTERVAL literals are not supported: add or subtract days as a number "
                                              "(sysdate - 1/24 is an hour ago)"));
    }
    if (const QString type = typeName(tk); !type.isEmpty()) {
        out += type;
        return i + 1;
    }
    const bool call = next < end && at(next).kind == TokenKind::OpenParen;
    if (call && target_.decodeAsCase && tk.isWord(u"DECODE") && closing(next) > next && closing(next) < end) {
        out += decodeCase(next, closing(next));
        prev = closing(next);
        return prev + 1;
    }
    // An alias or the object of DDL ("ALTER USER x"), not the pseudo-column.
    const bool notAnExpression = prevIndex >= 0
                                 && (at(prevIndex).isWord(u"AS") || at(prevIndex).isWord(u"ALTER")
                                     || at(prevIndex).isWord(u"CREATE") || at(prevIndex).isWord(u"DROP"));
    if (call) {
        const QString renamed = renamedFunction(tk);
        if (int after = -1; closing(next) < end && writeTextCall(i, next, renamed, out, &after)) {
            prev = after - 1;
            return after;
        }
        if (!renamed.isEmpty())
            out += renamed;
        else if (tk.isWord(u"SUM") && !target_.sumFunction.isEmpty())
            out += target_.sumFunction;
        else
            out += tk.text;
    } else if (tk.isWord(u"SYSDATE") && !notAnExpression) {
        out += QStringLiteral("ora_sysdate()");
    } else if (tk.isWord(u"USER") && !notAnExpression) {
        out += QStringLiteral("ora_user()");
    } else if (tk.isWord(u"ROWNUM") && !notAnExpression) {
        out += QStringLiteral("row_number() OVER ()");
    } else if (tk.isWord(u"MINUS") && next < end
               && (at(next).isWord(u"SELECT") || at(next).kind == TokenKind::OpenParen)
               && (prevIndex < 0 || isOperandEnd(prevIndex))) {
        out += QStringLiteral("EXCEPT");
    } else {
        out += tk.text;
    }
    return i + 1;
}

// --- || chains -------------------------------------------------------------------------
// Oracle treats a null operand of || as an empty text, SQLite makes the whole result null.
// A chain of additive operators (+, -, || share one precedence level in Oracle, evaluated
// left to right) is parsed into its operands and rewritten with ora_concat().

bool StatementWriter::Chain::needsRewrite() const
{
    return !ops.empty() || products;
}

bool StatementWriter::isOperandEnd(int i) const
{
    const Token& tk = at(i);
    switch (tk.kind) {
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Bind:
    case TokenKind::QuotedIdentifier:
    case TokenKind::CloseParen:
    case TokenKind::OuterJoin:
        return true;
    case TokenKind::Identifier:
        return !isReserved(i);
    default:
        return false;
    }
}

bool StatementWriter::canStartOperand(int prev) const
{
    if (prev < 0)
        return true;
    const Token& tk = at(prev);
    return !isOperandEnd(prev) && tk.kind != TokenKind::Dot && !isArithmetic(tk);
}

bool StatementWriter::isOperandStart(int i) const
{
    const Token& tk = at(i);
    switch (tk.kind) {
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Bind:
    case TokenKind::QuotedIdentifier:
    case TokenKind::OpenParen:
        return true;
    case TokenKind::Identifier:
        return !isReserved(i) || tk.isWord(u"CASE");
    case TokenKind::Operator:
        return tk.text == u"+" || tk.text == u"-";
    default:
        return false;
    }
}

bool StatementWriter::parseChain(int i, int end, Chain& chain) const
{
    int last = parseTerm(i, end, &chain.products);
    if (last < 0)
        return false;
    chain.terms.emplace_back(i, last + 1);
    for (;;) {
        const int op = sig(last + 1, end);
        if (op >= end || !isAdditive(at(op)))
            break;
        const int next = sig(op + 1, end);
        if (next >= end)
            return false;
        const int termLast = parseTerm(next, end, &chain.products);
        if (termLast < 0)
            return false;
        chain.ops.push_back(at(op).text);
        chain.terms.emplace_back(next, termLast + 1);
        last = termLast;
    }
    chain.last = last;
    return true;
}

int StatementWriter::parseTerm(int i, int end, bool* product) const
{
    int last = parseFactor(i, end);
    while (last >= 0) {
        const int op = sig(last + 1, end);
        if (op >= end || !(at(op).isOperator(u"*") || at(op).isOperator(u"/")))
            break;
        *product = true;
        last = parseFactor(sig(op + 1, end), end);
    }
    return last;
}

int StatementWriter::parseFactor(int i, int end) const
{
    while (i < end && (at(i).isOperator(u"+") || at(i).isOperator(u"-")))
        i = sig(i + 1, end);
    if (i >= end)
        return -1;
    const Token& tk = at(i);
    switch (tk.kind) {
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Bind:
        return i;
    case TokenKind::OpenParen: {
        const int close = match_[size_t(i)];
        return close > i && close < end ? close : -1;
    }
    case TokenKind::Identifier:
        if (tk.isWord(u"CASE")) {
            int depth = 0;
            for (int j = i; j < end; j = nextSig(j, end)) {
                if (at(j).isWord(u"CASE"))
                    ++depth;
                else if (at(j).isWord(u"END") && --depth == 0)
                    return j;
            }
            return -1;
        }
        if (isReserved(i))
            return -1;
        if (tk.isWord(u"DATE") || tk.isWord(u"TIMESTAMP")) {
            const int literal = sig(i + 1, end);
            if (literal < end && at(literal).kind == TokenKind::String)
                return literal;
        }
        [[fallthrough]];
    case TokenKind::QuotedIdentifier: {
        int last = i;
        for (;;) {
            const int dot = sig(last + 1, end);
            if (dot >= end || at(dot).kind != TokenKind::Dot)
                break;
            const int next = sig(dot + 1, end);
            if (next >= end || !isName(at(next)))
                break;
            last = next;
        }
        int open = sig(last + 1, end);
        if (open < end && at(open).kind == TokenKind::OpenParen) {
            const int close = match_[size_t(open)];
            if (close < open || close >= end)
                return -1;
            last = close;
            // An analytic call: f(x) OVER (...)
            const int over = sig(last + 1, end);
            if (over < end && at(over).isWord(u"OVER")) {
                open = sig(over + 1, end);
                if (open >= end || at(open).kind != TokenKind::OpenParen || match_[size_t(open)] < open
                    || match_[size_t(open)] >= end)
                    return -1;
                last = match_[size_t(open)];
            }
        }
        return last;
    }
    default:
        return -1;
    }
}

// Factors joined by * and / become ora_mul and ora_div calls, left to right.
QString StatementWriter::renderTerm(int b, int e)
{
    const int first = sig(b, e);
    bool product = false;
    int last = parseFactor(first, e);
    QString value = trimmedExpression(first, last + 1);
    for (;;) {
        const int op = sig(last + 1, e);
        if (op >= e)
            break;
        const int factor = sig(op + 1, e);
        const int factorLast = parseFactor(factor, e);
        value = (at(op).isOperator(u"*") ? QStringLiteral("ora_mul(") : QStringLiteral("ora_div(")) + value
                + QStringLiteral(", ") + trimmedExpression(factor, factorLast + 1) + u')';
        last = factorLast;
        product = true;
    }
    return product ? value : trimmedExpression(b, e);
}

bool StatementWriter::isText(int b, int e) const
{
    const int first = sig(b, e);
    const int last = lastSig(b, e);
    if (first >= e)
        return false;
    if (first == last)
        return at(first).kind == TokenKind::String;
    const int open = sig(first + 1, e);
    return at(first).isWord(u"TO_CHAR") && open < e && at(open).kind == TokenKind::OpenParen && closing(open) == last;
}

QString StatementWriter::concatOperand(const QString& operand, int b, int e)
{
    if (target_.concatOperand.isEmpty()) {
        // ora_concat writes numbers as Oracle does; a date it would take for its stored text.
        return typeOf(b, e) == ValueType::Date ? QStringLiteral("ora_to_char(") + operand + u')' : operand;
    }
    return target_.concatOperand.toString() + u'(' + operand + u')';
}

// Oracle evaluates +, - and || at one level, left to right; + and - become ora_add and
// ora_sub calls (dates, text turned into numbers), a run of || one ora_concat.
QString StatementWriter::renderChain(const Chain& chain)
{
    // SQLite takes at most 127 arguments per call: long runs are joined in parts.
    constexpr int maxArguments = 100;
    QString value = renderTerm(chain.terms[0].first, chain.terms[0].second);
    QStringList operands;
    auto closeConcat = [&] {
        while (operands.size() > 1) {
            QStringList joined;
            for (qsizetype k = 0; k < operands.size(); k += maxArguments) {
                const QStringList part = operands.mid(k, maxArguments);
                joined << (part.size() == 1 ? part[0]
                                            : QStringLiteral("ora_concat(") + part.join(QStringLiteral(", ")) + u')');
            }
            operands = joined;
        }
        if (!operands.isEmpty()) {
            value = operands[0];
            operands.clear();
        }
    };
    // The first term is only known to be a || operand once its operator is seen.
    bool firstIsText = isText(chain.terms[0].first, chain.terms[0].second);
    for (size_t k = 0; k < chain.ops.size(); ++k) {
        const auto [termStart, termEnd] = chain.terms[k + 1];
        const QString operand = renderTerm(termStart, termEnd);
        if (chain.ops[k] == u"||") {
            if (operands.isEmpty())
                operands << (firstIsText ? value : concatOperand(value, chain.terms[0].first, chain.terms[0].second));
            operands << (isText(termStart, termEnd) ? operand : concatOperand(operand, termStart, termEnd));
        } else {
            closeConcat();
            firstIsText = false;
            value = (chain.ops[k] == u"+" ? QStringLiteral("ora_add(") : QStringLiteral("ora_sub(")) + value
                    + QStringLiteral(", ") + operand + u')';
        }
    }
    closeConcat();
    return value;
}

} // namespace talix::db::oracle::detail
