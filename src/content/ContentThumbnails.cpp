/*
 * Supplies the picture the content list shows for each file, trying cheap sources on the UI thread
 * before handing the file to background workers. ContentItemThumbnail tries a JPEG's EXIF
 * thumbnail, then the folder's cache database, and otherwise queues a TThumbFileInfoData to the
 * control thread and returns the "Generating" placeholder. The finished packet comes back as a
 * WM_THUMB_READY event, which event() routes through HandleThumbnailPacket to the ThumbnailReady
 * signal. Each queued file carries the listing ID current at queue time, so BeginListing must run
 * before a new listing's files are requested. GenerateCachedThumbsAndStartThumbnailerControlThread
 * must run before anything can be queued.
 */
#include "content/ContentThumbnails.h"

#include "content/RegularFile.h"
#include "content/ThreadHandOver.h"
#include "content/ThumbDatabase.h"
#include "content/ThumbnailImages.h"
#include "content/ThumbnailLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

const QString CacheFileName = QStringLiteral("Thumbs Quillanex.db");

// The cache file belongs to another program: it is only read, never
// changed or removed, also when it is damaged. A file larger than any real
// cache is not read at all.
constexpr qint64 LargestCacheFile = qint64(64) * 1024 * 1024;

// Returns an empty array when the file cannot be opened or is over the limit; CacheForFile treats
// an empty result as "no cache". The read is capped at the limit as well, so a file that grows
// after the size check still gives at most 64 MiB.
QByteArray ReadCacheFile(const QString &FileName)
{
    QFile file;
    if (!OpenRegularFile(FileName, file) || file.size() > LargestCacheFile)
        return {};
    return file.read(LargestCacheFile);
}

// The suffix is upper-cased first, so "photo.Jpg" matches as well.
bool HasJpegExtension(const QString &FileName)
{
    const QString suffix = QFileInfo(FileName).suffix().toUpper();
    return suffix == u"JPG" || suffix == u"JPEG" || suffix == u"JFIF" || suffix == u"JPE";
}

QImage CaptionBitmap(const QString &Caption, int Width, int Height, const QColor &Background)
{
    QImage bitmap(Width, Height, QImage::Format_ARGB32);
    RenderCaptionBitmap(bitmap, Caption, Background);
    return bitmap;
}

// Prefers the upper-cased extension, so "notes.txt" gives "TXT". Without an extension it uses the
// MIME type's comment, and "File" when that is empty too.
QString TypeCaption(const QString &FileName, const QMimeType &Type)
{
    const QString suffix = QFileInfo(FileName).suffix().toUpper();
    if (!suffix.isEmpty())
        return suffix;
    return Type.comment().isEmpty() ? QStringLiteral("File") : Type.comment();
}

} // namespace

ContentThumbnails::ContentThumbnails(QObject *Parent) : QObject(Parent) {}

// The control thread holds this object as its Handle, so it is stopped before the object goes
// away.
ContentThumbnails::~ContentThumbnails()
{
    TerminateWorkers();
}

void ContentThumbnails::GenerateCachedThumbsAndStartThumbnailerControlThread(const ContentThumbnailSettings &Settings)
{
    // The old thread is stopped first, so only one control thread at a time holds this object as
    // its Handle.
    TerminateWorkers();
    fSettings = Settings;
    fGeneratingBitmap = CaptionBitmap(QStringLiteral(" Generating..."), Settings.Width, Settings.Height,
                                      Settings.ListerBackgroundColor);
    fDoubleClickToAddBitmap = CaptionBitmap(QStringLiteral("Double click to add..."), Settings.Width,
                                            Settings.Height, QColor(0xc0, 0xc0, 0xc0));
    // Caption icons were drawn at the old size, so they are rebuilt on demand.
    fIcons.clear();

    TThumbnailControlThreadSettings control;
    control.Handle = this;
    control.ListerBackgroundColor = Settings.ListerBackgroundColor;
    control.ThumbnailWidth = Settings.Width;
    control.ThumbnailHeight = Settings.Height;
    control.MaximumWorkers = Settings.MaximumWorkers;
    control.DecodeMemory = Settings.DecodeMemory;
    fControl = std::make_unique<TThumbnailThreadControl>(control);
    fControl->Start();
}

void ContentThumbnails::TerminateWorkers()
{
    if (fControl)
        fControl->Stop();
    // After the reset fControl is null, so a second call, as from the destructor, does nothing.
    fControl.reset();
}

void ContentThumbnails::SetIconProvider(ThumbnailIconProvider Provider)
{
    fIconProvider = std::move(Provider);
    // The cached icons came from the old provider.
    fIcons.clear();
}

