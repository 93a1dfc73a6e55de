#pragma once

#include <QIcon>
#include <QString>

// The program's icons are known by resource names ("03USER", "20ADD", ...);
// each maps to a freedesktop theme icon, with a standard style icon where
// the theme has none.
QIcon ProgramIcon(const QString &resourceName);
// True when the resource name is one the program knows.
bool IsProgramIconName(const QString &resourceName);

// Chooses a full-colour icon theme when the desktop names none.
void ChooseIconTheme();
