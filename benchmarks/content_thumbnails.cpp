// Prints the time per picture of the thumbnail paths of the content list:
// fitting a 4000 x 3000 picture to 160 x 120, the EXIF thumbnail of a
// 4000 x 3000 JPEG (read, decode, turn, fit), the cache file lookup, for
// comparison the full decode of the same JPEG, and the thread pool making
// thumbnails for 200 camera pictures (each pool run in a child process of
// its own, so that its peak memory is its own).
#include "content/ContentThumbnails.h"
#include "content/ExifReader.h"
#include "content/ThumbDatabase.h"
#include "content/ThumbnailDecoding.h"
#include "content/ThumbnailImages.h"
#include "content/ThumbnailLookup.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>


namespace {

// A fixed gradient crossed by white lines every 97 pixels, so every run encodes the same picture.
QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 9));
    for (int x = 0; x < width; x += 97)
        painter.drawLine(x, 0, width - x, height);
    return image;
}

// Encodes at quality 90. A failed save is not checked.
QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return data;
}

// Writes v little-endian into d at at and at + 1.
void Put16(QByteArray &d, int at, quint16 v)
{
    d[at] = char(v & 0xff);
    d[at + 1] = char(v >> 8);
}

void Put32(QByteArray &d, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * i)) & 0xff);
}

// A little-endian EXIF block: IFD0 with the orientation, IFD1 with the
// JPEG thumbnail and its own orientation.
QByteArray ExifWithThumbnail(const QByteArray &thumbnail)
{
    QByteArray tiff(100, '\0');
    tiff[0] = tiff[1] = 'I';
    Put16(tiff, 2, 42);
    Put32(tiff, 4, 8);
    Put16(tiff, 8, 1);
    Put16(tiff, 10, 0x0112);
    Put16(tiff, 12, 3);
    Put32(tiff, 14, 1);
    Put16(tiff, 18, 1);
    Put32(tiff, 22, 30); // IFD1
    Put16(tiff, 30, 3);
    const quint16 tags[3] = {0x0112, 0x0201, 0x0202};
    const quint16 types[3] = {3, 4, 4};
    const quint32 values[3] = {6, 100, quint32(thumbnail.size())};
    for (int i = 0; i < 3; ++i) {
        const int at = 32 + 12 * i;
        Put16(tiff, at, tags[i]);
        Put16(tiff, at + 2, types[i]);
        Put32(tiff, at + 4, 1);
        Put32(tiff, at + 8, values[i]);
    }
    tiff.append(thumbnail);
    return tiff;
}

