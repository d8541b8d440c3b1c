/*
 * Reads a script from a file descriptor in chunks and cuts it at '\n' into lines, which it feeds
 * to StatementSplitter. The splitter gathers lines until a "/" line or the end of the input and
 * returns the trimmed statement. Both sides check the same byte limit, and the reader takes the
 * statement number for its error from the splitter.
 */
#include "ScriptReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace talix::erp {

namespace {

// The limit is shown in whole MiB: 16 * 1024 * 1024 bytes prints as 16.
QString tooLong(int number, qsizetype limit)
{
    return QStringLiteral("statement %1 is longer than %2 MiB, the most the console reads as one statement")
        .arg(number)
        .arg(limit / (1024 * 1024));
}

bool isSlashLine(QByteArrayView line)
{
    return line.trimmed() == "/";
}

} // namespace

StatementSplitter::StatementSplitter(qsizetype limit)
    : m_limit(limit)
{
}

std::optional<QString> StatementSplitter::addLine(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (isSlashLine(line))
        return flush();
    // The +1 counts the '\n' that would join this line to the previous one. The check comes before
    // the append, so the statement never passes the limit. Example: with a limit of 10, 6 bytes
    // held and a 4-byte line, 6 + 4 + 1 = 11 throws.
    if (m_current.size() + line.size() + 1 > m_limit)
        throw ScriptError(tooLong(m_number, m_limit));
    if (m_hasLine)
        m_current.append('\n');
    m_current.append(line);
    m_hasLine = true;
    return std::nullopt;
}

std::optional<QString> StatementSplitter::finish()
{
    return flush();
}

std::optional<QString> StatementSplitter::flush()
{
    // Trimming drops blank lines around the statement, so text made only of blanks comes out empty
    // and is dropped.
    const QString text = QString::fromUtf8(m_current).trimmed();
    m_current.clear();
    m_hasLine = false;
    if (text.isEmpty())
        return std::nullopt;
    // Only statements that hold text are counted, so the numbers in error messages match the
    // statements that actually run.
    ++m_number;
    return text;
}

ScriptReader::ScriptReader(int fd, qsizetype limit)
    : m_fd(fd)
    , m_limit(limit)
    , m_splitter(limit)
{
}

bool ScriptReader::readLine(QByteArray& line)
{
    line.clear();
    for (;;) {
        if (m_position < m_buffer.size()) {
            const char* start = m_buffer.constData() + m_position;
            const qsizetype left = m_buffer.size() - m_position;
            // A line may span several reads: it keeps growing across loop turns until a '\n' is
            // found in the buffer.
            const auto* end = static_cast<const char*>(std::memchr(start, '\n', size_t(left)));
            const qsizetype length = end ? end - start : left;
            // A line alone may not outgrow a statement: it would be read whole before it is refused.
            if (line.size() + length > m_limit)
                throw ScriptError(tooLong(m_splitter.statementNumber(), m_limit));
            line.append(start, length);
            // Skips past the '\n' when one was found; without one, the whole rest of the buffer
            // was taken and the next read continues the line.
            m_position += length + (end ? 1 : 0);
            if (end)
                return true;
        }
        // What the pipe holds now, not a full buffer: a statement typed or sent on its own
        // runs before the next one arrives.
        m_buffer.resize(64 * 1024);
        ssize_t got;
        do
            got = ::read(m_fd, m_buffer.data(), size_t(m_buffer.size()));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            throw ScriptError(
                QStringLiteral("cannot read standard input: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        // The buffer is shrunk to the bytes actually read, so the next scan never looks at stale
        // data.
        m_buffer.resize(got);
        m_position = 0;
        // At the end of the input, a last line without a '\n' still counts as a line. The
        // following call then finds nothing and returns false.
        if (got == 0)
            return !line.isEmpty();
    }
}

std::optional<QString> ScriptReader::next()
{
    QByteArray line;
    // Once the end has been seen, later calls return nothing without reading again.
    while (!m_ended) {
        if (!readLine(line)) {
            m_ended = true;
            // finish() hands back the statement still being gathered, one that ended without a "/"
            // line.
            return m_splitter.finish();
        }
        if (std::optional<QString> statement = m_splitter.addLine(line))
            return statement;
    }
    return std::nullopt;
}

} // namespace talix::erp