quint32 ContentThumbnails::BeginListing()
{
    // Incremented before cancelling, so packets already stamped with the old ID fail the check in
    // HandleThumbnailPacket. The quint32 wraps after 2^32 listings.
    ++fCurrentListingID;
    if (fControl)
        fControl->CancelAll();
    // The next file reads its folder's cache file afresh.
    fCacheFolder.clear();
    fCacheLoaded = false;
    return fCurrentListingID;
}

QImage ContentThumbnails::ContentItemThumbnail(const QString &FileName, int ThumbnailIndex, bool *Queued)
{
    if (Queued)
        *Queued = false;
    QImage picture;
    if (HasJpegExtension(FileName) && GetExifThumbnail(FileName, picture))
        return FittedThumbnail(picture);
    // CacheForFile gives null when the folder has no loadable cache file.
    if (GetCachedThumbnail(FileName, picture, CacheForFile(FileName)))
        return FittedThumbnail(picture);
    // Nothing is queued here and Queued stays false, so no packet will replace the placeholder for
    // this call.
    if (!fControl || ThumbnailIndex < 0)
        return fGeneratingBitmap;

    auto file = std::make_unique<TThumbFileInfoData>();
    file->FileName = FileName;
    file->ThumbnailIndex = ThumbnailIndex;
    file->ListingID = fCurrentListingID;
    file->BackgroundColor = fSettings.ListerBackgroundColor;
    // MatchExtension looks only at the name, so the file's content is not read on the UI thread.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(FileName, QMimeDatabase::MatchExtension);
    file->Icon = IconForFile(FileName, type);
    // For example "video/mp4" sets the flag.
    file->Video = type.name().startsWith(u"video/");
    fControl->QueueFile(std::move(file));
    if (Queued)
        *Queued = true;
    return fGeneratingBitmap;
}

void ContentThumbnails::HandleThumbnailPacket(std::unique_ptr<TThumbPacket> Packet)
{
    // A packet with no thumbnail is dropped silently; the placeholder stays.
    if (!Packet || Packet->ListingID != fCurrentListingID || Packet->ThumbnailIndex < 0 || !Packet->AcquiredThumbnail)
        return;
    Q_EMIT ThumbnailReady(*Packet);
}

bool ContentThumbnails::event(QEvent *Event)
{
    HandOverFrom(Event);
    if (int(Event->type()) == WM_THUMB_READY) {
        // TakePacket moves ownership of the packet out of the event.
        HandleThumbnailPacket(static_cast<TThumbReadyEvent *>(Event)->TakePacket());
        return true;
    }
    return QObject::event(Event);
}

TThumbDatabase *ContentThumbnails::CacheForFile(const QString &FileName)
{
    // Folder names differ by case on Linux: "A" and "a" are two folders with
    // two cache files.
    const QString folder = QFileInfo(FileName).absolutePath();
    // Consecutive files of one folder reuse the loaded cache; only a change of folder reads a
    // file.
    if (folder != fCacheFolder) {
        fCacheFolder = folder;
        const QString cacheFile = folder + u'/' + CacheFileName;
        const QByteArray data = ReadCacheFile(cacheFile);
        fCacheLoaded = !data.isEmpty();
        if (fCacheLoaded) {
            if (!fCache)
                fCache = std::make_unique<TThumbDatabase>();
            // The TThumbDatabase object is kept across folders. A failed load leaves fCacheLoaded
            // false, so nullptr is returned until the folder changes again.
            fCacheLoaded = fCache->LoadFromData(data);
        }
    }
    return fCacheLoaded ? fCache.get() : nullptr;
}

QImage ContentThumbnails::FittedThumbnail(const QImage &Picture) const
{
    // A picture of exactly the thumbnail size is returned unchanged. Any other size is fitted onto
    // the lister background.
    if (Picture.width() == fSettings.Width && Picture.height() == fSettings.Height)
        return Picture;
    return FitBitmapToSize(Picture, fSettings.Width, fSettings.Height, fSettings.ListerBackgroundColor);
}

QImage ContentThumbnails::IconForFile(const QString &FileName, const QMimeType &type)
{
    // The key pairs the MIME name with the suffix, for example "text/plain|TXT", because the
    // caption fallback depends on the suffix.
    const QString key = type.name() + u'|' + QFileInfo(FileName).suffix().toUpper();
    const auto known = fIcons.constFind(key);
    if (known != fIcons.constEnd())
        return *known;
    QImage icon = fIconProvider ? fIconProvider(type, IconSize) : QImage();
    // The caption icon is cached like a provider icon, so the provider is asked at most once per
    // key.
    if (icon.isNull())
        icon = FileTypeCaptionIcon(TypeCaption(FileName, type), fSettings.Width, fSettings.Height);
    fIcons.insert(key, icon);
    return icon;
}
