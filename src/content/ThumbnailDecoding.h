#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

class QIODevice;

// What a thumbnail worker does with one file: decode the picture at the
// smallest size that still fills the thumbnail, take the thumbnail the
// desktop keeps for the file, or draw the file type's icon.

// The memory that the decodes running at the same time may take together.
// A decode reserves what its picture needs before it starts and waits while
// others hold the rest, so that many workers on a machine with many
// processors never decode more than the budget at once.
class DecodeMemoryBudget {
public:
    static constexpr qint64 DefaultBytes = qint64(256) * 1024 * 1024;

    explicit DecodeMemoryBudget(qint64 Bytes = DefaultBytes);

    qint64 Capacity() const { return fCapacity; }
    // Waits until Bytes are free. False when Bytes exceed the whole budget or
    // Stop returned true while waiting.
    bool Acquire(qint64 Bytes, const std::function<bool()> &Stop);
    void Release(qint64 Bytes);

private:
    const qint64 fCapacity;
    qint64 fFree;
    // The standard library's lock, which ThreadSanitizer sees into.
    std::mutex fLock;
    std::condition_variable fReleased;
};

// Memory taken from a budget until this object goes.
class DecodeReservation {
public:
    DecodeReservation() = default;
    // Acquires Bytes from Budget (see DecodeMemoryBudget::Acquire).
    DecodeReservation(DecodeMemoryBudget &Budget, qint64 Bytes, const std::function<bool()> &Stop);
    DecodeReservation(DecodeReservation &&Other) noexcept;
    DecodeReservation &operator=(DecodeReservation &&Other) noexcept;
    ~DecodeReservation();

    bool Held() const { return fBudget != nullptr; }

private:
    void Release();

    DecodeMemoryBudget *fBudget = nullptr;
    qint64 fBytes = 0;
};

// The frame header of a JPEG file, read without decoding anything.
struct JpegFrame {
    bool Valid = false;
    QSize Size;
    bool Progressive = false;
    // What the decoder keeps for a progressive picture whatever the output
    // size: every DCT coefficient of every component.
    qint64 CoefficientBytes = 0;
};
JpegFrame ReadJpegFrame(QIODevice &Device);
JpegFrame ReadJpegFrame(const QString &FileName);

// The size to ask a JPEG decoder for: the picture divided by the largest of
// 8, 4 and 2 that still leaves at least Target, or the picture's own size.
QSize JpegScaledDecodeSize(const QSize &Picture, const QSize &Target);

struct ThumbnailPicture {
    QImage Picture;     // upright; for scalable formats only a little above the thumbnail
    QSize OriginalSize; // the picture's own upright size; invalid when unknown
    DecodeReservation Memory; // held while the picture is in use
};

// Decodes the file for a Width x Height thumbnail: the size is read first,
// JPEG files are decoded scaled down by the decoder, other formats whole
// (FreeImage first when it is loaded, then Qt's readers) but only within
// Budget. JPEG pictures are turned upright by their EXIF orientation.
// Stop is asked before the work starts and while waiting for the budget.
ThumbnailPicture LoadThumbnailPicture(const QString &FileName, int Width, int Height, DecodeMemoryBudget &Budget,
                                      const std::function<bool()> &Stop = {});

// LoadThumbnailPicture fitted into Target (Width x Height, filled with
// Background) by Lanczos resampling; false when nothing could be decoded.
bool DecodeThumbnail(const QString &FileName, QImage &Target, int Width, int Height, const QColor &Background,
                     DecodeMemoryBudget &Budget, const std::function<bool()> &Stop = {},
                     QSize *OriginalSize = nullptr);

// The places of the file's thumbnail in the freedesktop thumbnail cache
// ($XDG_CACHE_HOME/thumbnails/<size>/<MD5 of the file's URI>.png), the
// folder closest to Size first.
QStringList FreedesktopThumbnailPaths(const QString &FileName, int Size);

// The file's thumbnail from the freedesktop cache when one is there and is
// still valid for the file (its URI and modification time); Width and
// Height are clamped to 52 ... 256 to choose the cache folder. A null image
// when there is none.
QImage GetShellThumbnail(const QString &FileName, int Width, int Height);

// Where ffmpegthumbnailer is installed, makes a video's poster frame and
// stores it in the freedesktop thumbnail cache as file managers do (a PNG
// of 128 or 256 pixels, the one closest to Width x Height clamped to
// 52 ... 256, with the file's URI and modification time), so that
// GetShellThumbnail finds it from then on. A video the program cannot
// read is recorded in the cache's "fail" folder and not tried again until
// it changes. False when there is no poster frame; Stop ends the program.
bool MakeVideoThumbnail(const QString &FileName, int Width, int Height, const std::function<bool()> &Stop = {});
// The program that MakeVideoThumbnail runs; empty when it is not installed.
QString VideoThumbnailerProgram();

// Fills Target with Background, draws a dotted frame and the icon centred,
// scaled down only when it is larger than Target. False for a null icon.
bool RenderIconThumbnail(QImage &Target, const QImage &Icon, const QColor &Background);

// A transparent Width x Height picture with Caption on it, for file types
// without an icon.
QImage FileTypeCaptionIcon(const QString &Caption, int Width, int Height);
