/*
 * Reads a deployment settings file through one file descriptor, refusing it unless its type,
 * owner, write permissions and size pass, then parses the bytes as INI text into a flat
 * "section/key" table. readSettingsFile runs every check on the descriptor it opened and hands the
 * bytes to SettingsFile::parse, whose values go through unescapedValue. warnOnce keeps
 * process-wide state under a mutex, so each path is warned about at most once.
 */
#include "SettingsFile.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talix::deployment {

namespace {

QString systemError(int error)
{
    // strerror gives text in the locale's encoding, hence the local 8-bit conversion.
    return QString::fromLocal8Bit(std::strerror(error));
}

// QSettings' value syntax, as far as its writer ever produces it.
QString unescapedValue(QStringView raw)
{
    QString out;
    bool inQuotes = false;
    qsizetype kept = 0; // length of out without the blanks after the last quoted or escaped part
    // Blanks are copied only after something is in out, and kept trims the trailing ones, so " a b
    // ; c" gives "a b"; a quoted blank moves kept past itself and survives, so "\"x \"" gives "x
    // ", and a lone trailing backslash stays as an ordinary character.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r') : next;
            kept = out.size();
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            kept = out.size();
        } else if (!inQuotes && c == u';') {
            break;
        } else if (!inQuotes && c.isSpace()) {
            if (!out.isEmpty())
                out += c;
        } else {
            out += c;
            kept = out.size();
        }
        if (inQuotes)
            kept = out.size();
    }
    out.truncate(kept);
    return out;
}

void warnOnce(const QString& path, mode_t mode)
{
    // Function statics under one mutex keep the once-per-path rule across threads for the
    // process's life; paths compare as given, so two spellings of one file each warn.
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker lock(&mutex);
    if (warned.contains(path))
        return;
    warned.insert(path);
    std::fprintf(stderr,
                 "warning: other accounts may read the deployment settings %s (mode %04o), which hold the "
                 "ERP's passwords: chmod 600 it\n",
                 qPrintable(path), unsigned(mode & 07777));
}

} // namespace

QString cannotRead(const QString& path, const QString& why)
{
    return QStringLiteral("cannot read the deployment settings %1: %2").arg(path, why);
}

SettingsFile SettingsFile::parse(QByteArrayView text)
{
    SettingsFile file;
    QString section;
    const QString all = QString::fromUtf8(text);
    // Splitting on '\n' and trimming each line also drops the '\r' of CRLF files; keys before any
    // header go under the empty section, as "/key".
    for (QStringView line : QStringView(all).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A '[' line without a closing ']' keeps the previous section.
            if (close > 0)
                section = line.mid(1, close - 1).trimmed().toString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' or starting with it are skipped; only the first '=' splits, and insert
        // overwrites, so a repeated key keeps its last value.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        file.m_values.insert(section + u'/' + key, unescapedValue(line.mid(eq + 1)));
    }
    return file;
}

bool SettingsFile::contains(const QString& section, const QString& key) const
{
    return m_values.contains(section + u'/' + key);
}

QString SettingsFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    return m_values.value(section + u'/' + key, fallback);
}

SettingsFile readSettingsFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Opened without waiting: a FIFO in the file's place would otherwise block until
    // someone writes to it. What is checked is the file opened, not a name that may change.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw DeploymentError(cannotRead(path, systemError(errno)));
    // Closes the descriptor on every exit, each throw below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw DeploymentError(cannotRead(path, systemError(errno)));
    if (!S_ISREG(st.st_mode))
        throw DeploymentError(cannotRead(path, QStringLiteral("it is not a regular file")));
    // The file names the library every connection loads: whoever may change it may run code
    // in every program that reads it.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        throw DeploymentError(cannotRead(
            path, QStringLiteral("it belongs to another account (uid %1), which may change it").arg(st.st_uid)));
    // Owner alone is not enough: group or others must not be able to write it, while others
    // reading it only warns below.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        throw DeploymentError(cannotRead(path, QStringLiteral("other accounts may change it (mode %1): chmod 600 it")
                                                   .arg(unsigned(st.st_mode & 07777), 4, 8, QLatin1Char('0'))));
    // Checked before reading and again in the loop, since the file can grow after fstat.
    if (st.st_size > kSettingsFileLimit)
        throw DeploymentError(cannotRead(path, QStringLiteral("it is larger than %1 bytes").arg(kSettingsFileLimit)));
    if (st.st_mode & S_IROTH)
        warnOnce(path, st.st_mode);

    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Interrupted reads are retried; only regular files reach this loop, so the non-blocking
        // flag has no effect here.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw DeploymentError(cannotRead(path, systemError(errno)));
        if (got == 0)
            break;
        bytes.append(buffer, got);
        if (bytes.size() > kSettingsFileLimit)
            throw DeploymentError(
                cannotRead(path, QStringLiteral("it is larger than %1 bytes").arg(kSettingsFileLimit)));
    }
    return SettingsFile::parse(bytes);
}

} // namespace talix::deployment
