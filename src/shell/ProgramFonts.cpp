#include "ProgramFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {
const QString tahoma = QStringLiteral("Tahoma");
constexpr int programFontPointSize = 8;
// Only the regular face: the bold file of these fonts draws like the regular
// weight at small sizes, while a synthesised bold reads as bold.
const char *const tahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf"};
} // namespace

bool RegisterProgramFonts()
{
    if (QFontDatabase::hasFamily(tahoma))
        return true;
    for (const char *file : tahomaFiles) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    return QFontDatabase::hasFamily(tahoma);
}

QFont ProgramFont()
{
    QFont font = RegisterProgramFonts() ? QFont(tahoma) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(programFontPointSize);
    return font;
}
