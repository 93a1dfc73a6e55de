/*
 * Checks the EXIF reader, the rows it produces for the content information list, the EXIF
 * thumbnail lookup and the orientation transform. Fixtures come from three sources: JPEGs tagged
 * by the external exiftool program, tiny TIFF blocks built byte by byte with TiffWriter and
 * wrapped in a JPEG, and plain or broken files. Row lists are searched with small helpers that
 * find one caption's value, the section headings, or the Loaded cleanly row under a heading, so
 * each test compares single rows instead of whole lists. initTestCase must run first: it fixes the
 * default locale to US English, looks for exiftool and writes the thumbnail JPEG that fixtures
 * embed.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/ContentInformation.h"
#include "content/ExifOrientation.h"
#include "content/ExifReader.h"
#include "content/ThumbnailLookup.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace contenttest;

namespace {

using Rows = QList<ContentInformationRow>;

// Returned by ValueOf and LoadedCleanly when nothing matches, so a data row can expect a row to be
// missing, as in "orientation 0 has no row" and "colour space 2 has no row".
const QString Absent = QStringLiteral("<no row>");

QString ValueOf(const Rows &rows, const QString &caption)
{
    // Returns the value of the first row whose caption matches exactly, including the three-space
    // indent of non-heading rows; a later row with the same caption is never seen.
    for (const ContentInformationRow &row : rows) {
        if (row.Caption == caption)
            return row.Value;
    }
    return Absent;
}

QStringList Headings(const Rows &rows)
{
    QStringList headings;
    // Keeps only heading captions, in list order, so comparing the result checks both which
    // sections appear and the order they appear in.
    for (const ContentInformationRow &row : rows) {
        if (row.Heading)
            headings << row.Caption;
    }
    return headings;
}

// The row that follows a section heading.
QString LoadedCleanly(const Rows &rows, const QString &section)
{
    // Stops one row short of the end because it reads the next row; a heading in last place has no
    // follower and yields Absent. The follower must be captioned exactly "   Loaded cleanly", so a
    // section that starts with any other row also yields Absent.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i].Heading && rows[i].Caption == section && rows[i + 1].Caption == u"   Loaded cleanly")
            return rows[i + 1].Value;
    }
    return Absent;
}

bool SameColour(QRgb actual, QColor expected)
{
    // Each channel may differ by at most 39 either way, because JPEG encoding and scaling shift
    // colours; alpha is not compared.
    return std::abs(qRed(actual) - expected.red()) < 40 && std::abs(qGreen(actual) - expected.green()) < 40
           && std::abs(qBlue(actual) - expected.blue()) < 40;
}

// This order is the order of lines in Describe and the order in which directories are checked
// after every byte flip.
constexpr ExifDirectoryKind AllDirectories[] = {ExifDirectoryKind::Main, ExifDirectoryKind::Exif,
                                                ExifDirectoryKind::Interoperability, ExifDirectoryKind::Gps,
                                                ExifDirectoryKind::Thumbnail};

// The bytes of one value of a TIFF type: BYTE, ASCII, SBYTE, UNDEFINED 1;
// SHORT, SSHORT 2; LONG, SLONG, FLOAT 4; RATIONAL, SRATIONAL, DOUBLE 8.
qsizetype TypeBytes(quint16 type)
{
    // An unknown type code, such as the 99 in UnknownTypeBlock or the 77 in
    // problemsAreJoinedWithCommas, gives 0, so a kept tag of that type could only match an empty
    // Raw.
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

// What was read, a line per directory with tags or problems: each tag as
// its number and value bytes in hex, in the block's byte order.
QStringList Describe(const ExifData &exif)
{
    // Indexed by int(kind) below, so these names must stay in the order of the integer values of
    // ExifDirectoryKind.
    const QStringList names{QStringLiteral("Main"), QStringLiteral("Exif"), QStringLiteral("Interoperability"),
                            QStringLiteral("GPS"), QStringLiteral("Thumbnail")};
    QStringList lines;
    for (const ExifDirectoryKind kind : AllDirectories) {
        const ExifDirectory &directory = exif.Directory(kind);
        QStringList parts;
        for (const ExifTag &tag : directory.Tags)
            parts << QStringLiteral("%1=%2").arg(tag.ID, 4, 16, QLatin1Char('0')).arg(QString::fromLatin1(tag.Raw.toHex()));
        if (directory.BadIFDOffset)
            parts << QStringLiteral("bad IFD offset");
        if (directory.BadTagCount)
            parts << QStringLiteral("bad tag count");
        if (directory.BadTagHeaders)
            parts << QStringLiteral("bad tag headers");
        if (directory.BadImageOffset)
            parts << QStringLiteral("bad image offset");
        // A directory with neither tags nor problems adds no line, so an expected list names only
        // the directories that were reached or flagged.
        if (!parts.isEmpty())
            lines << names[int(kind)] + QStringLiteral(": ") + parts.join(u' ');
    }
    // This line counts the bytes taken for the thumbnail; whether they decode as a picture is not
    // checked here.
    if (!exif.ThumbnailData.isEmpty())
        lines << QStringLiteral("thumbnail of %1 bytes").arg(exif.ThumbnailData.size());
    return lines;
}

// Tiny TIFF blocks, each damaged in one way, written without the reader.
QByteArray ExifPointerBeyondBlock()
{
    // The block keeps its default size, 512 bytes going by the data rows below. The main directory
    // at offset 8 has two 12-byte entries, so it ends at 8 + 2 + 2 × 12 + 4 = 38.
    TiffWriter tiff(false);
    tiff.Directory(8, 2, 0);
    tiff.Entry(8, 0, 0x010F, 2, 4, 0);
    // Offset 8 + 2 + 8 is the value field of entry 0: 2 bytes of directory count, then 8 bytes of
    // tag, type and count. Four ASCII bytes fit in that field, so no separate data area is needed.
    tiff.PutBytes(8 + 2 + 8, QByteArray("ABC\0", 4));
    // Points the Exif sub-directory at 5000, past the end of the block, so the reader must flag a
    // bad IFD offset while keeping the main directory and its Make.
    tiff.Entry(8, 1, 0x8769, 4, 1, 5000);
    return tiff.Data();
}

QByteArray GpsCountBeyondBlock()
{
    // 118 bytes leave room at offset 100 for the GPS directory's count, one 12-byte entry and the
    // 4-byte next pointer: 100 + 2 + 12 + 4.
    TiffWriter tiff(true, 118);
    tiff.Directory(8, 1, 0);
    tiff.Entry(8, 0, 0x8825, 4, 1, 100);
    // The count at 100 claims 500 entries although the block ends after the first, which must be
    // reported as a bad tag count.
    tiff.Put16(100, 500);
    tiff.Entry(100, 0, 0x0000, 1, 4, 0);
    // The in-entry value of the only GPS entry that fits; it must still be read in spite of the
    // bad count.
    tiff.PutBytes(100 + 2 + 8, QByteArray("\x02\x02\x00\x00", 4));
    return tiff.Data();
}

QByteArray UnknownTypeBlock()
{
    TiffWriter tiff(false);
    tiff.Directory(8, 2, 0);
    tiff.Entry(8, 0, 0x010F, 2, 4, 0);
    tiff.PutBytes(8 + 2 + 8, QByteArray("ABC\0", 4));
    // Type 99 is no TIFF type, so this header is bad, and the Make entry before it must still be
    // read.
    tiff.Entry(8, 1, 0x0110, 99, 1, 0);
    return tiff.Data();
}

QByteArray DataBeyondBlock()
{
    TiffWriter tiff(true);
    tiff.Directory(8, 2, 0);
    tiff.Entry(8, 0, 0x0112, 3, 1, 6);
    // Entry 1 asks for 100 RATIONALs, 800 bytes, starting at 400, which ends at 1200, far past the
    // 512-byte block; entry 0's orientation must survive.
    tiff.Entry(8, 1, 0x011A, 5, 100, 400);
    return tiff.Data();
}

QByteArray ThumbnailBeyondBlock()
{
    TiffWriter tiff(false);
    // The main directory's next pointer, 100, is where the thumbnail directory starts.
    tiff.Directory(8, 1, 100);
    tiff.Entry(8, 0, 0x0112, 3, 1, 1);
    tiff.Directory(100, 3, 0);
    tiff.Entry(100, 0, 0x0103, 3, 1, 6);
    // The image offset 9999 lies beyond the block while the length 100 is plausible, so only the
    // image offset is reported bad.
    tiff.Entry(100, 1, 0x0201, 4, 1, 9999);
    tiff.Entry(100, 2, 0x0202, 4, 1, 100);
    return tiff.Data();
}

QByteArray DirectoryLoopBlock()
{
    TiffWriter tiff(false);
    tiff.Directory(8, 2, 0);
    tiff.Entry(8, 0, 0x0112, 3, 1, 3);
    // The Exif pointer 8 is the main directory's own offset; the reader must report a bad IFD
    // offset instead of reading the same directory again.
    tiff.Entry(8, 1, 0x8769, 4, 1, 8);
    return tiff.Data();
}

QByteArray ExactLatitudeBlock(bool bigEndian)
{
    TiffWriter tiff(bigEndian);
    tiff.Directory(8, 1, 0);
    tiff.Entry(8, 0, 0x8825, 4, 1, 100);
    tiff.Directory(100, 2, 0);
    tiff.Entry(100, 0, 0x0001, 2, 2, 0);
    tiff.PutBytes(100 + 2 + 8, QByteArray("N\0", 2));
    tiff.Entry(100, 1, 0x0002, 5, 3, 300);
    // Three RATIONALs take 24 bytes, too many for the entry, so they sit in a data area at 300;
    // 47/1, 30/1 and 1530/100 give 47°, 30 minutes and 15.3 seconds.
    const quint32 values[] = {47, 1, 30, 1, 1530, 100};
    for (int i = 0; i < 6; ++i)
        tiff.Put32(300 + 4 * i, values[i]);
    return tiff.Data();
}

QByteArray ExactApertureBlock()
{
    TiffWriter tiff(false);
    tiff.Directory(8, 1, 0);
    tiff.Entry(8, 0, 0x8769, 4, 1, 100);
    tiff.Directory(100, 1, 0);
    // One RATIONAL of 497/100 at 300, so the expected text 4.97 comes from an exact fraction
    // written without exiftool.
    tiff.Entry(100, 0, 0x9202, 5, 1, 300);
    tiff.Put32(300, 497);
    tiff.Put32(304, 100);
    return tiff.Data();
}

} // namespace

// Slots run in declaration order after initTestCase; the temporary directory, the exiftool path
// and the thumbnail file are shared by all of them.
class TestContentInformation : public QObject {
    Q_OBJECT

private:
    // Holds every fixture file and is removed together with the test object.
    QTemporaryDir m_dir;
    // Path of a working exiftool, or empty, which makes every test that needs it skip instead of
    // fail.
    QString m_exiftool;
    // A 32 × 24 JPEG that exiftool arguments embed through the %THUMB% placeholder.
    QString m_thumbFile;
    // Counts fixtures so that each one gets a new file name.
    int m_fixture = 0;

    // A real JPEG written by Qt, its EXIF written by exiftool.
    QString ExiftoolFixture(QStringList args, bool bigEndian, const QImage &picture = QuarterImage(64, 48))
    {
        // exiftool edits the file in place, so each fixture needs its own file; the counter keeps
        // the names apart.
        const QString path = m_dir.filePath(QStringLiteral("fixture%1.jpg").arg(++m_fixture));
        if (!WriteFile(path, EncodeImage(picture, "JPEG")))
            return {};
        args.replaceInStrings(QStringLiteral("%THUMB%"), m_thumbFile);
        // The byte order goes first and -q, -overwrite_original and the path go last, so the
        // case's own arguments sit in between; -overwrite_original keeps exiftool from leaving a
        // backup copy beside the fixture.
        args.prepend(bigEndian ? QStringLiteral("-ExifByteOrder=MM") : QStringLiteral("-ExifByteOrder=II"));
        args << QStringLiteral("-q") << QStringLiteral("-overwrite_original") << path;
        bool ok = false;
        QByteArray errors;
        Run(m_exiftool, args, &ok, &errors);
        // On failure exiftool's error output is logged and an empty path is returned, which the
        // callers' QVERIFY then reports.
        if (!ok)
            qWarning() << "exiftool failed:" << errors;
        return ok ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Dates and decimal numbers in the rows follow the default locale, so the expected texts
        // need a fixed one; commaDecimalLocale changes it and puts it back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // An empty result here is what makes the exiftool tests skip.
        m_exiftool = FindWorkingProgram({QStringLiteral("exiftool"), QStringLiteral("/usr/bin/exiftool")},
                                        {QStringLiteral("-ver")});
        m_thumbFile = m_dir.filePath(QStringLiteral("thumb.jpg"));
        // Written once because several fixtures embed the same thumbnail.
        QVERIFY(WriteFile(m_thumbFile, EncodeImage(QuarterImage(32, 24), "JPEG")));
    }

    void exiftoolFixtureRows_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        // exiftool's ApertureValue takes an f-number and stores its APEX value, 2 × log2(N);
        // passing 2^(4.97/2) with 17 significant digits makes the stored value 4.97, which the row
        // must show as "4.97 ".
        const QString aperture = QString::number(std::pow(2.0, 4.97 / 2), 'g', 17);
        struct Case {
            const char *name;
            QStringList args;
            const char *caption;
            QString value;
        };
        // Arguments ending in #= write the number as given, bypassing exiftool's text conversion,
        // so a case can store values the reader must show as unrecognised, such as orientation 9.
        // The Flash values are bit fields: 25 is 16 + 8 + 1, fired with mode bits 11, auto; 7 is 4
        // + 2 + 1, fired with return bits 11, detected; 32 sets the no-flash-function bit.
        const QList<Case> cases{
            {"orientation 6", {QStringLiteral("-Orientation#=6")}, "Orientation", QStringLiteral("Rotate 90°")},
            {"orientation 9", {QStringLiteral("-Orientation#=9")}, "Orientation", QStringLiteral("<Unrecognised (9)>")},
            {"orientation 0 has no row", {QStringLiteral("-Orientation#=0")}, "Orientation", Absent},
            {"metering mode 255", {QStringLiteral("-MeteringMode#=255")}, "Metering mode", QStringLiteral("<Unrecognised (255)>")},
            {"metering mode 2", {QStringLiteral("-MeteringMode#=2")}, "Metering mode", QStringLiteral("Centre weighted average")},
            {"aperture 497/100", {QStringLiteral("-ApertureValue#=") + aperture}, "Aperture value", QStringLiteral("4.97 ")},
            {"GPS latitude", {QStringLiteral("-GPSLatitude=47 30 15.3"), QStringLiteral("-GPSLatitudeRef=N")},
             "GPS latitude", QStringLiteral("47°, 30 minutes and 15.3 seconds north")},
            {"GPS longitude west", {QStringLiteral("-GPSLongitude=19 2 30.5"), QStringLiteral("-GPSLongitudeRef=W")},
             "GPS longitude", QStringLiteral("19°, 2 minutes and 30.5 seconds west")},
            {"GPS altitude below sea level", {QStringLiteral("-GPSAltitude#=120.5"), QStringLiteral("-GPSAltitudeRef#=1")},
             "GPS altitude", QStringLiteral("120.5 metres below sea level")},
            {"GPS altitude odd reference", {QStringLiteral("-GPSAltitude#=3"), QStringLiteral("-GPSAltitudeRef#=7")},
             "GPS altitude", QStringLiteral("3 metres <Unrecognised (7)>")},
            {"GPS speed in knots", {QStringLiteral("-GPSSpeed#=12.5"), QStringLiteral("-GPSSpeedRef#=N")},
             "GPS speed", QStringLiteral("12.5 knots")},
            {"GPS status", {QStringLiteral("-GPSStatus#=A")}, "GPS status", QStringLiteral("Measurement active/in progress")},
            {"exposure time", {QStringLiteral("-ExposureTime#=0.004")}, "Exposure time", QStringLiteral("0.004 seconds")},
            {"shutter speed", {QStringLiteral("-ShutterSpeedValue#=0.004")}, "Shutter speed", QStringLiteral("4 milliseconds")},
            {"resolution in centimetres",
             {QStringLiteral("-XResolution=300"), QStringLiteral("-YResolution=150"), QStringLiteral("-ResolutionUnit#=3")},
             "Resolution", QStringLiteral("300 x 150 centimetres")},
            {"flash auto", {QStringLiteral("-EXIF:Flash#=25")}, "Flash mode", QStringLiteral("Auto")},
            {"flash fired", {QStringLiteral("-EXIF:Flash#=25")}, "Flash fired", QStringLiteral("Yes")},
            {"flash strobe detected", {QStringLiteral("-EXIF:Flash#=7")}, "Flash strobe light", QStringLiteral("Detected")},
            {"no flash function", {QStringLiteral("-EXIF:Flash#=32")}, "Flash present", QStringLiteral("No")},
            {"ISO speeds", {QStringLiteral("-ISO=100 200")}, "ISO speed rating(s)", QStringLiteral("100, 200")},
            {"user comment", {QStringLiteral("-UserComment=Hello studio")}, "Comments", QStringLiteral("Hello studio")},
            {"Windows author before artist", {QStringLiteral("-XPAuthor=Kovács Éva"), QStringLiteral("-Artist=Somebody")},
             "Author", QStringLiteral("Kovács Éva")},
            {"artist", {QStringLiteral("-Artist=Somebody")}, "Author", QStringLiteral("Somebody")},
            {"date/time original", {QStringLiteral("-DateTimeOriginal=2023:05:17 14:30:00")}, "Date/time original",
             QStringLiteral("Wednesday, May 17, 2023 at 2:30:00 PM")},
            {"exif version", {QStringLiteral("-ExifVersion=0221")}, "Exif version", QStringLiteral("2.21")},
            {"colour space 2 has no row", {QStringLiteral("-ColorSpace#=2")}, "Colour space", Absent},
            {"scene capture type", {QStringLiteral("-SceneCaptureType#=3")}, "Scene capture type", QStringLiteral("NightScene")},
            {"light source 255", {QStringLiteral("-LightSource#=255")}, "Light source", QStringLiteral("Other")},
            {"subject location", {QStringLiteral("-SubjectLocation=10 20")}, "Subject location", QStringLiteral("(10, 20)")},
            {"interoperability type", {QStringLiteral("-InteropIndex=R98")}, "Interoperability type", QStringLiteral("R98")},
            {"thumbnail orientation",
             {QStringLiteral("-ThumbnailImage<=%THUMB%"), QStringLiteral("-IFD1:Orientation#=8")},
             "Thumbnail orientation", QStringLiteral("Rotate 270°")},
        };
        // Each case runs once per byte order, so every rendering is checked on both little- and
        // big-endian blocks; the three-space indent of non-heading rows is added here instead of
        // in each case.
        for (const bool bigEndian : {false, true}) {
            for (const Case &c : cases) {
                QTest::addRow("%s, %s", c.name, bigEndian ? "big-endian" : "little-endian")
                    << c.args << bigEndian << QStringLiteral("   ") + QString::fromUtf8(c.caption) << c.value;
            }
        }
    }

    void exiftoolFixtureRows()
    {
        // Skips instead of failing when exiftool is missing, so the other tests still run.
        if (m_exiftool.isEmpty())
            QSKIP("exiftool (Debian libimage-exiftool-perl) is not installed");
        QFETCH(QStringList, args);
        QFETCH(bool, bigEndian);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        const QString path = ExiftoolFixture(args, bigEndian);
        QVERIFY(!path.isEmpty());
        const Rows rows = ContentInformationRows(path);
        QCOMPARE(ValueOf(rows, caption), value);
        // Every fixture also checks the Byte order row, which shows that exiftool honoured the
        // -ExifByteOrder argument.
        QCOMPARE(ValueOf(rows, QStringLiteral("   Byte order")),
                 bigEndian ? QStringLiteral("Motorola (big endian)") : QStringLiteral("Intel (small endian)"));
    }

    void sectionsInOrder()
    {
        if (m_exiftool.isEmpty())
            QSKIP("exiftool (Debian libimage-exiftool-perl) is not installed");
        // One fixture that reaches every directory: Make and Model for the main one, FNumber for
        // the Exif one, InteropIndex, a GPS latitude and an embedded thumbnail.
        const QString path = ExiftoolFixture({QStringLiteral("-Make=Brenmoor"), QStringLiteral("-Model=Studio One"),
                                              QStringLiteral("-FNumber=5.6"), QStringLiteral("-InteropIndex=R98"),
                                              QStringLiteral("-GPSLatitude=47 30 15.3"), QStringLiteral("-GPSLatitudeRef=N"),
                                              QStringLiteral("-ThumbnailImage<=%THUMB%")},
                                             false);
        QVERIFY(!path.isEmpty());
        const Rows rows = ContentInformationRows(path);
        QCOMPARE(Headings(rows), QStringList({QStringLiteral("General"), QStringLiteral("Main IFD"),
                                              QStringLiteral("Exif sub-IFD"), QStringLiteral("Interoperability sub-IFD"),
                                              QStringLiteral("GPS sub-IFD"), QStringLiteral("Thumbnail IFD")}));
        // The first four rows are fixed: the General heading, the byte order under it, then the
        // Main IFD heading with its Loaded cleanly row first.
        QCOMPARE(rows[0], (ContentInformationRow{QStringLiteral("General"), QString(), true}));
        QCOMPARE(rows[1], (ContentInformationRow{QStringLiteral("   Byte order"), QStringLiteral("Intel (small endian)"), false}));
        QCOMPARE(rows[2], (ContentInformationRow{QStringLiteral("Main IFD"), QString(), true}));
        QCOMPARE(rows[3], (ContentInformationRow{QStringLiteral("   Loaded cleanly"), QStringLiteral("Yes"), false}));
        // mid(1) skips General, which has no Loaded cleanly row; every directory heading must have
        // one saying Yes.
        for (const QString &section : Headings(rows).mid(1))
            QCOMPARE(LoadedCleanly(rows, section), QStringLiteral("Yes"));
        QVERIFY(rows.indexOf(ContentInformationRow{QStringLiteral("   Camera make"), QStringLiteral("Brenmoor"), false})
                < rows.indexOf(ContentInformationRow{QStringLiteral("   Camera model"), QStringLiteral("Studio One"), false}));
        QCOMPARE(ValueOf(rows, QStringLiteral("   F number")), QStringLiteral("5.6 "));
        QCOMPARE(ValueOf(rows, QStringLiteral("   Thumbnail resolution")), QStringLiteral("72 x 72 inches"));
        for (const ContentInformationRow &row : rows) {
            // Headings carry no value; every other row is indented by three spaces and has text,
            // so no empty row reaches the list.
            QVERIFY2(row.Heading ? row.Value.isEmpty() : row.Caption.startsWith(u"   ") && !row.Value.isEmpty(),
                     qPrintable(row.Caption));
        }
    }

    void filesWithoutExif_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("noExifRow");
        const QImage picture = QuarterImage(20, 10);
        QTest::newRow("JPEG without EXIF") << EncodeImage(picture, "JPEG") << QStringLiteral("plain.jpg") << true;
        const QByteArray jpeg = EncodeImage(picture, "JPEG");
        // The length 33 is given because the literal contains a zero byte after the XMP
        // identifier, where a plain C string would stop.
        const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33);
        QByteArray withXmp = jpeg.left(2) + QByteArray("\xff\xe1", 2);
        // An APP1 segment placed right after the start-of-image marker; its two length bytes count
        // themselves, so 33 + 2 = 35, under 256, and the high byte is 0.
        withXmp.append(char(0)).append(char(xmp.size() + 2)).append(xmp).append(jpeg.mid(2));
        QTest::newRow("JPEG with XMP only") << withXmp << QStringLiteral("xmp.jpg") << true;
        QTest::newRow("PNG") << EncodeImage(picture, "PNG") << QStringLiteral("picture.png") << false;
        QTest::newRow("text named .jpg") << QByteArray("not a picture") << QStringLiteral("text.jpg") << false;
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("empty.jpg") << false;
        // Damaged data leaves the list empty; a picture cut off in its image
        // data still has whole headers and simply no EXIF.
        TiffWriter tiff(false, 64);
        // The header and a one-entry directory take 8 + 2 + 12 + 4 = 26 of the 64 bytes.
        tiff.Directory(8, 1, 0);
        tiff.Entry(8, 0, 0x0112, 3, 1, 6);
        const QByteArray withExif = JpegWithExif(tiff.Data(), picture);
        // 40 bytes end inside the EXIF segment, so its declared length runs past the data:
        // damaged, not merely absent.
        QTest::newRow("EXIF segment cut off") << withExif.left(40) << QStringLiteral("cut.jpg") << false;
        QByteArray badHeader = withExif;
        // Replacing the little-endian mark leaves an APP1 segment whose block no longer starts
        // with a TIFF header.
        badHeader.replace(badHeader.indexOf("II*"), 3, "XX?");
        QTest::newRow("EXIF segment without a TIFF header") << badHeader << QStringLiteral("bad.jpg") << false;
        QTest::newRow("start of image only") << QByteArray("\xff\xd8", 2) << QStringLiteral("soi.jpg") << false;
        // Dropping the last 20 bytes removes only image data and the end marker; the segment
        // headers stay whole, so this is still a JPEG without EXIF.
        QTest::newRow("cut off in the picture data") << jpeg.left(jpeg.size() - 20) << QStringLiteral("short.jpg")
                                                     << true;
    }

    void filesWithoutExif()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(bool, noExifRow);
        const QString path = m_dir.filePath(name);
        QVERIFY(WriteFile(path, content));
        // The single heading means a readable JPEG without EXIF; an empty list means the file was
        // not read as a JPEG or its EXIF was damaged.
        const Rows expected = noExifRow ? Rows{{QStringLiteral("No Exif metadata found"), QString(), true}} : Rows{};
        QCOMPARE(ContentInformationRows(path), expected);
        // A path that does not exist gives an empty list as well; it is checked with every data
        // row.
        QCOMPARE(ContentInformationRows(m_dir.filePath(QStringLiteral("missing.jpg"))), Rows{});
    }

    void damagedDirectories_data()
    {
        QTest::addColumn<QByteArray>("tiff");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("loadedCleanly");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        // Each row names the section whose Loaded cleanly row must report the damage, and a row
        // from an intact part that must still be shown, so one bad directory never discards the
        // rest.
        QTest::newRow("Exif pointer beyond the block") << ExifPointerBeyondBlock() << QStringLiteral("Exif sub-IFD")
                                                       << QStringLiteral("No: bad IFD offset")
                                                       << QStringLiteral("   Camera make") << QStringLiteral("ABC");
        // The GPS version comes from the one entry that fits in the block.
        QTest::newRow("GPS directory counts more tags than fit") << GpsCountBeyondBlock() << QStringLiteral("GPS sub-IFD")
                                                                 << QStringLiteral("No: bad tag count")
                                                                 << QStringLiteral("   GPS version") << QStringLiteral("2.20");
        QTest::newRow("tag of unknown type") << UnknownTypeBlock() << QStringLiteral("Main IFD")
                                             << QStringLiteral("No: one or more bad tag headers")
                                             << QStringLiteral("   Camera make") << QStringLiteral("ABC");
        QTest::newRow("tag data beyond the block") << DataBeyondBlock() << QStringLiteral("Main IFD")
                                                   << QStringLiteral("No: one or more bad tag headers")
                                                   << QStringLiteral("   Orientation") << QStringLiteral("Rotate 90°");
        QTest::newRow("thumbnail beyond the block") << ThumbnailBeyondBlock() << QStringLiteral("Thumbnail IFD")
                                                    << QStringLiteral("No: bad image offset")
                                                    << QStringLiteral("   Orientation") << QStringLiteral("Normal");
        QTest::newRow("directory loop") << DirectoryLoopBlock() << QStringLiteral("Exif sub-IFD")
                                        << QStringLiteral("No: bad IFD offset")
                                        << QStringLiteral("   Orientation") << QStringLiteral("Rotate 180°");
        // The last two rows are undamaged controls: exact rationals must give exact decimals and a
        // plain Yes.
        QTest::newRow("exact latitude, big-endian") << ExactLatitudeBlock(true) << QStringLiteral("GPS sub-IFD")
                                                    << QStringLiteral("Yes") << QStringLiteral("   GPS latitude")
                                                    << QStringLiteral("47°, 30 minutes and 15.3 seconds north");
        QTest::newRow("exact aperture") << ExactApertureBlock() << QStringLiteral("Exif sub-IFD") << QStringLiteral("Yes")
                                        << QStringLiteral("   Aperture value") << QStringLiteral("4.97 ");
    }

    void damagedDirectories()
    {
        QFETCH(QByteArray, tiff);
        QFETCH(QString, section);
        QFETCH(QString, loadedCleanly);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        const QString path = m_dir.filePath(QStringLiteral("damaged.jpg"));
        QVERIFY(WriteFile(path, JpegWithExif(tiff)));
        const Rows rows = ContentInformationRows(path);
        QCOMPARE(LoadedCleanly(rows, section), loadedCleanly);
        QCOMPARE(ValueOf(rows, caption), value);
        QVERIFY(!QImage(path).isNull()); // the fixture is a real picture
    }

    void problemsAreJoinedWithCommas()
    {
        TiffWriter tiff(false, 8 + 2 + 12 * 2);
        // 34 bytes hold the header, the count and exactly two entries with no room for the next
        // pointer; the count now says 9, and entry 1 has the unknown type 77, so both problems
        // arise in one directory.
        tiff.Put16(8, 9);
        tiff.Entry(8, 0, 0x0112, 3, 1, 6);
        tiff.Entry(8, 1, 0x0110, 77, 1, 0);
        ExifData exif;
        // Loading still succeeds: damage is recorded per directory, not as a failed load.
        QVERIFY(exif.LoadFromTiff(tiff.Data()));
        const Rows rows = ContentInformationRows(exif);
        // Both problems share one value, count first, then headers, joined by a comma and a space.
        QCOMPARE(LoadedCleanly(rows, QStringLiteral("Main IFD")),
                 QStringLiteral("No: bad tag count, one or more bad tag headers"));
    }

    void commaDecimalLocale()
    {
        // German uses a decimal comma; the rows must be built while it is the default.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ExifData latitude;
        QVERIFY(latitude.LoadFromTiff(ExactLatitudeBlock(false)));
        ExifData aperture;
        QVERIFY(aperture.LoadFromTiff(ExactApertureBlock()));
        const Rows latitudeRows = ContentInformationRows(latitude);
        const Rows apertureRows = ContentInformationRows(aperture);
        // Restored before comparing, because a failing QCOMPARE returns at once and would leave
        // German in place for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(ValueOf(latitudeRows, QStringLiteral("   GPS latitude")),
                 QStringLiteral("47°, 30 minutes and 15,3 seconds north"));
        QCOMPARE(ValueOf(apertureRows, QStringLiteral("   Aperture value")), QStringLiteral("4,97 "));
    }

    // Each damaged block read from a JPEG cut at every length and with
    // every byte flipped. The whole APP1 segment gives exactly the
    // directories below, whatever follows it; less of it gives no EXIF.
    // Flipping a byte that no directory, value or pointer uses changes
    // nothing; flipping the byte order mark makes it no TIFF block at all.
    void truncatedAndMaliciousBlocks_data()
    {
        // The unused ranges follow from the layouts: two main entries end at 8 + 2 + 24 + 4 = 38,
        // one at 26; three thumbnail entries at 100 end at 142; two GPS entries end at 130 and the
        // rationals at 300 end at 324. Value bytes appear as stored, so 9999 little-endian is
        // 0f270000 and 1530 big-endian is 000005fa.
        QTest::addColumn<QByteArray>("tiff");
        QTest::addColumn<QStringList>("read"); // per directory: tag=value bytes, then its load problems
        QTest::addColumn<QList<int>>("unused"); // byte ranges [from, to) of the block that nothing reads

        // Little-endian; Make "ABC" in its entry, the Exif pointer 5000 beyond the 512 bytes.
        QTest::newRow("Exif pointer beyond the block")
            << ExifPointerBeyondBlock()
            << QStringList{QStringLiteral("Main: 010f=41424300 8769=88130000"), QStringLiteral("Exif: bad IFD offset")}
            << QList<int>{38, 512};
        // Big-endian, 118 bytes; the GPS directory at 100 claims 500 tags, one fits.
        QTest::newRow("GPS directory counts more tags than fit")
            << GpsCountBeyondBlock()
            << QStringList{QStringLiteral("Main: 8825=00000064"), QStringLiteral("GPS: 0000=02020000 bad tag count")}
            << QList<int>{26, 100};
        // The thumbnail directory at 100 places its image at 9999.
        QTest::newRow("thumbnail beyond the block")
            << ThumbnailBeyondBlock()
            << QStringList{QStringLiteral("Main: 0112=0100"),
                           QStringLiteral("Thumbnail: 0103=0600 0201=0f270000 0202=64000000 bad image offset")}
            << QList<int>{26, 100, 142, 512};
        // Big-endian GPS at 100: "N" and 47/1, 30/1, 1530/100 at 300.
        QTest::newRow("exact latitude, big-endian")
            << ExactLatitudeBlock(true)
            << QStringList{QStringLiteral("Main: 8825=00000064"),
                           QStringLiteral("GPS: 0001=4e00 0002=0000002f000000010000001e00000001000005fa00000064")}
            << QList<int>{26, 100, 130, 300, 324, 512};
        // The Exif pointer points back at the main directory.
        QTest::newRow("directory loop")
            << DirectoryLoopBlock()
            << QStringList{QStringLiteral("Main: 0112=0300 8769=08000000"), QStringLiteral("Exif: bad IFD offset")}
            << QList<int>{38, 512};
    }

    void truncatedAndMaliciousBlocks()
    {
        QFETCH(QByteArray, tiff);
        QFETCH(QStringList, read);
        QFETCH(QList<int>, unused);

        const QByteArray jpeg = JpegWithExif(tiff);
        // Start of image, marker and length, "Exif" and two zeros, the block.
        const qsizetype wholeSegment = 2 + 4 + 6 + tiff.size();
        // Every prefix from 0 bytes to the whole file: under 2 bytes there is no start-of-image
        // marker, any cut inside the APP1 segment loses the EXIF, and once the segment is complete
        // the result must not depend on how much picture follows.
        for (qsizetype length = 0; length <= jpeg.size(); ++length) {
            ExifData exif;
            const ExifData::LoadResult result = exif.LoadFromJpegData(jpeg.left(length));
            const ExifData::LoadResult expected = length < 2              ? ExifData::LoadResult::NotJpeg
                                                  : length < wholeSegment ? ExifData::LoadResult::NoExif
                                                                          : ExifData::LoadResult::Loaded;
            QCOMPARE(result, expected);
            if (result == ExifData::LoadResult::Loaded) {
                QCOMPARE(Describe(exif), read);
                // A block that loads must always give at least one row.
                QVERIFY(!ContentInformationRows(exif).isEmpty());
            }
        }

        // Each byte of the block is inverted in turn, one at a time, on a fresh copy.
        for (qsizetype at = 0; at < tiff.size(); ++at) {
            QByteArray flipped = tiff;
            flipped[at] = char(~flipped[at]);
            ExifData exif;
            const bool loaded = exif.LoadFromTiff(flipped);
            // Only inverting byte 0 or 1, the byte-order mark, may stop the block loading; any
            // other flip must still load, whatever it does to counts, types or offsets.
            QCOMPARE(loaded, at > 1);
            if (!loaded)
                continue;
            for (const ExifDirectoryKind kind : AllDirectories) {
                // Whatever a flip does to a count or type, each kept tag must hold exactly count ×
                // type size bytes, never fewer or more.
                for (const ExifTag &tag : exif.Directory(kind).Tags)
                    QCOMPARE(tag.Raw.size(), qsizetype(tag.Count) * TypeBytes(tag.Type));
            }
            // Called for its side only: building rows from any flipped block must complete.
            ContentInformationRows(exif);
            // unused holds [from, to) pairs; a flip inside any of them must leave the description
            // exactly as unflipped.
            for (qsizetype range = 0; range + 1 < unused.size(); range += 2) {
                if (at >= unused[range] && at < unused[range + 1])
                    QCOMPARE(Describe(exif), read);
            }
        }
    }

    void exifThumbnailIsTurnedByItsOwnOrientation()
    {
        if (m_exiftool.isEmpty())
            QSKIP("exiftool (Debian libimage-exiftool-perl) is not installed");
        // The main image says 3 but the thumbnail directory says 6, and the thumbnail must follow
        // its own value.
        const QString path = ExiftoolFixture({QStringLiteral("-Orientation#=3"), QStringLiteral("-ThumbnailImage<=%THUMB%"),
                                              QStringLiteral("-IFD1:Orientation#=6")},
                                             true);
        QVERIFY(!path.isEmpty());
        QImage thumbnail;
        QVERIFY(GetExifThumbnail(path, thumbnail));
        // The embedded thumbnail is 32 × 24; a quarter turn swaps that to 24 × 32, while
        // orientation 3 would have kept 32 × 24.
        QCOMPARE(thumbnail.size(), QSize(24, 32));
        // The result is ARGB32 whatever format the JPEG decoded to.
        QCOMPARE(thumbnail.format(), QImage::Format_ARGB32);
        // Turned 90° clockwise: the bottom-left quarter (blue) is now at the top left.
        QVERIFY(SameColour(thumbnail.pixel(3, 3), Qt::blue));
        // Each probe sits a few pixels inside its quarter, away from the blurred borders between
        // colours.
        QVERIFY(SameColour(thumbnail.pixel(20, 3), Qt::red));
        QVERIFY(SameColour(thumbnail.pixel(20, 28), Qt::green));
        QVERIFY(SameColour(thumbnail.pixel(3, 28), Qt::yellow));
    }

    void filesWithoutExifThumbnail()
    {
        QImage thumbnail;
        const QString plain = m_dir.filePath(QStringLiteral("nothumb.jpg"));
        QVERIFY(WriteFile(plain, EncodeImage(QuarterImage(8, 8), "JPEG")));
        // A JPEG without EXIF, a thumbnail whose offset lies outside the block and a missing file
        // all return false.
        QVERIFY(!GetExifThumbnail(plain, thumbnail));
        const QString damaged = m_dir.filePath(QStringLiteral("badthumb.jpg"));
        QVERIFY(WriteFile(damaged, JpegWithExif(ThumbnailBeyondBlock())));
        QVERIFY(!GetExifThumbnail(damaged, thumbnail));
        QVERIFY(!GetExifThumbnail(m_dir.filePath(QStringLiteral("missing.jpg")), thumbnail));
        // None of the failed calls wrote into the output image.
        QVERIFY(thumbnail.isNull());
    }

    void orientationTransforms_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QStringList>("expected"); // rows of the result, one letter a pixel
        // Values outside 1 to 8, 0 and 9 here, return the image unchanged.
        QTest::newRow("0 leaves it") << 0 << QStringList{QStringLiteral("ABC"), QStringLiteral("DEF")};
        QTest::newRow("1 normal") << 1 << QStringList{QStringLiteral("ABC"), QStringLiteral("DEF")};
        QTest::newRow("2 mirror left-right") << 2 << QStringList{QStringLiteral("CBA"), QStringLiteral("FED")};
        QTest::newRow("3 rotate 180") << 3 << QStringList{QStringLiteral("FED"), QStringLiteral("CBA")};
        QTest::newRow("4 mirror top-bottom") << 4 << QStringList{QStringLiteral("DEF"), QStringLiteral("ABC")};
        QTest::newRow("5 mirror, rotate 270") << 5 << QStringList{QStringLiteral("AD"), QStringLiteral("BE"), QStringLiteral("CF")};
        QTest::newRow("6 rotate 90") << 6 << QStringList{QStringLiteral("DA"), QStringLiteral("EB"), QStringLiteral("FC")};
        QTest::newRow("7 mirror, rotate 90") << 7 << QStringList{QStringLiteral("FC"), QStringLiteral("EB"), QStringLiteral("DA")};
        QTest::newRow("8 rotate 270") << 8 << QStringList{QStringLiteral("CF"), QStringLiteral("BE"), QStringLiteral("AD")};
        QTest::newRow("9 leaves it") << 9 << QStringList{QStringLiteral("ABC"), QStringLiteral("DEF")};
    }

    void orientationTransforms()
    {
        QFETCH(int, orientation);
        QFETCH(QStringList, expected);
        // Each letter maps to its own red level, 10 for A up to 60 for F, so every pixel shows
        // where it came from without any compression loss.
        const auto colourOf = [](QChar letter) { return qRgb(10 * (letter.unicode() - 'A' + 1), 0, 0); };
        QImage image(3, 2, QImage::Format_ARGB32);
        const QString letters = QStringLiteral("ABCDEF");
        // Fills the 3 × 2 image row by row: ABC on top, DEF below.
        for (int i = 0; i < 6; ++i)
            image.setPixel(i % 3, i / 3, colourOf(letters[i]));
        // For 5 to 8 width and height swap; 6 turns a quarter clockwise, so the left column read
        // upward, D then A, becomes the top row DA.
        const QImage result = ApplyExifOrientation(image, orientation);
        QCOMPARE(result.height(), expected.size());
        QCOMPARE(result.width(), expected[0].size());
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x)
                QCOMPARE(result.pixel(x, y), colourOf(expected[y][x]));
        }
    }
};

KALVORA_TEST_MAIN(TestContentInformation)
#include "tst_ContentInformation.moc"
