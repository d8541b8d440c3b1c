// Where Oracle would convert an operand implicitly, the conversion written into the statement
// (the types come from ExpressionTypes.cpp).

#include "StatementWriter_p.h"

#include <algorithm>

namespace talix::db::oracle::detail {

namespace {

bool isComparison(const Token& tk)
{
    // ^= is one of these; writeComparison writes it back as <>.
    static constexpr QStringView ops[] = {u"=", u"<>", u"!=", u"^=", u"<", u">", u"<=", u">="};
    return tk.kind == TokenKind::Operator && std::find(std::begin(ops), std::end(ops), tk.text) != std::end(ops);
}

// Built-ins whose first argument Oracle takes as a text.
bool takesText(const Token& name)
{
    return anyWord(name, {u"UPPER", u"LOWER", u"SUBSTR", u"TRIM", u"LTRIM", u"RTRIM", u"LPAD", u"RPAD", u"REPLACE",
                          u"INITCAP", u"INSTR", u"LENGTH"});
}

} // namespace

QString StatementWriter::wrapped(QStringView function, int b, int e)
{
    // The text of [b, e) trimmed and put inside one call to the given function.
    return function.toString() + u'(' + trimmedExpression(b, e) + u')';
}

// For a built-in from takesText whose first argument is a date or a number, that argument is
// wrapped in ora_to_char. The first argument ends at the first comma met while stepping with step.
// False leaves out untouched; on success *next points past the closing parenthesis.
bool StatementWriter::writeTextCall(int name, int open, const QString& writtenName, QString& out, int* next)
{
    const int close = closing(open);
    if (!takesText(at(name)) || close < open)
        return false;
    int comma = open + 1;
    while (comma < close && at(comma).kind != TokenKind::Comma)
        comma = step(comma);
    const ValueType t = typeOf(open + 1, comma);
    if (t != ValueType::Date && t != ValueType::Number)
        return false;
    // For example, SUBSTR(amount, 1, 2) with amount a number becomes SUBSTR(ora_to_char(amount),
    // 1, 2). Text between the parenthesis and the argument is kept raw, and the remaining
    // arguments are written through level.
    out += writtenName + raw(name + 1, open) + u'(' + raw(open + 1, sig(open + 1, comma))
           + wrapped(u"ora_to_char", open + 1, comma) + (comma < close ? level(comma, close) : QString()) + u')';
    *next = close + 1;
    return true;
}

namespace {

// What Oracle turns the value of type `given` into when it meets one of type `target`.
QStringView readAs(ValueType target, ValueType given)
{
    // Only a text is ever converted: readAs(Date, Text) is ora_to_date, while readAs(Text, Date)
    // is empty.
    if (given != ValueType::Text)
        return {};
    return target == ValueType::Date     ? QStringView(u"ora_to_date")
           : target == ValueType::Number ? QStringView(u"ora_to_number")
                                         : QStringView();
}

[[noreturn]] void refuseMix(ValueType a, ValueType b)
{
    // Translation stops with Oracle's own error text instead of letting the target compare a date
    // with a number. a is named as expected and b as got.
    const auto name = [](ValueType t) { return t == ValueType::Date ? "DATE" : "NUMBER"; };
    throw DialectError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2 (a date compared "
                                      "with a number)")
                           .arg(QLatin1String(name(a)), QLatin1String(name(b))));
}

bool mixesDateAndNumber(ValueType a, ValueType b)
{
    return (a == ValueType::Date && b == ValueType::Number) || (a == ValueType::Number && b == ValueType::Date);
}

} // namespace

