#pragma once

#include <QIcon>
#include <QStringList>

// The icons of the settings dialog's page list, known by their resource
// names, in the order they are loaded into ImageListSettingsIcons.
const QStringList &SettingsIconNames();

// The position in ImageListSettingsIcons of the icon of page list entry
// `entry`.
int SettingsCategoryIconIndex(int entry);

// The icon of a resource name: a freedesktop theme icon, or a standard
// style icon when the theme has none. Unknown names give an empty icon.
QIcon SettingsIcon(const QString &resourceName);
