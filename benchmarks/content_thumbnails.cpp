// Prints the time per picture of the thumbnail paths of the content list:
// fitting a 4000 x 3000 picture to 160 x 120, the EXIF thumbnail of a
// 4000 x 3000 JPEG (read, decode, turn, fit), the cache file lookup, and
// for comparison the full decode of the same JPEG.
#include "content/ExifReader.h"
#include "content/ThumbDatabase.h"
#include "content/ThumbnailImages.h"
#include "content/ThumbnailLookup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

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

QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return data;
}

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
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

void Measure(const char *name, int rounds, const std::function<bool()> &step)
{
    step(); // warm-up: plugins, caches
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (int i = 0; i < rounds; ++i)
        ok = step() && ok;
    const double perPicture = double(timer.nsecsElapsed()) / 1e6 / rounds;
    std::printf("%-58s %9.3f ms per picture (%d rounds)%s\n", name, perPicture, rounds, ok ? "" : "  FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage picture = Picture(4000, 3000);
    const QImage thumbnailPicture = Picture(160, 120);
    const QByteArray thumbnail = Encode(thumbnailPicture, "JPEG");
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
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
    cache.AddThumb(path, thumbnail, 4000, 3000, 160, 120, QStringLiteral("THUM"), true, false);
    Measure("cache file lookup and decode (GetCachedThumbnail)", 200, [&] {
        QImage bitmap;
        return GetCachedThumbnail(path, bitmap, &cache);
    });
    Measure("for comparison: full JPEG decode + FitBitmapToSize", 3, [&] {
        const QImage decoded(path);
        return !FitBitmapToSize(decoded, 160, 120, Qt::white).isNull();
    });
    return 0;
}
