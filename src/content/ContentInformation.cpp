/*
 * Turns the EXIF data of a JPEG file into labelled rows for display, in sections for the main,
 * Exif, interoperability, GPS and thumbnail directories. The file-level ContentInformationRows
 * loads the data; when none is found, it walks the JPEG header segments to tell a damaged file,
 * which gives no rows, from a picture that simply lacks EXIF, which gives one notice row. Each
 * Add...Rows function hands tag numbers, labels and choice tables to ExifRowBuilder in the order
 * the rows appear. Values that need arithmetic first, such as shutter speed, flash bits and the
 * GPS time, are worked out here.
 */
#include "content/ContentInformation.h"

#include "content/ExifReader.h"
#include "content/ExifTextFormat.h"
#include "content/RegularFile.h"

#include "text/TextDecoding.h"

#include <QFile>

#include <cmath>

namespace {

using Kind = ExifDirectoryKind;
using Unknown = ExifRowBuilder::Unknown;

// Tables mapping a stored number to its text, kept here when shared by several rows or too long to
// write inline.
const ExifChoiceTable OrientationTable{
    {1, u"Normal"}, {2, u"Mirror horizontal"}, {3, u"Rotate 180°"}, {4, u"Mirror vertical"},
    {5, u"Mirrow horizontal and rotate 270°"}, {6, u"Rotate 90°"}, {7, u"Mirror hotizontal and rotate 90°"},
    {8, u"Rotate 270°"}};
const ExifChoiceTable ExposureProgrammeTable{
    {0, u"Undefined"}, {1, u"Manual"}, {2, u"Normal"}, {3, u"Aperture priority"}, {4, u"Shutter priority"},
    {5, u"Creative"}, {6, u"Action"}, {7, u"Portrait"}, {8, u"Landscape"}};
const ExifChoiceTable GainControlTable{
    {0, u"None"}, {1, u"Low gain up"}, {2, u"High gain up"}, {3, u"Low gain down"}, {4, u"High gain down"}};
const ExifChoiceTable LightSourceTable{
    {0, u"Unknown"}, {1, u"Daylight"}, {2, u"Fluorescent"}, {3, u"Tungsten"}, {4, u"Flash"},
    {9, u"Fine weather"}, {10, u"Cloudy weather"}, {11, u"Shade"}, {12, u"Daylight fluorescent"},
    {13, u"DayWhite fluorescent"}, {14, u"Cool white fluorescent"}, {15, u"White fluorescent"},
    {17, u"Standard light A"}, {18, u"Standard light B"}, {19, u"Standard light C"}, {20, u"D55"},
    {21, u"D65"}, {22, u"D75"}, {23, u"D50"}, {24, u"ISO studio tungsten"}, {255, u"Other"}};
const ExifChoiceTable MeteringModeTable{
    {0, u"Unknown"}, {1, u"Average"}, {2, u"Centre weighted average"}, {3, u"Spot"}, {4, u"Multiple spot"},
    {5, u"Pattern"}, {6, u"Partial"}};
const ExifChoiceTable SensingMethodTable{
    {1, u"Monochrome"}, {2, u"One chip"}, {3, u"Two chip"}, {4, u"ThreeChip"}, {5, u"Colour sequential"},
    {7, u"Trilinear"}, {8, u"Colour sequential linear"}};

// The user comment: an 8-byte character code, then the text.
QString UserComment(const ExifDirectory &exif)
{
    const QByteArray raw = exif.Bytes(0x9286);
    // A value shorter than its 8-byte code gives no comment.
    if (raw.size() < 8)
        return {};
    const QByteArray code = raw.left(8);
    const QByteArray body = raw.mid(8);
    QString text;
    // Any other character code leaves the text empty.
    if (code.startsWith("UNICODE")) {
        // A byte-order mark wins over the file's own byte order.
        text = DecodeText(body, exif.BigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE);
    } else if (code.startsWith("ASCII")) {
        text = QString::fromLatin1(body);
    }
    // Trailing control characters such as NUL padding are cut off, so a comment of only zero bytes
    // gives an empty string.
    while (!text.isEmpty() && text.back().unicode() < 0x20)
        text.chop(1);
    return text;
}

void AddMainRows(ExifRowBuilder &rows, const ExifDirectory &main, const ExifDirectory &exif)
{
    rows.Text(u"Camera make", main, 0x010F);
    rows.Text(u"Camera model", main, 0x0110);
    rows.Text(u"Software", main, 0x0131);
    rows.Date(u"Date/time", main, 0x0132, exif, 0x9290);
    rows.Text(u"Image description", main, 0x010E);
    rows.Text(u"Copyright", main, 0x8298);
    rows.Choice(u"Orientation", main, 0x0112, OrientationTable, Unknown::Shown, {0});
    rows.Resolution(u"Resolution", main, 0x011A, 0x011B, 0x0128);
    rows.WindowsText(u"Author", main, 0x9C9D, 0x013B);
    // The Exif user comment is handed over as the second source for this row, so it is decoded
    // even when the Windows comment exists.
    rows.WindowsTextOr(u"Comments", main, 0x9C9C, UserComment(exif));
    rows.WindowsText(u"Keywords", main, 0x9C9E, 0);
    rows.WindowsText(u"Subject", main, 0x9C9F, 0);
    rows.WindowsText(u"Title", main, 0x9C9B, 0);
}

void AddFlashRows(ExifRowBuilder &rows, const ExifDirectory &exif)
{
    // The flash rows are added only when the flash tag or the strobe energy tag exists; a missing
    // flash tag then counts as 0.
    if (!exif.Has(0x9209) && !exif.Has(0xA20B))
        return;
    // Example: flash 0x19 gives fired (bit 0), mode 3 "Auto" (bits 3 and 4) and strobe light 0
    // (bits 1 and 2); bit 5 clear means a flash is present.
    const quint32 flash = exif.Unsigned(0x9209).value_or(0);
    rows.YesNo(u"Flash present", !(flash & 0x20));
    rows.ChoiceValue(u"Flash mode", (flash >> 3) & 3,
                     {{1, u"Compulsory fire"}, {2, u"Compulsory suppression"}, {3, u"Auto"}}, Unknown::Hidden);
    rows.YesNo(u"Flash fired", flash & 0x01);
    rows.YesNo(u"Flash red eye reduction", flash & 0x40);
    rows.Rational(u"Flash strobe energy", exif, 0xA20B);
    rows.ChoiceValue(u"Flash strobe light", (flash >> 1) & 3,
                     {{0, u"No detection function"}, {1, u"No detection function"}, {2, u"Undetected"},
                      {3, u"Detected"}});
}

QString IsoSpeedRatings(const ExifDirectory &exif)
{
    const ExifTag *tag = exif.Find(0x8827);
    if (!tag)
        return {};
    QStringList values;
    // Values are read up to the tag's count and reading stops at the first unreadable one, so the
    // text holds only the values before it, such as "100, 200".
    for (quint32 i = 0; i < tag->Count; ++i) {
        const auto value = exif.Unsigned(0x8827, i);
        if (!value)
            break;
        values << QString::number(*value);
    }
    return values.join(u", ");
}

QString ShutterSpeed(const ExifDirectory &exif)
{
    const auto apex = exif.SignedRational(0x9201);
    // A zero denominator would divide by zero; a zero numerator also gives an empty text.
    if (!apex || apex->Denominator == 0 || apex->Numerator == 0)
        return {};
    // The tag holds an APEX value Tv with an exposure time of 2^-Tv seconds: Tv = 7/1 gives 1000 /
    // 128 = 7.8125 milliseconds before it is rounded to four significant digits.
    const double milliseconds = 1000.0 / std::pow(2.0, double(apex->Numerator) / apex->Denominator);
    return FormatSignificant(milliseconds, 4) + u" milliseconds";
}

QString SubjectLocation(const ExifDirectory &exif)
{
    const auto x = exif.Unsigned(0xA214, 0);
    const auto y = exif.Unsigned(0xA214, 1);
    // Both the x and the y value must be readable, otherwise the text is empty.
    if (!x || !y)
        return {};
    return u"(" + QString::number(*x) + u", " + QString::number(*y) + u")";
}

void AddExifRows(ExifRowBuilder &rows, const ExifDirectory &exif)
{
    rows.Version(u"Exif version", exif, 0x9000);
    rows.Rational(u"Aperture value", exif, 0x9202);
    rows.SignedRational(u"Brightness value", exif, 0x9203);
    rows.Choice(u"Colour space", exif, 0xA001, {{1, u"RGB"}, {0xFFFF, u"Uncalibrated"}}, Unknown::Hidden);
    rows.Rational(u"Compressed bits per pixel", exif, 0x9102);
    rows.Date(u"Date/time original", exif, 0x9003, exif, 0x9291);
    rows.Date(u"Date/time digitised", exif, 0x9004, exif, 0x9292);
    rows.Rational(u"Digital zoom ratio", exif, 0xA404);
    rows.Integer(u"Exif image width", exif, 0xA002);
    rows.Integer(u"Exif image height", exif, 0xA003);
    rows.Choice(u"Exposure programme", exif, 0x8822, ExposureProgrammeTable);
    rows.Rational(u"Exposure time", exif, 0x829A, u"seconds");
    rows.Rational(u"Exposure index", exif, 0xA215);
    rows.SignedRational(u"Exposure bias value", exif, 0x9204);
    rows.Choice(u"File source", exif, 0xA300,
                {{1, u"Film scanner"}, {2, u"Reflection print scanner"}, {3, u"Digital camera"}}, Unknown::Shown,
                {0});
    AddFlashRows(rows, exif);
    rows.Rational(u"F number", exif, 0x829D);
    rows.Rational(u"Focal length", exif, 0x920A);
    rows.Integer(u"Focal length in 35mm film", exif, 0xA405);
    rows.Resolution(u"Focal plane resolution", exif, 0xA20E, 0xA20F, 0xA210);
    rows.Choice(u"Gain control", exif, 0xA407, GainControlTable);
    rows.Text(u"Image unique ID", exif, 0xA420);
    rows.Value(u"ISO speed rating(s)", IsoSpeedRatings(exif));
    rows.Choice(u"Light source", exif, 0x9208, LightSourceTable);
    rows.SignedInteger(u"MakerNote data offset", exif, 0xEA1D);
    rows.Rational(u"Max aperture value", exif, 0x9205);
    rows.Choice(u"Metering mode", exif, 0x9207, MeteringModeTable);
    rows.Text(u"Related sound file", exif, 0xA004);
    rows.Choice(u"Rendering", exif, 0xA401, {{0, u"Normal"}, {1, u"Custom"}});
    rows.Choice(u"Scene capture type", exif, 0xA406,
                {{0, u"Standard"}, {1, u"Landscape"}, {2, u"Portrait"}, {3, u"NightScene"}});
    rows.Choice(u"Scene type", exif, 0xA301, {{1, u"Directly photographed"}}, Unknown::Shown, {0});
    rows.Choice(u"Sensing method", exif, 0xA217, SensingMethodTable);
    rows.Value(u"Shutter speed", ShutterSpeed(exif));
    rows.Rational(u"Subject distance", exif, 0x9206);
    rows.Text(u"Spectral sensitivity", exif, 0x8824);
    rows.Choice(u"Subject distance range", exif, 0xA40C,
                {{0, u"Unknown"}, {1, u"Macro"}, {2, u"Close"}, {3, u"Distant"}});
    rows.Value(u"Subject location", SubjectLocation(exif));
    rows.Choice(u"White balance mode", exif, 0xA403, {{0, u"Auto"}, {1, u"Manual"}});
}

void AddInteroperabilityRows(ExifRowBuilder &rows, const ExifDirectory &interoperability)
{
    rows.Text(u"Interoperability type", interoperability, 0x0001);
    rows.Version(u"Interoperability version", interoperability, 0x0002);
}

std::optional<QDateTime> GpsDateTime(const ExifDirectory &gps)
{
    const auto dateText = gps.Text(0x001D);
    if (!dateText)
        return std::nullopt;
    // Only the first ten characters after trimming are read, as yyyy:MM:dd; an invalid date gives
    // no GPS time at all, even when a time stamp exists.
    const QDate date = QDate::fromString(dateText->trimmed().left(10), QStringLiteral("yyyy:MM:dd"));
    if (!date.isValid())
        return std::nullopt;
    double seconds = 0;
    // The time stamp is hours, minutes and seconds as three rationals; the sum stops at the first
    // missing part or zero denominator, so 14/1, 30/1 and 1525/100 give 52215.25 seconds, and a
    // lone 14/1 gives 50400.
    for (quint32 i = 0; i < 3; ++i) {
        const auto part = gps.Rational(0x0007, i);
        if (!part || part->Denominator == 0)
            break;
        seconds += double(part->Numerator) / part->Denominator * (i == 0 ? 3600 : i == 1 ? 60 : 1);
    }
    const QDateTime result = WallClockStartOfDay(date);
    // Clamping keeps the time inside the day, then seconds become whole milliseconds: 52215.25
    // becomes 52215250.
    return result.addMSecs(qint64(std::llround(qBound(0.0, seconds, 86399.999) * 1000)));
}

QString UnitByReference(const ExifDirectory &gps, quint16 referenceID, ExifChoiceTable units, QStringView whenMissing)
{
    const char letter = ReferenceLetter(gps, referenceID);
    // ReferenceLetter gives 0 for a missing reference tag, and the caller's default unit is used;
    // a letter the table does not hold gives an empty unit.
    if (letter == 0)
        return whenMissing.toString();
    return ChoiceText(units, letter).value_or(QString());
}

void AddGpsRows(ExifRowBuilder &rows, const ExifDirectory &gps)
{
    rows.Version(u"GPS version", gps, 0x0000);
    // A missing or invalid GPS date leaves this row out.
    if (const auto dateTime = GpsDateTime(gps))
        rows.Value(u"GPS date/time (UTC)", FormatExifDateTime(*dateTime));
    rows.Coordinate(u"GPS latitude", gps, 0x0002, 0x0001);
    rows.Coordinate(u"GPS longitude", gps, 0x0004, 0x0003);
    const auto altitudeReference = gps.Unsigned(0x0005);
    // With no altitude reference the unit is only "metres "; an unrecognised reference is appended
    // through UnrecognisedText.
    QString altitudeUnit = QStringLiteral("metres ");
    if (altitudeReference)
        altitudeUnit += ChoiceText({{0, u"above sea level"}, {1, u"below sea level"}}, *altitudeReference)
                            .value_or(UnrecognisedText(*altitudeReference));
    rows.Rational(u"GPS altitude", gps, 0x0006, altitudeUnit);
    rows.Text(u"GPS satellites", gps, 0x0008);
    rows.ChoiceValue(u"GPS status", ReferenceLetter(gps, 0x0009),
                     {{'A', u"Measurement active/in progress"}, {'V', u"Measurement void/in interop"}},
                     Unknown::Hidden);
    rows.ChoiceValue(u"GPS measure mode", ReferenceLetter(gps, 0x000A), {{'2', u"2D"}, {'3', u"3D"}},
                     Unknown::Hidden);
    rows.Rational(u"GPS DOP", gps, 0x000B);
    rows.Rational(u"GPS speed", gps, 0x000D,
                  UnitByReference(gps, 0x000C, {{'K', u"km/h"}, {'M', u"mph"}, {'N', u"knots"}}, u"km/h"));
    // Track, image direction and destination bearing share this table and the default "true
    // north".
    const ExifChoiceTable northTable{{'T', u"true north"}, {'M', u"magnetic north"}};
    rows.Rational(u"GPS track", gps, 0x000F, UnitByReference(gps, 0x000E, northTable, u"true north"));
    rows.Rational(u"GPS image direction", gps, 0x0011, UnitByReference(gps, 0x0010, northTable, u"true north"));
    rows.Text(u"GPS map datum", gps, 0x0012);
    rows.Coordinate(u"GPS destination latitude", gps, 0x0014, 0x0013);
    rows.Coordinate(u"GPS destination longitude", gps, 0x0016, 0x0015);
    rows.Rational(u"GPS destination bearing", gps, 0x0018, UnitByReference(gps, 0x0017, northTable, u"true north"));
    rows.Rational(u"GPS destination distance", gps, 0x001A,
                  UnitByReference(gps, 0x0019, {{'K', u"kilometres"}, {'M', u"miles"}, {'N', u"knots"}},
                                  u"kilometres"));
    rows.Choice(u"GPS differential", gps, 0x001E, {{0, u"Without correction"}, {1, u"Correction applied"}});
}

void AddThumbnailRows(ExifRowBuilder &rows, const ExifDirectory &thumbnail)
{
    rows.Choice(u"Thumbnail orientation", thumbnail, 0x0112, OrientationTable, Unknown::Shown, {0});
    rows.Resolution(u"Thumbnail resolution", thumbnail, 0x011A, 0x011B, 0x0128);
}

} // namespace

