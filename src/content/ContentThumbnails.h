#pragma once

#include "content/ThumbnailThreads.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMimeType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TThumbDatabase;

// The content list's thumbnails, used on the UI thread: the placeholder
// pictures, the cheap lookups done before a file is queued (the JPEG's EXIF
// thumbnail, the folder's cache file "Thumbs Quillanex.db"), the thumbnail
// threads, and the listing counter that drops results of an earlier
// listing. Finished thumbnails arrive as WM_THUMB_READY events on this
// object and leave it as ThumbnailReady signals.
//
// Lifetime: destroying this object (or calling TerminateWorkers) stops and
// joins every thumbnail thread; do that before unloading FreeImage.

struct ContentThumbnailSettings {
    int Width = 160;
    int Height = 120;
    QColor ListerBackgroundColor = Qt::white;
    int MaximumWorkers = 0; // 0: twice the processor count
    qint64 DecodeMemory = DecodeMemoryBudget::DefaultBytes;
};

// The file type's icon, Size pixels at most, as an image; called on the UI
// thread once per file type. A null image means "no icon": the file type's
// name is drawn instead.
using ThumbnailIconProvider = std::function<QImage(const QMimeType &Type, int Size)>;

class ContentThumbnails : public QObject {
    Q_OBJECT

public:
    static constexpr int IconSize = 256;

    explicit ContentThumbnails(QObject *Parent = nullptr);
    ~ContentThumbnails() override;

    // Builds the placeholder pictures for the size and colour and starts a
    // new control thread, after stopping the previous one. Called at start
    // and whenever the thumbnail settings change.
    void GenerateCachedThumbsAndStartThumbnailerControlThread(const ContentThumbnailSettings &Settings);
    // Stops and joins every thumbnail thread; nothing is queued afterwards
    // until the threads are started again.
    void TerminateWorkers();

    void SetIconProvider(ThumbnailIconProvider Provider);

    const ContentThumbnailSettings &Settings() const { return fSettings; }
    const QImage &GeneratingBitmap() const { return fGeneratingBitmap; }
    const QImage &DoubleClickToAddBitmap() const { return fDoubleClickToAddBitmap; }
    TThumbnailThreadControl *Control() const { return fControl.get(); }

    quint32 CurrentListingID() const { return fCurrentListingID; }
    // A new listing begins: results of earlier ones are dropped when they
    // arrive, the queue is emptied and the running workers are stopped.
    quint32 BeginListing();

    // The picture to show for a listed file at once: its EXIF thumbnail, its
    // image in the folder's cache file, or GeneratingBitmap while the file is
    // queued. ThumbnailIndex comes back with the queued file's packet.
    // Every picture returned is Width x Height.
    QImage ContentItemThumbnail(const QString &FileName, int ThumbnailIndex, bool *Queued = nullptr);

    // What a WM_THUMB_READY does: drops a packet of an earlier listing, one
    // with a negative index and one without a thumbnail; passes on the rest.
    void HandleThumbnailPacket(std::unique_ptr<TThumbPacket> Packet);

Q_SIGNALS:
    void ThumbnailReady(const TThumbPacket &Packet);

protected:
    bool event(QEvent *Event) override;

private:
    TThumbDatabase *CacheForFile(const QString &FileName);
    QImage FittedThumbnail(const QImage &Picture) const;
    QImage IconForFile(const QString &FileName, const QMimeType &Type);

    ContentThumbnailSettings fSettings;
    QImage fGeneratingBitmap;
    QImage fDoubleClickToAddBitmap;
    std::unique_ptr<TThumbnailThreadControl> fControl;
    quint32 fCurrentListingID = 0;
    ThumbnailIconProvider fIconProvider;
    QHash<QString, QImage> fIcons; // by MIME type name
    std::unique_ptr<TThumbDatabase> fCache;
    QString fCacheFolder;
    bool fCacheLoaded = false;
};
