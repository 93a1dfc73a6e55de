#pragma once

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// The image viewer's pictures: each one decoded, turned upright and fitted
// to the screen, the next ones ahead of time on other threads, so that
// stepping through large photos does not wait for the decoder.

// The picture of FileName as the viewer shows it on a screen of
// ScreenSize: Qt's readers first (a JPEG larger than needed is decoded
// scaled down by the decoder), then FreeImage; turned upright by the EXIF
// orientation of the main directory; scaled with its proportions kept to
// fill the screen in one direction, by Lanczos resampling. A null image
// when nothing can decode the file (or it would not fit in memory).
QImage LoadViewerPicture(const QString &FileName, const QSize &ScreenSize);

// Pictures decoded ahead: a few recent ones are kept, each valid while its
// file keeps its size and modification time. Every decode runs on Qt's
// global thread pool; the destructor (and WaitForAll) waits for them.
class ViewerPictureCache {
public:
    explicit ViewerPictureCache(int Capacity = 4);
    ~ViewerPictureCache();
    ViewerPictureCache(const ViewerPictureCache &) = delete;
    ViewerPictureCache &operator=(const ViewerPictureCache &) = delete;

    // Starts decoding the file unless it is decoded or being decoded.
    void Prefetch(const QString &FileName, const QSize &ScreenSize);
    // The file's picture: from the cache (waiting for a decode that is still
    // running), else decoded now.
    QImage Picture(const QString &FileName, const QSize &ScreenSize);
    // Whether the picture is decoded and waiting.
    bool IsReady(const QString &FileName, const QSize &ScreenSize) const;
    // How many decodes were started, in the background or for Picture.
    int DecodesStarted() const { return fDecodesStarted; }

    void WaitForAll();
    void Clear();

private:
    struct Entry {
        QString FileName;
        QSize ScreenSize;
        qint64 FileSize = -1;
        QDateTime Modified;
        QFuture<QImage> Picture;
    };

    qsizetype Find(const QString &FileName, const QSize &ScreenSize) const;
    void Start(const QString &FileName, const QSize &ScreenSize);

    const int fCapacity;
    QList<Entry> fEntries; // most recently used last
    int fDecodesStarted = 0;
};
