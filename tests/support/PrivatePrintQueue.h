#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace talix::test {

// A print queue of one test's own (cups-pdf), so that the test may reject, stop or remove
// it while other tests print through the machine's queue; removed when the object goes.
// Made with CUPS' own commands: without root, CUPS or cups-pdf, ready() is false.
class PrivatePrintQueue {
public:
    explicit PrivatePrintQueue(const QString& label)
        : m_name(QStringLiteral("Talix%1%2").arg(label).arg(QCoreApplication::applicationPid()))
    {
        removeLeftOvers(label);
        m_ready = run({QStringLiteral("lpadmin"), QStringLiteral("-p"), m_name, QStringLiteral("-v"),
                       QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                       QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-E")});
    }
    ~PrivatePrintQueue()
    {
        if (m_ready)
            run({QStringLiteral("lpadmin"), QStringLiteral("-x"), m_name});
    }
    PrivatePrintQueue(const PrivatePrintQueue&) = delete;
    PrivatePrintQueue& operator=(const PrivatePrintQueue&) = delete;

    bool ready() const { return m_ready; }
    const QString& name() const { return m_name; }

    // Runs a CUPS command ("cupsreject", "-r", "why", "{queue}"); {queue} stands for this
    // queue's name. True when it ended with status 0.
    bool run(QStringList command) const
    {
        command.replaceInStrings(QStringLiteral("{queue}"), m_name);
        const QString program = QStandardPaths::findExecutable(
            command.takeFirst(), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty())
            return false;
        QProcess process;
        process.start(program, command);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

private:
    // Queues of this label whose test process is gone (killed before it could remove them).
    void removeLeftOvers(const QString& label) const
    {
        QProcess list;
        list.start(QStringLiteral("lpstat"), {QStringLiteral("-p")});
        if (!list.waitForFinished(30000))
            return;
        const QRegularExpression own(QStringLiteral("^printer (Talix%1(\\d+)) ").arg(label),
                                     QRegularExpression::MultilineOption);
        for (auto match = own.globalMatch(QString::fromLocal8Bit(list.readAllStandardOutput())); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(found.captured(2))))
                run({QStringLiteral("lpadmin"), QStringLiteral("-x"), found.captured(1)});
        }
    }

    QString m_name;
    bool m_ready = false;
};

} // namespace talix::test
