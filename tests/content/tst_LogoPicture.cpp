/*
 * Tests for ReadLogoPicture check three outcomes. A file may come back byte for byte, be decoded
 * and re-encoded as JPEG or PNG, or be refused with a LogoPicture::Problem. Where scaling happens,
 * the expected results are 770 pixels across the longer side. Helpers in the anonymous namespace
 * build inputs in memory: seeded noise for a large photo that compresses badly, a transparent
 * disc, a PNG whose header claims an enormous picture, and an uncompressed TIFF. decodedSize
 * checks the stored bytes by decoding them again. All files go into one temporary folder kept for
 * the whole class, and initTestCase loads FreeImage before any test runs.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/FreeImageLoader.h"
#include "content/LogoPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

using namespace contenttest;
using namespace Qt::Literals::StringLiterals;

// Lets LogoPicture::Problem be a QTest data column and be fetched and compared with QCOMPARE.
Q_DECLARE_METATYPE(LogoPicture::Problem)

namespace {

// The smallest GIF: one white pixel.
const QByteArray onePixelGif = QByteArray::fromHex(
    "474946383961010001008000 00ffffff000000 21f90401000000002c00000000010001000002024401003b");

// Seed 7 makes the pixels the same on every run. Random colours keep JPEG from compressing well,
// which is how the 4000 x 3000 photo below passes 4 MiB. The alpha byte is forced to 0xff so every
// pixel is opaque.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

// The corners stay fully transparent and the centre is opaque; transparentPictureStaysTransparent
// samples exactly those two places after scaling.
QImage transparentDisc(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::darkBlue);
    painter.drawEllipse(0, 0, side, side);
    return image;
}

// Builds one PNG chunk. The big-endian length counts only the data, while the CRC-32 covers the
// type and the data but not the length.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray body = QByteArray(type) + data;
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    return length + body + crc;
}

// A PNG whose header claims a picture of width x height.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The last three header bytes (compression, filter, interlace) stay 0.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    // The IDAT holds only 64 compressed zero bytes, far fewer than 30000 x 30000 pixels need. Only
    // a check of the header's dimensions can therefore give TooLarge instead of NotAPicture.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", Zlib(QByteArray(64, '\0'))) +
           chunk("IEND", {});
}

// An uncompressed 4 x 2 RGB TIFF, which Qt does not read here but FreeImage does.
QByteArray smallTiff()
{
    TiffWriter tiff(false, 256);
    const int directory = 8;
    // The directory sits at offset 8 with nine entries, listed below in ascending tag order.
    tiff.Directory(directory, 9, 0);
    const int bitsAt = 200;
    const int pixelsAt = 208;
    tiff.Entry(directory, 0, 256, 3, 1, 4);        // width
    tiff.Entry(directory, 1, 257, 3, 1, 2);        // height
    // Three 16-bit values do not fit in the entry itself, so the entry points to bitsAt, where the
    // loop below writes 8, 8, 8.
    tiff.Entry(directory, 2, 258, 3, 3, bitsAt);   // bits per sample
    tiff.Entry(directory, 3, 259, 3, 1, 1);        // no compression
    tiff.Entry(directory, 4, 262, 3, 1, 2);        // RGB
    tiff.Entry(directory, 5, 273, 4, 1, pixelsAt); // strip offset
    tiff.Entry(directory, 6, 277, 3, 1, 3);        // samples per pixel
    tiff.Entry(directory, 7, 278, 3, 1, 2);        // rows per strip
    tiff.Entry(directory, 8, 279, 4, 1, 24);       // strip bytes
    for (int i = 0; i < 3; ++i)
        tiff.Put16(bitsAt + 2 * i, 8);
    QByteArray pixels;
    // 4 x 2 pixels of three bytes each make the 24 bytes the strip-bytes entry declares. Every
    // pixel gets the same colour, which is checked at (1, 1) later.
    for (int i = 0; i < 8; ++i)
        pixels += QByteArray::fromHex("c02010");
    tiff.PutBytes(pixelsAt, pixels);
    return tiff.Data();
}

QSize decodedSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // A buffer that cannot be decoded yields a null image with an invalid size, so a comparison
    // with a real size fails instead of crashing.
    return QImageReader(&buffer).read().size();
}

} // namespace

// Picture files made ready to be the studio's logo: small ones kept as they
// are, large ones or other formats brought to the size the printout uses,
// anything else refused.
class TestLogoPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void smallPictureIsKeptByteForByte_data();
    void smallPictureIsKeptByteForByte();
    void largePhotoIsScaledDownToThePrintoutSize();
    void widePictureOfFewBytesIsScaledDownToo();
    void transparentPictureStaysTransparent();
    void contentOtherThanTheExtensionIsConverted();
    void drawingIsRendered();
    void pictureOnlyFreeImageReadsIsConverted();
    void unusableFiles_data();
    void unusableFiles();

private:
    QString write(const QString &name, const QByteArray &bytes);

    // One folder serves all tests, so files written under the same name replace each other.
    QTemporaryDir m_folder;
};

void TestLogoPicture::initTestCase()
{
    QVERIFY(m_folder.isValid());
    LoadFreeImageLibrary();
}

QString TestLogoPicture::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(name);
    WriteFile(path, bytes);
    return path;
}

void TestLogoPicture::smallPictureIsKeptByteForByte_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mimeType");
    const QImage picture = QuarterImage(300, 200);
    QTest::newRow("png") << u"logo.png"_s << EncodeImage(picture, "png") << u"image/png"_s;
    // The upper-case extension and the image/bitmap type must still lead to the bytes being kept
    // unchanged.
    QTest::newRow("bmp") << u"logo.BMP"_s << EncodeImage(picture, "bmp") << u"image/bitmap"_s;
    QTest::newRow("jpeg") << u"logo.jpeg"_s << EncodeImage(picture, "jpeg") << u"image/jpeg"_s;
    QTest::newRow("gif") << u"logo.gif"_s << onePixelGif << u"image/gif"_s;
}

void TestLogoPicture::smallPictureIsKeptByteForByte()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mimeType);
    const LogoPicture logo = ReadLogoPicture(write(name, bytes), mimeType);
    QVERIFY(logo.isValid());
    QCOMPARE(logo.Picture, bytes);
    QCOMPARE(logo.MIMEType, mimeType);
    QVERIFY(!logo.Image.isNull());
}

void TestLogoPicture::largePhotoIsScaledDownToThePrintoutSize()
{
    const QByteArray photo = EncodeImage(noise(4000, 3000), "jpeg", 95);
    // Guards the premise that the input is over 4 MiB, so the result being under 1 MiB below shows
    // the picture was re-encoded, not copied.
    QVERIFY(photo.size() > 4 * 1024 * 1024);
    const LogoPicture logo = ReadLogoPicture(write(u"photo.jpg"_s, photo), u"image/jpeg"_s);
    QVERIFY(logo.isValid());
    QCOMPARE(logo.MIMEType, u"image/jpeg"_s);
    // 3000 × 770 / 4000 = 577.5, and the expected height is 577. Both the stored bytes and the
    // in-memory Image must have this size.
    QCOMPARE(decodedSize(logo.Picture), QSize(770, 577));
    QCOMPARE(logo.Image.size(), QSize(770, 577));
    QVERIFY2(logo.Picture.size() < 1024 * 1024, qPrintable(QString::number(logo.Picture.size())));
}

void TestLogoPicture::widePictureOfFewBytesIsScaledDownToo()
{
    QImage banner(4000, 400, QImage::Format_RGB32);
    banner.fill(Qt::darkRed);
    const QByteArray bytes = EncodeImage(banner, "png", 0);
    // The file stays under KeptFileBytes, so only the 4000-pixel width can make the reader scale
    // it: 400 × 770 / 4000 = 77.
    QVERIFY(bytes.size() < LogoPicture::KeptFileBytes);
    const LogoPicture logo = ReadLogoPicture(write(u"banner.png"_s, bytes), u"image/png"_s);
    QVERIFY(logo.isValid());
    QCOMPARE(logo.MIMEType, u"image/jpeg"_s); // nothing transparent in it
    QCOMPARE(decodedSize(logo.Picture), QSize(770, 77));
}

void TestLogoPicture::transparentPictureStaysTransparent()
{
    const LogoPicture logo =
        ReadLogoPicture(write(u"disc.png"_s, EncodeImage(transparentDisc(3000), "png")), u"image/png"_s);
    QVERIFY(logo.isValid());
    // The alpha channel keeps PNG as the output type, where the opaque banner above became JPEG.
    QCOMPARE(logo.MIMEType, u"image/png"_s);
    QBuffer buffer;
    buffer.setData(logo.Picture);
    buffer.open(QIODevice::ReadOnly);
    const QImage stored = QImageReader(&buffer).read();
    QCOMPARE(stored.size(), QSize(770, 770));
    QCOMPARE(qAlpha(stored.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(stored.pixel(385, 385)), 255);
}

void TestLogoPicture::contentOtherThanTheExtensionIsConverted()
{
    const LogoPicture logo =
        ReadLogoPicture(write(u"really-a-png.jpg"_s, EncodeImage(QuarterImage(300, 200), "png")), u"image/jpeg"_s);
    QVERIFY(logo.isValid());
    QCOMPARE(logo.MIMEType, u"image/jpeg"_s);
    // Confirms that the file named .jpg really holds PNG data. At 300 x 200 the picture is small,
    // so the conversion comes from content and type disagreeing, not from size.
    QCOMPARE(QImageReader::imageFormat(m_folder.filePath(u"really-a-png.jpg"_s)), QByteArray("png"));
    QBuffer buffer;
    buffer.setData(logo.Picture);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(QImageReader(&buffer).format(), QByteArray("jpeg"));
}

void TestLogoPicture::drawingIsRendered()
{
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("Qt's SVG reader is not installed");
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                           "<rect x='10' y='10' width='180' height='80' fill='green'/></svg>";
    // An empty MIME type leaves the reader to tell the format from the file itself.
    const LogoPicture logo = ReadLogoPicture(write(u"logo.svg"_s, svg), QString());
    QVERIFY(logo.isValid());
    QCOMPARE(logo.MIMEType, u"image/png"_s);
    // Not scaled: the drawing is rendered at its declared 200 x 100 and stored as PNG.
    QCOMPARE(decodedSize(logo.Picture), QSize(200, 100));
}

void TestLogoPicture::pictureOnlyFreeImageReadsIsConverted()
{
    if (!FreeImageAvailable())
        QSKIP("FreeImage is not installed");
    const QString file = write(u"logo.tif"_s, smallTiff());
    const LogoPicture logo = ReadLogoPicture(file, QString());
    QVERIFY(logo.isValid());
    QCOMPARE(logo.MIMEType, u"image/jpeg"_s);
    // The 4 x 2 size is kept because the picture is small. The tolerance of 8 per channel allows
    // for JPEG loss around the written red 0xc0 and green 0x20.
    QCOMPARE(logo.Image.size(), QSize(4, 2));
    const QRgb pixel = logo.Image.pixel(1, 1);
    QVERIFY2(qAbs(qRed(pixel) - 0xc0) < 8 && qAbs(qGreen(pixel) - 0x20) < 8, qPrintable(QString::number(pixel, 16)));
}

void TestLogoPicture::unusableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LogoPicture::Problem>("problem");
    const QImage picture = QuarterImage(300, 200);
    const QByteArray jpeg = EncodeImage(picture, "jpeg");
    const QByteArray png = EncodeImage(picture, "png");
    const QByteArray bmp = EncodeImage(picture, "bmp");
    // Every bad file keeps a picture extension, so the refusal has to come from the content.
    QTest::newRow("text") << u"notes.png"_s << QByteArray("Thank you for your purchase.\n")
                          << LogoPicture::Problem::NotAPicture;
    QTest::newRow("empty") << u"empty.jpg"_s << QByteArray() << LogoPicture::Problem::NotAPicture;
    QTest::newRow("JPEG cut in half") << u"cut.jpg"_s << jpeg.left(jpeg.size() / 2)
                                      << LogoPicture::Problem::NotAPicture;
    QTest::newRow("PNG cut in half") << u"cut.png"_s << png.left(png.size() / 2) << LogoPicture::Problem::NotAPicture;
    QTest::newRow("bitmap cut in half") << u"cut.bmp"_s << bmp.left(bmp.size() / 2)
                                        << LogoPicture::Problem::NotAPicture;
    QTest::newRow("GIF without its end") << u"cut.gif"_s << onePixelGif.chopped(1)
                                         << LogoPicture::Problem::NotAPicture;
    QTest::newRow("30000 x 30000 pixels") << u"huge.png"_s << pngHeaderOnly(30000, 30000)
                                          << LogoPicture::Problem::TooLarge;
    // The empty name marks the one row where nothing is written and a path that never exists is
    // read instead.
    QTest::newRow("no such file") << QString() << QByteArray() << LogoPicture::Problem::Missing;
}

void TestLogoPicture::unusableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(LogoPicture::Problem, problem);
    const QString file = name.isEmpty() ? m_folder.filePath(u"missing.png"_s) : write(name, bytes);
    // The same image/png type is passed for every row, whatever the file's extension.
    const LogoPicture logo = ReadLogoPicture(file, u"image/png"_s);
    QCOMPARE(logo.problem, problem);
    QVERIFY(logo.Picture.isEmpty());
    // Every Problem value used here must map to a message for the user.
    QVERIFY(!LogoProblemText(problem, file).isEmpty());
}

KALVORA_TEST_GUI_MAIN(TestLogoPicture)
#include "tst_LogoPicture.moc"
