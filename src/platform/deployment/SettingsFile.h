#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <stdexcept>

namespace talix::deployment {

// A deployment that cannot be used: a settings file that cannot be read or is not safe to
// trust, settings that contradict each other, two sources that name different ERPs. The
// text says which file or source and why; it never carries a password.
class DeploymentError : public std::runtime_error {
public:
    explicit DeploymentError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The INI text of a settings file: "[section]" lines, "key=value" lines, comment lines
// starting with ';' or '#'. Values are read as QSettings writes them: a part in double
// quotes keeps blanks, ';' and ','; '\' escapes the next character ("\\", "\"", "\n", "\t",
// "\r") in and out of quotes; outside quotes ';' starts a comment and blanks around the
// value go. Keys compare exactly, as QSettings compares them. Later keys win.
class SettingsFile {
public:
    // Never fails: a line that is neither a section, a key nor a comment is left out.
    static SettingsFile parse(QByteArrayView text);

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;

private:
    QHash<QString, QString> m_values; // "section/key"
};

// The largest settings file read; a bigger one is refused rather than read whole.
constexpr qsizetype kSettingsFileLimit = 1 << 20;

// Reads a settings file that is safe to trust: a regular file (a FIFO or a device is
// refused without waiting for a writer), owned by this account or root, that no other
// account may write (group or others). One that others may read is read, with a warning
// on standard error (once per file and process). Throws DeploymentError "cannot read the
// deployment settings FILE: why".
SettingsFile readSettingsFile(const QString& path);

// The message every reader gives for a settings file it cannot use.
QString cannotRead(const QString& path, const QString& why);

} // namespace talix::deployment
