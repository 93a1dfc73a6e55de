/*
 * Parses EXIF out of JPEG data. LoadFromJpeg walks the marker segments to the first APP1 segment
 * that starts with "Exif\0\0". LoadFromTiff then reads the main directory, its Exif, GPS and
 * Interoperability subdirectories reached through pointer tags, and the directory linked after the
 * main one as the thumbnail directory. Every offset is checked against the TIFF block, and a
 * shared Visited list stops loops between directories. Problems become flags on each ExifDirectory
 * instead of ending the load. Tag values are copied out, so the block is released afterwards and
 * the accessors decode them later in the byte order from the "II"/"MM" header.
 */
#include "content/ExifReader.h"

#include "content/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

namespace {

constexpr quint16 ExifPointerTag = 0x8769;
constexpr quint16 GpsPointerTag = 0x8825;
constexpr quint16 InteroperabilityPointerTag = 0xA005;
constexpr quint16 ThumbnailOffsetTag = 0x0201;
constexpr quint16 ThumbnailLengthTag = 0x0202;
constexpr int EntrySize = 12;

// Returns 0 for an unknown type, which LoadDirectory counts as a bad tag header.
int TypeSize(quint16 type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                 // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;       // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// A short read counts as failure, as it does at the end of the data.
bool ReadExact(QIODevice &device, char *buffer, qint64 size)
{
    return device.read(buffer, size) == size;
}

// Bytes that are not valid UTF-8 are read as Latin-1 instead, so any byte sequence yields text.
// For example, a lone 0xE9 byte becomes "é".
QString DecodeEightBit(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

const ExifTag *ExifDirectory::Find(quint16 ID) const
{
    const auto it = Tags.constFind(ID);
    return it == Tags.constEnd() ? nullptr : &it.value();
}

// The caller must supply two readable bytes. Bytes 01 02 give 0x0102 in big-endian order and
// 0x0201 in little-endian order.
quint16 ExifDirectory::Read16(const char *p) const
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return BigEndian ? quint16((u[0] << 8) | u[1]) : quint16((u[1] << 8) | u[0]);
}

quint32 ExifDirectory::Read32(const char *p) const
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return BigEndian ? (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3]
                     : (quint32(u[3]) << 24) | (quint32(u[2]) << 16) | (quint32(u[1]) << 8) | u[0];
}

// Signed types are sign-extended and returned as raw bits, so Signed recovers them: SSHORT 0xFFFE
// gives 0xFFFFFFFE, which Signed reads back as -2. ASCII, rationals, FLOAT and DOUBLE give
// nothing.
std::optional<quint32> ExifDirectory::Unsigned(quint16 ID, quint32 Index) const
{
    const ExifTag *tag = Find(ID);
    if (!tag || Index >= tag->Count)
        return std::nullopt;
    const int size = TypeSize(tag->Type);
    // Index is below Count, so Index + 1 cannot wrap. For example, SHORT index 2 needs 6 raw
    // bytes.
    if (qint64(Index + 1) * size > tag->Raw.size())
        return std::nullopt;
    const char *p = tag->Raw.constData() + qint64(Index) * size;
    switch (tag->Type) {
    case 1: case 7: return quint32(uchar(*p));
    case 6: return quint32(qint32(qint8(*p)));
    case 3: return quint32(Read16(p));
    case 8: return quint32(qint32(qint16(Read16(p))));
    case 4: case 9: case 13: return Read32(p);
    default: return std::nullopt;
    }
}

// Reinterprets the bits, so a LONG of 0xFFFFFFFF gives -1.
std::optional<qint32> ExifDirectory::Signed(quint16 ID, quint32 Index) const
{
    const auto value = Unsigned(ID, Index);
    if (!value)
        return std::nullopt;
    return qint32(*value);
}

// Only RATIONAL and SRATIONAL qualify. Each value takes 8 raw bytes, numerator first.
std::optional<ExifRational> ExifDirectory::Rational(quint16 ID, quint32 Index) const
{
    const ExifTag *tag = Find(ID);
    if (!tag || (tag->Type != 5 && tag->Type != 10) || Index >= tag->Count
        || qint64(Index + 1) * 8 > tag->Raw.size())
        return std::nullopt;
    const char *p = tag->Raw.constData() + qint64(Index) * 8;
    return ExifRational{Read32(p), Read32(p + 4)};
}

std::optional<ExifSignedRational> ExifDirectory::SignedRational(quint16 ID, quint32 Index) const
{
    const auto value = Rational(ID, Index);
    if (!value)
        return std::nullopt;
    // Each half is reinterpreted, so 0xFFFFFFFF/2 becomes -1/2.
    return ExifSignedRational{qint32(value->Numerator), qint32(value->Denominator)};
}

std::optional<QString> ExifDirectory::Text(quint16 ID) const
{
    const ExifTag *tag = Find(ID);
    if (!tag || (tag->Type != 2 && tag->Type != 1 && tag->Type != 7))
        return std::nullopt;
    QByteArray bytes = tag->Raw;
    // The value is cut at the first NUL, so "Canon\0\0" gives "Canon".
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return DecodeEightBit(bytes);
}

QByteArray ExifDirectory::Bytes(quint16 ID) const
{
    const ExifTag *tag = Find(ID);
    return tag ? tag->Raw : QByteArray();
}

void ExifData::Clear()
{
    BigEndian = false;
    ThumbnailData.clear();
    fTiff.clear();
    fValueBytes = 0;
    // Resets every directory, including its tags and flags.
    fDirectories = {};
}

ExifData::LoadResult ExifData::LoadFromJpegFile(const QString &FileName)
{
    Clear();
    QFile file;
    if (!OpenRegularFile(FileName, file))
        return LoadResult::NotJpeg;
    return LoadFromJpeg(file);
}

ExifData::LoadResult ExifData::LoadFromJpegData(const QByteArray &Data)
{
    QBuffer buffer;
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromJpeg(buffer);
}

// Walks the segments up to the start of the image data and reads the first
// APP1 segment that holds EXIF.
ExifData::LoadResult ExifData::LoadFromJpeg(QIODevice &Device)
{
    Clear();
    uchar start[2];
    // A JPEG must open with the start-of-image marker FF D8.
    if (!ReadExact(Device, reinterpret_cast<char *>(start), 2) || start[0] != 0xff || start[1] != 0xd8)
        return LoadResult::NotJpeg;
    for (;;) {
        uchar byte = 0;
        // Each segment must start directly with 0xFF. Any other byte ends the search as NoExif.
        if (!Device.getChar(reinterpret_cast<char *>(&byte)) || byte != 0xff)
            return LoadResult::NoExif;
        uchar marker = 0xff;
        // Extra 0xFF fill bytes may precede the marker code.
        while (marker == 0xff) {
            if (!Device.getChar(reinterpret_cast<char *>(&marker)))
                return LoadResult::NoExif;
        }
        // End of image or start of scan means the header segments are over.
        if (marker == 0xd9 || marker == 0xda)
            return LoadResult::NoExif;
        // Restart markers and 0x01 carry no length field.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
            continue;
        uchar lengthBytes[2];
        if (!ReadExact(Device, reinterpret_cast<char *>(lengthBytes), 2))
            return LoadResult::NoExif;
        // The big-endian length counts its own two bytes, so 2 means an empty payload.
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];
        if (length < 2)
            return LoadResult::NoExif;
        const qint64 payloadSize = length - 2;
        // Fourteen bytes hold "Exif\0\0" plus the 8-byte TIFF header. A smaller APP1 segment is
        // skipped like any other segment.
        if (marker == 0xe1 && payloadSize >= 14) {
            const QByteArray payload = Device.read(payloadSize);
            if (payload.size() != payloadSize)
                return LoadResult::NoExif;
            if (payload.startsWith(QByteArrayView("Exif\0\0", 6)) && LoadFromTiff(payload.mid(6)))
                return LoadResult::Loaded;
            // A non-EXIF APP1 segment, or one with a bad TIFF header, does not end the search.
            continue;
        }
        // Sequential devices can only skip. A seek that lands exactly at the end also counts as no
        // EXIF, since no image data follows.
        if (Device.isSequential() ? Device.skip(payloadSize) != payloadSize
                                  : !Device.seek(Device.pos() + payloadSize) || Device.atEnd())
            return LoadResult::NoExif;
    }
}

