/*
 * Builds test input files in memory: JPEG images, ID3 tags, TIFF and EXIF blocks, 16-bit TIFFs and
 * Motion-JPEG AVIs. It also writes and reads files, runs programs, and holds FIFOs open.
 * Multi-byte fields are composed byte by byte in a fixed byte order, so the output does not depend
 * on the host. `TiffWriter` writes into a buffer it fills at fixed offsets. `Directory` and
 * `Entry` lay out one directory at a given offset, and `PutBytes` extends the buffer for data that
 * follows. `PipeWatchdog` runs one thread that, after a deadline, keeps releasing FIFO readers
 * until `Finish` or destruction joins it.
 */
#include "ContentTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace contenttest {

// Encodes into an in-memory buffer in the given format. The bytes are whatever `QImage::save`
// produced.
QByteArray EncodeImage(const QImage &image, const char *format, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return data;
}

// The left and top halves take width/2 and height/2 pixels, and the right and bottom parts take
// the rest. With width 5, for example, red and blue get 2 columns, and green and yellow get 3.
QImage QuarterImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

QByteArray JpegOf(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeImage(image, "JPEG");
}

// This does not create folders. It succeeds only when every byte was written.
bool WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A read failure and an empty file both give an empty array.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `ok` is always written, so it must not be null. `errors` is optional. Success needs a start
// within 10 s, an end within 60 s, a normal exit and exit code 0.
QByteArray Run(const QString &program, const QStringList &args, bool *ok, QByteArray *errors)
{
    QProcess process;
    process.start(program, args);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(60000);
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Returns the first candidate whose run with these arguments succeeds, or an empty string when
// none does.
QString FindWorkingProgram(const QStringList &candidates, const QStringList &args)
{
    for (const QString &candidate : candidates) {
        bool ok = false;
        Run(candidate, args, &ok);
        if (ok)
            return candidate;
    }
    return {};
}

// Spreads the low 28 bits over four big-endian bytes of 7 bits each, with the top bit clear;
// higher bits are dropped. For example, 200 becomes 00 00 01 48.
QByteArray Synchsafe(quint32 value)
{
    QByteArray out;
    out.append(char((value >> 21) & 0x7f)).append(char((value >> 14) & 0x7f));
    out.append(char((value >> 7) & 0x7f)).append(char(value & 0x7f));
    return out;
}

// Writes the value as four big-endian bytes.
QByteArray Plain32(quint32 value)
{
    QByteArray out;
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
    return out;
}

// Starts with the FF FE byte-order mark, then writes each UTF-16 unit low byte first. The break
// follows every line, including the last, so "A" with "\r\n" gives FF FE 41 00 0D 00 0A 00.
QByteArray Utf16LELines(const QStringList &lines, const QString &lineBreak)
{
    QByteArray out("\xff\xfe", 2);
    for (const QString &line : lines) {
        const QString text = line + lineBreak;
        for (const QChar c : text)
            out.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    }
    return out;
}

// The buffer is sized to zlib's worst case, compressed at level 9, then shrunk to the length
// `compress2` reported.
QByteArray Zlib(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

QByteArray Unsynchronise(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        // A zero is inserted after each FF that is last, or is followed by 00 or by a byte of E0
        // or above. For example, FF E0 becomes FF 00 E0.
        if (uchar(data[i]) == 0xff && (i + 1 == data.size() || data[i + 1] == 0 || uchar(data[i + 1]) >= 0xe0))
            out.append('\0');
    }
    return out;
}

// Each frame is written as its ID, a size, the status and format bytes, then its body. The size is
// synchsafe for major version 4 and plain 32-bit otherwise. The tag header's size counts the
// extended header and frames but not the 10 header bytes.
QByteArray Tag(int major, quint8 flags, const QList<RawFrame> &frames, const QByteArray &extendedHeader)
{
    QByteArray body = extendedHeader;
    for (const RawFrame &frame : frames) {
        body.append(frame.id);
        body.append(major == 4 ? Synchsafe(quint32(frame.body.size())) : Plain32(quint32(frame.body.size())));
        body.append(char(frame.status)).append(char(frame.format));
        body.append(frame.body);
    }
    QByteArray tag("ID3");
    tag.append(char(major)).append(char(0)).append(char(flags));
    tag.append(Synchsafe(quint32(body.size())));
    return tag + body;
}

// The buffer starts as `size` zero bytes. The header is two byte-order letters, then 42, then the
// first directory's offset, 8.
TiffWriter::TiffWriter(bool bigEndian, int size) : m_bigEndian(bigEndian), m_data(size, '\0')
{
    m_data[0] = m_data[1] = bigEndian ? 'M' : 'I';
    Put16(2, 42);
    Put32(4, 8);
}

// Big-endian puts the high byte first, little-endian the low byte. `Put16` and `Put32` write in
// place and do not grow the buffer, so the offset must already lie inside it.
void TiffWriter::Put16(int offset, quint16 value)
{
    m_data[offset + (m_bigEndian ? 0 : 1)] = char(value >> 8);
    m_data[offset + (m_bigEndian ? 1 : 0)] = char(value & 0xff);
}

void TiffWriter::Put32(int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = m_bigEndian ? 24 - 8 * i : 8 * i;
        m_data[offset + i] = char((value >> shift) & 0xff);
    }
}

