#pragma once

#include <QString>
#include <QStringList>

// A folder of files that ship with the program ("Languages", "Help"): the
// one beside the program file when it exists, else the installed one under
// <prefix>/share/kalvora/. Ends with "/".
QString ProgramFilesFolder(const QString &name);

// The local help page that the Help menu opens.
QString HelpPagePath();

class QWidget;

// Opens the help page at a section (its anchor, or empty for the top) in
// the desktop's web browser; when there is none, says so and names the
// page's file, so that the user can open it some other way.
void OpenHelpPage(QWidget *parent, const QString &section = QString());

// The folders of ProgramFilesFolder that exist in neither place, each as the
// installed path that was looked for: a broken installation.
QStringList MissingProgramFilesFolders();
