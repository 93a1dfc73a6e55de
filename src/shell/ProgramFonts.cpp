/*
 * Asks QFontDatabase each call; the font is never cached here.
 */
#include "ProgramFonts.h"

#include <QFontDatabase>

QFont ProgramFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}
