/*
 * Keeps a thumbnail cache as an ID3v2 tag. Frame 0 ("CATA") is a UTF-16LE catalogue with Values
 * lines per entry: path, file size, width, height, thumbnail width and thumbnail height. Frame 1
 * ("INFO") holds "Version=" and "Values=", and frame i + 2 holds the image of entry i. Loading
 * rejects layouts that do not fit and bounds every inflation by a budget that grows with the
 * data's size. Lookups, additions and Save run under CriticalSection; Save rebuilds both header
 * frames and writes through a temporary file that is renamed over the old one.
 */
#include "content/ThumbDatabase.h"

#include "content/FilesProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include "text/TextDecoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TFrameID CatalogueID("CATA");
const TFrameID InfoID("INFO");
// The number of lines WriteEntryLines writes per entry; AddThumb, SetThumb and Save refuse a
// database read with any other count.
constexpr qint32 WrittenValues = 6;
constexpr qint32 WrittenVersion = 2;
// No cache of thumbnails comes near this; a larger file of that name is
// something else and is neither read nor deleted.
constexpr qint64 MaxCacheFileSize = qint64(512) * 1024 * 1024;

// What a real cache can hold bounds the work of reading one: a crafted
// frame that inflates to 256 MiB of line breaks would otherwise become
// millions of strings.
// A catalogue line is a path (at most 4096 characters) or a number.
constexpr qsizetype MaxCatalogueLineBytes = 2 * 4096 + 4;
// Frame 1 holds "Version=" and "Values=".
constexpr qsizetype MaxInfoBytes = 64 * 1024;
// Frame 1 needs only two lines; the rest of a larger frame is ignored.
constexpr qsizetype MaxInfoLines = 16;
// Bounds the lines per image frame, and with it the catalogue bytes AdoptLoadedTag lets inflate.
constexpr qint32 MaxValues = 64;
// The largest thumbnail (2560 x 2048) as a JPEG file stays far below.
constexpr qsizetype MaxThumbnailBytes = 32 * 1024 * 1024;
// Thumbnails are JPEG files: zlib hardly shrinks them, so what a cache
// inflates to in all stays near its own size.
constexpr qsizetype InflateBudgetFactor = 16;
// The budget starts here and AdoptLoadedTag adds 16 bytes per byte read: a 1 MiB cache may inflate
// 16 MiB + 4 MiB = 20 MiB in all.
constexpr qsizetype InflateBudgetBase = 4 * 1024 * 1024;

// Splits at CR LF, CR or LF; a line break at the very end opens no new line.
// Stops after MaxLines lines.
QStringList SplitLines(const QString &text, qsizetype MaxLines)
{
    QStringList lines;
    qsizetype start = 0;
    // Example: "a\r\nb\n" gives "a", "b" (the CR LF counts once, and the final LF opens nothing);
    // "a\n\nb" gives "a", "", "b".
    for (qsizetype i = 0; i < text.size() && lines.size() < MaxLines; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size() && lines.size() < MaxLines)
        lines.append(text.mid(start));
    return lines;
}

QByteArray EncodeLinesUtf16LE(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n";
    return ByteOrderMark(TextEncoding::Utf16LE) + EncodeText(text, TextEncoding::Utf16LE);
}