bool ExifData::LoadFromTiff(const QByteArray &Tiff)
{
    Clear();
    // Eight bytes hold the byte-order mark, the magic number and the first directory offset.
    if (Tiff.size() < 8 || !(Tiff.startsWith("II") || Tiff.startsWith("MM")))
        return false;
    fTiff = Tiff;
    BigEndian = Tiff.startsWith("MM");
    // The directories learn the byte order before anything is read; main.Read32 on the next lines
    // relies on it.
    for (ExifDirectory &directory : fDirectories)
        directory.BigEndian = BigEndian;
    const ExifDirectory &main = fDirectories[int(ExifDirectoryKind::Main)];
    QList<qint64> visited;
    quint32 nextOffset = 0;
    LoadDirectory(ExifDirectoryKind::Main, main.Read32(Tiff.constData() + 4), visited, &nextOffset);
    // Exif is loaded before Interoperability because the Interoperability pointer is a tag of the
    // Exif directory.
    LoadSubDirectory(ExifDirectoryKind::Main, ExifPointerTag, ExifDirectoryKind::Exif, visited);
    LoadSubDirectory(ExifDirectoryKind::Main, GpsPointerTag, ExifDirectoryKind::Gps, visited);
    LoadSubDirectory(ExifDirectoryKind::Exif, InteroperabilityPointerTag, ExifDirectoryKind::Interoperability,
                     visited);
    // An offset of 0 means the main directory links to nothing, so no thumbnail directory exists.
    if (nextOffset != 0) {
        LoadDirectory(ExifDirectoryKind::Thumbnail, nextOffset, visited, nullptr);
        LoadThumbnailImage();
    }
    // Tags hold their own copies of their values. The result is true even if every directory is
    // flagged.
    fTiff.clear();
    return true;
}

