/*
 * Reads and writes ID3v2 tags held in memory. TagReader walks the header and the frames of major
 * versions 2 to 4 into TID3v2Tag's frame list, and ToData writes them back as version 3 or 4. Each
 * frame keeps its flags and optional fields as parsed, and its Data holds the bytes after those
 * fields, still compressed or unsynchronised as stored. Before writing, AppendFrame removes
 * unsynchronisation and compresses again any frame marked StoredCompressed that was decompressed
 * since. Compress, Decompress and RemoveUnsynchronisation change Data in place and keep the
 * frame's flags in step with it.
 */
#include "content/ID3v2Tag.h"

#include "content/RegularFile.h"

#include <QFile>

#include <zlib.h>

namespace {

// This is the largest value four 7-bit bytes hold; frame and tag sizes above it cannot be written.
constexpr quint32 MaxSynchsafe = (1u << 28) - 1;

quint32 ReadPlain32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Uses only the low 7 bits of each byte: 00 00 02 01 reads 2 * 128 + 1 = 257.
quint32 ReadSynchsafe32(const uchar *p)
{
    return (quint32(p[0] & 0x7f) << 21) | (quint32(p[1] & 0x7f) << 14) | (quint32(p[2] & 0x7f) << 7)
           | quint32(p[3] & 0x7f);
}

void AppendPlain32(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Bits above the 28th are dropped, so callers check against MaxSynchsafe first.
void AppendSynchsafe32(QByteArray &out, quint32 value)
{
    out.append(char((value >> 21) & 0x7f))
        .append(char((value >> 14) & 0x7f))
        .append(char((value >> 7) & 0x7f))
        .append(char(value & 0x7f));
}

// The header length is 6 bytes in version 2 and 10 bytes otherwise.
struct FrameHeader {
    TFrameID id;
    quint32 size = 0;
    int headerSize = 0;
};

// Keeps only a pointer into the byte array, so the array must outlive the reader.
class TagReader {
public:
    TagReader(const QByteArray &data, TID3v2Tag &tag)
        : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size()), m_tag(tag)
    {
    }

    bool Read()
    {
        // Needs the 10-byte header and the "ID3" mark; any other major version is refused, and
        // LoadFromData then clears the tag.
        if (m_size < 10 || m_data[0] != 'I' || m_data[1] != 'D' || m_data[2] != '3')
            return false;
        const int major = m_data[3];
        if (major < 2 || major > 4)
            return false;
        m_tag.MajorVersion = major;
        m_tag.MinorVersion = m_data[4];
        m_tag.Flags = m_data[5];
        m_tagSize = ReadSynchsafe32(m_data + 6);
        // The declared tag size is capped at the buffer end, so a truncated tag is read as far as
        // it goes.
        m_end = qMin<qint64>(10 + qint64(m_tagSize), m_size);
        m_pos = 10;
        if (major >= 3 && (m_tag.Flags & 0x40))
            SkipExtendedHeader(major);
        while (m_pos < m_end) {
            // Stops at the first header that does not fit or has an invalid identifier;
            // zero-filled padding ends reading this way.
            if (!ReadFrame(major))
                break;
        }
        // Returns true even when the frames stop early; only a bad tag header fails.
        return true;
    }

private:
    void SkipExtendedHeader(int major)
    {
        // A truncated extended header ends the frame loop at once.
        if (m_end - m_pos < 4) {
            m_pos = m_end;
            return;
        }
        // A size of 6 skips 10 bytes in version 3, and 6 bytes (at least 4) in version 4.
        const quint32 size = major == 3 ? ReadPlain32(m_data + m_pos) : ReadSynchsafe32(m_data + m_pos);
        // Version 3 counts the size field out, version 4 counts it in.
        m_pos += major == 3 ? 4 + qint64(size) : qMax<qint64>(size, 4);
    }

    bool ReadHeader(int major, FrameHeader &header) const
    {
        header.headerSize = major == 2 ? 6 : 10;
        const int idLength = major == 2 ? 3 : 4;
        // A frame header cut off by the tag end stops the frame loop.
        if (m_end - m_pos < header.headerSize)
            return false;
        const uchar *p = m_data + m_pos;
        header.id = QByteArray(reinterpret_cast<const char *>(p), idLength);
        if (!TID3v2Tag::IsValidFrameID(header.id))
            return false;
        // Version 2 sizes are 3 plain bytes, version 3 sizes are 4 plain bytes, and version 4
        // sizes are 4 synchsafe bytes.
        if (major == 2)
            header.size = (quint32(p[3]) << 16) | (quint32(p[4]) << 8) | quint32(p[5]);
        else if (major == 3)
            header.size = ReadPlain32(p + 4);
        else
            header.size = ReadSynchsafe32(p + 4);
        return true;
    }

    // Maps the two flag bytes that follow the size. The bit positions differ between versions, and
    // version 3 gets a length field only with compression.
    static void ReadFlags(int major, uchar status, uchar format, TID3v2Frame &frame)
    {
        if (major == 3) {
            frame.TagAlterPreservation = status & 0x80;
            frame.FileAlterPreservation = status & 0x40;
            frame.ReadOnly = status & 0x20;
            frame.Compressed = format & 0x80;
            frame.StoredCompressed = frame.Compressed;
            frame.Encrypted = format & 0x40;
            frame.Grouped = format & 0x20;
            frame.HasDataLengthIndicator = frame.Compressed;
        } else {
            frame.TagAlterPreservation = status & 0x40;
            frame.FileAlterPreservation = status & 0x20;
            frame.ReadOnly = status & 0x10;
            frame.Grouped = format & 0x40;
            frame.Compressed = format & 0x08;
            frame.StoredCompressed = frame.Compressed;
            frame.Encrypted = format & 0x04;
            frame.Unsynchronised = format & 0x02;
            frame.HasDataLengthIndicator = format & 0x01;
        }
    }

    // Reads the optional fields that precede the data; false when the
    // frame is too short to hold them.
    static bool ReadOptionalFields(int major, const uchar *p, quint32 size, TID3v2Frame &frame,
                                   quint32 &consumed)
    {
        consumed = 0;
        auto take = [&](quint32 count) -> const uchar * {
            // Tested as size - consumed so the check cannot overflow; consumed never exceeds size.
            if (size - consumed < count)
                return nullptr;
            const uchar *field = p + consumed;
            consumed += count;
            return field;
        };
        // The field order differs: version 3 has length, encryption, then group, while version 4
        // has group, encryption, then length.
        if (major == 3) {
            if (frame.Compressed) {
                const uchar *f = take(4);
                if (!f)
                    return false;
                frame.DataLengthIndicatorValue = ReadSynchsafe32(f);
            }
            if (frame.Encrypted) {
                const uchar *f = take(1);
                if (!f)
                    return false;
                frame.EncryptionMethod = *f;
            }
            if (frame.Grouped) {
                const uchar *f = take(1);
                if (!f)
                    return false;
                frame.GroupIdentifier = *f;
            }
            return true;
        }
        if (frame.Grouped) {
            const uchar *f = take(1);
            if (!f)
                return false;
            frame.GroupIdentifier = *f;
        }
        if (frame.Encrypted) {
            const uchar *f = take(1);
            if (!f)
                return false;
            frame.EncryptionMethod = *f;
        }
        if (frame.HasDataLengthIndicator) {
            const uchar *f = take(4);
            if (!f)
                return false;
            frame.DataLengthIndicatorValue = ReadSynchsafe32(f);
        }
        return true;
    }

    bool ReadFrame(int major)
    {
        FrameHeader header;
        if (!ReadHeader(major, header))
            return false;
        TID3v2Frame frame;
        frame.ID = header.id;
        if (major >= 3)
            ReadFlags(major, m_data[m_pos + 8], m_data[m_pos + 9], frame);
        // The tag-wide unsynchronisation flag marks every frame, so AppendFrame undoes it for each
        // one on writing.
        if (m_tag.Flags & 0x80)
            frame.Unsynchronised = true;
        m_pos += header.headerSize;
        const qint64 available = m_end - m_pos;
        // Data is kept only when the size fits both the tag size and the bytes that remain;
        // otherwise the frame is listed with empty Data, and AppendFrame later leaves it out.
        const bool keepsData = header.size > 0 && header.size <= m_tagSize && header.size <= available;
        if (keepsData) {
            quint32 consumed = 0;
            // If the optional fields do not fit, Data stays empty, but the frame is still listed.
            if (ReadOptionalFields(major, m_data + m_pos, header.size, frame, consumed))
                frame.Data = QByteArray(reinterpret_cast<const char *>(m_data + m_pos + consumed),
                                        qsizetype(header.size - consumed));
        }
        m_tag.Frames.append(frame);
        // Advances by the declared size even when the data was not kept, so a size past m_end ends
        // the loop.
        m_pos += header.size;
        return true;
    }

    const uchar *m_data;
    qint64 m_size;
    TID3v2Tag &m_tag;
    quint32 m_tagSize = 0;
    qint64 m_end = 0;
    qint64 m_pos = 0;
};

bool AppendFrame(QByteArray &out, const TID3v2Frame &source, int major)
{
    // Frames without data and frames with 3-character version 2 identifiers are left out rather
    // than treated as errors; returning true lets writing go on.
    if (source.Data.isEmpty() || source.ID.size() != 4 || !TID3v2Tag::IsValidFrameID(source.ID))
        return true;
    TID3v2Frame frame = source;
    // Written frames are always plain, which matches ToData never setting the unsynchronisation
    // flag.
    if (frame.Unsynchronised)
        frame.RemoveUnsynchronisation();
    // A frame that was decompressed after reading is packed again; if that compression fails, the
    // whole tag fails.
    if (frame.StoredCompressed && !frame.Compressed && !frame.Compress())
        return false;

    QByteArray optional;
    uchar status = 0;
    uchar format = 0;
    if (major == 3) {
        status = (frame.TagAlterPreservation ? 0x80 : 0) | (frame.FileAlterPreservation ? 0x40 : 0)
                 | (frame.ReadOnly ? 0x20 : 0);
        format = (frame.Compressed ? 0x80 : 0) | (frame.Encrypted ? 0x40 : 0) | (frame.Grouped ? 0x20 : 0);
        if (frame.Compressed)
            AppendSynchsafe32(optional, frame.DataLengthIndicatorValue);
        if (frame.Encrypted)
            optional.append(char(frame.EncryptionMethod));
        if (frame.Grouped)
            optional.append(char(frame.GroupIdentifier));
    } else {
        // In version 4 a compressed frame always gets the length field, even when its flag was not
        // set.
        const bool dataLength = frame.HasDataLengthIndicator || frame.Compressed;
        status = (frame.TagAlterPreservation ? 0x40 : 0) | (frame.FileAlterPreservation ? 0x20 : 0)
                 | (frame.ReadOnly ? 0x10 : 0);
        format = (frame.Grouped ? 0x40 : 0) | (frame.Compressed ? 0x08 : 0) | (frame.Encrypted ? 0x04 : 0)
                 | (dataLength ? 0x01 : 0);
        if (frame.Grouped)
            optional.append(char(frame.GroupIdentifier));
        if (frame.Encrypted)
            optional.append(char(frame.EncryptionMethod));
        if (dataLength)
            AppendSynchsafe32(optional, frame.DataLengthIndicatorValue);
    }
    // The size counts the optional fields and the data, never the 10-byte header.
    const qint64 size = qint64(optional.size()) + frame.Data.size();
    if (size > qint64(MaxSynchsafe))
        return false;
    out.append(frame.ID);
    if (major == 3)
        AppendPlain32(out, quint32(size));
    else
        AppendSynchsafe32(out, quint32(size));
    out.append(char(status)).append(char(format));
    out.append(optional).append(frame.Data);
    return true;
}

} // namespace

