// Oracle treats a null operand of || as an empty text, SQLite makes the whole result null.
// A chain of additive operators (+, -, || share one precedence level in Oracle, evaluated
// left to right) is parsed into its operands and rewritten with ora_concat().

#include "StatementWriter_p.h"

namespace talix::db::oracle::detail {

namespace {

// The three operators that share Oracle's additive level. * and / bind tighter and are taken
// inside a term by parseTerm, so they never end up in chain.ops.
bool isAdditive(const Token& tk)
{
    return tk.kind == TokenKind::Operator && (tk.text == u"+" || tk.text == u"-" || tk.text == u"||");
}

} // namespace

// Leading unary signs are skipped one by one, so "- - 5" returns the index of 5. The result is -1
// when nothing follows the signs or the token cannot start an operand (an operator, a comma, a
// reserved word).
int parseFactor(const TokenCursor& c, int i, int end)
{
    while (i < end && (c.at(i).isOperator(u"+") || c.at(i).isOperator(u"-")))
        i = c.sig(i + 1, end);
    if (i >= end)
        return -1;
    const Token& tk = c.at(i);
    switch (tk.kind) {
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Bind:
        return i;
    case TokenKind::OpenParen: {
        // A group counts only when its closing parenthesis lies inside [i, end); one cut off by
        // end fails rather than being taken as shorter.
        const int close = c.closing(i);
        return close > i && close < end ? close : -1;
    }
    case TokenKind::Identifier:
        if (tk.isWord(u"CASE")) {
            // Nested CASE ... END pairs are counted, and the END that brings the depth back to 0
            // ends the factor. For CASE WHEN a THEN CASE ... END END the depth goes 1, 2, 1, 0, so
            // the second END is returned.
            int depth = 0;
            for (int j = i; j < end; j = c.nextSig(j, end)) {
                if (c.at(j).isWord(u"CASE"))
                    ++depth;
                else if (c.at(j).isWord(u"END") && --depth == 0)
                    return j;
            }
            return -1;
        }
        if (c.isReserved(i))
            return -1;
        // A DATE or TIMESTAMP followed by a string is a typed literal ending at the string.
        // Otherwise the word falls through and is read as a name.
        if (tk.isWord(u"DATE") || tk.isWord(u"TIMESTAMP")) {
            const int literal = c.sig(i + 1, end);
            if (literal < end && c.at(literal).kind == TokenKind::String)
                return literal;
        }
        [[fallthrough]];
    case TokenKind::QuotedIdentifier: {
        // Dotted parts a.b.c are followed while each dot is followed by a name. A dot with no name
        // after it is left outside the factor.
        int last = i;
        for (;;) {
            const int dot = c.sig(last + 1, end);
            if (dot >= end || c.at(dot).kind != TokenKind::Dot)
                break;
            const int next = c.sig(dot + 1, end);
            if (next >= end || !isName(c.at(next)))
                break;
            last = next;
        }
        int open = c.sig(last + 1, end);
        // A call takes the factor to its closing parenthesis. An unclosed argument list makes the
        // whole factor fail instead of stopping at the name.
        if (open < end && c.at(open).kind == TokenKind::OpenParen) {
            const int close = c.closing(open);
            if (close < open || close >= end)
                return -1;
            last = close;
            // An analytic call: f(x) OVER (...)
            const int over = c.sig(last + 1, end);
            if (over < end && c.at(over).isWord(u"OVER")) {
                open = c.sig(over + 1, end);
                if (open >= end || c.at(open).kind != TokenKind::OpenParen || c.closing(open) < open
                    || c.closing(open) >= end)
                    return -1;
                last = c.closing(open);
            }
        }
        return last;
    }
    default:
        return -1;
    }
}

// *product is only ever set, never cleared, so the flag gathers over every term parseChain reads.
// A factor missing after * or / makes the term -1.
int parseTerm(const TokenCursor& c, int i, int end, bool* product)
{
    int last = parseFactor(c, i, end);
    while (last >= 0) {
        const int op = c.sig(last + 1, end);
        if (op >= end || !(c.at(op).isOperator(u"*") || c.at(op).isOperator(u"/")))
            break;
        *product = true;
        last = parseFactor(c, c.sig(op + 1, end), end);
    }
    return last;
}

bool parseChain(const TokenCursor& c, int i, int end, OperandChain& chain)
{
    // Each term is kept as the half-open range [start, last + 1), and the first starts at i
    // exactly as given.
    int last = parseTerm(c, i, end, &chain.products);
    if (last < 0)
        return false;
    chain.terms.emplace_back(i, last + 1);
    for (;;) {
        const int op = c.sig(last + 1, end);
        if (op >= end || !isAdditive(c.at(op)))
            break;
        const int next = c.sig(op + 1, end);
        // An additive operator with nothing after it fails the whole chain instead of yielding the
        // part before it.
        if (next >= end)
            return false;
        const int termLast = parseTerm(c, next, end, &chain.products);
        if (termLast < 0)
            return false;
        chain.ops.push_back(c.at(op).text);
        chain.terms.emplace_back(next, termLast + 1);
        last = termLast;
    }
    chain.last = last;
    return true;
}

bool StatementWriter::writeChain(int i, int end, QString& out, int* last)
{
    OperandChain chain;
    // A lone factor needs no rewrite: false leaves out untouched so the caller writes that text
    // itself.
    if (!parseChain(*this, i, end, chain) || !chain.needsRewrite())
        return false;
    out += renderChain(chain);
    *last = chain.last;
    return true;
}

// Factors joined by * and / become ora_mul and ora_div calls, left to right.
QString StatementWriter::renderTerm(int b, int e)
{
    // The range comes from parseChain, so each operator between factors is * or /, and anything
    // not * is written as a division. For example, a * b / c becomes ora_div(ora_mul(a, b), c).
    const int first = sig(b, e);
    bool product = false;
    int last = parseFactor(*this, first, e);
    QString value = trimmedExpression(first, last + 1);
    for (;;) {
        const int op = sig(last + 1, e);
        if (op >= e)
            break;
        const int factor = sig(op + 1, e);
        const int factorLast = parseFactor(*this, factor, e);
        value = (at(op).isOperator(u"*") ? QStringLiteral("ora_mul(") : QStringLiteral("ora_div(")) + value
                + QStringLiteral(", ") + trimmedExpression(factor, factorLast + 1) + u')';
        last = factorLast;
        product = true;
    }
    // A single factor is written from the whole range as it stands, without re-rendering it.
    return product ? value : trimmedExpression(b, e);
}

// A lone string literal or one TO_CHAR(...) call covering the whole range is already text and goes
// to ora_concat unconverted.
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
    // With no conversion named by the target, only a date-typed operand is wrapped; otherwise
    // every non-text operand goes through the target's function.
    if (target_.concatOperand.isEmpty()) {
        // ora_concat writes numbers as Oracle does; a date it would take for its stored text.
        return typeOf(b, e) == ValueType::Date ? QStringLiteral("ora_to_char(") + operand + u')' : operand;
    }
    return target_.concatOperand.toString() + u'(' + operand + u')';
}

