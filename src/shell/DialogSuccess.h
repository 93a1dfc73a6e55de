#pragma once

#include "config/ProgramSettings.h"

#include <QString>

// Shows the success notice ("Information") after a record was added or
// changed, when that kind of notice is switched on in the settings. When the
// user ticks "Do not show this massage again", that kind (and only that
// kind) is switched off and the settings file is saved; a failed save is
// reported in an error box.
void ShowSuccessNotice(ProgramSettings &settings, SuccessNoticeKind kind, const QString &text);

// Tells the user where a file the program wrote was saved, in the success
// notice with the file's path and an "Open" button that hands the file to
// the desktop's program for it. Shown whatever the notice settings: the
// user asked for the file.
void ShowFileSavedNotice(const QString &text, const QString &fileName);
