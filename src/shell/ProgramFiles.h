#pragma once

#include <QString>
#include <QStringList>

// A folder of files that ship with the program ("Languages", "Help"): the
// one beside the program file when it exists, else the installed one under
// <prefix>/share/kalvora/. Ends with "/".
QString ProgramFilesFolder(const QString &name);

// The local help page that the Help menu opens.
QString HelpPagePath();

// The folders of ProgramFilesFolder that exist in neither place, each as the
// installed path that was looked for: a broken installation.
QStringList MissingProgramFilesFolders();
