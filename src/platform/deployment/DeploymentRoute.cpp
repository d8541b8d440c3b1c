#include "DeploymentRoute.h"

#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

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

// The sources a person or an installation may name, in the order they count. A new one
// (a system-wide file) is one more entry here.
QList<Candidate> namedSources(const Request& request)
{
    QList<Candidate> sources;
    if (!request.folder.isEmpty()) {
        const QString folder = QFileInfo(request.folder).absoluteFilePath();
        sources.append({Source::Folder, deploymentFile(folder), folder,
                        QStringLiteral("%1 %2").arg(request.folderOption, request.folder).trimmed()});
    }
    if (const QString variable = qEnvironmentVariable("TALIX_SETTINGS"); !variable.isEmpty())
        sources.append({Source::Variable, variable, QString(), QStringLiteral("TALIX_SETTINGS")});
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
            throw DeploymentError(QStringLiteral("no deployment is named: give an ERP folder, set TALIX_SETTINGS "
                                                 "or put a deployment.ini beside the program"));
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
    const QList<Candidate> sources = namedSources(request);
    if (!sources.isEmpty())
        return sources.first().file;
    return request.demoFolder.isEmpty() ? QString() : deploymentFile(QFileInfo(request.demoFolder).absoluteFilePath());
}

Request hostedRequest()
{
    Request request;
    request.programDir = programDir();
    request.demoFolder = demoErpFolder();
    return request;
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