// Unlike the fixed-size writers, this grows the buffer with zeros when the bytes reach past its
// end.
void TiffWriter::PutBytes(int offset, const QByteArray &bytes)
{
    if (m_data.size() < offset + bytes.size())
        m_data.resize(offset + bytes.size(), '\0');
    m_data.replace(offset, bytes.size(), bytes);
}

// Each entry is 12 bytes after the 2-byte count, so the next-directory offset follows the last
// entry. For example, 10 entries at offset 8 put it at 8+2+120 = 130.
void TiffWriter::Directory(int offset, quint16 count, quint32 next)
{
    Put16(offset, count);
    Put32(offset + 2 + 12 * count, next);
}

void TiffWriter::Entry(int directory, int index, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    const int at = directory + 2 + 12 * index;
    Put16(at, tag);
    Put16(at + 2, type);
    Put32(at + 4, count);
    // A single 16-bit value sits in the first two bytes of the 4-byte value field. Every other
    // value is written as 32 bits.
    if (type == 3 && count == 1)
        Put16(at + 8, quint16(value));
    else
        Put32(at + 8, value);
}

// The thread starts at once, and `Finish` always joins it before the object goes.
PipeWatchdog::PipeWatchdog(const QStringList &Pipes, std::chrono::seconds Deadline)
    : m_thread([this, Pipes, Deadline] { Watch(Pipes, Deadline); })
{
}

PipeWatchdog::~PipeWatchdog()
{
    Finish();
}

// `m_done` is set under the lock so the waiting thread cannot miss it. `m_released` is read only
// after the join, and a second call just returns it.
bool PipeWatchdog::Finish()
{
    {
        const std::lock_guard lock(m_lock);
        m_done = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_released;
}

void PipeWatchdog::Watch(const QStringList &Pipes, std::chrono::seconds Deadline)
{
    std::unique_lock lock(m_lock);
    // If `Finish` comes before the deadline, no pipe is ever opened and `m_released` is not set.
    if (m_changed.wait_for(lock, Deadline, [this] { return m_done; }))
        return;
    while (!m_done) {
        for (const QString &pipe : Pipes) {
            // Succeeds only while someone has the pipe open for reading.
            const int handle = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            // Opening and closing the write end lets a reader that is blocked opening the FIFO
            // carry on. The loop repeats every 20 ms, so later readers are freed too.
            if (handle >= 0) {
                m_released = true;
                ::close(handle);
            }
        }
        m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; });
    }
}

// Creates a FIFO readable and writable only by the owner. It fails if the path already exists.
bool MakePipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The layout is an 8-byte header, the directory at 8, the per-sample bit counts at `bitsAt`, and
// the pixels at `dataAt`. Without alpha, `bitsAt` = 8+2+120+4 = 134 and `dataAt` = 140. With
// alpha, they are 146 and 154.
QByteArray Tiff16BitsPerChannel(const QImage &picture, bool alpha)
{
    const int samples = alpha ? 4 : 3;
    const int entries = alpha ? 11 : 10;
    const int directory = 8;
    const int bitsAt = directory + 2 + 12 * entries + 4;
    const int dataAt = bitsAt + 2 * samples;
    const int width = picture.width();
    const int height = picture.height();
    const quint32 dataBytes = quint32(width) * quint32(height) * quint32(samples) * 2;
    TiffWriter tiff(false, dataAt);
    // `entries` must equal the number of `put` calls below, or the next-directory offset lands
    // inside an entry.
    tiff.Directory(directory, quint16(entries), 0);
    int entry = 0;
    const auto put = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        tiff.Entry(directory, entry++, tag, type, count, value);
    };
    put(256, 4, 1, quint32(width));
    put(257, 4, 1, quint32(height));
    // This entry points at the `samples` values of 16 written at `bitsAt`, not at an inline value.
    put(258, 3, quint32(samples), quint32(bitsAt));
    put(259, 3, 1, 1); // no compression
    put(262, 3, 1, 2); // RGB
    put(273, 4, 1, quint32(dataAt));
    put(277, 3, 1, quint32(samples));
    put(278, 4, 1, quint32(height));
    put(279, 4, 1, dataBytes);
    put(284, 3, 1, 1); // samples interleaved
    // The extra entry, the 11th, exists only with alpha, matching `entries`.
    if (alpha)
        put(338, 3, 1, 2); // unassociated alpha
    for (int i = 0; i < samples; ++i)
        tiff.Put16(bitsAt + 2 * i, 16);
    QByteArray pixels;
    pixels.reserve(qsizetype(dataBytes));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int values[] = {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
            // Each 16-bit little-endian sample is written as 0x7f then the 8-bit channel value, so
            // 255 becomes 0xFF7F.
            for (int i = 0; i < samples; ++i)
                pixels.append(char(0x7f)).append(char(values[i]));
        }
    }
    tiff.PutBytes(dataAt, pixels);
    return tiff.Data();
}

