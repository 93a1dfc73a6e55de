#pragma once

#include <QString>

// Where the file dialogs open: the folder last used for the same kind of
// files (kept in the settings file's section "Folders"), else the user's
// Pictures folder for content files and Documents folder for the rest
// (PDF files, the logo), else the home folder. Never the folder the program
// happened to be started in.
enum class FolderKind { ContentFiles, Documents };

QString RecentFolder(FolderKind kind);

// Remembers the folder of `chosenFile` for the next dialog of its kind. A
// settings file that cannot be written keeps its old folder; no message.
void RememberFolder(FolderKind kind, const QString &chosenFile);
