#pragma once

#include <QString>

// The program's version text as compiled in, or "Unknown version" when the
// build carries none.
QString ProgramVersionText();
QString ProgramVersionText(const char *compiledVersion);