// The segment goes right after the JPEG's first two bytes. Its length counts the payload plus the
// two length bytes but not the marker. For example, a 140-byte TIFF gives a 146-byte payload and a
// length of 148 (00 94).
QByteArray JpegWithExif(const QByteArray &tiff, const QImage &picture)
{
    const QImage image = picture.isNull() ? QuarterImage(16, 16) : picture;
    const QByteArray jpeg = EncodeImage(image, "JPEG");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace contenttest

namespace contenttest {

namespace {

void AppendLittle32(QByteArray &data, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data.append(char((value >> (8 * i)) & 0xff));
}

void AppendLittle16(QByteArray &data, quint16 value)
{
    data.append(char(value & 0xff)).append(char(value >> 8));
}

// The size field excludes the pad byte added after an odd-sized body. A 3-byte body, for example,
// makes a 12-byte chunk.
QByteArray Chunk(const char *fourcc, const QByteArray &body)
{
    QByteArray chunk(fourcc, 4);
    AppendLittle32(chunk, quint32(body.size()));
    chunk.append(body);
    if (body.size() % 2)
        chunk.append('\0');
    return chunk;
}

// The 4-byte kind starts the list's body, so the list's size includes it.
QByteArray List(const char *kind, const QByteArray &body)
{
    return Chunk("LIST", QByteArray(kind, 4) + body);
}

} // namespace

// Every frame is the same JPEG, encoded once at quality 85. `jpeg.size() + 8` is one "00dc" chunk
// without padding. Zero frames gives an empty "movi" list.
QByteArray MotionJpegAvi(const QImage &frame, int frames)
{
    const QByteArray jpeg = EncodeImage(frame, "JPEG", 85);
    const quint32 width = quint32(frame.width());
    const quint32 height = quint32(frame.height());
    QByteArray main;
    for (const quint32 value : {40000u, 0u, 0u, 0x10u, quint32(frames), 0u, 1u, quint32(jpeg.size() + 8), width, height,
                                0u, 0u, 0u, 0u})
        AppendLittle32(main, value);
    QByteArray stream("vidsMJPG", 8);
    for (const quint32 value : {0u, 0u, 0u, 1u, 25u, 0u, quint32(frames), quint32(jpeg.size() + 8), 0xffffffffu, 0u})
        AppendLittle32(stream, value);
    // Width and height are cut to 16 bits here, while the other headers keep 32.
    for (const quint16 value : {quint16(0), quint16(0), quint16(width), quint16(height)})
        AppendLittle16(stream, value);
    QByteArray format;
    // The first field is the block's own size: the fields that follow bring it to 40 bytes.
    AppendLittle32(format, 40);
    AppendLittle32(format, width);
    AppendLittle32(format, height);
    AppendLittle16(format, 1);
    AppendLittle16(format, 24);
    format.append("MJPG", 4);
    for (const quint32 value : {width * height * 3, 0u, 0u, 0u, 0u})
        AppendLittle32(format, value);
    const QByteArray header =
        List("hdrl", Chunk("avih", main) + List("strl", Chunk("strh", stream) + Chunk("strf", format)));
    QByteArray movie;
    for (int i = 0; i < frames; ++i)
        movie.append(Chunk("00dc", jpeg));
    return Chunk("RIFF", QByteArray("AVI ", 4) + header + List("movi", movie));
}

} // namespace contenttest
