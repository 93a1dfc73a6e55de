#pragma once

#include <QString>

// Creates the program's long-lived windows in their fixed order: the main
// window, the settings dialog, the progress window, then the first database
// access, whose failure shows the start-up error dialog.
void CreateProgramWindows();
void ShowMainWindow();
// Destroys them at the end of the program; the main window saves its
// settings on the way.
void DestroyProgramWindows();

// The start-up database error dialog with `message` + "."; runs the action
// of the link the user followed once the dialog has closed.
void ShowStartupError(const QString &message);
