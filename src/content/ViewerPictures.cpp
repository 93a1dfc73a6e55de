/*
 * Loads pictures for the image viewer and keeps a few of them decoded ahead. LoadViewerPicture
 * reads the main EXIF orientation, decodes the file, asking the JPEG decoder for a smaller size
 * when that suffices, turns it upright and resamples it to fit the screen. ViewerPictureCache
 * holds a short list of QFuture entries matched on file name, screen size, file size and
 * modification time. Each entry runs LoadViewerPicture on Qt's global pool, and Picture blocks on
 * its future.
 */
#include "content/ViewerPictures.h"

#include "content/ExifOrientation.h"
#include "content/ExifReader.h"
#include "content/FreeImageLoader.h"
#include "content/LanczosResampler.h"
#include "content/RegularFile.h"
#include "content/ThumbnailDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// More than any screen needs; a bigger picture is not decoded whole.
constexpr qint64 LargestDecodedBytes = qint64(1024) * 1024 * 1024;

// Files without EXIF data, or without the tag, count as orientation 1.
int MainOrientation(const QString &FileName)
{
    ExifData exif;
    if (exif.LoadFromJpegFile(FileName) != ExifData::LoadResult::Loaded)
        return 1;
    return int(exif.Directory(ExifDirectoryKind::Main).Unsigned(0x0112).value_or(1));
}

bool SwapsSides(int Orientation)
{
    // Orientations 5 to 8 include a quarter turn, so width and height trade places.
    return Orientation >= 5 && Orientation <= 8;
}

// Proportions kept, as large as fits.
QSize FittedSize(const QSize &Picture, const QSize &Screen)
{
    if (Picture.isEmpty() || Screen.isEmpty())
        return {};
    // The picture is scaled up as well as down: 4000x3000 on 1920x1080 gives 0.36 and 1440x1080,
    // and 800x600 gives 1.8 and the same size.
    const double scale = std::min(double(Screen.width()) / Picture.width(), double(Screen.height()) / Picture.height());
    return QSize(std::max(1, int(std::lround(Picture.width() * scale))),
                 std::max(1, int(std::lround(Picture.height() * scale))));
}

QImage Decode(const QString &FileName, const QSize &ScreenSize, int Orientation)
{
    QFile file;
    if (!OpenRegularFile(FileName, file))
        return {};
    QImageReader reader(&file);
    // Orientation is applied explicitly afterwards, so an automatic transform here would turn the
    // picture twice.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // Four bytes per pixel: 20000x15000 needs 1.2e9 bytes, over the 1 GiB cap, so it is refused. A
    // reader that cannot tell the size is not limited here.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > LargestDecodedBytes)
        return {};
    if (size.isValid() && reader.format() == "jpeg") {
        // The fitted size is computed for the upright picture and transposed back, because the
        // decoder works on the picture as stored, before it is turned.
        QSize upright = SwapsSides(Orientation) ? size.transposed() : size;
        QSize shown = FittedSize(upright, ScreenSize);
        if (SwapsSides(Orientation))
            shown.transpose();
        const QSize decoded = JpegScaledDecodeSize(size, shown);
        if (decoded != size)
            reader.setScaledSize(decoded);
    }
    QImage picture = reader.read();
    // FreeImage is tried only after Qt's reader fails.
    if (picture.isNull() && FreeImageAvailable())
        FreeImageLoadBitmap(FileName, picture);
    return picture;
}

} // namespace

QImage LoadViewerPicture(const QString &FileName, const QSize &ScreenSize)
{
    if (!IsRegularFile(FileName) || ScreenSize.isEmpty())
        return {};
    try {
        const int orientation = MainOrientation(FileName);
        const QImage picture = ApplyExifOrientation(Decode(FileName, ScreenSize, orientation), orientation);
        if (picture.isNull())
            return {};
        const QSize fitted = FittedSize(picture.size(), ScreenSize);
        // A picture already at the fitted size is only converted to the format ResampleLanczos3
        // would return.
        if (fitted == picture.size())
            return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return ResampleLanczos3(picture, fitted.width(), fitted.height());
    } catch (...) {
        return {};
    }
}

ViewerPictureCache::ViewerPictureCache(int Capacity) : fCapacity(std::max(1, Capacity)) {}

ViewerPictureCache::~ViewerPictureCache()
{
    WaitForAll();
}

// A file changed since its decode no longer matches by size or time, so it is decoded again; the
// stale entry stays until evicted.
qsizetype ViewerPictureCache::Find(const QString &FileName, const QSize &ScreenSize) const
{
    const QFileInfo file(FileName);
    for (qsizetype i = 0; i < fEntries.size(); ++i) {
        const Entry &entry = fEntries[i];
        if (entry.FileName == FileName && entry.ScreenSize == ScreenSize && entry.FileSize == file.size()
            && entry.Modified == file.lastModified())
            return i;
    }
    return -1;
}

void ViewerPictureCache::Start(const QString &FileName, const QSize &ScreenSize)
{
    // The oldest finished pictures make room; running decodes are kept.
    for (qsizetype i = 0; i < fEntries.size() && fEntries.size() >= fCapacity;) {
        if (fEntries[i].Picture.isFinished())
            fEntries.removeAt(i);
        else
            ++i;
    }
    const QFileInfo file(FileName);
    Entry entry;
    entry.FileName = FileName;
    entry.ScreenSize = ScreenSize;
    entry.FileSize = file.size();
    entry.Modified = file.lastModified();
    // The decode starts on the global pool at once; the entry keeps only its future.
    entry.Picture = QtConcurrent::run(&LoadViewerPicture, FileName, ScreenSize);
    fEntries.append(entry);
    ++fDecodesStarted;
}

void ViewerPictureCache::Prefetch(const QString &FileName, const QSize &ScreenSize)
{
    if (!IsRegularFile(FileName) || Find(FileName, ScreenSize) >= 0)
        return;
    Start(FileName, ScreenSize);
}

QImage ViewerPictureCache::Picture(const QString &FileName, const QSize &ScreenSize)
{
    if (!IsRegularFile(FileName))
        return {};
    qsizetype index = Find(FileName, ScreenSize);
    if (index < 0) {
        Start(FileName, ScreenSize);
        index = fEntries.size() - 1;
    } else {
        // Moving a hit to the end marks it most recently used, so eviction takes it last.
        fEntries.move(index, fEntries.size() - 1);
        index = fEntries.size() - 1;
    }
    // result() blocks until the decode, started now or earlier, has finished.
    return fEntries[index].Picture.result();
}

bool ViewerPictureCache::IsReady(const QString &FileName, const QSize &ScreenSize) const
{
    const qsizetype index = Find(FileName, ScreenSize);
    return index >= 0 && fEntries[index].Picture.isFinished();
}

void ViewerPictureCache::WaitForAll()
{
    for (Entry &entry : fEntries)
        entry.Picture.waitForFinished();
}

void ViewerPictureCache::Clear()
{
    // Waits before clearing, so no decode still runs once its entries are gone.
    WaitForAll();
    fEntries.clear();
}
