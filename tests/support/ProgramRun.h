#pragma once

// A program of the project started as a child process, as a person or a host starts it: its
// exit code and both outputs are what the tests read.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>
#include <string>

namespace talix::test {

struct ProgramRun {
    bool finished = false; // false when it was still running at the time limit (then killed)
    int exitCode = -1;     // -1 when it did not end normally
    QString out;
    QString err;
};

struct ProgramStart {
    QByteArray input; // written to its standard input, which is then closed
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::function<void()> inChild; // run in the child before the program (umask, ...)
    int timeoutMs = 120000;
};

inline ProgramRun runProgram(const QString& program, const QStringList& args, const ProgramStart& start = {})
{
    QProcess p;
    p.setProcessEnvironment(start.env);
    if (start.inChild)
        p.setChildProcessModifier(start.inChild);
    p.start(program, args);
    p.write(start.input);
    p.closeWriteChannel();
    ProgramRun run;
    run.finished = p.waitForFinished(start.timeoutMs);
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The run as a failed assertion shows it.
inline std::string shown(const ProgramRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out.toStdString() + "stderr:\n"
           + run.err.toStdString();
}

} // namespace talix::test
