#pragma once

#include "config/ProgramSettings.h"

#include <QString>

// Shows the success notice ("Information") after a record was added or
// changed, when that kind of notice is switched on in the settings. When the
// user ticks "Do not show this massage again", that kind (and only that
// kind) is switched off and the settings file is saved; a failed save is
// reported in an error box.
void ShowSuccessNotice(ProgramSettings &settings, SuccessNoticeKind kind, const QString &text);
