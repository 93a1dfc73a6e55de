#pragma once

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Reading PDF files back with poppler's tools (Debian package poppler-utils).
namespace pdfreading {

// Runs a poppler tool and returns its standard output (empty on failure).
inline QByteArray Poppler(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is missing (Debian package poppler-utils)", qPrintable(tool));
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

inline bool PopplerInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of one page (from 1), laid out as on the page.
inline QString PageText(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    return QString::fromUtf8(Poppler(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), number, QStringLiteral("-l"),
                                      number, pdf, QStringLiteral("-")}));
}

inline int PageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The size of the first page in points, as pdfinfo reports it.
inline QSizeF PageSizePoints(const QString &pdf)
{
    const QString info = QString::fromUtf8(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// One entry of the document's information ("Title", "Creator"), as pdfinfo
// reports it.
inline QString DocumentInfo(const QString &pdf, const QString &entry)
{
    const QString info = QString::fromUtf8(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^") + entry + QStringLiteral(":\\s+([^\\n]*)"),
                           QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The document's title.
inline QString DocumentTitle(const QString &pdf)
{
    return DocumentInfo(pdf, QStringLiteral("Title"));
}

// The program that made the document.
inline QString DocumentCreator(const QString &pdf)
{
    return DocumentInfo(pdf, QStringLiteral("Creator"));
}

// Every page's text, trimmed, one entry per page.
inline QStringList PageTexts(const QString &pdf)
{
    QStringList texts;
    const int count = PageCount(pdf);
    for (int page = 1; page <= count; ++page)
        texts.append(PageText(pdf, page).trimmed());
    return texts;
}

// One page rendered at `dpi` as a PNG file `stem`.png, read back.
inline QImage PageImage(const QString &pdf, int page, int dpi, const QString &stem)
{
    const QString number = QString::number(page);
    Poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                         QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace pdfreading
