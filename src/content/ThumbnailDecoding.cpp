/*
 * Turns one file into a thumbnail picture in one of four ways: decoding it within a shared memory
 * budget, reading the freedesktop thumbnail cache, making a video poster frame with an external
 * program, or drawing an icon. LoadThumbnailPicture reads the picture's size first and picks the
 * smallest decode that still fills the target. It reserves that many bytes from a
 * DecodeMemoryBudget through a DecodeReservation, and only then decodes; the reservation travels
 * with the returned picture and is given back when that is destroyed. GetShellThumbnail and
 * MakeVideoThumbnail share the cache layout of FreedesktopThumbnailPaths and its URI and
 * modification-time keys, so a poster frame stored by one is found by the other.
 */
#include "content/ThumbnailDecoding.h"

#include "content/ExifOrientation.h"
#include "content/ExifReader.h"
#include "content/FreeImageLoader.h"
#include "content/LanczosResampler.h"
#include "content/RegularFile.h"
#include "content/ThumbnailImages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace {

// Requested shell thumbnail sides are clamped to these bounds, so a request for 40 x 300 looks up
// 52 x 256.
constexpr int ShellThumbnailMinimum = 52;
constexpr int ShellThumbnailMaximum = 256;
// Cached PNGs with a side above this are skipped before decoding, so an oversized file in the
// cache is never read into memory.
constexpr int LargestCachedThumbnail = 1024;
constexpr QRgb DottedFrameColour = 0x44444444;

// Four bytes per pixel, with negative sides counted as zero; the product is taken in 64 bits, so
// 40000 x 40000 gives 6,400,000,000 instead of overflowing int.
qint64 PixelBytes(const QSize &Size)
{
    return qint64(std::max(0, Size.width())) * std::max(0, Size.height()) * 4;
}

// Orientation 1, the picture as stored, is used when the file has no readable EXIF data or the
// main directory lacks the entry.
int ExifOrientationOf(const QString &FileName)
{
    ExifData exif;
    if (exif.LoadFromJpegFile(FileName) != ExifData::LoadResult::Loaded)
        return 1;
    return int(exif.Directory(ExifDirectoryKind::Main).Unsigned(0x0112).value_or(1));
}

// Orientations 5 to 8 turn the picture by a quarter, so its width and height trade places.
bool SwapsSides(int Orientation)
{
    return Orientation >= 5 && Orientation <= 8;
}

// Two bytes, most significant first, which is how JPEG segment lengths are stored; false at end of
// data.
bool ReadBigEndian16(QIODevice &Device, int &Value)
{
    uchar bytes[2];
    if (Device.read(reinterpret_cast<char *>(bytes), 2) != 2)
        return false;
    Value = (bytes[0] << 8) | bytes[1];
    return true;
}

bool IsStartOfFrame(uchar Marker)
{
    return Marker >= 0xc0 && Marker <= 0xcf && Marker != 0xc4 && Marker != 0xc8 && Marker != 0xcc;
}

// Header is the segment after its length field: precision, height, width, component count, then
// three bytes per component whose middle byte holds horizontal sampling in the high nibble and
// vertical sampling in the low. An invalid frame comes back when the header is short or a side or
// the component count is zero.
JpegFrame ParseFrameHeader(const QByteArray &Header, uchar Marker)
{
    JpegFrame frame;
    if (Header.size() < 6)
        return frame;
    const auto byte = [&](int at) { return uchar(Header[at]); };
    const int height = (byte(1) << 8) | byte(2);
    const int width = (byte(3) << 8) | byte(4);
    const int components = byte(5);
    if (width <= 0 || height <= 0 || components <= 0 || Header.size() < 6 + components * 3)
        return frame;
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < components; ++c) {
        maxH = std::max(maxH, byte(7 + c * 3) >> 4);
        maxV = std::max(maxV, byte(7 + c * 3) & 0x0f);
    }
    // Each component is sized by its sampling relative to the largest and rounded up to whole 8 x
    // 8 blocks. For 4000 x 3000 sampled 2x2, 1x1, 1x1: the first gives 500 x 375 blocks
    // (12,000,000 coefficients) and each other 250 x 188 blocks (3,008,000), so CoefficientBytes
    // is 36,032,000 at two bytes each.
    qint64 coefficients = 0;
    for (int c = 0; c < components; ++c) {
        const int h = std::max(1, byte(7 + c * 3) >> 4);
        const int v = std::max(1, byte(7 + c * 3) & 0x0f);
        const qint64 columns = (qint64(width) * h + maxH - 1) / maxH;
        const qint64 rows = (qint64(height) * v + maxV - 1) / maxV;
        coefficients += ((columns + 7) / 8) * ((rows + 7) / 8) * 64;
    }
    frame.Valid = true;
    frame.Size = QSize(width, height);
    frame.Progressive = Marker == 0xc2 || Marker == 0xc6 || Marker == 0xca || Marker == 0xce;
    frame.CoefficientBytes = coefficients * 2;
    return frame;
}