QList<ContentInformationRow> ContentInformationRows(const ExifData &Exif)
{
    QList<ContentInformationRow> list;
    ExifRowBuilder rows(list);
    rows.Heading(QStringLiteral("General"));
    // The byte order row comes first, outside every directory section.
    rows.Value(u"Byte order", Exif.BigEndian ? QStringLiteral("Motorola (big endian)")
                                             : QStringLiteral("Intel (small endian)"));
    const ExifDirectory &main = Exif.Directory(Kind::Main);
    const ExifDirectory &exif = Exif.Directory(Kind::Exif);
    // A directory's rows are added only when its Section call returns true, always in the order
    // main, Exif, interoperability, GPS, thumbnail.
    if (rows.Section(u"Main IFD", main))
        AddMainRows(rows, main, exif);
    if (rows.Section(u"Exif sub-IFD", exif))
        AddExifRows(rows, exif);
    if (rows.Section(u"Interoperability sub-IFD", Exif.Directory(Kind::Interoperability)))
        AddInteroperabilityRows(rows, Exif.Directory(Kind::Interoperability));
    if (rows.Section(u"GPS sub-IFD", Exif.Directory(Kind::Gps)))
        AddGpsRows(rows, Exif.Directory(Kind::Gps));
    if (rows.Section(u"Thumbnail IFD", Exif.Directory(Kind::Thumbnail)))
        AddThumbnailRows(rows, Exif.Directory(Kind::Thumbnail));
    return list;
}

