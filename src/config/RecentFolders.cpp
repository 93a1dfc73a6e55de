/*
 * Picks the start folder of a file dialog and remembers the folder of a chosen file, per kind of
 * file, in the settings file's "Folders" section. Both functions open the settings file again on
 * each call, so nothing is cached between dialogs. RecentFolder falls back from the remembered
 * folder to a standard desktop folder and then to the home folder. RememberFolder may first create
 * the settings file.
 */
#include "RecentFolders.h"

#include "IniFile.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Section = u"Folders"_s;

QString keyOf(FolderKind kind)
{
    return kind == FolderKind::ContentFiles ? u"ContentFiles"_s : u"Documents"_s;
}

QString desktopFolder(FolderKind kind)
{
    const QString folder = QStandardPaths::writableLocation(
        kind == FolderKind::ContentFiles ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

} // namespace

QString RecentFolder(FolderKind kind)
{
    const QString remembered = IniFile(GetSettingsFileName()).readString(Section, keyOf(kind), QString());
    // A remembered folder that was since deleted or renamed is passed over, so a dialog never
    // opens in a missing folder.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return desktopFolder(kind);
}

void RememberFolder(FolderKind kind, const QString &chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    // For "C:/Shots/a.jpg" this is "C:/Shots"; a relative name is resolved against the current
    // folder.
    const QString folder = QFileInfo(chosenFile).absolutePath();
    const QString fileName = GetSettingsFileName();
    // A settings file made here is made as the settings dialog makes it.
    if (!QFileInfo::exists(fileName)
        && !(QDir().mkpath(QFileInfo(fileName).absolutePath()) && IniFile::createEmptyUnicodeFile(fileName)))
        return;
    IniFile ini(fileName);
    ini.writeString(Section, keyOf(kind), folder);
    (void)ini.save();
}
