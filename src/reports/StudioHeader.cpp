/*
 * Prepares the studio's details and logo for printouts and prints them as a header through
 * ReportEngine. DecodeStudioLogo turns the stored bytes into an image, first in the format its
 * MIME type names, then in the format read from the bytes. PrintStudioHeader places that image at
 * the left beside text lines built from the language's labels and PrintoutAddressLine, and closes
 * with DrawRule, which the report printouts also call on their own.
 */
#include "reports/StudioHeader.h"

#include "reports/ReportEngine.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Blanks around the type and its letter case are ignored; an unknown type gives an empty format,
// which lets the decoder tell the format from the bytes.
QByteArray FormatOfMimeType(const QString &mimeType)
{
    const QString type = mimeType.trimmed().toLower();
    if (type == u"image/jpeg")
        return "jpeg";
    if (type == u"image/bitmap")
        return "bmp";
    if (type == u"image/png")
        return "png";
    if (type == u"image/gif")
        return "gif";
    return {};
}

QImage Decode(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With a named format the reader is held to that format; with an empty one it detects the
    // format from the content.
    reader.setDecideFormatFromContent(format.isEmpty());
    return reader.read();
}

} // namespace

QImage DecodeStudioLogo(const PrintoutStudioLogo &logo)
{
    // No stored picture means no logo.
    if (logo.Picture.isEmpty())
        return {};
    QImage image;
    const QByteArray format = FormatOfMimeType(logo.MIMEType);
    if (!format.isEmpty())
        image = Decode(logo.Picture, format);
    // A MIME type that names the wrong format gets a second try with the format detected from the
    // bytes.
    if (image.isNull())
        image = Decode(logo.Picture, QByteArray());
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

QString PrintoutAddressLine(PrintingLanguageCode code, const QString &address, const QString &city,
                            const QString &postal, const QString &state)
{
    const QChar blank = u' ';
    // For example, address "Main St 1", city "Town", postal code "1000" and an empty state give
    // "1000 Town Main St 1 " in Hungarian and "Main St 1 Town 1000 " otherwise.
    if (code == PrintingLanguageCode::Hungarian)
        return postal + blank + city + blank + address + blank + state;
    return address + blank + city + blank + postal + blank + state;
}

void DrawRule(ReportEngine &engine)
{
    // The rule lies 0.05 inch above the current baseline, so it sits between the line just printed
    // and the next one.
    const double y = engine.yPos() - 0.05;
    engine.drawLine(RuleLeft, y, RuleRight, y);
    engine.newLine();
}

void PrintStudioHeader(ReportEngine &engine, const PrintoutStudioDetails &studio, const QImage &logo,
                       const PrintingLanguage &language)
{
    engine.clearTabs();
    double logoBottom = 0;
    if (logo.isNull()) {
        engine.setTab(RuleLeft, ReportJustify::Left, 4.5);
    } else {
        // The logo's box starts at the left rule end, 0.02 below the current line top, and the
        // image is fitted into that square.
        const QRectF box(RuleLeft, engine.lineTop() + 0.02, LogoBoxSize, LogoBoxSize);
        const QRectF target = ReportEngine::fitToBox(logo.size(), box);
        engine.printBitmapRect(target, logo);
        logoBottom = target.bottom();
        // With a logo the text column starts to the right of the box; without one it starts at the
        // left rule end.
        engine.setTab(StudioTextWithLogo, ReportJustify::Left, 4.5);
    }

    // The name prints in Tahoma 10 bold, the company in 9 bold, and the remaining lines in 8
    // regular.
    engine.setFont(QStringLiteral("Tahoma"), 10);
    engine.setBold(true);
    engine.printTab(studio.Name);
    engine.newLine();
    engine.setFontSize(9);
    engine.printTab(studio.CompanyName);
    engine.newLine();
    engine.setFontSize(8);
    engine.setBold(false);
    engine.printTab(
        PrintoutAddressLine(language.code(), studio.Address, studio.City, studio.PostalCode, studio.State));
    engine.newLine();

    // Pairs of a label's line number and a pointer to the studio's value, printed in this order;
    // each line is printed with its label even when the value is empty.
    const std::pair<int, const QString *> contacts[] = {
        {StudioTelephoneLabelLine, &studio.Telephone}, {StudioFaxLabelLine, &studio.Fax},
        {StudioMobileLabelLine, &studio.Mobile},       {StudioHomePageLabelLine, &studio.HomePage},
        {StudioEmailLabelLine, &studio.Email},
    };
    for (const auto &[line, value] : contacts) {
        engine.printTab(language.text(line) + u' ' + *value);
        engine.newLine();
    }
    engine.printTab(studio.AdditionalInformation);
    engine.newLine();

    // The rule goes below the logo also when the text is shorter.
    if (engine.lineTop() < logoBottom)
        engine.setLineTop(logoBottom);
    DrawRule(engine);
}
