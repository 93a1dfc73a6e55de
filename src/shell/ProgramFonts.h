#pragma once

#include <QFont>

// Makes "Tahoma" known to the program when Debian's wine fonts are
// installed (they are not in the system font index); returns whether it is.
bool RegisterProgramFonts();

// The program's font: Tahoma 8 when known, else the system sans-serif at
// the same size.
QFont ProgramFont();