// The left chain, the operator (a comparison, or LIKE, BETWEEN or IN, optionally after NOT) and
// the right operands are parsed, then a conversion is chosen per operand. When none is needed,
// false is returned with nothing written, so the caller writes the original text.
bool StatementWriter::writeComparison(int i, int end, QString& out, int* next)
{
    OperandChain left;
    if (!parseChain(*this, i, end, left))
        return false;
    const int op = sig(left.last + 1, end);
    if (op >= end)
        return false;
    int opLast = op;
    if (at(op).isWord(u"NOT")) {
        opLast = sig(op + 1, end);
        if (opLast >= end || !anyWord(at(opLast), {u"LIKE", u"BETWEEN", u"IN"}))
            return false;
    } else if (!anyWord(at(op), {u"LIKE", u"BETWEEN", u"IN"}) && !isComparison(at(op))) {
        return false;
    }
    const Token& verb = at(opLast);
    const int r = sig(opLast + 1, end);
    if (r >= end)
        return false;
    const int leftEnd = left.last + 1;
    const bool like = verb.isWord(u"LIKE");
    // Only a side whose type may need converting is looked at: two operands of which
    // neither is a literal, a built-in or a column of known type cost nothing more.
    const ValueType lt = typeOf(i, leftEnd);
    // LIKE goes on with an unknown left side because its right operands may still need
    // ora_to_char.
    if (lt == ValueType::Unknown && !like)
        return false;

    // The operands on the right: one, two for BETWEEN, the list of IN.
    std::vector<std::pair<int, int>> operands;
    int rightEnd = -1;
    if (verb.isWord(u"IN")) {
        const int close = closing(r);
        // An IN over a subquery is left alone; only a parenthesised list is split at its commas.
        if (at(r).kind != TokenKind::OpenParen || close < r || close >= end || startsSubquery(r))
            return false;
        int start = r + 1;
        for (int k = start;; k = step(k)) {
            if (k < close && at(k).kind != TokenKind::Comma)
                continue;
            operands.emplace_back(start, k);
            if (k >= close)
                break;
            start = k + 1;
        }
        rightEnd = close + 1;
    } else {
        OperandChain right;
        if (!parseChain(*this, r, end, right))
            return false;
        operands.emplace_back(r, right.last + 1);
        rightEnd = right.last + 1;
        if (verb.isWord(u"BETWEEN")) {
            const int andWord = sig(rightEnd, end);
            const int high = andWord < end ? sig(andWord + 1, end) : end;
            OperandChain upper;
            // BETWEEN needs AND and a second chain for its upper bound, otherwise nothing is
            // rewritten.
            if (high >= end || !at(andWord).isWord(u"AND") || !parseChain(*this, high, end, upper))
                return false;
            operands.emplace_back(high, upper.last + 1);
            rightEnd = upper.last + 1;
        }
    }
    QStringView convertLeft;
    std::vector<QStringView> convert(operands.size());
    bool any = false;
    // Cases are tried in order, and the text side is always the one converted. With a left date
    // and a right text, the final branch gives convert[k] = ora_to_date. With a left text and one
    // right date, the left gets ora_to_date.
    for (size_t k = 0; k < operands.size(); ++k) {
        if (sig(operands[k].first, operands[k].second) >= operands[k].second)
            return false; // an empty list item: the server's error, on the text as written
        const ValueType rt = typeOf(operands[k].first, operands[k].second);
        if (like) {
            if (lt == ValueType::Date || lt == ValueType::Number)
                convertLeft = u"ora_to_char";
            if (rt == ValueType::Date || rt == ValueType::Number)
                convert[k] = u"ora_to_char";
        } else if (mixesDateAndNumber(lt, rt)) {
            refuseMix(lt, rt);
        } else if (operands.size() == 1 && !readAs(rt, lt).isEmpty()) {
            convertLeft = readAs(rt, lt);
        } else if (const int only = sig(operands[k].first, operands[k].second);
                   target_.readsBoundDates && lt == ValueType::Date && rt == ValueType::Unknown
                   && only == lastSig(operands[k].first, operands[k].second) && at(only).kind == TokenKind::Bind) {
            // A parameter bound as text is read as the session reads dates (a date bound as
            // one stays what it is); SQLite would compare the texts.
            convert[k] = u"ora_to_date";
        } else {
            convert[k] = readAs(lt, rt);
        }
        any = any || !convert[k].isEmpty();
    }
    if (!any && convertLeft.isEmpty())
        return false;
    // The statement is written back piece by piece. Text between the parts (spaces, comments) is
    // copied raw from the previous written position, and the tail up to rightEnd is copied last.
    out += convertLeft.isEmpty() ? expression(i, leftEnd) : wrapped(convertLeft, i, leftEnd);
    out += raw(leftEnd, op);
    out += at(op).text == u"^=" ? QStringLiteral("<>") : raw(op, opLast + 1);
    int written = opLast + 1;
    for (size_t k = 0; k < operands.size(); ++k) {
        const auto [b, e] = operands[k];
        const int first = sig(b, e);
        const int last = lastSig(b, e);
        out += raw(written, first);
        out += convert[k].isEmpty() ? expression(first, last + 1) : wrapped(convert[k], first, last + 1);
        written = last + 1;
    }
    out += raw(written, rightEnd);
    *next = rightEnd;
    return true;
}

