#pragma once

#include <QFont>

// The interface's font: the desktop's own font and size, so that the
// program follows the user's choice of text size and the screen's scale.
// Printouts choose their fonts themselves.
QFont ProgramFont();