// The memory a decode of a picture of Size at Decoded needs.
qint64 DecodeBytes(const QSize &Decoded, const JpegFrame &Jpeg)
{
    // A baseline JPEG or any other format counts only the output pixels; the coefficient buffer is
    // added only for progressive pictures.
    qint64 bytes = PixelBytes(Decoded);
    if (Jpeg.Valid && Jpeg.Progressive)
        bytes += Jpeg.CoefficientBytes;
    return bytes;
}

// FreeImage runs first only when asked for and loaded; Qt's reader runs when it is not, or when
// FreeImage produced nothing.
QImage DecodeWhole(const QString &FileName, QImageReader &Reader, bool PreferFreeImage)
{
    QImage picture;
    if (PreferFreeImage && FreeImageAvailable())
        FreeImageLoadBitmap(FileName, picture);
    if (picture.isNull())
        picture = Reader.read();
    return picture;
}

QString FileUri(const QString &FileName)
{
    // The percent-encoded URI of the absolute path; the cache file names and the stored keys are
    // built from it.
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()).toEncoded());
}

QString ThumbnailCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Empty when no cache location is known, which callers treat as having no cache.
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/thumbnails/");
}

QString ThumbnailName(const QString &FileName)
{
    // Hex MD5 of the URI plus .png, the name the cache uses in every size folder.
    const QByteArray hash = QCryptographicHash::hash(FileUri(FileName).toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(hash) + QStringLiteral(".png");
}

QString ModificationTime(const QFileInfo &File)
{
    // Whole seconds, the form compared against the stored Thumb::MTime text.
    return QString::number(File.lastModified().toSecsSinceEpoch());
}

// The thumbnail cache's folders and files are the user's own.
bool MakePrivateFolder(const QString &Folder)
{
    if (!QDir().mkpath(Folder))
        return false;
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Writes Picture with the keys of the thumbnail cache, atomically.
bool StoreCacheThumbnail(QImage Picture, const QString &Path, const QString &FileName, const QFileInfo &File)
{
    if (!MakePrivateFolder(QFileInfo(Path).absolutePath()))
        return false;
    // These text chunks are what GetShellThumbnail and ThumbnailFailedBefore compare against the
    // file as it is now.
    Picture.setText(QStringLiteral("Thumb::URI"), FileUri(FileName));
    Picture.setText(QStringLiteral("Thumb::MTime"), ModificationTime(File));
    Picture.setText(QStringLiteral("Thumb::Size"), QString::number(File.size()));
    Picture.setText(QStringLiteral("Software"), QStringLiteral("Kalvora"));
    // QSaveFile replaces Path only on commit, so readers never see a half-written PNG; commit is
    // skipped when saving fails.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return Picture.save(&file, "PNG") && file.commit();
}

QString FailedThumbnailPath(const QString &FileName)
{
    return ThumbnailCacheFolder() + QStringLiteral("fail/kalvora/") + ThumbnailName(FileName);
}

// A failure recorded for the file as it is now.
bool ThumbnailFailedBefore(const QString &FileName, const QFileInfo &File)
{
    // Without a marker that opens as a regular file, the file counts as not failed.
    QFile failed;
    if (!OpenRegularFile(FailedThumbnailPath(FileName), failed))
        return false;
    QImageReader reader(&failed, "png");
    // Only the modification time is compared, so a marker no longer applies once the file has
    // changed.
    return reader.text(QStringLiteral("Thumb::MTime")) == ModificationTime(File);
}

void RecordFailedThumbnail(const QString &FileName, const QFileInfo &File)
{
    // The marker is a 1 x 1 transparent PNG; only the text keys that StoreCacheThumbnail adds
    // matter.
    QImage marker(1, 1, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    StoreCacheThumbnail(marker, FailedThumbnailPath(FileName), FileName, File);
}

// Runs the program to its end; false when it failed, took too long or Stop
// asked to end it.
bool RunToEnd(const QString &Program, const QStringList &Arguments, const std::function<bool()> &Stop)
{
    constexpr int LongestRunMs = 60000;
    QProcess process;
    // Output is merged into one channel and drained on each wake-up, so the child cannot block on
    // a full pipe.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return false;
    QElapsedTimer running;
    running.start();
    // Waking at least every 50 ms lets Stop and the 60-second limit be checked; after a kill the
    // process is waited for before returning.
    while (!process.waitForFinished(50)) {
        process.readAll();
        if ((Stop && Stop()) || running.elapsed() > LongestRunMs || process.state() == QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return false;
        }
    }
    // Success needs both a normal exit and exit code 0, so a crash gives false.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

DecodeMemoryBudget::DecodeMemoryBudget(qint64 Bytes) : fCapacity(Bytes), fFree(Bytes) {}

DecodeReservation::DecodeReservation(DecodeMemoryBudget &Budget, qint64 Bytes, const std::function<bool()> &Stop)
{
    // On failure the reservation stays empty, so Held() is false and nothing is given back on
    // destruction.
    if (Budget.Acquire(Bytes, Stop)) {
        fBudget = &Budget;
        fBytes = Bytes;
    }
}

// Moving takes over the bytes and leaves Other empty, so they are released once.
DecodeReservation::DecodeReservation(DecodeReservation &&Other) noexcept
    : fBudget(std::exchange(Other.fBudget, nullptr)), fBytes(std::exchange(Other.fBytes, 0))
{
}

DecodeReservation &DecodeReservation::operator=(DecodeReservation &&Other) noexcept
{
    if (this != &Other) {
        // Bytes this object already holds are given back before it takes Other's.
        Release();
        fBudget = std::exchange(Other.fBudget, nullptr);
        fBytes = std::exchange(Other.fBytes, 0);
    }
    return *this;
}

DecodeReservation::~DecodeReservation()
{
    Release();
}

void DecodeReservation::Release()
{
    if (fBudget)
        fBudget->Release(fBytes);
    fBudget = nullptr;
    fBytes = 0;
}

bool DecodeMemoryBudget::Acquire(qint64 Bytes, const std::function<bool()> &Stop)
{
    // A request larger than the whole budget could never be met, so it fails at once instead of
    // waiting.
    if (Bytes > fCapacity)
        return false;
    std::unique_lock locker(fLock);
    while (fFree < Bytes) {
        if (Stop && Stop())
            return false;
        // Waiting at most 50 ms at a time lets Stop be checked even when no Release comes.
        fReleased.wait_for(locker, std::chrono::milliseconds(50));
    }
    fFree -= Bytes;
    return true;
}

void DecodeMemoryBudget::Release(qint64 Bytes)
{
    {
        const std::lock_guard locker(fLock);
        // Clamping to the capacity keeps an extra release from growing the budget beyond it.
        fFree = std::min(fCapacity, fFree + Bytes);
    }
    // All waiters are woken, since the freed amount may satisfy several smaller requests.
    fReleased.notify_all();
}

// Walks the segments after the start-of-image marker until the first frame header. It gives an
// invalid frame at end of data, at end of image or start of scan (no frame header before the
// picture data), or on a malformed segment.
JpegFrame ReadJpegFrame(QIODevice &Device)
{
    uchar start[2];
    if (Device.read(reinterpret_cast<char *>(start), 2) != 2 || start[0] != 0xff || start[1] != 0xd8)
        return {};
    for (;;) {
        char byte = 0;
        if (!Device.getChar(&byte) || uchar(byte) != 0xff)
            return {};
        // Repeated fill bytes before a marker are skipped.
        uchar marker = 0xff;
        while (marker == 0xff) {
            if (!Device.getChar(&byte))
                return {};
            marker = uchar(byte);
        }
        if (marker == 0xd9 || marker == 0xda)
            return {};
        // These markers have no length field, so there is no segment to skip.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
            continue;
        int length = 0;
        // The length counts its own two bytes, so anything below 2 is malformed.
        if (!ReadBigEndian16(Device, length) || length < 2)
            return {};
        if (IsStartOfFrame(marker))
            return ParseFrameHeader(Device.read(length - 2), marker);
        if (!Device.skip(length - 2))
            return {};
    }
}

JpegFrame ReadJpegFrame(const QString &FileName)
{
    QFile file;
    return OpenRegularFile(FileName, file) ? ReadJpegFrame(file) : JpegFrame();
}

QSize JpegScaledDecodeSize(const QSize &Picture, const QSize &Target)
{
    // Example: a 4000 x 3000 picture for a 256 x 192 target gives 500 x 375 at 1/8. For a 600 x
    // 450 target the 1/8 size falls short and 1/4 gives 1000 x 750.
    for (const int denominator : {8, 4, 2}) {
        const QSize scaled(Picture.width() / denominator, Picture.height() / denominator);
        if (scaled.width() >= Target.width() && scaled.height() >= Target.height() && !scaled.isEmpty())
            return scaled;
    }
    return Picture;
}

ThumbnailPicture LoadThumbnailPicture(const QString &FileName, int Width, int Height, DecodeMemoryBudget &Budget,
                                      const std::function<bool()> &Stop)
{
    ThumbnailPicture result;
    // For a stop request or an empty target the result has a null picture and holds no
    // reservation.
    if ((Stop && Stop()) || Width <= 0 || Height <= 0)
        return result;
    QFile file;
    if (!OpenRegularFile(FileName, file))
        return result;
    QImageReader reader(&file);
    // Auto-transform is off so that the EXIF orientation is applied once, below, and the size read
    // here is the stored, unturned one.
    reader.setAutoTransform(false);
    const bool qtReads = reader.canRead();
    const QSize size = qtReads ? reader.size() : QSize();
    if (!size.isValid()) {
        // The size is not known beforehand: the decode takes the whole
        // budget and runs alone.
        const bool freeImageReads = FreeImageAvailable() && FreeImageFileType(FileName) >= 0;
        if (!qtReads && !freeImageReads)
            return result;
        result.Memory = DecodeReservation(Budget, Budget.Capacity(), Stop);
        if (!result.Memory.Held())
            return result;
        if (freeImageReads)
            FreeImageLoadBitmap(FileName, result.Picture);
        if (result.Picture.isNull() && qtReads)
            result.Picture = reader.read();
        // The real size is known only after decoding, so a picture larger than the budget is
        // dropped then.
        if (PixelBytes(result.Picture.size()) > Budget.Capacity())
            result.Picture = QImage();
        result.OriginalSize = result.Picture.size();
        return result;
    }

    const bool jpeg = reader.format() == "jpeg";
    const int orientation = jpeg ? ExifOrientationOf(FileName) : 1;
    const JpegFrame frame = jpeg ? ReadJpegFrame(FileName) : JpegFrame();
    // Example: a 4000 x 3000 file with orientation 6 stands as 3000 x 4000. The fitted target is
    // transposed back to stored orientation so it can be compared with size.
    result.OriginalSize = SwapsSides(orientation) ? size.transposed() : size;
    QSize target = FitRectangle(result.OriginalSize, Width, Height).size();
    if (SwapsSides(orientation))
        target.transpose();

    // Only JPEG (by the decoder's DCT scaling) and vector pictures are
    // decoded smaller; other readers that offer a scaled size decode the
    // whole picture first.
    QSize decoded = size;
    const bool larger = size.width() > target.width() || size.height() > target.height();
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    if (larger && jpeg)
        decoded = JpegScaledDecodeSize(size, target);
    else if (larger && vector)
        decoded = target;
    // FreeImage decodes into its own bitmap, which is then copied.
    const bool freeImageFirst = !jpeg && decoded == size && FreeImageAvailable();
    // The reservation stays in result, so the memory stays counted while the caller uses the
    // picture.
    result.Memory = DecodeReservation(Budget, DecodeBytes(decoded, frame) * (freeImageFirst ? 2 : 1), Stop);
    if (!result.Memory.Held())
        return result;
    if (decoded != size) {
        reader.setScaledSize(decoded);
        result.Picture = reader.read();
    } else {
        result.Picture = DecodeWhole(FileName, reader, freeImageFirst);
    }
    // Turning after the scaled decode means the rotation works on the small picture.
    result.Picture = ApplyExifOrientation(result.Picture, orientation);
    return result;
}

bool DecodeThumbnail(const QString &FileName, QImage &Target, int Width, int Height, const QColor &Background,
                     DecodeMemoryBudget &Budget, const std::function<bool()> &Stop, QSize *OriginalSize)
{
    const ThumbnailPicture picture = LoadThumbnailPicture(FileName, Width, Height, Budget, Stop);
    // OriginalSize is reported even when decoding fails, as far as it was read.
    if (OriginalSize)
        *OriginalSize = picture.OriginalSize;
    if (picture.Picture.isNull())
        return false;
    Target = FitBitmapToSize(picture.Picture, Width, Height, Background);
    return !Target.isNull();
}

QStringList FreedesktopThumbnailPaths(const QString &FileName, int Size)
{
    const QString cache = ThumbnailCacheFolder();
    if (cache.isEmpty())
        return {};
    const QString name = ThumbnailName(FileName);
    const std::array<QString, 4> folders{QStringLiteral("normal"), QStringLiteral("large"), QStringLiteral("x-large"),
                                         QStringLiteral("xx-large")};
    QStringList paths;
    // Example: Size 200 gives large, x-large, xx-large, then normal; larger folders come first so
    // that a thumbnail is scaled down rather than up.
    const int first = Size <= 128 ? 0 : Size <= 256 ? 1 : Size <= 512 ? 2 : 3;
    for (int i = first; i < int(folders.size()); ++i)
        paths.append(cache + folders[i] + u'/' + name);
    for (int i = first - 1; i >= 0; --i)
        paths.append(cache + folders[i] + u'/' + name);
    return paths;
}

QImage GetShellThumbnail(const QString &FileName, int Width, int Height)
{
    const QFileInfo file(FileName);
    if (!IsRegularFile(FileName))
        return {};
    const int width = std::clamp(Width, ShellThumbnailMinimum, ShellThumbnailMaximum);
    const int height = std::clamp(Height, ShellThumbnailMinimum, ShellThumbnailMaximum);
    const QString uri = FileUri(FileName);
    const QString modified = QString::number(file.lastModified().toSecsSinceEpoch());
    // A candidate that cannot be opened, is too large or is stale is skipped, and the next folder
    // is tried.
    for (const QString &path : FreedesktopThumbnailPaths(FileName, std::max(width, height))) {
        QFile cached;
        if (!OpenRegularFile(path, cached))
            continue;
        QImageReader reader(&cached, "png");
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > LargestCachedThumbnail || size.height() > LargestCachedThumbnail)
            continue;
        // Read whole: QImageReader::text() splits keys at their colons.
        const QImage thumbnail = reader.read();
        // A thumbnail of another file of the same name, or of the file before
        // it changed, is not this file's thumbnail.
        if (thumbnail.isNull() || thumbnail.text(QStringLiteral("Thumb::MTime")) != modified)
            continue;
        const QString storedUri = thumbnail.text(QStringLiteral("Thumb::URI"));
        // A thumbnail without a stored URI is accepted on its modification time alone.
        if (!storedUri.isEmpty() && storedUri != uri)
            continue;
        return thumbnail.convertToFormat(QImage::Format_ARGB32);
    }
    return {};
}

QString VideoThumbnailerProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpegthumbnailer"));
}

bool MakeVideoThumbnail(const QString &FileName, int Width, int Height, const std::function<bool()> &Stop)
{
    const QFileInfo file(FileName);
    const QString program = VideoThumbnailerProgram();
    if (program.isEmpty() || !IsRegularFile(FileName) || ThumbnailCacheFolder().isEmpty())
        return false;
    // A recorded failure for the unchanged file keeps the program from running again.
    if (ThumbnailFailedBefore(FileName, file))
        return false;
    const int wanted = std::max(std::clamp(Width, ShellThumbnailMinimum, ShellThumbnailMaximum),
                                std::clamp(Height, ShellThumbnailMinimum, ShellThumbnailMaximum));
    // Only the 128 and 256 folders are written: any wanted side above 128 goes to 256.
    const int size = wanted <= 128 ? 128 : 256;
    // The first path is the folder for size, because FreedesktopThumbnailPaths lists the closest
    // folder first.
    const QString target = FreedesktopThumbnailPaths(FileName, size).first();
    const QString folder = QFileInfo(target).absolutePath();
    if (!MakePrivateFolder(folder))
        return false;
    // The program writes a file of its own; it becomes the thumbnail only
    // with the cache's keys added.
    QTemporaryFile frame(folder + QStringLiteral("/kalvora-XXXXXX.png"));
    // The temporary file is created in the target folder and closed so the program can write it by
    // name; it is removed when frame goes out of scope.
    if (!frame.open())
        return false;
    frame.close();
    const bool made = RunToEnd(program,
                               {QStringLiteral("-i"), file.absoluteFilePath(), QStringLiteral("-o"), frame.fileName(),
                                QStringLiteral("-s"), QString::number(size), QStringLiteral("-c"), QStringLiteral("png")},
                               Stop);
    const QImage poster = made ? QImage(frame.fileName(), "png") : QImage();
    if (poster.isNull()) {
        // A run that Stop ended is not recorded, so the video is tried again later; a run that
        // finished but left no readable PNG is recorded.
        if (made || !(Stop && Stop()))
            RecordFailedThumbnail(FileName, file);
        return false;
    }
    return StoreCacheThumbnail(poster, target, FileName, file);
}

bool RenderIconThumbnail(QImage &Target, const QImage &Icon, const QColor &Background)
{
    if (Target.isNull() || Icon.isNull())
        return false;
    // Converting to ARGB32 makes setPixel store the frame colour as given.
    if (Target.format() != QImage::Format_ARGB32)
        Target = Target.convertToFormat(QImage::Format_ARGB32);
    Target.fill(Background);
    const int width = Target.width();
    const int height = Target.height();
    // Every second pixel of the outer rows and columns is set, which draws the dotted frame.
    for (int x = 0; x < width; x += 2) {
        Target.setPixel(x, 0, DottedFrameColour);
        Target.setPixel(x, height - 1, DottedFrameColour);
    }
    for (int y = 0; y < height; y += 2) {
        Target.setPixel(0, y, DottedFrameColour);
        Target.setPixel(width - 1, y, DottedFrameColour);
    }
    QPainter painter(&Target);
    // A larger icon is shrunk into Target, keeping its shape, by Lanczos resampling; a smaller one
    // is centred at its own size and never enlarged.
    if (Icon.width() > width || Icon.height() > height) {
        const QRect area = FitRectangle(Icon.size(), width, height);
        painter.drawImage(area.topLeft(), ResampleLanczos3(Icon, area.width(), area.height()));
    } else {
        painter.drawImage(QPoint((width - Icon.width()) / 2, (height - Icon.height()) / 2), Icon);
    }
    return true;
}

QImage FileTypeCaptionIcon(const QString &Caption, int Width, int Height)
{
    // A zero or negative side gives a null image.
    if (Width <= 0 || Height <= 0)
        return {};
    QImage icon(Width, Height, QImage::Format_ARGB32);
    RenderCaptionBitmap(icon, Caption, Qt::transparent);
    return icon;
}
