/*
 * Tests ContentThumbnails, which supplies a listing's thumbnails, together with the decoding
 * helpers it relies on. Started configures a size and list colour, starts the control thread and
 * opens a listing. A request then returns a picture at once (an EXIF thumbnail, a Thumbs
 * Quillanex.db entry, or the generating placeholder while the file is queued), or worker threads
 * decode the file later. Later results arrive as TThumbPackets through ThumbnailReady and are
 * gathered in Received. Results are judged by PictureArea, the box that differs from the list
 * colour, and by sampling the red, green, blue and yellow quarters of QuarterImage. Other tests
 * cover listing IDs, shutdown, the desktop thumbnail cache, the video thumbnailer program and the
 * shared decode memory budget.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/ContentThumbnails.h"
#include "content/FreeImageLoader.h"
#include "content/ThumbDatabase.h"
#include "content/ThumbnailDecoding.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <QScopeGuard>
#include <QSemaphore>

#include <cerrno>
#include <csignal>
#include <thread>

using namespace contenttest;

namespace {

// Opaque white. Started gives it to the settings as the background around the fitted picture, and
// PictureArea looks for it.
constexpr QRgb ListColour = 0xffffffff;
// The value pixel() returns at the corner of a type picture's dotted frame; its alpha byte is not
// 0xff.
constexpr QRgb FrameColour = 0x44444444;

// An EXIF block with the main orientation (none for 0) and, when given, a
// JPEG thumbnail in the thumbnail directory, with an orientation tag of its
// own unless ThumbnailOrientation is 0.
QByteArray ExifBlock(int orientation, const QByteArray &thumbnail = {}, int thumbnailOrientation = 0)
{
    TiffWriter tiff(false, 256);
    const bool main = orientation > 0;
    // The main directory at offset 8 holds the orientation entry, or no entry for 0. It links to
    // offset 100 only when a thumbnail is given.
    tiff.Directory(8, main ? 1 : 0, thumbnail.isEmpty() ? 0 : 100);
    if (main)
        tiff.Entry(8, 0, 0x0112, 3, 1, quint32(orientation));
    if (!thumbnail.isEmpty()) {
        // With its own orientation tag the thumbnail directory has three entries, and the position
        // entry (200) and length entry move up one index.
        const int own = thumbnailOrientation > 0 ? 1 : 0;
        tiff.Directory(100, quint16(2 + own), 0);
        if (own)
            tiff.Entry(100, 0, 0x0112, 3, 1, quint32(thumbnailOrientation));
        tiff.Entry(100, own, 0x0201, 4, 1, 200);
        tiff.Entry(100, own + 1, 0x0202, 4, 1, quint32(thumbnail.size()));
        // The embedded JPEG goes at offset 200, the position stored in the entry above.
        tiff.PutBytes(200, thumbnail);
    }
    return tiff.Data();
}

QByteArray Jpeg(const QImage &picture, bool progressive = false)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    // A progressive scan is only requested by progressiveJpegNeedsItsCoefficients, which compares
    // it with a baseline file.
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return data;
}

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An uncompressed 24-bit TGA file, a format only FreeImage reads here.
QByteArray Tga(int width, int height, QColor colour)
{
    // The 18-byte header carries width and height in bytes 12 to 15, low byte first, and 24 bits a
    // pixel in byte 16.
    QByteArray data(18, '\0');
    data[2] = 2;
    data[12] = char(width & 0xff);
    data[13] = char(width >> 8);
    data[14] = char(height & 0xff);
    data[15] = char(height >> 8);
    data[16] = 24;
    // Every pixel has the same colour, stored blue, green, red, so the order of the rows does not
    // matter.
    for (int i = 0; i < width * height; ++i)
        data.append(char(colour.blue())).append(char(colour.green())).append(char(colour.red()));
    return data;
}

bool Near(QRgb actual, QColor expected, int tolerance = 40)
{
    // Checks the three colour channels separately and ignores alpha. Callers pass a smaller
    // tolerance where they expect less change than the default 40.
    return std::abs(qRed(actual) - expected.red()) <= tolerance && std::abs(qGreen(actual) - expected.green()) <= tolerance
           && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// The area of the thumbnail that is not the list's colour (the fitted picture).
QRect PictureArea(const QImage &thumbnail)
{
    // Starts null; uniting a 1 × 1 rectangle with it gives that pixel. An all-white thumbnail
    // therefore returns a null, invalid rectangle.
    QRect area;
    for (int y = 0; y < thumbnail.height(); ++y) {
        for (int x = 0; x < thumbnail.width(); ++x) {
            // The tolerance is 6 per channel, so faint JPEG noise near white still counts as
            // background.
            if (!Near(thumbnail.pixel(x, y), QColor::fromRgb(ListColour), 6))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

struct Received {
    // Packets in arrival order.
    QList<TThumbPacket> Packets;
    bool AllOnUiThread = true;

    // Returns the first packet with that index, or null. The pointer points into Packets and is
    // not valid after an append or a clear.
    const TThumbPacket *Find(int index) const
    {
        for (const TThumbPacket &packet : Packets) {
            if (packet.ThumbnailIndex == index)
                return &packet;
        }
        return nullptr;
    }
};

void Collect(ContentThumbnails &thumbnails, Received &received)
{
    // The connection ends with the thumbnails object, its context. received is captured by
    // reference and must outlive that object, so tests reset thumbnails before their locals are
    // destroyed.
    QObject::connect(&thumbnails, &ContentThumbnails::ThumbnailReady, &thumbnails, [&](const TThumbPacket &packet) {
        received.Packets.append(packet);
        // Stays true only if every delivery ran on the application's main thread.
        received.AllOnUiThread = received.AllOnUiThread && QThread::currentThread() == qApp->thread();
    });
}

// Lets the threads finish and every event they posted arrive.
void WaitUntilIdle(ContentThumbnails &thumbnails)
{
    // Waits up to 30 s for no active worker and no queued file. The event calls afterwards deliver
    // results the last workers posted, before the caller counts them.
    QTRY_VERIFY_WITH_TIMEOUT(thumbnails.Control()->ActiveWorkers() == 0 && thumbnails.Control()->QueuedFiles() == 0,
                             30000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestContentThumbnails : public QObject {
    Q_OBJECT

private:
    // Shared by all tests; each test writes into its own subfolder.
    QTemporaryDir m_dir;

    // Creates the folders the name contains and returns an empty path if writing fails.
    QString Save(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return WriteFile(path, data) ? path : QString();
    }

    std::unique_ptr<ContentThumbnails> Started(int width = 160, int height = 120)
    {
        auto thumbnails = std::make_unique<ContentThumbnails>();
        ContentThumbnailSettings settings;
        settings.Width = width;
        settings.Height = height;
        settings.ListerBackgroundColor = QColor::fromRgb(ListColour);
        // The settings are applied and the control thread started before the listing opens;
        // restartingWithNewSettings repeats both calls in the same order.
        thumbnails->GenerateCachedThumbsAndStartThumbnailerControlThread(settings);
        thumbnails->BeginListing();
        return thumbnails;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Runs after each test function, so FreeImage loaded by one test is unloaded before the next.
    void cleanup() { UnloadFreeImageLibrary(); }

    void placeholders()
    {
        const auto thumbnails = Started(200, 150);
        const QImage generating = thumbnails->GeneratingBitmap();
        const QImage add = thumbnails->DoubleClickToAddBitmap();
        QCOMPARE(generating.size(), QSize(200, 150));
        QCOMPARE(add.size(), QSize(200, 150));
        // The generating placeholder keeps the list colour at its corner, while the double-click
        // picture has a grey background of its own.
        QCOMPARE(generating.pixel(0, 0), ListColour);
        QCOMPARE(add.pixel(0, 0), qRgb(0xc0, 0xc0, 0xc0));
        // The caption is drawn across the middle.
        const QRect caption = PictureArea(generating);
        QVERIFY(caption.isValid());
        // The caption box is centred between rows 60 and 90 of 150, around the middle row 75.
        QVERIFY(caption.center().y() > 60 && caption.center().y() < 90);
        QVERIFY(caption.width() > 40);
    }

    void exifThumbnailAtOnce()
    {
        const auto thumbnails = Started();
        const QByteArray small = Jpeg(QuarterImage(160, 120));
        const QString path = Save(QStringLiteral("exif/IMG_1.JPG"), JpegWithExif(ExifBlock(1, small), QuarterImage(640, 480)));
        // Starts as true, so the check below proves the call reported that nothing was queued.
        bool queued = true;
        const QImage thumbnail = thumbnails->ContentItemThumbnail(path, 0, &queued);
        // Answered at once from the 160 × 120 EXIF thumbnail rather than by a worker from the 640
        // × 480 photo.
        QVERIFY(!queued);
        QCOMPARE(thumbnail.size(), QSize(160, 120));
        QVERIFY(Near(thumbnail.pixel(10, 10), Qt::red));
        QVERIFY(Near(thumbnail.pixel(150, 110), Qt::yellow));
    }

    // Cameras tag only the main picture; its thumbnail is turned the same
    // way unless it has an orientation of its own. The 160 x 120 thumbnail
    // has a colour in each quarter; turned a quarter it shows 90 x 120 in
    // the middle.
    void exifThumbnailTurnedAsThePhoto_data()
    {
        QTest::addColumn<int>("photo");
        QTest::addColumn<int>("own");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QColor>>("corners"); // top left, top right, bottom left, bottom right
        const QRect whole(0, 0, 160, 120);
        // A 120 × 160 portrait fitted to height 120 scales by 0.75 to 90 × 120 and is centred at x
        // = (160 − 90) / 2 = 35.
        const QRect standing(35, 0, 90, 120);
        const QList<QColor> upright{Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // Orientation 6 turns clockwise: blue moves from bottom left to top left, red to top
        // right, yellow to bottom left and green to bottom right.
        QTest::newRow("photo 6, thumbnail without a tag: a quarter clockwise")
            << 6 << 0 << standing << QList<QColor>{Qt::blue, Qt::red, Qt::yellow, Qt::green};
        QTest::newRow("photo 3, thumbnail without a tag: upside down")
            << 3 << 0 << whole << QList<QColor>{Qt::yellow, Qt::blue, Qt::green, Qt::red};
        // The thumbnail's own tag overrides the photo's, so its 1 keeps the picture upright and
        // landscape.
        QTest::newRow("the thumbnail's own 1 under a photo's 6") << 6 << 1 << whole << upright;
        // Orientation 8 turns the other way, so green moves from top right to top left.
        QTest::newRow("the thumbnail's own 8 under a photo's 1")
            << 1 << 8 << standing << QList<QColor>{Qt::green, Qt::yellow, Qt::red, Qt::blue};
        QTest::newRow("no tags at all") << 0 << 0 << whole << upright;
    }

    void exifThumbnailTurnedAsThePhoto()
    {
        QFETCH(int, photo);
        QFETCH(int, own);
        QFETCH(QRect, area);
        QFETCH(QList<QColor>, corners);
        const auto thumbnails = Started();
        const QString path = Save(QStringLiteral("turned/IMG_%1_%2.JPG").arg(photo).arg(own),
                                  JpegWithExif(ExifBlock(photo, Jpeg(QuarterImage(160, 120)), own),
                                               QuarterImage(640, 480)));
        bool queued = true;
        const QImage thumbnail = thumbnails->ContentItemThumbnail(path, 0, &queued);
        QVERIFY(!queued);
        QCOMPARE(PictureArea(thumbnail), area);
        // Samples the centre of each quarter of the expected area; for the standing area that is x
        // 57 and 102, y 30 and 90.
        const int left = area.x() + area.width() / 4;
        const int right = area.x() + area.width() * 3 / 4;
        const int top = area.y() + area.height() / 4;
        const int bottom = area.y() + area.height() * 3 / 4;
        QVERIFY(Near(thumbnail.pixel(left, top), corners[0]));
        QVERIFY(Near(thumbnail.pixel(right, top), corners[1]));
        QVERIFY(Near(thumbnail.pixel(left, bottom), corners[2]));
        QVERIFY(Near(thumbnail.pixel(right, bottom), corners[3]));
    }

    // Scanners and raw converters write 16 bits a channel.
    void sixteenBitTiffs()
    {
        if (!LoadFreeImageLibrary())
            QSKIP("libfreeimage.so.3 is not installed");
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QImage picture = QuarterImage(320, 240);
        // Both TIFFs are 320 × 240 with coloured quarters; only the second passes true to
        // Tiff16BitsPerChannel.
        thumbnails->ContentItemThumbnail(Save(QStringLiteral("deep/scan.tif"), Tiff16BitsPerChannel(picture)), 0);
        thumbnails->ContentItemThumbnail(Save(QStringLiteral("deep/cutout.tif"), Tiff16BitsPerChannel(picture, true)),
                                         1);
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 2, 30000);
        for (const int index : {0, 1}) {
            const TThumbPacket *packet = received.Find(index);
            QVERIFY(packet);
            QCOMPARE(QSize(packet->OriginalWidth, packet->OriginalHeight), QSize(320, 240));
            const QImage &thumbnail = packet->Thumbnail;
            // 320 × 240 halves exactly to 160 × 120, so the picture fills the thumbnail and no
            // list colour remains.
            QCOMPARE(PictureArea(thumbnail), QRect(0, 0, 160, 120));
            QVERIFY(Near(thumbnail.pixel(40, 30), Qt::red, 8));
            QVERIFY(Near(thumbnail.pixel(120, 30), Qt::green, 8));
            QVERIFY(Near(thumbnail.pixel(40, 90), Qt::blue, 8));
            QVERIFY(Near(thumbnail.pixel(120, 90), Qt::yellow, 8));
        }
        // Ends the workers while received still exists; otherwise the later-declared received
        // would be destroyed first.
        thumbnails.reset();
    }

    void cacheFileAtOnce()
    {
        const auto thumbnails = Started();
        const QString path = Save(QStringLiteral("cached/clip.png"), EncodeImage(Filled(800, 600, Qt::blue), "PNG"));
        TThumbDatabase cache;
        // A 100 × 75 green entry for the 800 × 600 blue file, so green in the result shows that
        // the cache answered.
        QVERIFY(cache.AddThumb(path, Jpeg(Filled(100, 75, Qt::green)), 800, 600, 100, 75, QStringLiteral("THUM"), true, false));
        QVERIFY(cache.Save(m_dir.filePath(QStringLiteral("cached/Thumbs Quillanex.db"))));

        bool queued = true;
        const QImage thumbnail = thumbnails->ContentItemThumbnail(path, 0, &queued);
        QVERIFY(!queued);
        QCOMPARE(thumbnail.size(), QSize(160, 120));
        // The cached picture is not enlarged; it is centred at ((160 − 100) / 2, (120 − 75) / 2) =
        // (30, 22.5), with the half pixel dropped.
        QCOMPARE(PictureArea(thumbnail), QRect(30, 22, 100, 75));
        QVERIFY(Near(thumbnail.pixel(80, 60), Qt::green));
    }

    void workersDecodePictures_data()
    {
        QTest::addColumn<bool>("freeImage");
        QTest::newRow("Qt's readers") << false;
        QTest::newRow("FreeImage") << true;
    }

    void workersDecodePictures()
    {
        QFETCH(bool, freeImage);
        if (freeImage && !LoadFreeImageLibrary())
            QSKIP("libfreeimage.so.3 is not installed");
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        // Landscape pixels stored with orientation 6: shown upright as a portrait.
        const QString turned = Save(QStringLiteral("decode/turned.jpg"),
                                    JpegWithExif(ExifBlock(6), QuarterImage(1600, 1200)));
        const QString png = Save(QStringLiteral("decode/wide.png"), EncodeImage(QuarterImage(900, 300), "PNG"));
        const QString tga = Save(QStringLiteral("decode/old.tga"), Tga(64, 48, Qt::magenta));

        bool queued = false;
        // A file that needs decoding gets the generating placeholder at once and sets queued.
        QCOMPARE(thumbnails->ContentItemThumbnail(turned, 0, &queued), thumbnails->GeneratingBitmap());
        QVERIFY(queued);
        thumbnails->ContentItemThumbnail(png, 1);
        thumbnails->ContentItemThumbnail(tga, 2);
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 3, 30000);
        QVERIFY(received.AllOnUiThread);

        const TThumbPacket *portrait = received.Find(0);
        QVERIFY(portrait);
        QCOMPARE(portrait->FileName, turned);
        // Each packet carries the listing it was requested in.
        QCOMPARE(portrait->ListingID, thumbnails->CurrentListingID());
        QCOMPARE(portrait->Thumbnail.size(), QSize(160, 120));
        // The original size is the upright one: 1600 × 1200 stored with orientation 6 is reported
        // as 1200 × 1600.
        QCOMPARE(QSize(portrait->OriginalWidth, portrait->OriginalHeight), QSize(1200, 1600));
        QCOMPARE(PictureArea(portrait->Thumbnail), QRect(35, 0, 90, 120));
        // Turned a quarter clockwise: the bottom-left quarter (blue) is now top left.
        QVERIFY(Near(portrait->Thumbnail.pixel(45, 10), Qt::blue));
        // Red moves from the top left to the top right, and yellow from the bottom right to the
        // bottom left.
        QVERIFY(Near(portrait->Thumbnail.pixel(115, 10), Qt::red));
        QVERIFY(Near(portrait->Thumbnail.pixel(45, 110), Qt::yellow));

        const TThumbPacket *wide = received.Find(1);
        QVERIFY(wide);
        // 900 × 300 fitted to width 160 gives 160 × 53 (53.3, rounded down), centred at y = (120 −
        // 53) / 2 = 33.
        QCOMPARE(PictureArea(wide->Thumbnail), QRect(0, 33, 160, 53));
        // (20, 40) lies in the top-left quarter of that area, which is red.
        QVERIFY(Near(wide->Thumbnail.pixel(20, 40), Qt::red));

        const TThumbPacket *old = received.Find(2);
        QVERIFY(old);
        if (freeImage) {
            // The 64 × 48 TGA is smaller than the thumbnail, so it is centred unscaled at (48,
            // 36).
            QCOMPARE(PictureArea(old->Thumbnail), QRect(48, 36, 64, 48));
            QVERIFY(Near(old->Thumbnail.pixel(80, 60), Qt::magenta));
        } else {
            // Without FreeImage the TGA gets its type picture with the dotted frame.
            QCOMPARE(old->Thumbnail.pixel(0, 0), FrameColour);
            QVERIFY(!Near(old->Thumbnail.pixel(80, 60), Qt::magenta));
        }
        thumbnails.reset();
    }

    void otherFilesGetTheirTypeIcon()
    {
        auto thumbnails = Started();
        QStringList asked;
        // Counts each call and answers only video types, with a dark green square a quarter of the
        // requested size; every other type gets a null picture.
        thumbnails->SetIconProvider([&](const QMimeType &type, int size) {
            asked.append(type.name());
            QImage icon(size / 4, size / 4, QImage::Format_ARGB32);
            icon.fill(type.name().startsWith(u"video/") ? Qt::darkGreen : Qt::transparent);
            return type.name().startsWith(u"video/") ? icon : QImage();
        });
        Received received;
        Collect(*thumbnails, received);
        const QString first = Save(QStringLiteral("icons/first.mp4"), QByteArray(4096, 'v'));
        const QString second = Save(QStringLiteral("icons/second.mp4"), QByteArray(4096, 'w'));
        const QString notes = Save(QStringLiteral("icons/notes.xyz"), QByteArray("text"));
        thumbnails->ContentItemThumbnail(first, 0);
        thumbnails->ContentItemThumbnail(second, 1);
        thumbnails->ContentItemThumbnail(notes, 2);
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 3, 30000);
        // Once per file type, on the UI thread.
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.first().startsWith(u"video/"));

        for (const int index : {0, 1}) {
            const QImage video = received.Find(index)->Thumbnail;
            // A frame pixel at the corner with the list colour on both sides of it shows the frame
            // is dotted.
            QCOMPARE(video.pixel(0, 0), FrameColour);
            QCOMPARE(video.pixel(1, 0), ListColour);
            QCOMPARE(video.pixel(0, 1), ListColour);
            // Cropping one pixel from each edge removes the frame. The unscaled 64 × 64 icon is
            // then at (47, 27), which is (48, 28) in the full 160 × 120 picture.
            QCOMPARE(PictureArea(QImage(video).copy(1, 1, 158, 118)), QRect(47, 27, 64, 64));
            QVERIFY(Near(video.pixel(80, 60), Qt::darkGreen, 2));
        }
        // No icon: the type's name is drawn, inside the frame.
        const QImage other = received.Find(2)->Thumbnail;
        QCOMPARE(other.pixel(0, 0), FrameColour);
        // Cropping two pixels from each edge leaves only the inside of the frame, so a valid area
        // shows that the type name was drawn.
        QVERIFY(PictureArea(other.copy(2, 2, 156, 116)).isValid());
        thumbnails.reset();
    }

    void desktopThumbnailCache()
    {
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QString movie = Save(QStringLiteral("desktop/holiday movie.mkv"), QByteArray(2048, 'm'));
        const QString stale = Save(QStringLiteral("desktop/stale.mkv"), QByteArray(2048, 's'));
        const auto storeThumbnail = [](const QString &file, qint64 modified) {
            // The key is the hex MD5 of the file's percent-encoded file URI; the space in the name
            // appears as %20.
            const QString uri = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
            QCOMPARE(uri.contains(u"holiday%20movie") || uri.contains(u"stale"), true);
            const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex());
            const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                 + QStringLiteral("/thumbnails/normal/") + md5 + QStringLiteral(".png");
            // The component's first path for size 128 must be this file in the normal folder.
            QCOMPARE(FreedesktopThumbnailPaths(file, 128).first(), path);
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Written as the desktop writes them: tEXt chunks "Thumb::URI" and "Thumb::MTime".
            QImage thumbnail = Filled(128, 72, Qt::cyan);
            thumbnail.setText(QStringLiteral("Thumb::URI"), uri);
            thumbnail.setText(QStringLiteral("Thumb::MTime"), QString::number(modified));
            QVERIFY(thumbnail.save(path, "PNG"));
        };
        storeThumbnail(movie, QFileInfo(movie).lastModified().toSecsSinceEpoch());
        // The stale file's stored MTime is 60 seconds earlier than its real modification time, so
        // its thumbnail must be refused.
        storeThumbnail(stale, QFileInfo(stale).lastModified().toSecsSinceEpoch() - 60);

        thumbnails->ContentItemThumbnail(movie, 0);
        thumbnails->ContentItemThumbnail(stale, 1);
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 2, 30000);
        const QImage found = received.Find(0)->Thumbnail;
        // The 128 × 72 picture is centred unscaled at ((160 − 128) / 2, (120 − 72) / 2) = (16,
        // 24).
        QCOMPARE(PictureArea(found), QRect(16, 24, 128, 72));
        QVERIFY(Near(found.pixel(80, 60), Qt::cyan, 2));
        // The file changed since its thumbnail was made: the type picture instead.
        const QImage icon = received.Find(1)->Thumbnail;
        QCOMPARE(icon.pixel(0, 0), FrameColour);
        QVERIFY(!Near(icon.pixel(80, 60), Qt::cyan, 2));
        thumbnails.reset();
    }

    void earlierListingsAreDropped()
    {
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QString picture = Save(QStringLiteral("listing/big.png"), EncodeImage(QuarterImage(2000, 1500), "PNG"));
        const quint32 first = thumbnails->CurrentListingID();
        // Thirty requests for a large picture keep the workers busy, so the new listing starts
        // while they are still working.
        for (int i = 0; i < 30; ++i)
            thumbnails->ContentItemThumbnail(picture, i);
        QTRY_VERIFY_WITH_TIMEOUT(thumbnails->Control()->ActiveWorkers() > 0, 10000);

        // Results that arrived while the first listing was current were right to come.
        const quint32 second = thumbnails->BeginListing();
        received.Packets.clear();
        QVERIFY(second != first);
        thumbnails->ContentItemThumbnail(picture, 100);
        thumbnails->ContentItemThumbnail(picture, 101);
        QTRY_VERIFY_WITH_TIMEOUT(received.Find(100) && received.Find(101), 30000);
        WaitUntilIdle(*thumbnails);
        // Two packets in total mean that none of the first listing's remaining files were
        // delivered after the switch.
        QCOMPARE(received.Packets.size(), 2);
        QCOMPARE(received.Packets[0].ListingID, second);

        // A packet that arrives late from an earlier listing changes nothing.
        auto late = std::make_unique<TThumbPacket>();
        late->ThumbnailIndex = 5;
        late->ListingID = first;
        late->AcquiredThumbnail = true;
        QCoreApplication::postEvent(thumbnails.get(), new TThumbReadyEvent(std::move(late)));
        auto negative = std::make_unique<TThumbPacket>();
        negative->ThumbnailIndex = -1;
        negative->ListingID = second;
        negative->AcquiredThumbnail = true;
        QCoreApplication::postEvent(thumbnails.get(), new TThumbReadyEvent(std::move(negative)));
        // Delivers both events before the count below is taken.
        QCoreApplication::sendPostedEvents(thumbnails.get());
        QCOMPARE(received.Packets.size(), 2);
        thumbnails.reset();
    }

    void workersPerProcessor()
    {
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        // Twice the processor count; even on one core that gives 2, enough for the peak > 1 check.
        QCOMPARE(thumbnails->Control()->MaximumWorkers(), 2 * QThread::idealThreadCount());
        const QString picture = Save(QStringLiteral("pool/big.png"), EncodeImage(QuarterImage(1600, 1200), "PNG"));
        for (int i = 0; i < 24; ++i)
            thumbnails->ContentItemThumbnail(picture, i);
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 24, 60000);
        QVERIFY(thumbnails->Control()->PeakWorkers() > 1);
        QVERIFY(thumbnails->Control()->PeakWorkers() <= thumbnails->Control()->MaximumWorkers());
        WaitUntilIdle(*thumbnails);
        thumbnails.reset();
    }

    void shutdownWithWorkQueued()
    {
        if (!LoadFreeImageLibrary())
            QSKIP("libfreeimage.so.3 is not installed");
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QString picture = Save(QStringLiteral("shutdown/big.png"), EncodeImage(QuarterImage(2400, 1800), "PNG"));
        for (int i = 0; i < 200; ++i)
            thumbnails->ContentItemThumbnail(picture, i);
        QTRY_VERIFY_WITH_TIMEOUT(thumbnails->Control()->ActiveWorkers() > 0, 10000);
        // Everything stops and is joined before FreeImage goes away.
        thumbnails->TerminateWorkers();
        // With no control object left, a request only returns the placeholder and reports that
        // nothing was queued.
        QVERIFY(!thumbnails->Control());
        UnloadFreeImageLibrary();
        bool queued = true;
        QCOMPARE(thumbnails->ContentItemThumbnail(picture, 999, &queued), thumbnails->GeneratingBitmap());
        QVERIFY(!queued);
        QCoreApplication::sendPostedEvents();
        // Some results may have arrived before the stop, but not all 200.
        QVERIFY(received.Packets.size() < 200);

        // Destroying the object with results still waiting in the event queue frees them.
        thumbnails = Started();
        for (int i = 0; i < 8; ++i)
            thumbnails->ContentItemThumbnail(picture, i);
        // Gives the workers time to post results that are still undelivered when the object is
        // destroyed.
        QThread::msleep(300);
        thumbnails.reset();
        QCoreApplication::processEvents();
    }

    // A worker busy with a file when the threads are ended is stopped and
    // joined before TerminateWorkers returns, and its result never arrives.
    // The worker is held inside the video thumbnailer: a stand-in that waits
    // for a gate which opens only after the stop, and gives up on its own
    // (leaving a note) after half a minute.
    void shutdownStopsAndJoinsABusyWorker()
    {
        QTemporaryDir programs;
        QVERIFY(programs.isValid());
        const QString started = programs.filePath(QStringLiteral("started"));
        const QString gate = programs.filePath(QStringLiteral("gate"));
        const QString gaveUp = programs.filePath(QStringLiteral("gave-up"));
        const QString program = programs.filePath(QStringLiteral("ffmpegthumbnailer"));
        // The script renames its PID file into place, so the test never reads a half-written one.
        // It then checks for the gate every 0.05 s, and after 600 tries, about 30 s, writes the
        // gave-up note and exits.
        QVERIFY(WriteFile(program, QStringLiteral("#!/bin/sh\n"
                                                  "echo $$ > '%1.new' && mv '%1.new' '%1'\n"
                                                  "i=0\n"
                                                  "while [ ! -e '%2' ]; do\n"
                                                  "  i=$((i + 1)); [ $i -gt 600 ] && { touch '%3'; exit 1; }\n"
                                                  "  sleep 0.05\n"
                                                  "done\n"
                                                  "exit 1\n")
                                       .arg(started, gate, gaveUp)
                                       .toUtf8()));
        // Owner read, write and execute, so the script can run.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Prepended so that VideoThumbnailerProgram finds this script; the guard restores PATH
        // when the function returns, including after a failed check.
        qputenv("PATH", QFile::encodeName(programs.path()) + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        QCOMPARE(VideoThumbnailerProgram(), program);

        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        thumbnails->ContentItemThumbnail(Save(QStringLiteral("gated/clip.avi"), QByteArray(4096, 'c')), 7);
        // The worker is inside the thumbnailer.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 30000);
        const qint64 pid = ReadFile(started).trimmed().toLongLong();
        QVERIFY(pid > 0);

        thumbnails->TerminateWorkers();
        // The worker stopped the program and waited for it to end.
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        QCOMPARE(errno, ESRCH);
        // The absent note shows the script ended because it was stopped, not after its own
        // time-out.
        QVERIFY(!QFileInfo::exists(gaveUp));
        // With no script left to release, opening the gate must change nothing.
        QVERIFY(WriteFile(gate, "open"));
        // Everything it could have posted is in the event queue by now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!received.Find(7));
        thumbnails.reset();
    }

    void restartingWithNewSettings()
    {
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QString picture = Save(QStringLiteral("restart/big.png"), EncodeImage(QuarterImage(2000, 1500), "PNG"));
        for (int i = 0; i < 20; ++i)
            thumbnails->ContentItemThumbnail(picture, i);
        ContentThumbnailSettings settings;
        settings.Width = 300;
        settings.Height = 200;
        settings.ListerBackgroundColor = QColor::fromRgb(ListColour);
        thumbnails->GenerateCachedThumbsAndStartThumbnailerControlThread(settings);
        // The placeholders are rebuilt at once for the new size.
        QCOMPARE(thumbnails->GeneratingBitmap().size(), QSize(300, 200));
        thumbnails->BeginListing();
        thumbnails->ContentItemThumbnail(picture, 50);
        QTRY_VERIFY_WITH_TIMEOUT(received.Find(50), 30000);
        WaitUntilIdle(*thumbnails);
        // Events are only processed after the restart, so a single 300 × 200 packet means none of
        // the twenty earlier requests was ever delivered.
        QCOMPARE(received.Packets.size(), 1);
        QCOMPARE(received.Packets.first().Thumbnail.size(), QSize(300, 200));
        thumbnails.reset();
    }

    void damagedCacheFileIsOnlyRead()
    {
        const auto thumbnails = Started();
        const QString picture = Save(QStringLiteral("foreign/photo.png"), EncodeImage(Filled(64, 48, Qt::blue), "PNG"));
        // Six header bytes followed by 300 bytes of 0xff, then made read-only for the owner.
        const QByteArray damaged = QByteArray("ID3\x03\x00\x00", 6) + QByteArray(300, '\xff');
        const QString cache = Save(QStringLiteral("foreign/Thumbs Quillanex.db"), damaged);
        QFile::setPermissions(cache, QFile::ReadOwner);
        const QDateTime modified = QFileInfo(cache).lastModified();
        bool queued = false;
        QCOMPARE(thumbnails->ContentItemThumbnail(picture, 0, &queued), thumbnails->GeneratingBitmap());
        // The damaged cache yields no thumbnail, so the picture goes to a worker.
        QVERIFY(queued);
        // The other program's file stays as it was.
        QCOMPARE(ReadFile(cache), damaged);
        QCOMPARE(QFileInfo(cache).lastModified(), modified);
        QCOMPARE(QFileInfo(cache).permissions() & (QFile::WriteOwner | QFile::ReadOwner), QFile::ReadOwner);
    }

    void videoPosterFrame()
    {
        if (VideoThumbnailerProgram().isEmpty())
            QSKIP("ffmpegthumbnailer is not installed");
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QString movie = Save(QStringLiteral("video/holiday.avi"), MotionJpegAvi(Filled(320, 240, Qt::darkGreen)));
        const QString broken = Save(QStringLiteral("video/broken.mp4"), QByteArray(4096, 'b'));
        thumbnails->ContentItemThumbnail(movie, 0);
        thumbnails->ContentItemThumbnail(broken, 1);
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 2, 60000);

        // The poster frame, fitted: 160 x 120 from the 256 x 192 the cache keeps.
        const QImage poster = received.Find(0)->Thumbnail;
        QCOMPARE(poster.size(), QSize(160, 120));
        QVERIFY(Near(poster.pixel(80, 60), Qt::darkGreen, 12));
        QVERIFY(Near(poster.pixel(2, 2), Qt::darkGreen, 12));
        // Stored as the desktop's file managers store it.
        const QString stored = FreedesktopThumbnailPaths(movie, 256).first();
        QVERIFY(stored.contains(u"/thumbnails/large/"));
        QImage cached(stored, "png");
        QCOMPARE(cached.size(), QSize(256, 192));
        QCOMPARE(cached.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(QUrl::fromLocalFile(movie).toEncoded()));
        QCOMPARE(cached.text(QStringLiteral("Thumb::MTime")),
                 QString::number(QFileInfo(movie).lastModified().toSecsSinceEpoch()));
        // Neither the group nor others may read the stored thumbnail.
        QCOMPARE(QFileInfo(stored).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The large folder contains just this one file.
        QCOMPARE(QDir(QFileInfo(stored).absolutePath()).entryList(QDir::Files).size(), 1);

        // A video the program cannot read: its type picture, and the failure
        // is remembered so the program does not run for it again.
        const QImage icon = received.Find(1)->Thumbnail;
        QCOMPARE(icon.size(), QSize(160, 120));
        QCOMPARE(icon.pixel(0, 0), FrameColour);
        // The failure note has the same file name as the thumbnail would, but sits under
        // fail/kalvora.
        const QString failed = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                               + QStringLiteral("/thumbnails/fail/kalvora/")
                               + QFileInfo(FreedesktopThumbnailPaths(broken, 256).first()).fileName();
        QVERIFY(QFileInfo::exists(failed));
        QElapsedTimer again;
        again.start();
        QVERIFY(!MakeVideoThumbnail(broken, 160, 120));
        // A second attempt must fail in under 1000 ms.
        QVERIFY(again.elapsed() < 1000);
        thumbnails.reset();
    }

    // Every file of a listing ends with a picture of exactly the thumbnail
    // size: decoded, from the desktop's cache, or the type icon, also for
    // damaged and strange files and one that goes while it waits.
    void everyFileGetsAThumbnailOfTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("160 x 120") << QSize(160, 120);
        QTest::newRow("300 x 200") << QSize(300, 200);
    }

    void everyFileGetsAThumbnailOfTheSize()
    {
        QFETCH(QSize, size);
        auto thumbnails = Started(size.width(), size.height());
        Received received;
        Collect(*thumbnails, received);
        const QString folder = QStringLiteral("hundred-%1/").arg(size.width());
        const QByteArray jpeg = Jpeg(QuarterImage(800, 600));
        QStringList files;
        for (int i = 0; i < 100; ++i) {
            QString name;
            QByteArray data;
            // Ten kinds repeat every ten files: a JPEG, an EXIF JPEG, a JPEG cut to a third, an
            // empty file, a 1 × 20,000 line, a name with a line break, a video, text, a file
            // removed after its request, and a file without extension.
            switch (i % 10) {
            case 0: name = QStringLiteral("photo %1.jpg"); data = jpeg; break;
            case 1: name = QStringLiteral("exif %1.jpg"); data = JpegWithExif(ExifBlock(8, Jpeg(QuarterImage(160, 120))), QuarterImage(400, 300)); break;
            case 2: name = QStringLiteral("damaged %1.jpg"); data = jpeg.left(jpeg.size() / 3); break;
            case 3: name = QStringLiteral("empty %1.jpg"); break;
            case 4: name = QStringLiteral("thin %1.png"); data = EncodeImage(Filled(1, 20000, Qt::red), "PNG"); break;
            case 5: name = QStringLiteral("line\nbreak %1.png"); data = EncodeImage(QuarterImage(300, 200), "PNG"); break;
            case 6: name = QStringLiteral("clip %1.mkv"); data = QByteArray(1024, 'm'); break;
            case 7: name = QStringLiteral("notes %1.txt"); data = "text"; break;
            case 8: name = QStringLiteral("gone %1.png"); data = EncodeImage(QuarterImage(300, 200), "PNG"); break;
            default: name = QStringLiteral("no type %1"); data = QByteArray(10, '\0'); break;
            }
            files.append(Save(folder + name.arg(i), data));
        }
        int immediate = 0;
        for (int i = 0; i < files.size(); ++i) {
            bool queued = false;
            const QImage shown = thumbnails->ContentItemThumbnail(files[i], i, &queued);
            // Whatever the kind, the picture returned at once already has the thumbnail size,
            // whether it is the result or a placeholder.
            QCOMPARE(shown.size(), size);
            immediate += queued ? 0 : 1;
            // Kind 8 is deleted right after being queued, so its worker finds it gone.
            if (i % 10 == 8)
                QFile::remove(files[i]);
        }
        // The EXIF thumbnails came at once; everything else comes from a worker.
        QCOMPARE(immediate, 10);
        // Each of the 90 queued files yields one packet; the ten EXIF files yield none.
        QTRY_COMPARE_WITH_TIMEOUT(received.Packets.size(), 90, 120000);
        for (const TThumbPacket &packet : std::as_const(received.Packets)) {
            // Every packet must report a thumbnail, including damaged, empty and deleted files.
            QVERIFY2(packet.AcquiredThumbnail, qPrintable(packet.FileName));
            QCOMPARE(packet.Thumbnail.size(), size);
        }
        // The 1 x 20,000 picture stays a visible line.
        const TThumbPacket *thin = received.Find(4);
        QVERIFY(thin);
        const QRect line = PictureArea(thin->Thumbnail);
        // Scaled to 120 rows, the line would be 120 / 20,000 = 0.006 pixels wide; it is kept one
        // pixel wide over the full height.
        QCOMPARE(line.size(), QSize(1, size.height()));
        QVERIFY(Near(thin->Thumbnail.pixel(line.left(), size.height() / 2), Qt::red));
        thumbnails.reset();
    }

    // Cancelling a listing and ending the threads while workers decode
    // leaves nothing behind (run under the address and thread sanitizers).
    void cancellingWhileWorkersRun()
    {
        auto thumbnails = Started();
        Received received;
        Collect(*thumbnails, received);
        const QString picture = Save(QStringLiteral("cancel/big.png"), EncodeImage(QuarterImage(1800, 1200), "PNG"));
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 40; ++i)
                thumbnails->ContentItemThumbnail(picture, round * 100 + i);
            QTRY_VERIFY_WITH_TIMEOUT(thumbnails->Control()->ActiveWorkers() > 0, 10000);
            const quint32 current = thumbnails->BeginListing();
            // The new listing empties the queue without decoding the files that were waiting.
            QTRY_COMPARE_WITH_TIMEOUT(thumbnails->Control()->QueuedFiles(), 0, 10000);
            QCoreApplication::sendPostedEvents();
            for (const TThumbPacket &packet : std::as_const(received.Packets))
                QVERIFY(packet.ListingID < current);
            received.Packets.clear();
        }
        for (int i = 0; i < 40; ++i)
            thumbnails->ContentItemThumbnail(picture, 500 + i);
        QTRY_VERIFY_WITH_TIMEOUT(thumbnails->Control()->ActiveWorkers() > 0, 10000);
        // Destroyed while workers are decoding and results may still be in the event queue.
        thumbnails.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void jpegScaledDecodeSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("expected");
        // 6000 × 4000 divided by 8 is 750 × 500, still at least 160 × 107 in both directions.
        QTest::newRow("camera to 160 x 107") << QSize(6000, 4000) << QSize(160, 107) << QSize(750, 500);
        // 1600 × 1200 / 8 = 200 × 150 is under 300 × 200, so a quarter, 400 × 300, is chosen.
        QTest::newRow("an eighth would be too small") << QSize(1600, 1200) << QSize(300, 200) << QSize(400, 300);
        // 500 × 400 / 4 = 125 × 100 would be under 160 × 128, so half, 250 × 200, is chosen.
        QTest::newRow("half") << QSize(500, 400) << QSize(160, 128) << QSize(250, 200);
        // A picture already at the target size is not reduced.
        QTest::newRow("smaller than the thumbnail") << QSize(100, 80) << QSize(100, 80) << QSize(100, 80);
        // 6001 / 8 and 4001 / 8 are 750.1 and 500.1, giving 750 × 500 as for the even size.
        QTest::newRow("odd size") << QSize(6001, 4001) << QSize(160, 107) << QSize(750, 500);
    }

    void jpegScaledDecodeSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, target);
        QFETCH(QSize, expected);
        QCOMPARE(JpegScaledDecodeSize(picture, target), expected);
    }

    void largePicturesAreNeverDecodedWhole()
    {
        const QImage camera = QuarterImage(6000, 4000);
        const QString jpeg = Save(QStringLiteral("large/camera.jpg"), Jpeg(camera));
        const QString png = Save(QStringLiteral("large/scan.png"), EncodeImage(QuarterImage(2400, 2400), "PNG"));
        // 16 MB: less than either picture takes when decoded whole.
        DecodeMemoryBudget budget(16 * 1024 * 1024);

        const ThumbnailPicture decoded = LoadThumbnailPicture(jpeg, 160, 120, budget);
        QCOMPARE(decoded.OriginalSize, QSize(6000, 4000));
        // Decoded at an eighth of its size, 750 × 500, within the budget.
        QCOMPARE(decoded.Picture.size(), QSize(750, 500));
        QVERIFY(Near(decoded.Picture.pixel(10, 10), Qt::red));
        QVERIFY(Near(decoded.Picture.pixel(740, 490), Qt::yellow));

        // A format that cannot be decoded smaller stays within the budget: not at all.
        const ThumbnailPicture refused = LoadThumbnailPicture(png, 160, 120, budget);
        QVERIFY(refused.Picture.isNull());
        // The original size is still reported although the pixels were not decoded.
        QCOMPARE(refused.OriginalSize, QSize(2400, 2400));
        // 23,040,000 bytes fit in 32 MiB (33,554,432), so the scan then decodes at full size.
        DecodeMemoryBudget enough(32 * 1024 * 1024);
        QCOMPARE(LoadThumbnailPicture(png, 160, 120, enough).Picture.size(), QSize(2400, 2400));
    }

    void progressiveJpegNeedsItsCoefficients()
    {
        const QImage picture = QuarterImage(2000, 1500);
        const QString baseline = Save(QStringLiteral("progressive/baseline.jpg"), Jpeg(picture));
        const QString progressive = Save(QStringLiteral("progressive/progressive.jpg"), Jpeg(picture, true));
        const JpegFrame baselineFrame = ReadJpegFrame(baseline);
        const JpegFrame progressiveFrame = ReadJpegFrame(progressive);
        QVERIFY(baselineFrame.Valid);
        QVERIFY(!baselineFrame.Progressive);
        QVERIFY(progressiveFrame.Progressive);
        QCOMPARE(progressiveFrame.Size, QSize(2000, 1500));
        // Two bytes per coefficient: between one and three full-size planes.
        QVERIFY(progressiveFrame.CoefficientBytes >= 2000 * 1500 * 2);
        QVERIFY(progressiveFrame.CoefficientBytes <= 2000 * 1500 * 6 + 1024 * 1024);

        DecodeMemoryBudget budget(progressiveFrame.CoefficientBytes);
        // 2000 × 1500 at an eighth is 250 × 187.5, with the half row dropped.
        QCOMPARE(LoadThumbnailPicture(baseline, 160, 120, budget).Picture.size(), QSize(250, 187));
        // A budget of exactly the coefficient bytes admits the baseline file but not the
        // progressive one; 4 MiB more lets the progressive file decode to the same size.
        QVERIFY(LoadThumbnailPicture(progressive, 160, 120, budget).Picture.isNull());
        DecodeMemoryBudget enough(progressiveFrame.CoefficientBytes + 4 * 1024 * 1024);
        QCOMPARE(LoadThumbnailPicture(progressive, 160, 120, enough).Picture.size(), QSize(250, 187));
    }

    void decodeBudgetIsShared()
    {
        DecodeMemoryBudget budget(100);
        // 101 exceeds the whole budget of 100 and fails without waiting, even with no stop check.
        QVERIFY(!budget.Acquire(101, {}));
        // Taking 60 leaves 40 free.
        QVERIFY(budget.Acquire(60, {}));
        // A second decode waits for the first to give its memory back. It
        // asks whether to stop each time it finds too little memory free: a
        // second question means it has waited once and still has nothing.
        QSemaphore asked;
        std::atomic<bool> acquired{false};
        std::thread waiting([&] {
            // The thread asks for 60; its stop check signals each call and always answers false,
            // so it keeps waiting.
            acquired = budget.Acquire(60, [&] {
                asked.release();
                return false;
            });
        });
        // Waits up to 30 s for the second call.
        const bool waited = asked.tryAcquire(2, 30000);
        const bool acquiredMeanwhile = acquired;
        // Returning the first 60 frees the whole 100, and the waiting thread takes 60 of it.
        budget.Release(60);
        waiting.join();
        QVERIFY(waited);
        QVERIFY(!acquiredMeanwhile);
        QVERIFY(acquired);
        // A stopped worker gives up waiting.
        QVERIFY(!budget.Acquire(60, [] { return true; }));
        // Releasing the thread's 60 frees all 100 again.
        budget.Release(60);
        QVERIFY(budget.Acquire(100, {}));
    }
};

KALVORA_TEST_GUI_MAIN(TestContentThumbnails)
#include "tst_ContentThumbnails.moc"
