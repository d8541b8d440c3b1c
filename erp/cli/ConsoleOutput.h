#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace talix::erp {

// A write to the console's output failed (a full disk, a closed pipe): the text is the
// system's words.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The console's standard output, every write checked: nothing is lost without the run
// failing. Buffered; the destructor does not write (call flush()).
class ConsoleOutput {
public:
    explicit ConsoleOutput(int fd);

    void write(const QString& text);
    // Writes what is buffered; throws OutputError "cannot write the output: <why>".
    void flush();

private:
    int m_fd;
    QByteArray m_buffer;
};

} // namespace talix::erp
