// Oracle's implicit conversions, decided when a statement is translated. Oracle compares a
// date with a text by reading the text as a date (the session's NLS_DATE_FORMAT), a number
// with a text by reading the text as a number (NLS_NUMERIC_CHARACTERS), and turns a date or
// a number into text where a text is expected (LIKE, UPPER, SUBSTR, ||). Neither target
// does: SQLite compares the stored texts, PostgreSQL has no such operators or reads the text
// its own way. So the types of the operands are worked out from the statement (literals,
// built-ins, and the columns of the tables its FROM items name), and where Oracle would
// convert, the conversion is written into the statement: nothing is decided row by row.

#include "ExpressionTypes_p.h"

#include "Chains_p.h"

#include <algorithm>

namespace talix::db::oracle::detail {

namespace {

// The type a built-in returns, by its name; Unknown for one that returns its argument's.
ValueType builtinType(const Token& name)
{
    if (anyWord(name, {u"TO_CHAR", u"UPPER", u"LOWER", u"SUBSTR", u"TRIM", u"LTRIM", u"RTRIM", u"LPAD", u"RPAD",
                       u"REPLACE", u"INITCAP", u"CHR", u"CONCAT", u"TRANSLATE"}))
        return ValueType::Text;
    if (anyWord(name, {u"TO_NUMBER", u"LENGTH", u"INSTR", u"COUNT", u"SUM", u"AVG", u"ABS", u"MOD", u"FLOOR", u"CEIL",
                       u"SIGN", u"POWER", u"SQRT", u"ROW_NUMBER", u"RANK", u"DENSE_RANK"}))
        return ValueType::Number;
    if (anyWord(name, {u"TO_DATE", u"ADD_MONTHS", u"LAST_DAY", u"NEXT_DAY"}))
        return ValueType::Date;
    return ValueType::Unknown;
}

} // namespace

// --- Columns ---------------------------------------------------------------------------

ValueType ExpressionTypes::itemColumn(const ScopeTable::Item& item, const QString& column, bool* found)
{
    *found = false;
    if (item.subquery < 0) {
        const QHash<QString, ValueType>& columns = scopes_.tableColumns(item.schema, item.table);
        const auto it = columns.constFind(column);
        if (it == columns.cend())
            return ValueType::Unknown;
        *found = true;
        return it.value();
    }
    const ScopeTable::SubqueryColumns& columns = scopes_.subqueryColumns(item.subquery);
    const auto it = columns.named.constFind(column);
    if (it != columns.named.cend()) {
        *found = true;
        const std::pair<int, int> range = it.value();
        return typeOf(range.first, range.second);
    }
    if (columns.star && columns.select >= 0) {
        const int inner = scopes_.scopeAt(columns.select);
        if (inner >= 0 && scopes_.scope(inner).verb == columns.select)
            return scopeColumn(inner, QString(), column, found);
    }
    return ValueType::Unknown;
}

ValueType ExpressionTypes::scopeColumn(int scope, const QString& qualifier, const QString& column, bool* found)
{
    *found = false;
    ValueType type = ValueType::Unknown;
    int matches = 0;
    // Copied: resolving a subquery's column may add scopes.
    const std::vector<ScopeTable::Item> items = scopes_.scope(scope).items;
    for (const ScopeTable::Item& item : items) {
        if (!qualifier.isEmpty() && item.alias != qualifier)
            continue;
        bool has = false;
        const ValueType t = itemColumn(item, column, &has);
        if (has) {
            ++matches;
            type = t;
        }
        if (!qualifier.isEmpty()) {
            *found = true; // the qualifier names this item: no outer query's
            return has ? t : ValueType::Unknown;
        }
    }
    *found = matches > 0;
    return matches == 1 ? type : ValueType::Unknown;
}

ValueType ExpressionTypes::columnType(int at_, const QStringList& parts)
{
    if (parts.isEmpty() || parts.size() > 3)
        return ValueType::Unknown;
    const QString column = parts.last();
    const QString qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
    for (int scope = scopes_.scopeAt(at_); scope >= 0; scope = scopes_.enclosingScope(scope)) {
        bool found = false;
        const ValueType t = scopeColumn(scope, qualifier, column, &found);
        if (found)
            return t;
    }
    return ValueType::Unknown;
}

// --- Types of expressions --------------------------------------------------------------

ValueType ExpressionTypes::typeOf(int b, int e)
{
    const int first = c_.sig(b, e);
    const int last = c_.lastSig(b, e);
    if (first >= e || last < first || typeDepth_ > OracleDialect::maxNesting)
        return ValueType::Unknown;
    struct Depth {
        int& d;
        explicit Depth(int& depth)
            : d(++depth)
        {
        }
        ~Depth() { --d; }
    } depth(typeDepth_);
    OperandChain chain;
    if (!parseChain(c_, first, last + 1, chain) || chain.last != last)
        return ValueType::Unknown;
    const auto termType = [&](int tb, int te) {
        bool product = false;
        parseTerm(c_, c_.sig(tb, te), te, &product);
        return product ? ValueType::Number : factorType(tb, te);
    };
    ValueType type = termType(chain.terms[0].first, chain.terms[0].second);
    for (size_t k = 0; k < chain.ops.size(); ++k) {
        if (chain.ops[k] == u"||")
            return ValueType::Text;
    }
    for (size_t k = 0; k < chain.ops.size(); ++k) {
        const ValueType next = termType(chain.terms[k + 1].first, chain.terms[k + 1].second);
        if (type == ValueType::Date && next == ValueType::Date && chain.ops[k] == u"-")
            type = ValueType::Number;
        else if (type == ValueType::Date || next == ValueType::Date)
            type = ValueType::Date;
        else
            type = ValueType::Number;
    }
    return type;
}

ValueType ExpressionTypes::factorType(int b, int e)
{
    int first = c_.sig(b, e);
    const int last = c_.lastSig(b, e);
    if (first >= e)
        return ValueType::Unknown;
    if (c_.at(first).isOperator(u"-") || c_.at(first).isOperator(u"+"))
        return ValueType::Number;
    const Token& tk = c_.at(first);
    switch (tk.kind) {
    case TokenKind::String:
        return first == last ? ValueType::Text : ValueType::Unknown;
    case TokenKind::Number:
        return ValueType::Number;
    case TokenKind::OpenParen:
        if (c_.closing(first) != last)
            return ValueType::Unknown;
        if (c_.startsSubquery(first)) {
            const std::pair<int, int> column = scopes_.subqueryColumns(first).first;
            return column.first < 0 ? ValueType::Unknown : typeOf(column.first, column.second);
        }
        return typeOf(first + 1, last);
    case TokenKind::Identifier:
        if (tk.isWord(u"CASE"))
            return caseType(first, last + 1);
        if ((tk.isWord(u"DATE") || tk.isWord(u"TIMESTAMP")) && c_.sig(first + 1, e) == last
            && c_.at(last).kind == TokenKind::String)
            return ValueType::Date;
        if (first == last) {
            if (tk.isWord(u"SYSDATE") || tk.isWord(u"SYSTIMESTAMP"))
                return ValueType::Date;
            if (tk.isWord(u"USER"))
                return ValueType::Text;
            if (tk.isWord(u"ROWNUM"))
                return ValueType::Number;
            if (tk.isWord(u"NULL") || c_.isReserved(first))
                return ValueType::Unknown;
        }
        [[fallthrough]];
    case TokenKind::QuotedIdentifier: {
        int nameLast = first;
        const QStringList parts = namesOf(c_, first, e, &nameLast);
        const int open = c_.sig(nameLast + 1, e);
        if (open < e && c_.at(open).kind == TokenKind::OpenParen) {
            // A call: a built-in when its name stands alone (a dotted name is a routine).
            if (nameLast != first || c_.closing(open) < open)
                return ValueType::Unknown;
            return functionType(first, open, c_.closing(open));
        }
        if (nameLast != last)
            return ValueType::Unknown;
        return columnType(first, parts);
    }
    default:
        return ValueType::Unknown;
    }
}

ValueType ExpressionTypes::functionType(int name, int open, int close)
{
    const ValueType fixed = builtinType(c_.at(name));
    if (fixed != ValueType::Unknown)
        return fixed;
    std::vector<std::pair<int, int>> args;
    int start = open + 1;
    for (int i = start;; i = c_.step(i)) {
        if (i < close && c_.at(i).kind != TokenKind::Comma)
            continue;
        args.emplace_back(start, i);
        if (i >= close)
            break;
        start = i + 1;
    }
    const auto arg = [&](size_t k) {
        return k < args.size() ? typeOf(args[k].first, args[k].second) : ValueType::Unknown;
    };
    const Token& tk = c_.at(name);
    if (anyWord(tk, {u"NVL", u"COALESCE", u"GREATEST", u"LEAST"})) {
        for (size_t k = 0; k < args.size(); ++k) {
            if (const ValueType t = arg(k); t != ValueType::Unknown)
                return t;
        }
        return ValueType::Unknown;
    }
    if (anyWord(tk, {u"MIN", u"MAX", u"ROUND", u"TRUNC"})) {
        const ValueType t = arg(0);
        return t == ValueType::Date || t == ValueType::Text ? t
               : tk.isWord(u"ROUND") || tk.isWord(u"TRUNC") ? ValueType::Number
                                                            : t;
    }
    if (tk.isWord(u"NVL2"))
        return arg(1) != ValueType::Unknown ? arg(1) : arg(2);
    if (tk.isWord(u"DECODE"))
        return arg(2);
    return ValueType::Unknown;
}

// CASE ... THEN r ...: the type of the first result that has one.
ValueType ExpressionTypes::caseType(int first, int e)
{
    int depth = 0;
    int resultStart = -1;
    for (int i = first; i < e; i = c_.nextSig(i, e)) {
        const Token& tk = c_.at(i);
        if (tk.isWord(u"CASE")) {
            ++depth;
        } else if (tk.isWord(u"END") || ((tk.isWord(u"WHEN") || tk.isWord(u"ELSE")) && depth == 1)) {
            if (resultStart >= 0 && depth == 1) {
                if (const ValueType t = typeOf(resultStart, i); t != ValueType::Unknown)
                    return t;
                resultStart = -1;
            }
            if (tk.isWord(u"ELSE") && depth == 1)
                resultStart = i + 1;
            if (tk.isWord(u"END") && --depth == 0)
                break;
        } else if (tk.isWord(u"THEN") && depth == 1) {
            resultStart = i + 1;
        }
    }
    return ValueType::Unknown;
}

} // namespace talix::db::oracle::detail
