/*
 * Finds the program's own libraries from its folder, and uses whether the installed library folder
 * exists to tell an installed tree from a build folder.
 */
#include "Installation.h"

#include "DeploymentRoute.h"

#include <QDir>
#include <QFileInfo>

namespace talix::deployment {

QString installedLibraryFolder()
{
    // The install rules give this path from the programs' folder to the private libraries.
    const QFileInfo folder(QDir(programDir()).filePath(QStringLiteral(TALIX_INSTALLED_LIBRARIES_FROM_PROGRAMS)));
    // Canonical only when the configured relative path from programDir() is an existing directory;
    // otherwise empty, which runsInstalled reads as not installed.
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}

bool runsInstalled()
{
    return !installedLibraryFolder().isEmpty();
}

QString programLibrary(const QString& fileName)
{
    const QDir programs(programDir());
    QStringList candidates;
    const QString installed = installedLibraryFolder();
    if (!installed.isEmpty())
        candidates << QDir(installed).filePath(fileName);
    candidates << programs.filePath(QStringLiteral("../lib/") + fileName) << programs.filePath(fileName);
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    // No candidate exists: the first one, cleaned, which is the installed folder's path when
    // installed and the ../lib path otherwise.
    return QDir::cleanPath(candidates.first());
}

} // namespace talix::deployment
