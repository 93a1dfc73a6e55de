#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFilesFolder(const QString &name)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString besideProgram = programDir + QLatin1Char('/') + name;
    if (QFileInfo(besideProgram).isDir())
        return besideProgram + QLatin1Char('/');
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/kalvora/") + name);
    return installed + QLatin1Char('/');
}

QString HelpPagePath()
{
    return ProgramFilesFolder(QStringLiteral("Help")) + QStringLiteral("index.html");
}

QStringList MissingProgramFilesFolders()
{
    QStringList missing;
    for (const QString &name : {QStringLiteral("Languages"), QStringLiteral("Help")}) {
        const QString folder = ProgramFilesFolder(name);
        if (!QFileInfo(folder).isDir())
            missing.append(folder);
    }
    return missing;
}
