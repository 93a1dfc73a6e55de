/*
 * Maps the settings dialog's icon names and page-list rows to icons. One fixed table pairs each
 * resource name with a desktop theme icon name and a Qt style icon used when the theme lacks it.
 * Name listing, row lookup and icon creation all read that table, so its order defines the icon
 * indexes.
 */
#include "SettingsIcons.h"

#include <QApplication>
#include <QStyle>

namespace {

struct IconSource {
    const char *resourceName;
    const char *themeName;
    QStyle::StandardPixmap fallback;
};

constexpr IconSource sources[] = {
    {"13DATABASE", "network-server", QStyle::SP_DriveNetIcon},
    {"14FOLDER", "folder", QStyle::SP_DirIcon},
    {"03USER", "system-users", QStyle::SP_DirHomeIcon},
    {"15FOLDERQuillanex", "folder-open", QStyle::SP_DirOpenIcon},
    {"16COINS", "accessories-calculator", QStyle::SP_DriveHDIcon},
    {"17HINTS", "dialog-information", QStyle::SP_MessageBoxInformation},
    {"18THUMBNAILS", "image-x-generic", QStyle::SP_FileDialogContentsView},
    {"19PRINTER", "document-print", QStyle::SP_DialogSaveButton},
};

// Icon of each page list entry: MySQL, Data Folder, Photo Studio Details,
// Dialogs, Currency and Orders, Thumbnails, Printing Options, Notices.
constexpr int categoryIconIndex[] = {0, 1, 2, 3, 4, 6, 7, 5};

} // namespace

const QStringList &SettingsIconNames()
{
    // The list is built once, on the first call, and the same reference is returned afterwards.
    static const QStringList names = [] {
        QStringList list;
        for (const IconSource &source : sources)
            list.append(QString::fromLatin1(source.resourceName));
        return list;
    }();
    return names;
}

int SettingsCategoryIconIndex(int entry)
{
    // A row outside the table gives -1. Row 5, Thumbnails, gives 6, the 18THUMBNAILS entry.
    if (entry < 0 || entry >= int(std::size(categoryIconIndex)))
        return -1;
    return categoryIconIndex[entry];
}

QIcon SettingsIcon(const QString &resourceName)
{
    for (const IconSource &source : sources) {
        if (resourceName != QLatin1String(source.resourceName))
            continue;
        const QIcon fallback = QApplication::style()->standardIcon(source.fallback);
        // The theme icon is preferred; the style's standard icon is used only when the current
        // theme has no icon of that name.
        return QIcon::fromTheme(QString::fromLatin1(source.themeName), fallback);
    }
    // An unknown resource name gives a null QIcon.
    return {};
}
