/*
 * Looks up thumbnails that already exist before any picture is decoded: the JPEG embedded in a
 * file's EXIF data, and the "THUM" entry in a folder's thumbnail database. Both decode JPEG bytes,
 * hand back an ARGB32 image through Bitmap and report failure as false. Bitmap is assigned only on
 * the success path.
 */
#include "content/ThumbnailLookup.h"

#include "content/ExifOrientation.h"
#include "content/ExifReader.h"
#include "content/ThumbDatabase.h"

bool GetExifThumbnail(const QString &FileName, QImage &Bitmap)
{
    // Any exception from reading the EXIF data or decoding becomes false, and Bitmap is then left
    // untouched.
    try {
        ExifData exif;
        if (exif.LoadFromJpegFile(FileName) != ExifData::LoadResult::Loaded || exif.ThumbnailData.isEmpty())
            return false;
        QImage thumbnail = QImage::fromData(exif.ThumbnailData, "JPEG");
        if (thumbnail.isNull())
            return false;
        // Cameras store the thumbnail as the sensor saw it and tag only the
        // main picture; a thumbnail with a tag of its own follows that.
        constexpr quint16 OrientationTag = 0x0112;
        const std::optional<quint32> own = exif.Directory(ExifDirectoryKind::Thumbnail).Unsigned(OrientationTag);
        // With no orientation tag in either directory, 1 is used and the thumbnail is not turned.
        const int orientation =
            int(own ? *own : exif.Directory(ExifDirectoryKind::Main).Unsigned(OrientationTag).value_or(1));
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
    // Only the JPEG stream is used; the size outputs are read into locals and ignored.
    if (!Cache->GetThumb(FileName, &stream, width, height, thumbWidth, thumbHeight, QStringLiteral("THUM")))
        return false;
    const QImage decoded = QImage::fromData(stream, "JPEG");
    if (decoded.isNull())
        return false;
    Bitmap = decoded.convertToFormat(QImage::Format_ARGB32);
    return true;
}
