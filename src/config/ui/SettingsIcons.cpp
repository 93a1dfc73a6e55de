#include "SettingsIcons.h"

#include "shell/ProgramIcons.h"

namespace {

constexpr const char *iconNames[] = {"13DATABASE", "14FOLDER", "03USER", "15FOLDERQuillanex",
                                     "16COINS", "17HINTS", "18THUMBNAILS", "19PRINTER"};

// Icon of each page list entry: MySQL, Data Folder, Photo Studio Details,
// Dialogs, Currency and Orders, Thumbnails, Printing Options, Notices.
constexpr int categoryIconIndex[] = {0, 1, 2, 3, 4, 6, 7, 5};

} // namespace

const QStringList &SettingsIconNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : iconNames)
            list.append(QString::fromLatin1(name));
        return list;
    }();
    return names;
}

int SettingsCategoryIconIndex(int entry)
{
    if (entry < 0 || entry >= int(std::size(categoryIconIndex)))
        return -1;
    return categoryIconIndex[entry];
}

QIcon SettingsIcon(const QString &resourceName)
{
    return ProgramIcon(resourceName);
}
