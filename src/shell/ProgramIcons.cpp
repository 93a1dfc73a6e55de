/*
 * Maps the program's icon resource names to a freedesktop theme name and a standard style icon.
 * findIcon searches the table. ProgramIcon builds the icon from the theme, using the style icon
 * where the theme lacks one. ChooseIconTheme sets which themes are searched, so it matters that it
 * runs before icons are built.
 */
#include "shell/ProgramIcons.h"

#include <QApplication>
#include <QStyle>

#include <array>

namespace {

// A resource name, the theme icon it maps to, and the style icon used when the theme has none.
struct IconName {
    const char *resource;
    const char *theme;
    QStyle::StandardPixmap fallback;
};

// Each resource name appears once, though a theme name or a style icon may be shared between
// entries. The array size has to match the number of entries.
constexpr std::array<IconName, 24> iconNames = {{
    {"03USER", "system-users", QStyle::SP_DirHomeIcon},
    {"05REGISTER", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"07THUMB", "image-x-generic", QStyle::SP_FileDialogContentsView},
    {"28REPORT", "x-office-document", QStyle::SP_FileDialogInfoView},
    {"16COINS", "accessories-calculator", QStyle::SP_DriveHDIcon},
    {"27CHART", "x-office-presentation", QStyle::SP_ComputerIcon},
    {"09DOCUMENT", "text-x-generic", QStyle::SP_FileIcon},
    {"20ADD", "list-add", QStyle::SP_FileDialogNewFolder},
    {"21REFRESH", "view-refresh", QStyle::SP_BrowserReload},
    {"08X", "edit-delete", QStyle::SP_DialogDiscardButton},
    {"22SEARCH", "edit-find", QStyle::SP_FileDialogContentsView},
    {"19PRINTER", "document-print", QStyle::SP_DialogSaveButton},
    {"23MAGNIFY", "system-search", QStyle::SP_FileDialogContentsView},
    {"24FOLDERCREATE", "folder-new", QStyle::SP_FileDialogNewFolder},
    {"25FOLDERBROWSE", "document-open", QStyle::SP_DirOpenIcon},
    {"26FOLDERDELETE", "user-trash", QStyle::SP_TrashIcon},
    {"13DATABASE", "network-server", QStyle::SP_DriveNetIcon},
    {"14FOLDER", "folder", QStyle::SP_DirIcon},
    {"15FOLDERQuillanex", "folder-open", QStyle::SP_DirOpenIcon},
    {"17HINTS", "dialog-information", QStyle::SP_MessageBoxInformation},
    {"18THUMBNAILS", "image-x-generic", QStyle::SP_FileDialogContentsView},
    {"10ARROWUP", "go-up", QStyle::SP_ArrowUp},
    {"11ARROWDOWN", "go-down", QStyle::SP_ArrowDown},
    {"29MAIL", "mail-send", QStyle::SP_FileLinkIcon},
}};

const IconName *findIcon(const QString &resourceName)
{
    // A linear, case-sensitive search for an exact match.
    for (const auto &name : iconNames) {
        if (resourceName == QLatin1String(name.resource))
            return &name;
    }
    return nullptr;
}

} // namespace

bool IsProgramIconName(const QString &resourceName)
{
    return findIcon(resourceName) != nullptr;
}

QIcon ProgramIcon(const QString &resourceName)
{
    const IconName *name = findIcon(resourceName);
    // An unknown name gives a null icon.
    if (!name)
        return {};
    QIcon fallback = QApplication::style()->standardIcon(name->fallback);
    // fromTheme returns the style icon when the current theme lacks this name.
    return QIcon::fromTheme(QLatin1String(name->theme), fallback);
}

void ChooseIconTheme()
{
    const QString current = QIcon::themeName();
    // No theme, or only the base "hicolor" theme, counts as none named.
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
    // Names the theme that is searched when the chosen theme lacks an icon.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}