QString FileNamePart(const QString &path)
{
    // Both separators count; with neither, lastIndexOf gives -1 and the whole string is the name.
    const qsizetype separator = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

QString InfoValue(const QStringList &info, QStringView name)
{
    for (const QString &line : info) {
        // The first line whose part before "=" matches case-insensitively wins; its value is
        // returned untrimmed.
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

// Removes the unsynchronisation and inflates the frame, within MaxSize
// bytes; false when it cannot be inflated within them.
bool MakeReadable(TID3v2Frame &frame, qsizetype MaxSize)
{
    // Unsynchronisation is removed before inflating. A compressed frame shorter than five bytes
    // counts as unreadable.
    if (frame.Unsynchronised)
        frame.RemoveUnsynchronisation();
    if (frame.Compressed && frame.Data.size() >= 5)
        return frame.Decompress(MaxSize);
    return !frame.Compressed;
}

// Writes the bytes to a new file beside `fileName` and renames it over the
// old one; every write, the sync and the close are checked, so a full disk
// leaves the old cache as it was. (QSaveFile of Qt 6.4 reports a commit as
// done when its last buffered write failed.)
bool ReplaceFile(const QString &fileName, const QByteArray &bytes)
{
    QByteArray temporary = QFile::encodeName(fileName + QStringLiteral(".XXXXXX"));
    // mkstemp replaces the six X's and creates the file, so the temporary name cannot clash with
    // an existing one.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    struct stat existing {};
    // The replacement keeps the permission bits of the file it replaces; a new file gets 0644.
    const mode_t mode = ::stat(QFile::encodeName(fileName).constData(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                                        : mode_t(0644);
    bool ok = fchmod(descriptor, mode) == 0;
    // An interrupted write is retried; a write that returns zero or fails ends the loop with ok
    // false.
    for (qsizetype written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += ok ? n : 0;
    }
    ok = ok && fsync(descriptor) == 0;
    // The close runs even after a failure, so the descriptor is always released, and a failing
    // close also fails the save.
    ok = ::close(descriptor) == 0 && ok;
    // The rename comes only after fsync, so the old file is replaced only by data that has reached
    // the disk.
    ok = ok && ::rename(temporary.constData(), QFile::encodeName(fileName).constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

} // namespace

TThumbDatabase::TThumbDatabase()
{
    ResetToEmptyTag();
}

void TThumbDatabase::ResetToEmptyTag()
{
    // The two header frames and the default Version and Values make an empty database that
    // AddThumb accepts.
    fInflateBudget = InflateBudgetBase;
    fTag.Clear();
    fTag.AddFrame(CatalogueID);
    fTag.AddFrame(InfoID);
    fEntries.clear();
    FInfo.clear();
    fThumbCount = 0;
    Version = WrittenVersion;
    Values = WrittenValues;
}

void TThumbDatabase::RecountThumbs()
{
    // Integer division drops an incomplete last entry: 13 lines at 6 values give 2 thumbnails.
    fThumbCount = Values > 0 ? fEntries.size() / Values : 0;
}

void TThumbDatabase::ReadInfoFrame()
{
    const int index = fTag.FrameIndex(InfoID);
    if (index < 0)
        return;
    // A copy is inflated, so the stored frame keeps its bytes.
    TID3v2Frame info = fTag.Frames[index];
    if (!MakeReadable(info, MaxInfoBytes)) {
        // Zero values make AdoptLoadedTag reject the tag.
        Values = 0; // unusable
        return;
    }
    FInfo = SplitLines(DecodeText(info.Data), MaxInfoLines);
    bool ok = false;
    Version = InfoValue(FInfo, u"Version").trimmed().toInt(&ok);
    // A missing or non-numeric version reads as 0, whereas missing values fall back to the written
    // layout.
    if (!ok)
        Version = 0;
    Values = InfoValue(FInfo, u"Values").trimmed().toInt(&ok);
    if (!ok)
        Values = WrittenValues;
}

bool TThumbDatabase::AdoptLoadedTag(qsizetype DataSize)
{
    fEntries.clear();
    FInfo.clear();
    fThumbCount = 0;
    fInflateBudget = DataSize * InflateBudgetFactor + InflateBudgetBase;
    ReadInfoFrame();
    // Clearing the frames makes the check below fail, so a tag that does not start with the
    // catalogue is reset.
    if (fTag.Frames.isEmpty() || fTag.Frames[0].ID != CatalogueID)
        fTag.Frames.clear();
    if (fTag.Frames.size() < 2 || fTag.Frames[1].ID != InfoID || Values < 1 || Values > MaxValues) {
        ResetToEmptyTag();
        return false;
    }
    // Every entry needs a frame of its own: lines beyond those are never used.
    const qsizetype maxLines = qsizetype(Values) * (fTag.Frames.size() - 2);
    TID3v2Frame catalogue = fTag.Frames[0];
    // The catalogue may inflate only to what those lines can fill, and never beyond the remaining
    // budget.
    if (!MakeReadable(catalogue, qMin(maxLines * MaxCatalogueLineBytes + 4, fInflateBudget))) {
        ResetToEmptyTag();
        return false;
    }
    fInflateBudget -= catalogue.Data.size();
    fEntries = SplitLines(DecodeText(catalogue.Data, TextEncoding::Utf16LE), maxLines);
    RecountThumbs();
    // A freshly loaded cache has nothing unsaved.
    fChanged = false;
    return true;
}

bool TThumbDatabase::Load(const QString &FileName)
{
    QMutexLocker lock(&CriticalSection);
    try {
        // An oversized file is neither read nor deleted; the database starts empty and the load
        // still reports success.
        if (QFileInfo(FileName).size() > MaxCacheFileSize) {
            ResetToEmptyTag();
            return true;
        }
        fTag.LoadFromFile(FileName);
        if (!AdoptLoadedTag(QFileInfo(FileName).size())) {
            // A file whose layout was rejected is deleted, and fDatabaseFileName stays as it was.
            QFile::remove(FileName);
            return true;
        }
        fDatabaseFileName = FileName;
        return true;
    } catch (...) {
        ResetToEmptyTag();
        return false;
    }
}

bool TThumbDatabase::LoadFromData(const QByteArray &Data)
{
    QMutexLocker lock(&CriticalSection);
    // Unlike Load, this sets no database file name, so RemoveInvalidThumbnailDatabaseItems later
    // finds no folder to compare against.
    fTag.LoadFromData(Data);
    return AdoptLoadedTag(Data.size());
}

QStringList TThumbDatabase::Info() const
{
    QMutexLocker lock(&CriticalSection);
    return FInfo;
}

qint64 TThumbDatabase::GetThumbIndex(const QString &FullFileNameWithPath, const QString &FrameID)
{
    // The size sits on the second line of an entry, so fewer than two values cannot match
    // anything.
    if (fEntries.isEmpty() || Values < 2)
        return -1;
    const qint64 size = GetFileSize(FullFileNameWithPath);
    if (size < 0)
        return -1;
    const QString wanted = FileNamePart(FullFileNameWithPath);
    const QByteArray id = FrameID.toLatin1();
    // An entry matches on its file name alone (case-insensitive, folder ignored) plus the stored
    // size; a match whose image frame has another ID lets the search go on.
    for (qint64 i = 0; i < fThumbCount; ++i) {
        const qint64 line = i * Values;
        if (FileNamePart(fEntries[line]).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint32 stored = fEntries[line + 1].toInt(&ok, 10);
        if (!ok || stored != size)
            continue;
        const qint64 frameIndex = i + 2;
        if (frameIndex < fTag.Frames.size() && fTag.Frames[frameIndex].ID == id)
            return frameIndex;
    }
    return -1;
}

qint64 TThumbDatabase::ValueLine(qint64 Line) const
{
    if (Line < 0 || Line >= fEntries.size())
        return -1;
    bool ok = false;
    const qint64 value = fEntries[Line].toLongLong(&ok, 10);
    return ok ? value : -1;
}

void TThumbDatabase::ReadNumbers(qint64 Index, qint64 &Width, qint64 &Height, qint64 &ThumbWidth,
                                 qint64 &ThumbHeight) const
{
    const qint64 first = (Index - 2) * Values;
    Width = ValueLine(first + 2);
    Height = ValueLine(first + 3);
    ThumbWidth = ValueLine(first + 4);
    ThumbHeight = ValueLine(first + 5);
}

// A frame that cannot be inflated (within its bounds) keeps its stored
// bytes, which then fail to decode as a picture.
bool TThumbDatabase::PrepareFrameForReading(qint64 Index)
{
    // Inflation works on the stored frame itself, so each frame is charged against the budget only
    // the first time it is read.
    TID3v2Frame &frame = fTag.Frames[Index];
    if (!frame.Compressed && !frame.Unsynchronised)
        return true;
    // A spent budget is clamped to 0, which leaves any compressed frame uninflated.
    if (MakeReadable(frame, qMin(MaxThumbnailBytes, qMax<qsizetype>(0, fInflateBudget))))
        fInflateBudget -= frame.Data.size();
    return true;
}

bool TThumbDatabase::GetThumb(const QString &FileName, QByteArray *Stream, qint64 &Width,
                              qint64 &Height, qint64 &ThumbWidth, qint64 &ThumbHeight,
                              const QString &FrameID)
{
    if (!Stream)
        return false;
    // GetThumbByReference locks the same mutex again, so this relies on CriticalSection being
    // recursive.
    QMutexLocker lock(&CriticalSection);
    const QByteArray *frameData = nullptr;
    if (!GetThumbByReference(FileName, frameData, Width, Height, ThumbWidth, ThumbHeight, FrameID))
        return false;
    *Stream = *frameData;
    return true;
}

bool TThumbDatabase::GetThumbByReference(const QString &FileName, const QByteArray *&Stream,
                                         qint64 &Width, qint64 &Height, qint64 &ThumbWidth,
                                         qint64 &ThumbHeight, const QString &FrameID)
{
    QMutexLocker lock(&CriticalSection);
    try {
        const qint64 index = GetThumbIndex(FileName, FrameID);
        if (index < 0)
            return false;
        if (!PrepareFrameForReading(index) || fTag.Frames[index].Data.isEmpty())
            return false;
        // Points into the tag's own frame; it stays valid only until that frame is replaced,
        // deleted or reloaded.
        Stream = &fTag.Frames[index].Data;
        ReadNumbers(index, Width, Height, ThumbWidth, ThumbHeight);
        return true;
    } catch (...) {
        return false;
    }
}

bool TThumbDatabase::GetThumbInfo(const QString &FileName, qint64 &Width, qint64 &Height,
                                  qint64 &ThumbWidth, qint64 &ThumbHeight, const QString &FrameID)
{
    // Reads only the catalogue numbers and leaves the image frame as stored.
    const qint64 index = GetThumbIndex(FileName, FrameID);
    if (index < 0)
        return false;
    ReadNumbers(index, Width, Height, ThumbWidth, ThumbHeight);
    return true;
}

void TThumbDatabase::WriteEntryLines(qint64 FirstLine, const QString &FullFileName, qint64 Width,
                                     qint64 Height, qint64 ThumbWidth, qint64 ThumbHeight)
{
    // The size line records the file's size at the time of writing, which later lookups must
    // match.
    const QStringList lines{FullFileName,          QString::number(GetFileSize(FullFileName)),
                            QString::number(Width), QString::number(Height),
                            QString::number(ThumbWidth), QString::number(ThumbHeight)};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines of an existing entry are overwritten; lines beyond the catalogue's end are
        // appended.
        if (FirstLine + i < fEntries.size())
            fEntries[FirstLine + i] = lines[i];
        else
            fEntries.append(lines[i]);
    }
}

// Keeps catalogue and frames in step before anything is added or written:
// an incomplete last entry, frames without an entry and entries without an
// image (which would not be written and so shift every later thumbnail onto
// the wrong entry) are dropped.
void TThumbDatabase::NormaliseLayout()
{
    if (fTag.Frames.size() < 2 || fTag.Frames[0].ID != CatalogueID || fTag.Frames[1].ID != InfoID)
        ResetToEmptyTag();
    RecountThumbs();
    // Drops the lines of an incomplete last entry.
    fEntries = fEntries.mid(0, fThumbCount * Values);
    while (fTag.Frames.size() > 2 + fThumbCount)
        fTag.Frames.removeLast();
    // Runs backwards, so each removal shifts only entries that have already been checked.
    for (qint64 i = fThumbCount - 1; i >= 0; --i) {
        const qint64 frameIndex = i + 2;
        if (frameIndex < fTag.Frames.size() && !fTag.Frames[frameIndex].Data.isEmpty())
            continue;
        fEntries.remove(i * Values, Values);
        fTag.DeleteFrame(int(frameIndex));
    }
    RecountThumbs();
}

bool TThumbDatabase::AddThumb(const QString &FullFileName, const QByteArray &Image, qint64 Width,
                              qint64 Height, qint64 ThumbWidth, qint64 ThumbHeight,
                              const QString &FrameID, bool Compress, bool ForceUpdate)
{
    QMutexLocker lock(&CriticalSection);
    try {
        const QByteArray id = FrameID.toLatin1();
        // A CR or LF in the name would split its catalogue line, and the frame ID must be four
        // valid characters.
        if (Image.isEmpty() || Values != WrittenValues || id.size() != 4 || !TID3v2Tag::IsValidFrameID(id)
            || FullFileName.contains(u'\r') || FullFileName.contains(u'\n'))
            return false;
        if (GetThumbIndex(FullFileName, FrameID) >= 0)
            return SetThumb(FullFileName, Image, Width, Height, ThumbWidth, ThumbHeight, ForceUpdate, FrameID);
        NormaliseLayout();
        TID3v2Frame frame;
        frame.ID = id;
        frame.Data = Image;
        if (Compress && !frame.Compress())
            return false;
        // After normalising, image frames end at 2 + fThumbCount, so the new frame lines up with
        // the entry appended below.
        fTag.Frames.insert(2 + fThumbCount, frame);
        fInflateBudget += Image.size(); // its own thumbnail may be inflated again
        WriteEntryLines(fEntries.size(), FullFileName, Width, Height, ThumbWidth, ThumbHeight);
        RecountThumbs();
        fChanged = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool TThumbDatabase::SetThumb(const QString &FullFileName, const QByteArray &Image, qint64 Width,
                              qint64 Height, qint64 ThumbWidth, qint64 ThumbHeight, bool Force,
                              const QString &FrameID)
{
    QMutexLocker lock(&CriticalSection);
    try {
        if (Image.isEmpty() || Values != WrittenValues)
            return false;
        const qint64 index = GetThumbIndex(FullFileName, FrameID);
        if (index < 0)
            return false;
        const qint64 firstLine = (index - 2) * Values;
        const bool sameSize = fEntries[firstLine + 1].toLongLong() == GetFileSize(FullFileName);
        // An unchanged size means the stored thumbnail is taken as current unless Force is set.
        if (sameSize && !Force)
            return false;
        TID3v2Frame &frame = fTag.Frames[index];
        // A frame read as compressed stays compressed, so that its marks
        // keep describing its data.
        const bool compress = frame.StoredCompressed || FrameID == u"SESC";
        frame.Data = Image;
        // The flags are cleared so that Compress starts from the plain image and no old length
        // indicator survives.
        frame.Compressed = false;
        frame.StoredCompressed = false;
        frame.HasDataLengthIndicator = false;
        frame.DataLengthIndicatorValue = 0;
        frame.Unsynchronised = false;
        if (compress && !frame.Compress())
            return false;
        fInflateBudget += Image.size();
        WriteEntryLines(firstLine, FullFileName, Width, Height, ThumbWidth, ThumbHeight);
        fChanged = true;
        return true;
    } catch (...) {
        return false;
    }
}

QString TThumbDatabase::GetThumbIndexFileName(int Index) const
{
    const qint64 line = qint64(Index) * Values;
    // Returns the stored path line as written, or empty for an index outside the catalogue.
    if (Index < 0 || Values < 1 || line >= fEntries.size())
        return {};
    return fEntries[line];
}

bool TThumbDatabase::DeleteThumb(int Index)
{
    if (Index < 0 || Index >= fThumbCount)
        return false;
    // The entry's lines and its image frame are removed together, so later entries keep their
    // pairing.
    fEntries.remove(qint64(Index) * Values, Values);
    fTag.DeleteFrame(Index + 2);
    RecountThumbs();
    fChanged = true;
    return true;
}

bool TThumbDatabase::RemoveInvalidThumbnailDatabaseItems()
{
    QSet<QString> names;
    // Without a database file name the set stays empty, and every entry is then removed below.
    if (!fDatabaseFileName.isEmpty()) {
        const QDir folder = QFileInfo(fDatabaseFileName).absoluteDir();
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : files)
            names.insert(name.toCaseFolded());
    }
    bool removed = false;
    for (qint64 i = fThumbCount - 1; i >= 0; --i) {
        // Only the file name part is compared, case-folded, against the files in the cache's own
        // folder.
        if (!names.contains(FileNamePart(fEntries[i * Values]).toCaseFolded()))
            removed = DeleteThumb(int(i)) || removed;
    }
    return removed;
}

bool TThumbDatabase::Save(const QString &FileName)
{
    QMutexLocker lock(&CriticalSection);
    try {
        // A relative path is refused, as is a database read with a foreign number of values.
        if (!QDir::isAbsolutePath(FileName) || Values != WrittenValues)
            return false;
        NormaliseLayout();
        // An empty cache is not written, and any existing file is left as it is.
        if (fEntries.isEmpty())
            return false;
        TID3v2Frame catalogue;
        catalogue.ID = CatalogueID;
        catalogue.Data = EncodeLinesUtf16LE(fEntries);
        // The catalogue is rebuilt uncompressed from the normalised entries.
        fTag.Frames[0] = catalogue;

        Version = WrittenVersion;
        Values = WrittenValues;
        // The info frame is rewritten with the current layout, whatever the loaded file said.
        FInfo = QStringList{QStringLiteral("Version=") + QString::number(Version), QStringLiteral("Values=") + QString::number(Values)};
        TID3v2Frame info;
        info.ID = InfoID;
        info.Data = EncodeLinesUtf16LE(FInfo);
        fTag.Frames[1] = info;
        if (fTag.Frames.size() < 3)
            return false;

        // No padding is written after the frames.
        fTag.PaddingToWrite = 0;
        const QByteArray data = fTag.ToData();
        if (data.isEmpty())
            return false;
        // Written beside the old file and renamed over it, so a failed write
        // never loses the cache that was there.
        if (!ReplaceFile(FileName, data))
            return false;
        // Later cleanup compares entries against this file's folder.
        fDatabaseFileName = FileName;
        fChanged = false;
        return true;
    } catch (...) {
        return false;
    }
}