// Oracle evaluates +, - and || at one level, left to right; + and - become ora_add and
// ora_sub calls (dates, text turned into numbers), a run of || one ora_concat.
QString StatementWriter::renderChain(const OperandChain& chain)
{
    // SQLite takes at most 127 arguments per call: long runs are joined in parts.
    constexpr int maxArguments = 100;
    QString value = renderTerm(chain.terms[0].first, chain.terms[0].second);
    QStringList operands;
    // Folds the collected || operands into value. Groups of up to 100 become ora_concat calls,
    // repeated until one is left: 250 operands give three calls (100, 100, 50) and then one
    // ora_concat of those three. A group of one stays bare.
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
            // The value so far becomes the first operand of a run. After a + or -, firstIsText is
            // false, so that sum goes through concatOperand.
            if (operands.isEmpty())
                operands << (firstIsText ? value : concatOperand(value, chain.terms[0].first, chain.terms[0].second));
            operands << (isText(termStart, termEnd) ? operand : concatOperand(operand, termStart, termEnd));
        } else {
            // A + or - closes the running ||, so the concatenation becomes its left operand in
            // Oracle's left-to-right order: a || b + c gives ora_add(ora_concat(a, b), c).
            closeConcat();
            firstIsText = false;
            value = (chain.ops[k] == u"+" ? QStringLiteral("ora_add(") : QStringLiteral("ora_sub(")) + value
                    + QStringLiteral(", ") + operand + u')';
        }
    }
    // A run of || that ends the chain is folded here.
    closeConcat();
    return value;
}

} // namespace talix::db::oracle::detail
