#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace talix::erp {

// The largest statement the SQL console reads: a longer one is refused with its number
// before more of it is read, so the console's memory is bounded by this whatever it is fed.
constexpr qsizetype kStatementLimit = 16 * 1024 * 1024;

// The script cannot be read: a statement over the limit, or a failing read.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Cuts a script into statements line by line, as the console reads it: a line holding only
// "/" (blanks around it allowed) ends a statement; the end of the input ends the last one;
// a statement of blanks only is dropped; a line's "\r" before its "\n" goes.
class StatementSplitter {
public:
    explicit StatementSplitter(qsizetype limit = kStatementLimit);

    // One line without its "\n"; a finished statement when the line is a "/" line. Throws
    // ScriptError when the statement grows over the limit.
    std::optional<QString> addLine(QByteArrayView line);
    // The last statement, at the end of the input.
    std::optional<QString> finish();
    // 1-based number of the statement being read (the last one returned, once finished).
    int statementNumber() const { return m_number; }

private:
    std::optional<QString> flush();

    qsizetype m_limit;
    QByteArray m_current;
    bool m_hasLine = false;
    int m_number = 1;
};

// Statements from a stream, read as they arrive: the first runs before the second is read.
class ScriptReader {
public:
    // Reads the file descriptor (standard input: 0) as it is; does not close it.
    explicit ScriptReader(int fd, qsizetype limit = kStatementLimit);

    // The next statement, or nothing at the end of the input. Throws ScriptError.
    std::optional<QString> next();

private:
    bool readLine(QByteArray& line); // false at the end of the input

    int m_fd;
    qsizetype m_limit;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    StatementSplitter m_splitter;
    bool m_ended = false;
};

} // namespace talix::erp
