#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Fixtures for the content tests: real pictures, hand-made ID3v2 tags and
// TIFF blocks, and the independent tools (exiftool, mutagen).
namespace contenttest {

QByteArray EncodeImage(const QImage &image, const char *format, int quality = 90);
// A picture with a distinct colour in each quarter, so that turns and
// mirrors can be told apart.
QImage QuarterImage(int width, int height);
QByteArray JpegOf(int width, int height, QColor colour);
bool WriteFile(const QString &path, const QByteArray &data);
QByteArray ReadFile(const QString &path);

// The first program of the candidates that runs and succeeds with Args;
// empty when none does.
QString FindWorkingProgram(const QStringList &candidates, const QStringList &args);
// Runs a program; returns its standard output, sets ok.
QByteArray Run(const QString &program, const QStringList &args, bool *ok, QByteArray *errors = nullptr);

QByteArray Synchsafe(quint32 value);
QByteArray Plain32(quint32 value);
QByteArray Utf16LELines(const QStringList &lines, const QString &lineBreak = QStringLiteral("\r\n"));
QByteArray Zlib(const QByteArray &data);
// Inserts 00 after every FF that is followed by 00, by E0 or more, or by nothing.
QByteArray Unsynchronise(const QByteArray &data);

struct RawFrame {
    QByteArray id;
    QByteArray body; // everything after the frame header
    quint8 status = 0;
    quint8 format = 0;
};
QByteArray Tag(int major, quint8 flags, const QList<RawFrame> &frames, const QByteArray &extendedHeader = {});

// A TIFF block written entry by entry, for directories damaged on purpose.
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian, int size = 512);
    void Put16(int offset, quint16 value);
    void Put32(int offset, quint32 value);
    void PutBytes(int offset, const QByteArray &bytes);
    // Writes a directory header with Count entries at Offset; entries are
    // filled with Entry().
    void Directory(int offset, quint16 count, quint32 next);
    void Entry(int directory, int index, quint16 tag, quint16 type, quint32 count, quint32 value);
    QByteArray Data() const { return m_data; }

private:
    bool m_bigEndian;
    QByteArray m_data;
};
// An uncompressed TIFF of 16 bits a channel (RGB, or RGBA with Alpha), as
// scanners and raw converters write it. Every sample is the picture's 8-bit
// value in the high byte and 0x7f in the low byte, so that a reader that
// took the wrong byte shows grey.
QByteArray Tiff16BitsPerChannel(const QImage &picture, bool alpha = false);

// A real JPEG of the given picture with an APP1 "Exif" segment holding Tiff.
QByteArray JpegWithExif(const QByteArray &tiff, const QImage &picture = QImage());

// A short motion-JPEG video in an AVI container, every frame the picture.
QByteArray MotionJpegAvi(const QImage &frame, int frames = 3);

// Watches named pipes while the program works near them: once the deadline
// has passed, it keeps opening them for writing, which releases a reader
// that waits in open() or read(). Code that reads a pipe thus fails its
// test instead of hanging it.
class PipeWatchdog {
public:
    PipeWatchdog(const QStringList &Pipes, std::chrono::seconds Deadline);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

    // Ends the watch; true when a reader had to be released.
    bool Finish();

private:
    void Watch(const QStringList &Pipes, std::chrono::seconds Deadline);

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};

// Makes a named pipe; false when it cannot.
bool MakePipe(const QString &path);

} // namespace contenttest