// For INSERT INTO name (columns) VALUES (values), each text value whose column is DATE or NUMBER
// is recorded in conversions_. The record is keyed by the value's first token and holds its last
// token and the function. Values pair with columns by position.
void StatementWriter::markStoredConversions(int b, int e)
{
    // INSERT INTO name [alias] (c1, c2, ...) VALUES (v1, v2, ...)
    const int insert = sig(b, e);
    const int into = insert < e ? sig(insert + 1, e) : e;
    if (into >= e || !at(insert).isWord(u"INSERT") || !at(into).isWord(u"INTO"))
        return;
    int k = sig(into + 1, e);
    QStringList parts;
    while (k < e && isName(at(k))) {
        parts << nameOf(at(k));
        const int dot = sig(k + 1, e);
        if (dot >= e || at(dot).kind != TokenKind::Dot) {
            k = sig(k + 1, e);
            break;
        }
        k = sig(dot + 1, e);
    }
    if (k < e && isName(at(k)) && !at(k).isWord(u"VALUES"))
        k = sig(k + 1, e); // an alias
    // A name of more than two parts, no column list, or a table whose column types are unknown
    // (checked below) leaves nothing recorded.
    if (parts.isEmpty() || parts.size() > 2 || k >= e || at(k).kind != TokenKind::OpenParen || closing(k) < k)
        return;
    QStringList names;
    const int namesClose = closing(k);
    for (int i = sig(k + 1, namesClose); i < namesClose; i = nextSig(i, namesClose)) {
        if (isName(at(i)))
            names << nameOf(at(i));
    }
    const int values = sig(namesClose + 1, e);
    const int open = values < e ? sig(values + 1, e) : e;
    if (open >= e || !at(values).isWord(u"VALUES") || at(open).kind != TokenKind::OpenParen || closing(open) < open)
        return;
    const QHash<QString, ValueType>& columns =
        types_.tableColumns(parts.size() == 2 ? parts[0] : QString(), parts.last());
    if (columns.isEmpty())
        return;
    const int close = closing(open);
    int start = open + 1;
    int n = 0;
    for (int i = start;; i = step(i)) {
        if (i < close && at(i).kind != TokenKind::Comma)
            continue;
        // Values beyond the listed columns are skipped, while n still counts them.
        if (n < names.size()) {
            const ValueType column = columns.value(names[n], ValueType::Unknown);
            const int first = sig(start, i);
            const int last = lastSig(start, i);
            // In VALUES ('x', 5) for columns (d, n), with d a date, 'x' is recorded for
            // ora_to_date. The 5 is a number, not a text, so it gets nothing.
            if (first < i && last >= first && typeOf(first, last + 1) == ValueType::Text
                && (column == ValueType::Date || column == ValueType::Number))
                conversions_.insert(first, {last, column == ValueType::Date ? u"ora_to_date" : u"ora_to_number"});
        }
        ++n;
        if (i >= close)
            break;
        start = i + 1;
    }
}

} // namespace talix::db::oracle::detail
