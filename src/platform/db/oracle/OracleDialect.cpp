#include "OracleDialect.h"

#include "StatementWriter_p.h"
#include "Tokenizer.h"

#include <algorithm>

namespace talix::db::oracle {

namespace {

using detail::StatementWriter;

// The value an identifier-like token stands for: a quoted one without its quotes.
QString tokenValue(const Token& tk)
{
    switch (tk.kind) {
    case TokenKind::QuotedIdentifier:
        return tk.text.mid(1, tk.text.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    case TokenKind::String:
        return tk.text.mid(1, tk.text.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    default:
        return tk.text.toString();
    }
}

// A quoted name or text that ends with its closing quote (the tokenizer runs an unclosed one
// to the end of the text).
bool closed(const Token& tk)
{
    if (tk.kind != TokenKind::QuotedIdentifier && tk.kind != TokenKind::String)
        return true;
    const QStringView text = tk.text;
    const QChar quote = text.front();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        if (i + 1 < text.size() && text[i + 1] == quote)
            ++i;
        else
            return i == text.size() - 1;
    }
    return false;
}

bool onlyTriviaOrSemicolons(const StatementWriter& w, int from)
{
    for (int i = from; i < w.size(); ++i) {
        if (!w.at(i).isTrivia() && w.at(i).kind != TokenKind::Semicolon)
            return false;
    }
    return true;
}

// SQLite accepts an alias in DELETE and UPDATE only after AS ("DELETE FROM t AS x").
int aliasWithoutAs(const StatementWriter& w, int tableStart, int e)
{
    if (tableStart >= e
        || !(w.at(tableStart).kind == TokenKind::Identifier || w.at(tableStart).kind == TokenKind::QuotedIdentifier))
        return -1;
    int i = tableStart;
    for (;;) {
        const int dot = w.sig(i + 1, e);
        if (dot >= e || w.at(dot).kind != TokenKind::Dot)
            break;
        i = w.sig(dot + 1, e);
        if (i >= e)
            return -1;
    }
    const int next = w.sig(i + 1, e);
    if (next >= e)
        return -1;
    const Token& tk = w.at(next);
    const bool alias = tk.kind == TokenKind::QuotedIdentifier
                       || (tk.kind == TokenKind::Identifier && !w.isReserved(next) && !tk.isWord(u"RETURNING")
                           && !tk.isWord(u"INDEXED") && !tk.isWord(u"LOG"));
    return alias ? next : -1;
}

// One SQL statement: DELETE without FROM, aliases in DELETE/UPDATE, then the general rewrite.
QString statement(StatementWriter& w, int b, int e)
{
    const int first = w.sig(b, e);
    if (first >= e)
        return w.raw(b, e);
    const Token& verb = w.at(first);
    int tableStart = -1;
    QString insertFrom;
    if (verb.isWord(u"DELETE")) {
        const int next = w.sig(first + 1, e);
        if (next < e && next != first + 1 && !w.at(next).isWord(u"FROM")) {
            insertFrom = verb.text.front().isLower() ? QStringLiteral(" from") : QStringLiteral(" FROM");
            tableStart = next;
        } else if (next < e && w.at(next).isWord(u"FROM")) {
            tableStart = w.sig(next + 1, e);
        }
    } else if (verb.isWord(u"UPDATE")) {
        tableStart = w.sig(first + 1, e);
    } else if (verb.isWord(u"COMMIT") || verb.isWord(u"ROLLBACK")) {
        // SQLite knows no WORK; the engine skips either when nothing is pending, as the server does.
        const int next = w.sig(first + 1, e);
        const bool work = next < e && w.at(next).isWord(u"WORK");
        if (next >= e || (work && w.sig(next + 1, e) >= e))
            return verb.text.toString().toUpper();
    }
    if (verb.isWord(u"INSERT"))
        w.markStoredConversions(first, e);
    if (tableStart < 0)
        return w.raw(b, first) + w.level(first, e);
    QString text = w.raw(b, first + 1) + insertFrom;
    const int alias = aliasWithoutAs(w, tableStart, e);
    if (alias < 0)
        return text + w.level(first + 1, e);
    return text + w.level(first + 1, alias)
           + (verb.text.front().isLower() ? QStringLiteral("as ") : QStringLiteral("AS ")) + w.level(alias, e);
}

// SET ROLE name [IDENTIFIED BY password]: the server's ora_set_role() checks the password,
// which travels as a parameter: a statement's text may reach the server's log. VALUES, not
// SELECT: the PostgreSQL ODBC driver with UseDeclareFetch=1 (which large reports want) wraps
// a SELECT in DECLARE ... CURSOR and writes its parameters into that text.
bool setRole(const StatementWriter& w, Translation& out)
{
    const int n = w.size();
    const int set = w.sig(0, n);
    const int role = w.sig(set + 1, n);
    if (set >= n || role >= n || !w.at(set).isWord(u"SET") || !w.at(role).isWord(u"ROLE"))
        return false;
    const int name = w.sig(role + 1, n);
    if (name >= n || !(w.at(name).kind == TokenKind::Identifier || w.at(name).kind == TokenKind::QuotedIdentifier))
        return false;
    QString password;
    int next = w.sig(name + 1, n);
    if (next < n && w.at(next).isWord(u"IDENTIFIED")) {
        const int by = w.sig(next + 1, n);
        const int secret = w.sig(by + 1, n);
        if (by >= n || secret >= n || !w.at(by).isWord(u"BY"))
            return false;
        const TokenKind kind = w.at(secret).kind;
        if ((kind != TokenKind::Identifier && kind != TokenKind::QuotedIdentifier && kind != TokenKind::String
             && kind != TokenKind::Number)
            || !closed(w.at(secret)))
            return false;
        password = tokenValue(w.at(secret));
        next = w.sig(secret + 1, n);
    }
    if (!onlyTriviaOrSemicolons(w, next))
        return false;
    out.statements = QStringList{QStringLiteral("VALUES (ora_set_role(:talix_role, :talix_role_password))")};
    out.binds = {{QStringLiteral("talix_role"), tokenValue(w.at(name))},
                 {QStringLiteral("talix_role_password"), password}};
    return true;
}

[[noreturn]] void refuseSecret()
{
    throw DialectError(QStringLiteral("ORA-00922: a text with IDENTIFIED BY is sent only as SET ROLE role "
                                      "IDENTIFIED BY password, the password a name or in double quotes "
                                      "(the text is not shown)"));
}

bool isCallable(const StatementWriter& w, int first)
{
    static constexpr QStringView statementWords[] = {u"SELECT",  u"INSERT",   u"UPDATE",    u"DELETE", u"MERGE",
                                                     u"COMMIT",  u"ROLLBACK", u"SAVEPOINT", u"LOCK",   u"SET",
                                                     u"EXECUTE", u"EXEC",     u"CALL",      u"WITH"};
    const Token& tk = w.at(first);
    return tk.kind == TokenKind::Identifier
           && std::none_of(std::begin(statementWords), std::end(statementWords),
                           [&](QStringView word) { return tk.isWord(word); });
}

// A procedure call statement "name[.name...][(args)]" becomes "SELECT mangled(args)".
// Empty when the statement is something else.
QString procedureCall(StatementWriter& w, int first, int e)
{
    if (!isCallable(w, first))
        return {};
    int last = first;
    const QStringList parts = w.dottedName(first, e, &last);
    if (parts.isEmpty())
        return {};
    QString args;
    int after = w.sig(last + 1, e);
    if (after < e && w.at(after).kind == TokenKind::OpenParen) {
        const int close = w.closing(after);
        if (close < after || close >= e)
            return {};
        args = w.level(after + 1, close);
        after = w.sig(close + 1, e);
    }
    if (after < e)
        return {};
    return QStringLiteral("SELECT ") + detail::mangle(parts) + u'(' + args + u')';
}

[[noreturn]] void refuseBlock(const QString& what)
{
    throw DialectError(QStringLiteral("ORA-06550: %1 is not supported in an anonymous block here; "
                                      "only procedure calls and SQL statements are")
                           .arg(what));
}

// BEGIN stmt; stmt; END; -> one SQLite statement per PL/SQL statement. False when the text
// is no block; throws DialectError when the block holds anything beyond calls and plain SQL
// (declarations, control flow, assignments), which would otherwise reach SQLite as several
// statements of its own.
bool anonymousBlock(StatementWriter& w, Translation& out)
{
    static constexpr QStringView controlWords[] = {u"BEGIN", u"DECLARE",   u"IF",    u"LOOP",   u"WHILE", u"FOR",
                                                   u"CASE",  u"EXCEPTION", u"RAISE", u"RETURN", u"EXIT",  u"GOTO",
                                                   u"OPEN",  u"CLOSE",     u"FETCH", u"FORALL"};
    const int n = w.size();
    const int begin = w.sig(0, n);
    if (begin >= n || !w.at(begin).isWord(u"BEGIN"))
        return false;
    const int afterBegin = w.sig(begin + 1, n);
    if (afterBegin >= n || w.at(afterBegin).kind == TokenKind::Semicolon)
        refuseBlock(QStringLiteral("an empty BEGIN"));

    QStringList statements;
    int start = begin + 1;
    for (;;) {
        int end = start;
        while (end < n && w.at(end).kind != TokenKind::Semicolon)
            end = w.step(end);
        end = std::min(end, n);
        const int first = w.sig(start, end);
        if (first < end) {
            const Token& head = w.at(first);
            if (head.isWord(u"END")) {
                const int label = w.sig(first + 1, end);
                const bool closes =
                    label >= end || (w.at(label).kind == TokenKind::Identifier && w.sig(label + 1, end) >= end);
                // A trailing "/" line is how SQL*Plus sends a block; it belongs to no statement.
                int rest = end < n ? end + 1 : n;
                const int slash = w.sig(rest, n);
                if (slash < n && w.at(slash).isOperator(u"/"))
                    rest = slash + 1;
                if (!closes || end >= n)
                    refuseBlock(QStringLiteral("an END without its semicolon"));
                if (!onlyTriviaOrSemicolons(w, rest))
                    refuseBlock(QStringLiteral("text after the block's END"));
                break;
            }
            for (QStringView word : controlWords) {
                if (head.isWord(word))
                    refuseBlock(QStringLiteral("PL/SQL %1").arg(word.toString()));
            }
            for (int i = first; i < end; i = w.nextSig(i, end)) {
                if (w.at(i).isOperator(u":="))
                    refuseBlock(QStringLiteral("an assignment (:=)"));
            }
            const int last = w.lastSig(first, end);
            if (!(head.isWord(u"NULL") && last == first)) {
                QString call = procedureCall(w, first, end);
                statements << (call.isEmpty() ? statement(w, first, last + 1) : call);
            }
        }
        if (end >= n)
            refuseBlock(QStringLiteral("a block without END"));
        start = end + 1;
    }
    out.statements = statements;
    out.isBlock = true;
    return true;
}

} // namespace

OracleDialect::OracleDialect(std::function<bool(const QString& mangledName)> isRoutine, Target target,
                             ColumnLookup columns)
    : isRoutine_(std::move(isRoutine))
    , target_(target)
    , columns_(std::move(columns))
{
}

Translation OracleDialect::translate(const QString& oracleSql) const
{
    // SQLite's C interface ends a text at a NUL; what follows would be read as another
    // statement or not at all. The server refuses the character.
    if (const qsizetype nul = oracleSql.indexOf(QChar(0)); nul >= 0)
        throw DialectError(
            QStringLiteral("ORA-00911: invalid character (a NUL character at position %1)").arg(nul + 1));
    const std::vector<Token> tokens = tokenize(oracleSql);
    StatementWriter writer(tokens, isRoutine_, detail::targetSyntax(target_), columns_);
    Translation out;
    out.sensitive = std::any_of(tokens.begin(), tokens.end(), [](const Token& tk) { return tk.isWord(u"IDENTIFIED"); });
    const int first = writer.sig(0, writer.size());
    if (first < writer.size() && writer.at(first).isWord(u"BEGIN") && anonymousBlock(writer, out)) {
        if (out.sensitive)
            refuseSecret();
        return out;
    }
    if (first < writer.size() && writer.at(first).isWord(u"DECLARE"))
        refuseBlock(QStringLiteral("DECLARE"));
    // Outside a PL/SQL block the server takes exactly one statement and no terminator: a
    // second statement after a ';' must never run.
    if (std::any_of(tokens.begin(), tokens.end(), [](const Token& tk) { return tk.kind == TokenKind::Semicolon; }))
        throw DialectError(
            QStringLiteral("ORA-00911: invalid character (';' ends a statement only inside BEGIN ... END; "
                           "send one statement at a time, without the ';')"));
    if (setRole(writer, out))
        return out;
    // A password in any other text would reach the server as written.
    if (out.sensitive)
        refuseSecret();
    out.statements = QStringList{statement(writer, 0, writer.size())};
    return out;
}

QString OracleDialect::mangleRoutineName(const QStringList& parts)
{
    return detail::mangle(parts);
}

} // namespace talix::db::oracle