void ExifData::LoadSubDirectory(ExifDirectoryKind Parent, quint16 PointerTag, ExifDirectoryKind Kind,
                                QList<qint64> &Visited)
{
    const ExifDirectory &parent = fDirectories[int(Parent)];
    // An absent pointer tag leaves the subdirectory empty and unflagged, so its section is not
    // shown.
    if (!parent.Has(PointerTag))
        return;
    const auto offset = parent.Unsigned(PointerTag);
    // The pointer exists but is not an integer type.
    if (!offset) {
        fDirectories[int(Kind)].BadIFDOffset = true;
        return;
    }
    LoadDirectory(Kind, *offset, Visited, nullptr);
}

void ExifData::LoadDirectory(ExifDirectoryKind Kind, qint64 Offset, QList<qint64> &Visited,
                             quint32 *NextOffset)
{
    ExifDirectory &directory = fDirectories[int(Kind)];
    const qint64 size = fTiff.size();
    // A directory inside the header or one already read (a loop) is as bad
    // as one outside the block.
    if (Offset < 8 || Offset + 2 > size || Visited.contains(Offset)) {
        directory.BadIFDOffset = true;
        return;
    }
    Visited.append(Offset);
    const char *data = fTiff.constData();
    qint64 count = directory.Read16(data + Offset);
    // This counts the entries that fit after the count field. For example, with size 100 and
    // offset 8 it gives (100 - 8 - 2) / 12 = 7.
    const qint64 fitting = (size - Offset - 2) / EntrySize;
    if (count > fitting) {
        directory.BadTagCount = true;
        count = fitting;
    }
    for (qint64 i = 0; i < count; ++i) {
        const char *entry = data + Offset + 2 + i * EntrySize;
        ExifTag tag;
        tag.ID = directory.Read16(entry);
        tag.Type = directory.Read16(entry + 2);
        tag.Count = directory.Read32(entry + 4);
        // Computed in qint64, so a count of 0xFFFFFFFF times 8 cannot overflow.
        const qint64 total = qint64(tag.Count) * TypeSize(tag.Type);
        if (TypeSize(tag.Type) == 0 || total > size) {
            directory.BadTagHeaders = true;
            continue;
        }
        // Values of up to four bytes sit in the entry's own value field, for example a SHORT with
        // count 2.
        if (total <= 4) {
            tag.Raw = QByteArray(entry + 8, total);
        } else {
            const qint64 valueOffset = directory.Read32(entry + 8);
            // A 32-bit offset plus a total no larger than size fits easily in qint64.
            if (valueOffset + total > size) {
                directory.BadTagHeaders = true;
                continue;
            }
            if (directory.Tags.contains(tag.ID))
                continue; // only the first of an ID counts
            // This caps the total bytes copied from outside the entries at the block's size.
            if (fValueBytes + total > size) {
                directory.BadTagHeaders = true;
                continue;
            }
            fValueBytes += total;
            tag.Raw = QByteArray(data + valueOffset, total);
        }
        if (!directory.Tags.contains(tag.ID))
            directory.Tags.insert(tag.ID, tag);
    }
    if (NextOffset) {
        const qint64 nextAt = Offset + 2 + count * EntrySize;
        *NextOffset = !directory.BadTagCount && nextAt + 4 <= size ? directory.Read32(data + nextAt) : 0;
    }
}

void ExifData::LoadThumbnailImage()
{
    ExifDirectory &directory = fDirectories[int(ExifDirectoryKind::Thumbnail)];
    // A missing or bad thumbnail directory leaves ThumbnailData empty without setting
    // BadImageOffset.
    if (directory.BadIFDOffset)
        return;
    const auto offset = directory.Unsigned(ThumbnailOffsetTag);
    const auto length = directory.Unsigned(ThumbnailLengthTag);
    const qint64 size = fTiff.size();
    // A length of at least 2 inside the block guarantees both bytes of the FF D8 check exist.
    if (!offset || !length || *length < 2 || qint64(*offset) + qint64(*length) > size
        || fTiff.at(*offset) != char(0xff) || fTiff.at(qint64(*offset) + 1) != char(0xd8)) {
        directory.BadImageOffset = true;
        return;
    }
    ThumbnailData = fTiff.mid(*offset, *length);
}
