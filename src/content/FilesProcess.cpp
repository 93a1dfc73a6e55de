/*
 * Small file helpers: replacing characters that are not allowed in file names, reading a regular
 * file's size, and writing a byte count with binary units and the locale's decimal separator.
 */
#include "content/FilesProcess.h"

#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

QString MakeValidFileName(const QString &Name)
{
    QString result = Name;
    for (const QChar forbidden : {u'*', u'<', u'>', u'"', u'\\', u'/', u':', u'|', u'?'})
        result.replace(forbidden, u'_');
    return result;
}

qint64 GetFileSize(const QString &Path)
{
    const QFileInfo info(Path);
    // Directories and missing paths both give -1, because isFile is false for both.
    if (Path.isEmpty() || !info.isFile())
        return -1;
    return info.size();
}

QString FormatFileSize(qint64 Size)
{
    if (Size < 1024)
        return QString::number(Size) + u" Byte";

    static constexpr std::array<const char16_t *, 8> units{
        u" KB", u" MB", u" GB", u" TB", u" PB", u" EB", u" ZB", u" YB"};
    double value = static_cast<double>(Size) / 1024.0;
    std::size_t unit = 0;
    // Divides by 1024 until the value is under 1024 or the largest unit is reached: 5 * 1024^3
    // bytes starts at 5 * 1024^2, and after two divisions reads 5 " GB".
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    // Four significant digits, shown with two decimals: 1023.996 KB reads
    // "1024.00 KB", 123.456 KB reads "123.50 KB".
    const double rounded = QString::number(value, 'g', 4).toDouble();
    QString text = QString::number(rounded, 'f', 2);
    // QString::number always writes '.', so it is swapped for the locale's separator.
    text.replace(u'.', QLocale().decimalPoint());
    return text + QStringView(units[unit]);
}
