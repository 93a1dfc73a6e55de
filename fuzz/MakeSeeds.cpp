// Writes starting inputs for the fuzz targets: JPEG files (EXIF is added by
// exiftool in the run script) and cache files of every container variant.
#include "content/ThumbDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

QByteArray Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return data;
}

void Write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString exifSeeds = QString::fromLocal8Bit(argv[1]);
    const QString cacheSeeds = QString::fromLocal8Bit(argv[2]);
    const QString picture = QString::fromLocal8Bit(argv[3]); // the fuzzer's real file
    QDir().mkpath(exifSeeds);
    QDir().mkpath(cacheSeeds);
    Write(exifSeeds + QStringLiteral("/plain.jpg"), Jpeg(16, 12));
    Write(exifSeeds + QStringLiteral("/for-exif.jpg"), Jpeg(16, 12));

    for (const bool compress : {true, false}) {
        TThumbDatabase db;
        db.AddThumb(picture, Jpeg(8, 6), 16, 12, 8, 6, QStringLiteral("THUM"), compress, false);
        const QString path = cacheSeeds + (compress ? QStringLiteral("/compressed.db") : QStringLiteral("/plain.db"));
        db.Save(QDir(path).absolutePath());
    }
    return 0;
}
