#pragma once

#include <QImage>
#include <QString>

class TThumbDatabase;

// The cheap thumbnail sources tried before a picture is decoded.

// The JPEG thumbnail embedded in the file's EXIF data, turned upright by
// the thumbnail directory's own orientation tag, or by the main picture's
// when the thumbnail has none.
bool GetExifThumbnail(const QString &FileName, QImage &Bitmap);

// The "THUM" image of the file in the folder's cache file; false without a
// cache or when the image cannot be decoded.
bool GetCachedThumbnail(const QString &FileName, QImage &Bitmap, TThumbDatabase *Cache);
