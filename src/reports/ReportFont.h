#pragma once

#include <QFont>
#include <QHashFunctions>
#include <QString>

// A font of the report engine: family name, size in points and style.
struct ReportFont {
    QString name = QStringLiteral("Tahoma");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};

size_t qHash(const ReportFont &font, size_t seed = 0) noexcept;

// Reports measure and draw text at this many units per inch, whatever the
// output device, so that a page breaks and wraps alike on the recording
// canvas, in a PDF file, on a printer and in a preview.
inline constexpr double ReportUnitsPerInch = 1800;

// The QFont that draws `font` at ReportUnitsPerInch (a pixel size, hinting
// off, so that its measures grow in proportion to its size).
QFont ReportQFont(const ReportFont &font);

// Makes "Tahoma" known when Debian's wine fonts are installed (they are not
// in the system's font index). Returns whether the family is available;
// without it text falls back to the system's sans-serif. Needs a
// QGuiApplication.
bool RegisterReportFonts();