bool JpegHeaderSegmentsIntact(QIODevice &Device)
{
    uchar start[2];
    // A JPEG must begin with the start-of-image marker FF D8; anything else, including a file
    // shorter than two bytes, counts as not intact.
    if (Device.read(reinterpret_cast<char *>(start), 2) != 2 || start[0] != 0xff || start[1] != 0xd8)
        return false;
    for (;;) {
        char byte = 0;
        // Every segment starts with FF; further FF fill bytes before the marker byte are skipped
        // by the inner loop.
        if (!Device.getChar(&byte) || uchar(byte) != 0xff)
            return false;
        uchar marker = 0xff;
        while (marker == 0xff) {
            if (!Device.getChar(&byte))
                return false;
            marker = uchar(byte);
        }
        // Reaching start of scan (DA) or end of image (D9) means every header segment before the
        // picture was complete.
        if (marker == 0xda || marker == 0xd9)
            return true;
        // Restart markers D0 to D7 and marker 01 carry no length field.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
            continue;
        uchar length[2];
        if (Device.read(reinterpret_cast<char *>(length), 2) != 2)
            return false;
        // The big-endian length counts its own two bytes: 00 10 gives 14 payload bytes; a length
        // below 2 turns negative here and fails, as does a payload running past the end of the
        // device.
        const qint64 payload = ((length[0] << 8) | length[1]) - 2;
        if (payload < 0 || Device.pos() + payload > Device.size())
            return false;
        // An APP1 segment that starts with the Exif signature must go on with a TIFF header in
        // either byte order; other APP1 segments are not examined, and peek leaves the position at
        // the payload's start for the seek.
        if (marker == 0xe1) {
            const QByteArray head = Device.peek(10);
            const bool exif = head.startsWith(QByteArrayView("Exif\0\0", 6));
            const QByteArray tiff = head.mid(6, 4);
            if (exif && tiff != QByteArrayView("II*\0", 4) && tiff != QByteArrayView("MM\0*", 4))
                return false;
        }
        // The seek skips the payload to the next marker; a failed seek counts as not intact.
        if (!Device.seek(Device.pos() + payload))
            return false;
    }
}

bool JpegHeaderSegmentsIntact(const QString &FileName)
{
    QFile file;
    // A file that cannot be opened as a regular file counts as not intact.
    return OpenRegularFile(FileName, file) && JpegHeaderSegmentsIntact(file);
}

QList<ContentInformationRow> ContentInformationRows(const QString &FileName)
{
    ExifData exif;
    switch (exif.LoadFromJpegFile(FileName)) {
    // A file that is not a JPEG gives no rows.
    case ExifData::LoadResult::NotJpeg:
        return {};
    case ExifData::LoadResult::NoExif:
        // A file cut off or damaged before its picture is damaged data, not
        // a picture without EXIF.
        if (!JpegHeaderSegmentsIntact(FileName))
            return {};
        // The single row carries the notice as its first field and an empty second field.
        return {{QStringLiteral("No Exif metadata found"), QString(), true}};
    case ExifData::LoadResult::Loaded:
        break;
    }
    return ContentInformationRows(exif);
}
