/*
 * Tests the picture pipeline: fitting pictures into a fixed thumbnail box, Lanczos resampling,
 * caption bitmaps, cached thumbnail lookup and the optional FreeImage loader. The helpers below
 * build synthetic pictures and measure the results, and files written by the test slots go into a
 * temporary directory that lasts for the whole run. Qt Test runs the private slots in declaration
 * order, and the FreeImage slots call LoadFreeImageLibrary themselves, so each one skips rather
 * than fails when the library is missing. withoutFreeImage runs last and leaves the loader
 * unloaded.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/FreeImageLoader.h"
#include "content/LanczosResampler.h"
#include "content/ThumbDatabase.h"
#include "content/ThumbnailImages.h"
#include "content/ThumbnailLookup.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace contenttest;

namespace {

// Per-channel comparison that includes alpha. Every one of the four channels must lie within the
// tolerance, so an opaque pixel never matches a translucent one.
bool Near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
           && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance
           && std::abs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

// One-pixel checkerboard: a pixel is white when x + y is odd and black when it is even, so (0,0)
// is black. Its average is about 127.5, which is what a filtering shrink should produce.
QImage Checkerboard(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return image;
}

// Pixels that differ from the background, as a bounding box.
QRect ChangedArea(const QImage &image, QRgb background, int *darkest = nullptr)
{
    // Grows by uniting 1x1 rectangles, so it stays a null, empty QRect when no pixel differs from
    // the background.
    QRect area;
    // Stays 255 when nothing differs, so a caller reading darkest should first check that the area
    // is not empty.
    int minimum = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != background) {
                area |= QRect(x, y, 1, 1);
                minimum = std::min({minimum, qRed(pixel), qGreen(pixel), qBlue(pixel)});
            }
        }
    }
    if (darkest)
        *darkest = minimum;
    return area;
}

} // namespace

class TestContentImaging : public QObject {
    Q_OBJECT

private:
    // One directory serves every slot and data row, so rows that reuse a file name overwrite the
    // previous file.
    QTemporaryDir m_dir;

    // Returns an empty path when the write fails. The callers pass it straight on, so the loading
    // call fails instead of the test stopping here.
    QString Save(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        return WriteFile(path, data) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fitRectangle_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("expected");
        // Each row fits the source into 160x120 keeping its aspect. For example, 300x100 scales by
        // 160/300 to 160x53.3, the rows expect 53, and the band sits at y = (120-53)/2 = 33. For
        // 100x300 the scale is 0.4, giving 40 wide at x = 60.
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QRect(0, 0, 160, 120);
        // A 100x50 picture keeps its size and is only centred: (160-100)/2 = 30 and (120-50)/2 =
        // 35.
        QTest::newRow("smaller: never enlarged") << QSize(100, 50) << QRect(30, 35, 100, 50);
        QTest::newRow("wide") << QSize(300, 100) << QRect(0, 33, 160, 53);
        QTest::newRow("tall") << QSize(100, 300) << QRect(60, 0, 40, 120);
        QTest::newRow("as wide, lower") << QSize(160, 60) << QRect(0, 30, 160, 60);
        // 170x10 scales by 160/170 to a height of 9.4. The row expects 9 at y = (120-9)/2 = 55, so
        // fractions are dropped both in the size and in the offset.
        QTest::newRow("slightly wider") << QSize(170, 10) << QRect(0, 55, 160, 9);
        // The height 10000x1 scales to is far below one pixel, yet the row expects 1 pixel at y =
        // 59, so the height is held at one pixel.
        QTest::newRow("a line stays visible") << QSize(10000, 1) << QRect(0, 59, 160, 1);
        QTest::newRow("exact size") << QSize(160, 120) << QRect(0, 0, 160, 120);
    }

    void fitRectangle()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, expected);
        QCOMPARE(FitRectangle(source, 160, 120), expected);
    }

    // Every pixel is compared exactly, so a flat colour must come through the resampling
    // unchanged, even at the band's border with the fill.
    void fitBitmapToSizeKeepsFlatColoursAndFill()
    {
        QImage flat(400, 133, QImage::Format_RGB32);
        flat.fill(qRgb(200, 100, 50));
        const QImage result = FitBitmapToSize(flat, 160, 120, Qt::magenta);
        QCOMPARE(result.size(), QSize(160, 120));
        // ARGB32 is expected even though the source is RGB32.
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        const QRect inside = FitRectangle(flat.size(), 160, 120);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const QRgb expected = inside.contains(x, y) ? qRgb(200, 100, 50) : QColor(Qt::magenta).rgb();
                QCOMPARE(result.pixel(x, y), expected);
            }
        }
    }

    void fitBitmapToSizeFiltersWhenShrinking_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::newRow("three times") << QSize(480, 360);
        QTest::newRow("nine times (odd blocks first)") << QSize(1440, 1080);
        QTest::newRow("ten times") << QSize(1600, 1200);
        QTest::newRow("4000 x 3000") << QSize(4000, 3000);
    }

    void fitBitmapToSizeFiltersWhenShrinking()
    {
        // A one-pixel checkerboard averages to grey; dropping pixels would
        // leave black and white.
        QFETCH(QSize, source);
        const QImage result = FitBitmapToSize(Checkerboard(source.width(), source.height()), 160, 120, Qt::red);
        // Two rows and columns at each border are left out of the grey check. Only the interior
        // has to average to 128 within 6 per channel.
        for (int y = 2; y < 118; ++y) {
            for (int x = 2; x < 158; ++x)
                QVERIFY2(Near(result.pixel(x, y), qRgb(128, 128, 128), 6), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        // The picture's own layout survives the two stages.
        const QImage quarters = FitBitmapToSize(QuarterImage(source.width(), source.height()), 160, 120, Qt::black);
        // Points three pixels inside each corner, one in each quarter of the 160x120 result, so
        // every source size must place the four colours in the right quarters.
        for (const QPoint &corner : {QPoint(3, 3), QPoint(156, 3), QPoint(3, 116), QPoint(156, 116)}) {
            const QColor expected = corner.x() < 80 ? (corner.y() < 60 ? Qt::red : Qt::blue)
                                                    : (corner.y() < 60 ? Qt::green : Qt::yellow);
            QVERIFY(Near(quarters.pixel(corner), expected.rgb(), 2));
        }
    }

    // Samples the centre of each quarter of the 160x120 result. The quarters of an 800x600 source
    // map exactly onto these 80x60 blocks.
    void fitBitmapToSizeKeepsPictureLayout()
    {
        const QImage result = FitBitmapToSize(QuarterImage(800, 600), 160, 120, Qt::black);
        QVERIFY(Near(result.pixel(40, 30), qRgb(255, 0, 0), 2));
        QVERIFY(Near(result.pixel(120, 30), qRgb(0, 255, 0), 2));
        QVERIFY(Near(result.pixel(40, 90), qRgb(0, 0, 255), 2));
        QVERIFY(Near(result.pixel(120, 90), qRgb(255, 255, 0), 2));
    }

    void smallPicturesAreCopiedUnscaled()
    {
        const QImage source = Checkerboard(100, 50);
        const QImage result = FitBitmapToSize(source, 160, 120, Qt::blue);
        // The 100x50 source sits at (30,35) pixel for pixel, after only a format conversion. The
        // pixel just left of it must be pure fill.
        QCOMPARE(result.copy(30, 35, 100, 50), source.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(result.pixel(29, 35), QColor(Qt::blue).rgb());
    }

    void transparentPixelsShowTheFill()
    {
        QImage clear(320, 240, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QImage result = FitBitmapToSize(clear, 160, 120, QColor(0xc0, 0xc0, 0xc0));
        // Compared with an opaque qRgb, so a fully transparent source gives an opaque fill colour,
        // not a transparent pixel.
        QCOMPARE(result.pixel(80, 60), qRgb(0xc0, 0xc0, 0xc0));
    }

    void resamplerEdgeCases()
    {
        // A null source or a zero target width both give a null image instead of a resized one.
        QVERIFY(ResampleLanczos3(QImage(), 10, 10).isNull());
        QVERIFY(ResampleLanczos3(Checkerboard(4, 4), 0, 3).isNull());
        // Enlarging 40x40 to 80x80 must keep each quarter's colour away from the centre lines.
        const QImage enlarged = ResampleLanczos3(QuarterImage(40, 40), 80, 80);
        QCOMPARE(enlarged.size(), QSize(80, 80));
        QVERIFY(Near(enlarged.pixel(10, 10), qRgb(255, 0, 0), 2));
        QVERIFY(Near(enlarged.pixel(70, 70), qRgb(255, 255, 0), 2));
        // An extreme 2x1000 to 1x10 reduction is only checked for its output size.
        const QImage column = ResampleLanczos3(QuarterImage(2, 1000), 1, 10);
        QCOMPARE(column.size(), QSize(1, 10));
    }

    void captionIsCentredAndTranslucent_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("caption");
        QTest::newRow("generating") << QSize(160, 120) << QStringLiteral(" Generating...");
        QTest::newRow("double click, narrow") << QSize(70, 30) << QStringLiteral("Double click to add...");
    }

    void captionIsCentredAndTranslucent()
    {
        QFETCH(QSize, size);
        QFETCH(QString, caption);
        const QColor background(0xc0, 0xc0, 0xc0);
        QImage bitmap(size, QImage::Format_ARGB32);
        bitmap.fill(Qt::black);
        RenderCaptionBitmap(bitmap, caption, background);
        // Both corners end up as the background, so the whole black bitmap is repainted before the
        // text is drawn.
        QCOMPARE(bitmap.pixel(0, 0), background.rgb());
        QCOMPARE(bitmap.pixel(size.width() - 1, size.height() - 1), background.rgb());
        int darkest = 255;
        const QRect text = ChangedArea(bitmap, background.rgb(), &darkest);
        QVERIFY(!text.isEmpty());
        // The text may not touch the first or last column, even in the narrow 70x30 row with the
        // long caption.
        QVERIFY(text.left() > 0 && text.right() < size.width() - 1);
        // Horizontal centring: the left and right margins differ by at most 6 pixels.
        QVERIFY2(std::abs(text.left() - (size.width() - 1 - text.right())) <= 6,
                 qPrintable(QStringLiteral("%1..%2").arg(text.left()).arg(text.right())));
        // Vertical centring: the text box's centre is within 4 pixels of half the height.
        QVERIFY(std::abs(text.center().y() - size.height() / 2) <= 4);
        // Semi-transparent dark grey over silver never gets near black.
        QVERIFY2(darkest > 130, qPrintable(QString::number(darkest)));
    }

    void captionOnTinyBitmapsTerminates()
    {
        // The pixels are left unset on purpose. The test only checks that drawing into a 3x3
        // bitmap returns and keeps its size.
        QImage tiny(3, 3, QImage::Format_ARGB32);
        RenderCaptionBitmap(tiny, QStringLiteral("Double click to add..."), Qt::white);
        QCOMPARE(tiny.size(), QSize(3, 3));
        QImage none;
        // A null image must stay null instead of being allocated.
        RenderCaptionBitmap(none, QStringLiteral("x"), Qt::white);
        QVERIFY(none.isNull());
    }

    void cachedThumbnail()
    {
        const QString picture = Save(QStringLiteral("cached.jpg"), JpegOf(50, 40, Qt::darkGreen));
        const QString other = Save(QStringLiteral("other.jpg"), JpegOf(52, 40, Qt::darkGreen));
        const QByteArray thumb = EncodeImage(QuarterImage(20, 16), "JPEG");
        TThumbDatabase cache;
        // Only the picture's entry holds a decodable 20x16 JPEG, so it is the only lookup expected
        // to succeed.
        QVERIFY(cache.AddThumb(picture, thumb, 50, 40, 20, 16, QStringLiteral("THUM"), true, false));
        // This entry exists but its thumbnail bytes are not a JPEG, so the lookup must fail while
        // decoding.
        QVERIFY(cache.AddThumb(other, QByteArray("this is no JPEG"), 52, 40, 20, 16, QStringLiteral("THUM"), true, false));
        QImage bitmap;
        QVERIFY(GetCachedThumbnail(picture, bitmap, &cache));
        QCOMPARE(bitmap.size(), QSize(20, 16));
        // The returned bitmap is the stored thumbnail decoded and converted to ARGB32, at the
        // stored 20x16 size.
        QCOMPARE(bitmap, QImage::fromData(thumb, "JPEG").convertToFormat(QImage::Format_ARGB32));
        QImage untouched;
        // Three failing cases share one output image: no cache, an undecodable entry and a file
        // that is not there. Since it stays null, a failed lookup leaves the output alone.
        QVERIFY(!GetCachedThumbnail(picture, untouched, nullptr));
        QVERIFY(!GetCachedThumbnail(other, untouched, &cache));
        QVERIFY(!GetCachedThumbnail(m_dir.filePath(QStringLiteral("absent.jpg")), untouched, &cache));
        QVERIFY(untouched.isNull());
    }

    void freeImageFileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        const QImage picture = QuarterImage(12, 10);
        // The last column is the value FreeImageFileType should return, and -1 means the file is
        // not recognised.
        QTest::newRow("JPEG") << QStringLiteral("t.jpg") << EncodeImage(picture, "JPEG") << 2;
        // PNG content under a .dat name must still be recognised, so detection looks at the bytes
        // before the name.
        QTest::newRow("PNG named .dat") << QStringLiteral("t.dat") << EncodeImage(picture, "PNG") << 13;
        QTest::newRow("BMP") << QStringLiteral("t.bmp") << EncodeImage(picture, "BMP") << 0;
        // These rows expect -1 for .ico and .ani names even though the bytes are a valid PNG.
        QTest::newRow("icon") << QStringLiteral("t.ico") << EncodeImage(picture, "PNG") << -1;
        QTest::newRow("animated cursor") << QStringLiteral("t.ani") << EncodeImage(picture, "PNG") << -1;
        // Content that is not a picture, under a .targa name, must still get a format from the
        // name.
        QTest::newRow("unknown by content, Targa by name") << QStringLiteral("t.targa") << QByteArray("no picture") << 17;
        QTest::newRow("unknown") << QStringLiteral("t.txt") << QByteArray("no picture") << -1;
    }

    void freeImageFileTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        if (!LoadFreeImageLibrary())
            QSKIP("FreeImage (Debian libfreeimage3) is not installed");
        QCOMPARE(FreeImageFileType(Save(name, content)), format);
    }

    void freeImageDecodesTopDown_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("tolerance");
        const QImage picture = QuarterImage(40, 30);
        // Every row is saved as decode.pic, so the name gives no hint and the loader has to detect
        // the format from the content.
        QTest::newRow("24-bit PNG") << EncodeImage(picture.convertToFormat(QImage::Format_RGB888), "PNG") << 0;
        QTest::newRow("32-bit PNG") << EncodeImage(picture, "PNG") << 0;
        QTest::newRow("8-bit palette PNG") << EncodeImage(picture.convertToFormat(QImage::Format_Indexed8), "PNG") << 0;
        QTest::newRow("24-bit BMP") << EncodeImage(picture.convertToFormat(QImage::Format_RGB888), "BMP") << 0;
        // JPEG is lossy even at quality 100, so its colour checks allow 12 per channel. The
        // lossless rows must match exactly.
        QTest::newRow("JPEG") << EncodeImage(picture, "JPEG", 100) << 12;
        QTest::newRow("TIFF, 16 bits a channel") << Tiff16BitsPerChannel(picture) << 0;
        QTest::newRow("TIFF with alpha, 16 bits a channel") << Tiff16BitsPerChannel(picture, true) << 0;
    }

    void freeImageDecodesTopDown()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, tolerance);
        if (!LoadFreeImageLibrary())
            QSKIP("FreeImage (Debian libfreeimage3) is not installed");
        QImage bitmap;
        QVERIFY(FreeImageLoadBitmap(Save(QStringLiteral("decode.pic"), file), bitmap));
        QCOMPARE(bitmap.size(), QSize(40, 30));
        // One sample per quarter. Red at the top left and blue at the bottom left show that the
        // rows are not stored upside down.
        QVERIFY(Near(bitmap.pixel(5, 5), qRgb(255, 0, 0), tolerance));
        QVERIFY(Near(bitmap.pixel(35, 5), qRgb(0, 255, 0), tolerance));
        QVERIFY(Near(bitmap.pixel(5, 25), qRgb(0, 0, 255), tolerance));
        QVERIFY(Near(bitmap.pixel(35, 25), qRgb(255, 255, 0), tolerance));
    }

    void freeImageKeepsAlphaAndMonochrome()
    {
        if (!LoadFreeImageLibrary())
            QSKIP("FreeImage (Debian libfreeimage3) is not installed");
        QImage translucent(9, 7, QImage::Format_ARGB32);
        translucent.fill(qRgba(10, 20, 30, 100));
        QImage bitmap;
        QVERIFY(FreeImageLoadBitmap(Save(QStringLiteral("alpha.png"), EncodeImage(translucent, "PNG")), bitmap));
        // Exact match including alpha 100, so the loader must keep the alpha channel and not turn
        // it into an opaque colour.
        QCOMPARE(bitmap.pixel(4, 3), qRgba(10, 20, 30, 100));

        // A 13-pixel row does not fill a whole number of bytes. The checks look at the last pixel
        // of the top row, its neighbour, and the same column in the bottom row.
        QImage mono(13, 5, QImage::Format_Mono);
        mono.fill(0);
        mono.setPixel(12, 0, 1);
        mono.setColor(0, qRgb(0, 0, 0));
        mono.setColor(1, qRgb(255, 255, 255));
        QVERIFY(FreeImageLoadBitmap(Save(QStringLiteral("mono.bmp"), EncodeImage(mono, "BMP")), bitmap));
        QCOMPARE(bitmap.size(), QSize(13, 5));
        QCOMPARE(bitmap.pixel(12, 0), qRgb(255, 255, 255));
        QCOMPARE(bitmap.pixel(11, 0), qRgb(0, 0, 0));
        QCOMPARE(bitmap.pixel(12, 4), qRgb(0, 0, 0));

        QImage untouched;
        // A .png file whose bytes are not a complete picture must fail, like a file that is not
        // there. The shared output then has to stay null.
        QVERIFY(!FreeImageLoadBitmap(Save(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n broken", 16)), untouched));
        QVERIFY(!FreeImageLoadBitmap(m_dir.filePath(QStringLiteral("absent.png")), untouched));
        QVERIFY(untouched.isNull());
    }

    void withoutFreeImage()
    {
        const QString png = Save(QStringLiteral("without.png"), EncodeImage(QuarterImage(8, 8), "PNG"));
        // A library that cannot be found makes loading fail and leaves FreeImage unavailable.
        QVERIFY(!LoadFreeImageLibrary(QStringLiteral("libkalvora-no-such-library.so")));
        QVERIFY(!FreeImageAvailable());
        // A library that loads but lacks the entry points does not count.
        QVERIFY(!LoadFreeImageLibrary(QStringLiteral("libz.so.1")));
        QVERIFY(!FreeImageAvailable());
        QImage bitmap;
        // Without a usable library, file typing returns -1 and loading fails instead of crashing.
        QCOMPARE(FreeImageFileType(png), -1);
        QVERIFY(!FreeImageLoadBitmap(png, bitmap));
        // Unloading after the failed loads is allowed and still leaves FreeImage unavailable.
        UnloadFreeImageLibrary();
        QVERIFY(!FreeImageAvailable());
    }
};

// The test class is declared in this .cpp file, so its moc output has to be included at the end.
KALVORA_TEST_MAIN(TestContentImaging)
#include "tst_ContentImaging.moc"
