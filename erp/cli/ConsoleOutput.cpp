/*
 * Collects text as UTF-8 and writes it to a file descriptor with plain write calls, checking each
 * one. write() appends and flushes once 64 KiB are held; flush() loops until every byte is out,
 * retrying interrupted calls.
 */
#include "ConsoleOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace talix::erp {

namespace {
constexpr qsizetype kBufferSize = 64 * 1024;
}

ConsoleOutput::ConsoleOutput(int fd)
    : m_fd(fd)
{
}

void ConsoleOutput::write(const QString& text)
{
    m_buffer.append(text.toUtf8());
    if (m_buffer.size() >= kBufferSize)
        flush();
}

void ConsoleOutput::flush()
{
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const ssize_t wrote = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as a full disk. The buffer is cleared before throwing
        // so that a later flush does not send the same text again.
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            m_buffer.clear();
            throw OutputError(
                QStringLiteral("cannot write the output: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        }
        done += wrote;
    }
    m_buffer.clear();
}

} // namespace talix::erp
