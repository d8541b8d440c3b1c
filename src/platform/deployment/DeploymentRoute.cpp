#include "DeploymentRoute.h"

#include "Installation.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <cerrno>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace talix::deployment {

namespace {

struct Candidate {
    Source source;
    QString file;
    QString folder;
    QString origin;
};

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The name of a file's group, or its number when the machine has no name for it.
QString groupName(gid_t gid)
{
    if (const group* g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

// The system-wide settings when they are there. An account that may not look into their folder
// or read them is told so, rather than silently given the next source: that would open another
// ERP (or the demo) on a desk the administrator pointed at the company's. Settings that every
// account may read are refused: they hold the database passwords. With strict off (settings
// that must never stop a program) a file that is there counts, whatever its modes.
std::optional<Candidate> systemSource(const QString& path, bool strict)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        if (!strict)
            return std::nullopt;
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        struct stat folderStat {};
        const QString owners =
            ::stat(folder.constData(), &folderStat) == 0
                ? QStringLiteral(" (its folder is for root and the group %1)").arg(groupName(folderStat.st_gid))
                : QString();
        throw DeploymentError(
            cannotRead(path, QStringLiteral("this account may not look into its folder%1").arg(owners)));
    }
    const Candidate candidate{Source::System, path, QString(), QStringLiteral("the system-wide settings")};
    if (!strict)
        return candidate;
    if (::stat(name.constData(), &st) == 0) {
        if (st.st_mode & S_IROTH)
            throw DeploymentError(cannotRead(
                path, QStringLiteral("every account of this machine may read it, and it holds the database "
                                     "passwords: make it readable by root and the group %1 only (chmod 0640)")
                          .arg(groupName(st.st_gid))));
        if (::access(name.constData(), R_OK) != 0)
            throw DeploymentError(
                cannotRead(path, QStringLiteral("it is for root and the group %1, and this account is not in it")
                                     .arg(groupName(st.st_gid))));
    }
    return candidate;
}

// The sources a person or an installation may name, in the order they count.
QList<Candidate> namedSources(const Request& request, bool strict = true)
{
    QList<Candidate> sources;
    if (!request.folder.isEmpty()) {
        const QString folder = QFileInfo(request.folder).absoluteFilePath();
        sources.append({Source::Folder, deploymentFile(folder), folder,
                        QStringLiteral("%1 %2").arg(request.folderOption, request.folder).trimmed()});
    }
    if (const QString variable = qEnvironmentVariable("TALIX_SETTINGS"); !variable.isEmpty())
        sources.append({Source::Variable, variable, QString(), QStringLiteral("TALIX_SETTINGS")});
    if (sources.isEmpty() && !request.systemFile.isEmpty())
        if (const std::optional<Candidate> system = systemSource(request.systemFile, strict))
            sources.append(*system);
    if (!request.programDir.isEmpty()) {
        const QString beside = QDir(request.programDir).filePath(QStringLiteral("deployment.ini"));
        if (present(beside))
            sources.append({Source::BesideProgram, beside, QString(), QStringLiteral("beside the program")});
    }
    return sources;
}

Deployment read(const Candidate& candidate, const ReadOptions& options)
{
    Deployment d;
    d.source = candidate.source;
    d.file = candidate.file;
    d.folder = candidate.folder;
    d.origin = candidate.origin;
    const bool hasFolder = candidate.source == Source::Folder || candidate.source == Source::Demo;
    if (hasFolder && !present(candidate.file)) {
        d.settings.serverName = candidate.folder;
        return d; // exists stays false
    }
    d.settings =
        hasFolder ? readFolderSettings(candidate.folder, options) : readDeploymentSettings(candidate.file, options);
    d.exists = true;
    return d;
}

QString noDeployment(const Request& request)
{
    QStringList ways{request.folderOption.isEmpty()
                         ? QStringLiteral("give an ERP folder")
                         : QStringLiteral("give an ERP folder (%1)").arg(request.folderOption),
                     QStringLiteral("set TALIX_SETTINGS")};
    if (!request.systemFile.isEmpty())
        ways << QStringLiteral("write %1").arg(request.systemFile);
    QString text = QStringLiteral("no deployment is named: %1 or put a deployment.ini beside the program")
                       .arg(ways.join(QStringLiteral(", ")));
    if (!request.demoOption.isEmpty())
        text += QStringLiteral("; %1 opens the demo database").arg(request.demoOption);
    return text;
}

} // namespace

QString Deployment::description() const
{
    return QStringLiteral("deployment %1 (from %2): %3").arg(file, origin, settings.summary());
}

Deployment locateDeployment(const Request& request)
{
    const QList<Candidate> sources = namedSources(request);
    if (sources.isEmpty()) {
        if (request.demoFolder.isEmpty())
            throw DeploymentError(noDeployment(request));
        const QString folder = QFileInfo(request.demoFolder).absoluteFilePath();
        return read({Source::Demo, deploymentFile(folder), folder, QStringLiteral("the demo database")}, request.read);
    }
    const Deployment chosen = read(sources.first(), request.read);
    const QString erp = chosen.settings.erpName();
    for (qsizetype i = 1; i < sources.size(); ++i) {
        const Deployment other = read(sources[i], request.read);
        if (other.settings.erpName() != erp)
            throw DeploymentError(
                QStringLiteral("%1 names %2, but %3 (%4) names %5: name one ERP only")
                    .arg(chosen.origin, erp, sources[i].origin, sources[i].file, other.settings.erpName()));
    }
    return chosen;
}

QString chosenSettingsFile(const Request& request)
{
    const QList<Candidate> sources = namedSources(request, false);
    if (!sources.isEmpty())
        return sources.first().file;
    return request.demoFolder.isEmpty() ? QString() : deploymentFile(QFileInfo(request.demoFolder).absoluteFilePath());
}

Request hostedRequest()
{
    Request request;
    request.programDir = programDir();
    request.demoFolder = demoErpFolder();
    useInstallation(request);
    return request;
}

QString systemSettingsFile()
{
    return QStringLiteral("/etc/talix/deployment.ini");
}

void useInstallation(Request& request)
{
    // A build folder's programs keep to what a developer names: the machine's settings may
    // point at the company's ERP, and its tests must not depend on them.
    if (!runsInstalled())
        return;
    request.systemFile = systemSettingsFile();
    request.demoFolder.clear();
}

QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString demoErpFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("talix/demo-erp"));
}

} // namespace talix::deployment
