#include "content/ThumbnailLookup.h"

#include "content/ExifOrientation.h"
#include "content/ExifReader.h"
#include "content/ThumbDatabase.h"

bool GetExifThumbnail(const QString &FileName, QImage &Bitmap)
{
    try {
        ExifData exif;
        if (exif.LoadFromJpegFile(FileName) != ExifData::LoadResult::Loaded || exif.ThumbnailData.isEmpty())
            return false;
        QImage thumbnail = QImage::fromData(exif.ThumbnailData, "JPEG");
        if (thumbnail.isNull())
            return false;
        const int orientation = int(exif.Directory(ExifDirectoryKind::Thumbnail).Unsigned(0x0112).value_or(1));
        Bitmap = ApplyExifOrientation(thumbnail, orientation).convertToFormat(QImage::Format_ARGB32);
        return !Bitmap.isNull();
    } catch (...) {
        return false;
    }
}

bool GetCachedThumbnail(const QString &FileName, QImage &Bitmap, TThumbDatabase *Cache)
{
    if (!Cache)
        return false;
    QByteArray stream;
    qint64 width = 0;
    qint64 height = 0;
    qint64 thumbWidth = 0;
    qint64 thumbHeight = 0;
    if (!Cache->GetThumb(FileName, &stream, width, height, thumbWidth, thumbHeight, QStringLiteral("THUM")))
        return false;
    const QImage decoded = QImage::fromData(stream, "JPEG");
    if (decoded.isNull())
        return false;
    Bitmap = decoded.convertToFormat(QImage::Format_ARGB32);
    return true;
}
