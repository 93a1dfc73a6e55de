/*
 * Turns ReportFont values into QFonts sized in pixels at ReportUnitsPerInch, hashes them for the
 * engine's caches, and adds the Tahoma file from a fixed path when the family is not yet known.
 */
#include "reports/ReportFont.h"

#include <QFile>
#include <QFontDatabase>

#include <cmath>

size_t qHash(const ReportFont &font, size_t seed) noexcept
{
    return qHashMulti(seed, font.name, font.size, font.bold, font.italic, font.underline);
}

QFont ReportQFont(const ReportFont &font)
{
    QFont qfont(font.name);
    // Points to pixels: 10 pt gives 10 / 72 × 1800 = 250 px, and the size is clamped to at least
    // 1.
    qfont.setPixelSize(std::max(1, int(std::lround(font.size / 72.0 * ReportUnitsPerInch))));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(true);
    return qfont;
}

bool RegisterReportFonts()
{
    const QString tahoma = QStringLiteral("Tahoma");
    if (QFontDatabase::hasFamily(tahoma))
        return true;
    // Only the regular face, as the program's lists do: Qt draws its bold.
    const QString file = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(file))
        QFontDatabase::addApplicationFont(file);
    return QFontDatabase::hasFamily(tahoma);
}