bool TID3v2Frame::Compress()
{
    // Packs into a buffer of zlib's worst-case size, shrinks it to what compress2 wrote, and
    // stores the original length as the data-length value.
    uLongf bound = compressBound(uLong(Data.size()));
    QByteArray packed(qsizetype(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &bound,
                  reinterpret_cast<const Bytef *>(Data.constData()), uLong(Data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return false;
    packed.resize(qsizetype(bound));
    DataLengthIndicatorValue = quint32(Data.size());
    HasDataLengthIndicator = true;
    Compressed = true;
    StoredCompressed = true;
    Data = packed;
    return true;
}

// Inflates in 16 KB chunks; Data is left unchanged when the output would pass MaxSize or the
// stream does not reach its end.
bool TID3v2Frame::Decompress(qsizetype MaxSize)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    QByteArray out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    stream.avail_in = uInt(Data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        if (out.size() + produced > MaxSize) {
            result = Z_BUF_ERROR;
            break;
        }
        out.append(chunk, produced);
        // A chunk that is not filled, with no input left, means inflate cannot go on, so the loop
        // stops short of Z_STREAM_END and the call fails.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    // StoredCompressed stays set, so ToData compresses the data again.
    if (result != Z_STREAM_END)
        return false;
    Data = out;
    Compressed = false;
    HasDataLengthIndicator = false;
    DataLengthIndicatorValue = 0;
    return true;
}

void TID3v2Frame::RemoveUnsynchronisation()
{
    QByteArray plain;
    plain.reserve(Data.size());
    char previous = 0;
    for (const char byte : std::as_const(Data)) {
        // Drops each zero that follows 0xFF in the input: FF 00 E0 becomes FF E0, and FF 00 00
        // becomes FF 00, because previous is the byte read, not the byte kept.
        if (!(previous == char(0xff) && byte == 0))
            plain.append(byte);
        previous = byte;
    }
    Data = plain;
    Unsynchronised = false;
}

bool TID3v2Tag::IsValidFrameID(const QByteArray &ID)
{
    // Only upper-case letters and digits are allowed, so a zero-filled identifier fails.
    if (ID.isEmpty())
        return false;
    for (const char c : ID) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool TID3v2Tag::LoadFromFile(const QString &FileName)
{
    // The tag is cleared first, so a file that cannot be opened leaves it empty.
    Clear();
    QFile file;
    if (!OpenRegularFile(FileName, file))
        return false;
    // The whole file is read, but a tag is found only at its very start.
    return LoadFromData(file.readAll());
}

bool TID3v2Tag::LoadFromData(const QByteArray &Data)
{
    Clear();
    TagReader reader(Data, *this);
    if (reader.Read())
        return true;
    // On failure the tag is reset to defaults, so version fields set before the failure do not
    // remain.
    Clear();
    return false;
}

QByteArray TID3v2Tag::ToData() const
{
    // Every version other than 4, version 2 included, is written as version 3; AppendFrame then
    // leaves out the frames with 3-character identifiers.
    const int major = MajorVersion == 4 ? 4 : 3;
    QByteArray frames;
    for (const TID3v2Frame &frame : Frames) {
        if (!AppendFrame(frames, frame, major))
            return {};
    }
    // Negative padding counts as none.
    frames.append(QByteArray(qMax(0, PaddingToWrite), '\0'));
    if (frames.size() > qsizetype(MaxSynchsafe))
        return {};
    // Frames are written plain, so the unsynchronisation flag is never set;
    // neither is an extended header or a footer written.
    QByteArray out("ID3");
    // Of the tag's flags, only bit 0x20 is carried over.
    out.append(char(major)).append(char(0)).append(char(Flags & 0x20));
    AppendSynchsafe32(out, quint32(frames.size()));
    out.append(frames);
    return out;
}

int TID3v2Tag::AddFrame(const TFrameID &ID)
{
    TID3v2Frame frame;
    frame.ID = ID;
    Frames.append(frame);
    // Returns the new frame's index; the frame has no data yet, so ToData leaves it out until Data
    // is filled.
    return int(Frames.size() - 1);
}

void TID3v2Tag::DeleteFrame(int Index)
{
    // Indexes out of range are ignored.
    if (Index >= 0 && Index < Frames.size())
        Frames.removeAt(Index);
}

int TID3v2Tag::FrameIndex(const TFrameID &ID) const
{
    // Returns the first frame with the identifier, or -1 when there is none.
    for (int i = 0; i < Frames.size(); ++i) {
        if (Frames[i].ID == ID)
            return i;
    }
    return -1;
}

void TID3v2Tag::Clear()
{
    // The defaults describe an empty version 3 tag with no padding.
    MajorVersion = 3;
    MinorVersion = 0;
    Flags = 0;
    PaddingToWrite = 0;
    Frames.clear();
}
