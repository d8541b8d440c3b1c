// Oracle's implicit conversions, decided when a statement is translated. Oracle compares a
// date with a text by reading the text as a date (the session's NLS_DATE_FORMAT), a number
// with a text by reading the text as a number (NLS_NUMERIC_CHARACTERS), and turns a date or
// a number into text where a text is expected (LIKE, UPPER, SUBSTR, ||). Neither target
// does: SQLite compares the stored texts, PostgreSQL has no such operators or reads the text
// its own way. So the types of the operands are worked out from the statement (literals,
// built-ins, and the columns of the tables its FROM items name), and where Oracle would
// convert, the conversion is written into the statement: nothing is decided row by row.

#include "StatementWriter_p.h"

#include <algorithm>

namespace talix::db::oracle::detail {

namespace {

// How Oracle names what a token names: unquoted in capitals, quoted as written.
QString nameOf(const Token& tk)
{
    if (tk.kind == TokenKind::QuotedIdentifier)
        return tk.text.mid(1, tk.text.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return tk.text.toString().toUpper();
}

bool isName(const Token& tk)
{
    return tk.kind == TokenKind::Identifier || tk.kind == TokenKind::QuotedIdentifier;
}

bool isComparison(const Token& tk)
{
    static constexpr QStringView ops[] = {u"=", u"<>", u"!=", u"^=", u"<", u">", u"<=", u">="};
    return tk.kind == TokenKind::Operator && std::find(std::begin(ops), std::end(ops), tk.text) != std::end(ops);
}

bool anyWord(const Token& tk, std::initializer_list<QStringView> words)
{
    return std::any_of(words.begin(), words.end(), [&](QStringView w) { return tk.isWord(w); });
}

// Words after which a FROM list has ended.
bool endsFromList(const Token& tk)
{
    return anyWord(tk, {u"WHERE", u"GROUP", u"ORDER", u"HAVING", u"CONNECT", u"START", u"UNION", u"INTERSECT", u"MINUS",
                        u"EXCEPT", u"FOR", u"LIMIT", u"FETCH", u"OFFSET", u"SET", u"RETURNING"})
           || tk.kind == TokenKind::Semicolon;
}

bool isJoinWord(const Token& tk)
{
    return anyWord(tk, {u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"OUTER", u"CROSS", u"NATURAL"});
}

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

// Built-ins whose first argument Oracle takes as a text.
bool takesText(const Token& name)
{
    return anyWord(name, {u"UPPER", u"LOWER", u"SUBSTR", u"TRIM", u"LTRIM", u"RTRIM", u"LPAD", u"RPAD", u"REPLACE",
                          u"INITCAP", u"INSTR", u"LENGTH"});
}

} // namespace

// --- Scopes ----------------------------------------------------------------------------

void StatementWriter::buildScopes()
{
    scopesBuilt_ = true;
    for (int i = 0; i < size(); ++i) {
        const Token& tk = at(i);
        if (tk.kind != TokenKind::Identifier)
            continue;
        const int p = parent_[size_t(i)];
        const int levelEnd = p >= 0 && closing(p) > p ? closing(p) : size();
        if (tk.isWord(u"SELECT")) {
            // The FROM of this SELECT, at its level.
            int from = -1;
            for (int j = nextSig(i, levelEnd); j < levelEnd; j = nextSig(j, levelEnd)) {
                if (at(j).isWord(u"FROM")) {
                    from = j;
                    break;
                }
                if (endsFromList(at(j)))
                    break;
            }
            addScope(i, from < 0 ? levelEnd : from + 1, levelEnd);
        } else if (tk.isWord(u"UPDATE") && (i == sig(0, size()))) {
            addScope(i, i + 1, levelEnd);
        } else if (tk.isWord(u"DELETE") && i == sig(0, size())) {
            const int next = sig(i + 1, levelEnd);
            addScope(i, next < levelEnd && at(next).isWord(u"FROM") ? next + 1 : i + 1, levelEnd);
        }
    }
}

void StatementWriter::addScope(int verb, int itemsFrom, int levelEnd)
{
    Scope scope;
    scope.verb = verb;
    scope.end = levelEnd;
    // A query of a UNION ends where the next one starts.
    for (int j = nextSig(verb, levelEnd); j < levelEnd; j = nextSig(j, levelEnd)) {
        if (anyWord(at(j), {u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT"})) {
            scope.end = j;
            break;
        }
    }
    int itemStart = sig(itemsFrom, scope.end);
    bool inCondition = false; // ON ... / USING (...) of a join
    const auto addItem = [&](int b, int e) {
        const int first = sig(b, e);
        if (first >= e)
            return;
        ScopeItem item;
        int last = first;
        if (at(first).kind == TokenKind::OpenParen && startsSubquery(first)) {
            item.subquery = first;
            last = closing(first);
        } else if (isName(at(first))) {
            const QStringList parts = [&] {
                QStringList names;
                int k = first;
                for (;;) {
                    names << nameOf(at(k));
                    last = k;
                    const int dot = sig(k + 1, e);
                    if (dot >= e || at(dot).kind != TokenKind::Dot)
                        break;
                    k = sig(dot + 1, e);
                    if (k >= e || !isName(at(k)))
                        break;
                }
                return names;
            }();
            item.table = parts.last();
            item.schema = parts.size() > 1 ? parts[parts.size() - 2] : QString();
            item.alias = item.table;
        } else {
            return;
        }
        int alias = sig(last + 1, e);
        if (alias < e && at(alias).isWord(u"AS"))
            alias = sig(alias + 1, e);
        if (alias < e && isName(at(alias)) && !isReserved(alias))
            item.alias = nameOf(at(alias));
        scope.items.push_back(item);
    };
    int j = itemStart;
    for (; j < scope.end; j = nextSig(j, scope.end)) {
        const Token& tk = at(j);
        if (endsFromList(tk) || tk.isWord(u"WHERE"))
            break;
        if (tk.kind == TokenKind::Comma || isJoinWord(tk)) {
            if (!inCondition)
                addItem(itemStart, j);
            inCondition = false;
            itemStart = j + 1;
        } else if (tk.isWord(u"ON") || tk.isWord(u"USING")) {
            if (!inCondition)
                addItem(itemStart, j);
            inCondition = true;
        }
    }
    if (!inCondition)
        addItem(itemStart, j);
    scopes_.push_back(scope);
}

int StatementWriter::scopeAt(int i)
{
    if (!scopesBuilt_)
        buildScopes();
    int best = -1;
    for (int k = 0; k < int(scopes_.size()); ++k) {
        const Scope& s = scopes_[size_t(k)];
        if (s.verb <= i && i < s.end && (best < 0 || s.verb > scopes_[size_t(best)].verb))
            best = k;
    }
    return best;
}

int StatementWriter::enclosingScope(int scope) const
{
    const int verb = scopes_[size_t(scope)].verb;
    int best = -1;
    for (int k = 0; k < int(scopes_.size()); ++k) {
        const Scope& s = scopes_[size_t(k)];
        if (s.verb < verb && verb < s.end && (best < 0 || s.verb > scopes_[size_t(best)].verb))
            best = k;
    }
    return best;
}

const QHash<QString, ValueType>& StatementWriter::tableColumns(const QString& schema, const QString& table)
{
    const QString key = schema + u'.' + table;
    auto it = tables_.find(key);
    if (it == tables_.end())
        it = tables_.insert(key, columns_ ? columns_(schema, table) : QHash<QString, ValueType>());
    return it.value();
}

const StatementWriter::SubqueryColumns& StatementWriter::subqueryColumns(int open)
{
    auto it = subqueries_.find(open);
    if (it != subqueries_.end())
        return it.value();
    SubqueryColumns columns;
    const int close = closing(open);
    const int select = sig(open + 1, close);
    if (select < close && at(select).isWord(u"SELECT")) {
        columns.select = select;
        int list = sig(select + 1, close);
        if (list < close && anyWord(at(list), {u"DISTINCT", u"ALL", u"UNIQUE"}))
            list = sig(list + 1, close);
        int itemStart = list;
        for (int i = list;; i = nextSig(i, close)) {
            const bool end = i >= close || at(i).isWord(u"FROM") || at(i).isWord(u"INTO")
                             || anyWord(at(i), {u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT"});
            if (!end && at(i).kind != TokenKind::Comma)
                continue;
            const int first = sig(itemStart, i);
            const int last = lastSig(itemStart, i);
            if (first < i && last >= first) {
                std::pair<int, int> range{first, last + 1};
                QString name;
                const int before = last > first ? lastSig(first, last) : -1;
                if (at(last).isOperator(u"*")) {
                    columns.star = true;
                } else if (before >= 0 && isName(at(last)) && !isReserved(last) && !at(last).isWord(u"END")
                           && (at(before).isWord(u"AS") || isOperandEnd(before)) && at(before).kind != TokenKind::Dot) {
                    name = nameOf(at(last));
                    range.second = (at(before).isWord(u"AS") ? lastSig(first, before) : before) + 1;
                } else if (isName(at(last))) {
                    name = nameOf(at(last)); // a column, plain or qualified
                }
                if (columns.first.first < 0)
                    columns.first = range;
                if (!name.isEmpty() && !columns.named.contains(name))
                    columns.named.insert(name, range);
            }
            if (end)
                break;
            itemStart = i + 1;
        }
    }
    return subqueries_.insert(open, columns).value();
}

ValueType StatementWriter::itemColumn(const ScopeItem& item, const QString& column, bool* found)
{
    *found = false;
    if (item.subquery < 0) {
        const QHash<QString, ValueType>& columns = tableColumns(item.schema, item.table);
        const auto it = columns.constFind(column);
        if (it == columns.cend())
            return ValueType::Unknown;
        *found = true;
        return it.value();
    }
    const SubqueryColumns& columns = subqueryColumns(item.subquery);
    const auto it = columns.named.constFind(column);
    if (it != columns.named.cend()) {
        *found = true;
        const std::pair<int, int> range = it.value();
        return typeOf(range.first, range.second);
    }
    if (columns.star && columns.select >= 0) {
        const int inner = scopeAt(columns.select);
        if (inner >= 0 && scopes_[size_t(inner)].verb == columns.select)
            return scopeColumn(inner, QString(), column, found);
    }
    return ValueType::Unknown;
}

ValueType StatementWriter::scopeColumn(int scope, const QString& qualifier, const QString& column, bool* found)
{
    *found = false;
    ValueType type = ValueType::Unknown;
    int matches = 0;
    // Copied: resolving a subquery's column may add scopes.
    const std::vector<ScopeItem> items = scopes_[size_t(scope)].items;
    for (const ScopeItem& item : items) {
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

ValueType StatementWriter::columnType(int at_, const QStringList& parts)
{
    if (parts.isEmpty() || parts.size() > 3)
        return ValueType::Unknown;
    const QString column = parts.last();
    const QString qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
    for (int scope = scopeAt(at_); scope >= 0; scope = enclosingScope(scope)) {
        bool found = false;
        const ValueType t = scopeColumn(scope, qualifier, column, &found);
        if (found)
            return t;
    }
    return ValueType::Unknown;
}

// --- Types of expressions --------------------------------------------------------------

ValueType StatementWriter::typeOf(int b, int e)
{
    const int first = sig(b, e);
    const int last = lastSig(b, e);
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
    Chain chain;
    if (!parseChain(first, last + 1, chain) || chain.last != last)
        return ValueType::Unknown;
    const auto termType = [&](int tb, int te) {
        bool product = false;
        parseTerm(sig(tb, te), te, &product);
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

ValueType StatementWriter::factorType(int b, int e)
{
    int first = sig(b, e);
    const int last = lastSig(b, e);
    if (first >= e)
        return ValueType::Unknown;
    if (at(first).isOperator(u"-") || at(first).isOperator(u"+"))
        return ValueType::Number;
    const Token& tk = at(first);
    switch (tk.kind) {
    case TokenKind::String:
        return first == last ? ValueType::Text : ValueType::Unknown;
    case TokenKind::Number:
        return ValueType::Number;
    case TokenKind::OpenParen:
        if (closing(first) != last)
            return ValueType::Unknown;
        if (startsSubquery(first)) {
            const std::pair<int, int> column = subqueryColumns(first).first;
            return column.first < 0 ? ValueType::Unknown : typeOf(column.first, column.second);
        }
        return typeOf(first + 1, last);
    case TokenKind::Identifier:
        if (tk.isWord(u"CASE"))
            return caseType(first, last + 1);
        if ((tk.isWord(u"DATE") || tk.isWord(u"TIMESTAMP")) && sig(first + 1, e) == last
            && at(last).kind == TokenKind::String)
            return ValueType::Date;
        if (first == last) {
            if (tk.isWord(u"SYSDATE") || tk.isWord(u"SYSTIMESTAMP"))
                return ValueType::Date;
            if (tk.isWord(u"USER"))
                return ValueType::Text;
            if (tk.isWord(u"ROWNUM"))
                return ValueType::Number;
            if (tk.isWord(u"NULL") || isReserved(first))
                return ValueType::Unknown;
        }
        [[fallthrough]];
    case TokenKind::QuotedIdentifier: {
        int nameLast = first;
        const QStringList parts = [&] {
            QStringList names;
            int k = first;
            for (;;) {
                names << nameOf(at(k));
                nameLast = k;
                const int dot = sig(k + 1, e);
                if (dot >= e || at(dot).kind != TokenKind::Dot)
                    break;
                k = sig(dot + 1, e);
                if (k >= e || !isName(at(k)))
                    break;
            }
            return names;
        }();
        const int open = sig(nameLast + 1, e);
        if (open < e && at(open).kind == TokenKind::OpenParen) {
            // A call: a built-in when its name stands alone (a dotted name is a routine).
            if (nameLast != first || closing(open) < open)
                return ValueType::Unknown;
            return functionType(first, open, closing(open));
        }
        if (nameLast != last)
            return ValueType::Unknown;
        return columnType(first, parts);
    }
    default:
        return ValueType::Unknown;
    }
}

ValueType StatementWriter::functionType(int name, int open, int close)
{
    const ValueType fixed = builtinType(at(name));
    if (fixed != ValueType::Unknown)
        return fixed;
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
    const auto arg = [&](size_t k) {
        return k < args.size() ? typeOf(args[k].first, args[k].second) : ValueType::Unknown;
    };
    const Token& tk = at(name);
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
ValueType StatementWriter::caseType(int first, int e)
{
    int depth = 0;
    int resultStart = -1;
    for (int i = first; i < e; i = nextSig(i, e)) {
        const Token& tk = at(i);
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

// --- Writing the conversions -----------------------------------------------------------

QString StatementWriter::wrapped(QStringView function, int b, int e)
{
    return function.toString() + u'(' + trimmedExpression(b, e) + u')';
}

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
    out += writtenName + raw(name + 1, open) + u'(' + raw(open + 1, sig(open + 1, comma))
           + wrapped(u"ora_to_char", open + 1, comma) + (comma < close ? level(comma, close) : QString()) + u')';
    *next = close + 1;
    return true;
}

namespace {

// What Oracle turns the value of type `given` into when it meets one of type `target`.
QStringView readAs(ValueType target, ValueType given)
{
    if (given != ValueType::Text)
        return {};
    return target == ValueType::Date     ? QStringView(u"ora_to_date")
           : target == ValueType::Number ? QStringView(u"ora_to_number")
                                         : QStringView();
}

[[noreturn]] void refuseMix(ValueType a, ValueType b)
{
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

bool StatementWriter::writeComparison(int i, int end, QString& out, int* next)
{
    Chain left;
    if (!parseChain(i, end, left))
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
    if (lt == ValueType::Unknown && !like)
        return false;

    // The operands on the right: one, two for BETWEEN, the list of IN.
    std::vector<std::pair<int, int>> operands;
    int rightEnd = -1;
    if (verb.isWord(u"IN")) {
        const int close = closing(r);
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
        Chain right;
        if (!parseChain(r, end, right))
            return false;
        operands.emplace_back(r, right.last + 1);
        rightEnd = right.last + 1;
        if (verb.isWord(u"BETWEEN")) {
            const int andWord = sig(rightEnd, end);
            const int high = andWord < end ? sig(andWord + 1, end) : end;
            Chain upper;
            if (high >= end || !at(andWord).isWord(u"AND") || !parseChain(high, end, upper))
                return false;
            operands.emplace_back(high, upper.last + 1);
            rightEnd = upper.last + 1;
        }
    }
    QStringView convertLeft;
    std::vector<QStringView> convert(operands.size());
    bool any = false;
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
    const QHash<QString, ValueType>& columns = tableColumns(parts.size() == 2 ? parts[0] : QString(), parts.last());
    if (columns.isEmpty())
        return;
    const int close = closing(open);
    int start = open + 1;
    int n = 0;
    for (int i = start;; i = step(i)) {
        if (i < close && at(i).kind != TokenKind::Comma)
            continue;
        if (n < names.size()) {
            const ValueType column = columns.value(names[n], ValueType::Unknown);
            const int first = sig(start, i);
            const int last = lastSig(start, i);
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