QByteArray JpegWithExif(const QByteArray &jpeg, const QByteArray &tiff)
{
    // The segment length is written high byte first and counts its own 2 bytes. The segment goes
    // in after the JPEG's first 2 bytes.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Times rounds calls of step after one untimed call and prints the mean per call.
void Measure(const char *name, int rounds, const std::function<bool()> &step)
{
    step(); // warm-up: plugins, caches
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    // step() comes first in the condition, so every round runs even after a failure. Any false
    // result marks the line FAILED.
    for (int i = 0; i < rounds; ++i)
        ok = step() && ok;
    const double perPicture = double(timer.nsecsElapsed()) / 1e6 / rounds;
    std::printf("%-58s %9.3f ms per picture (%d rounds)%s\n", name, perPicture, rounds, ok ? "" : "  FAILED");
}

// The process's peak resident memory (VmHWM); unlike getrusage's figure it
// starts afresh in a program started by fork and exec.
long PeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

// Child: every picture of Folder through the thumbnail threads.
int RunPool(const QString &folder)
{
    // Sorted by name, so pictures are handed over in file-name order with matching indices.
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Read before the pool exists, so the printed pair shows how much the pool added to the peak.
    const long before = PeakMegabytes();
    ContentThumbnails thumbnails;
    thumbnails.GenerateCachedThumbsAndStartThumbnailerControlThread(ContentThumbnailSettings());
    thumbnails.BeginListing();
    int arrived = 0;
    QEventLoop loop;
    // The loop ends once one packet has arrived for each file.
    QObject::connect(&thumbnails, &ContentThumbnails::ThumbnailReady, &loop, [&](const TThumbPacket &) {
        if (++arrived == files.size())
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < files.size(); ++i)
        thumbnails.ContentItemThumbnail(QDir(folder).filePath(files[i]), i);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("  %d thumbnails in %.2f s: %.1f ms per picture, %.1f pictures per second\n", arrived, seconds,
                seconds * 1000 / arrived, arrived / seconds);
    std::printf("  %d workers at most (%d allowed), peak memory %ld MB (%ld MB before the pool)\n",
                thumbnails.Control()->PeakWorkers(), thumbnails.Control()->MaximumWorkers(), PeakMegabytes(), before);
    return 0;
}

// The picture is encoded once, and the same bytes are written count times as IMG_0001 onwards.
void WritePictures(const QString &folder, const QImage &picture, int count, bool progressive)
{
    QDir().mkpath(folder);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    for (int i = 0; i < count; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(data);
    }
}

void MeasurePool(const char *name, const QString &program, const QString &folder)
{
    std::printf("%s\n", name);
    // Flushed before the child starts, so the heading appears above the child's forwarded output.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this program again with --pool, so the pool runs in a fresh process. The parent waits
    // for it with no time limit.
    child.start(program, {QStringLiteral("--pool"), folder});
    child.waitForFinished(-1);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing is shown; the placeholder captions need fonts only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The child path is checked after QGuiApplication is created, so the child has one as well.
    if (argc == 3 && QByteArray(argv[1]) == "--pool")
        return RunPool(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    const QImage picture = Picture(4000, 3000);
    const QImage thumbnailPicture = Picture(160, 120);
    const QByteArray thumbnail = Encode(thumbnailPicture, "JPEG");
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The file holds the 4000 x 3000 JPEG with the EXIF block inserted, and every single-file
    // measurement reads it.
    file.write(JpegWithExif(Encode(picture, "JPEG"), ExifWithThumbnail(thumbnail)));
    file.close();
    std::printf("picture: 4000 x 3000, %lld bytes as JPEG with a %lld-byte EXIF thumbnail\n",
                static_cast<long long>(QFile(path).size()), static_cast<long long>(thumbnail.size()));

    Measure("FitBitmapToSize 4000 x 3000 -> 160 x 120", 10, [&] {
        return !FitBitmapToSize(picture, 160, 120, Qt::white).isNull();
    });
    Measure("EXIF thumbnail: read, decode, turn (GetExifThumbnail)", 200, [&] {
        QImage bitmap;
        return GetExifThumbnail(path, bitmap);
    });
    Measure("EXIF thumbnail path with fit to 160 x 120 (turned 120x160)", 200, [&] {
        QImage bitmap;
        return GetExifThumbnail(path, bitmap) && !FitBitmapToSize(bitmap, 160, 120, Qt::white).isNull();
    });
    TThumbDatabase cache;
    // Gives path an entry in the cache, so the lookup timed below finds a thumbnail.
    cache.AddThumb(path, thumbnail, 4000, 3000, 160, 120, QStringLiteral("THUM"), true, false);
    Measure("cache file lookup and decode (GetCachedThumbnail)", 200, [&] {
        QImage bitmap;
        return GetCachedThumbnail(path, bitmap, &cache);
    });
    // One budget serves every round of the scaled decode.
    DecodeMemoryBudget budget;
    Measure("scaled JPEG decode + fit (DecodeThumbnail), one thread", 20, [&] {
        QImage decoded;
        return DecodeThumbnail(path, decoded, 160, 120, Qt::white, budget);
    });
    // Only 3 rounds, since each decodes the whole 12 MP picture.
    Measure("for comparison: full JPEG decode + FitBitmapToSize", 3, [&] {
        const QImage decoded(path);
        return !FitBitmapToSize(decoded, 160, 120, Qt::white).isNull();
    });

    WritePictures(dir.filePath(QStringLiteral("baseline")), picture, 200, false);
    WritePictures(dir.filePath(QStringLiteral("progressive")), picture, 50, true);
    // The child processes run this same executable.
    const QString program = QCoreApplication::applicationFilePath();
    MeasurePool("thread pool: 200 baseline JPEGs of 4000 x 3000 -> 160 x 120", program, dir.filePath(QStringLiteral("baseline")));
    MeasurePool("thread pool: 50 progressive JPEGs of 4000 x 3000 -> 160 x 120", program,
                dir.filePath(QStringLiteral("progressive")));
    return 0;
}
