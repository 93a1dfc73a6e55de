/*
 * Finds the folders that ship with the program, builds the path of the help page, opens that page
 * or warns when it cannot, and lists the folders that cannot be found.
 */
#include "ProgramFiles.h"

#include "DesktopServices.h"
#include "MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString ProgramFilesFolder(const QString &name)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString besideProgram = programDir + QLatin1Char('/') + name;
    // For example, a program in /opt/app/bin asked for "Help" uses /opt/app/bin/Help/ when that
    // folder exists.
    if (QFileInfo(besideProgram).isDir())
        return besideProgram + QLatin1Char('/');
    // Otherwise cleanPath folds "bin/.." away and gives /opt/app/share/kalvora/Help/.
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/kalvora/") + name);
    return installed + QLatin1Char('/');
}

QString HelpPagePath()
{
    return ProgramFilesFolder(QStringLiteral("Help")) + QStringLiteral("index.html");
}

void OpenHelpPage(QWidget *parent, const QString &section)
{
    QUrl page = QUrl::fromLocalFile(HelpPagePath());
    if (!section.isEmpty())
        page.setFragment(section);
    // Returns as soon as the page is opened; the warning is shown only when opening fails.
    if (DesktopServices::openUrl(page))
        return;
    MessageBox::warning(parent, QStringLiteral("The help could not be shown: no web browser on this computer opens "
                                               "it. Open this file in a web browser:\n")
                                    + QDir::toNativeSeparators(HelpPagePath()));
}

QStringList MissingProgramFilesFolders()
{
    QStringList missing;
    for (const QString &name : {QStringLiteral("Languages"), QStringLiteral("Help")}) {
        const QString folder = ProgramFilesFolder(name);
        // The folder beside the program is returned only when it exists, so a missing folder is
        // reported by its installed path.
        if (!QFileInfo(folder).isDir())
            missing.append(folder);
    }
    return missing;
}
