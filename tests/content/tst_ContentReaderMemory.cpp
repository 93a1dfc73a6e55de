/*
 * Checks that the content reader keeps its peak memory low on crafted inputs that inflate or
 * repeat data far beyond their file size. Each test first builds a file in the temporary
 * directory. It is either a thumbnail cache whose frames are zlib streams inflating to 256 MiB, or
 * a JPEG whose EXIF directory refers to one large block many times. The test then runs the
 * separate content_reader_peak program on that file through peakOf and compares the printed peak
 * with the 64 MB limit. initTestCase must run first: it writes the picture the cache rows refer to
 * and checks that the reader program exists.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace contenttest;

// Crafted thumbnail cache and EXIF files that once cost gigabytes: each is
// read in a process of its own, whose peak memory must stay under 64 MB.
class TestContentReaderMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void craftedCacheStaysSmall_data();
    void craftedCacheStaysSmall();
    void craftedExifStaysSmall();

private:
    // Runs the reader program; returns the peak resident memory in kB.
    qint64 peakOf(const QStringList &arguments);

    // Holds every file the tests write; it is removed together with the test object.
    QTemporaryDir m_dir;
    // The 64 × 48 JPEG written by initTestCase; the cache catalogue names it and the reader is
    // given its path.
    QString m_picture;
};

namespace {

// 64 × 1024 kB is 65,536 kB, in the same unit as the peak the reader prints.
constexpr qint64 LimitKilobytes = 64 * 1024;
// Equals 2^28 = 268,435,456, one more than the clamp in Compressed, so each bomb inflates one byte
// past the size its frame declares.
constexpr qint64 BombBytes = qint64(256) * 1024 * 1024; // the most a frame was allowed to inflate to

// A zlib stream of `total` bytes repeating `pattern`, made piece by piece
// (the test itself never holds the inflated bytes).
QByteArray DeflatedRepeat(const QByteArray &pattern, qint64 total)
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // The pattern is repeated until the piece holds at least 64 KiB. For both one- and two-byte
    // patterns that is exactly 65,536 bytes, so a 256 MiB bomb takes 4,096 pieces.
    QByteArray piece;
    while (piece.size() < 64 * 1024)
        piece += pattern;
    QByteArray out;
    char buffer[65536];
    for (qint64 done = 0; done < total;) {
        // The last piece is cut to what remains of total, and each piece is fed from its first
        // byte.
        const qint64 take = qMin<qint64>(piece.size(), total - done);
        done += take;
        stream.next_in = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_in = uInt(take);
        // Only the call that carries the final bytes asks for Z_FINISH, which ends the stream.
        const int flush = done < total ? Z_NO_FLUSH : Z_FINISH;
        // A completely filled output buffer means deflate may hold more output, so it is called
        // again until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

RawFrame Compressed(const QByteArray &id, const QByteArray &zlib, qint64 inflated)
{
    // The declared inflated size, clamped to (1 << 28) − 1 = 268,435,455, is placed before the
    // zlib data.
    return {id, Synchsafe(quint32(qMin<qint64>(inflated, (1 << 28) - 1))) + zlib, 0, 0x80};
}

// A line feed in little-endian UTF-16; 2^28 bytes of it make 134,217,728 empty lines.
const QByteArray lineBreaksUtf16("\n\0", 2);

} // namespace

void TestContentReaderMemory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(WriteFile(m_picture, JpegOf(64, 48, Qt::darkGreen)));
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/content_reader_peak")));
}

qint64 TestContentReaderMemory::peakOf(const QStringList &arguments)
{
    QProcess reader;
    reader.start(QCoreApplication::applicationDirPath() + QStringLiteral("/content_reader_peak"), arguments);
    // Waits up to two minutes. A time-out, crash or non-zero exit returns -1, which the callers'
    // peak > 0 check turns into a failure.
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        qWarning("reader failed: %s", reader.readAllStandardError().constData());
        return -1;
    }
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    // Only the last line of standard output counts. Text that is not a number gives 0, which also
    // fails peak > 0.
    return lines.last().toLongLong();
}

void TestContentReaderMemory::craftedCacheStaysSmall_data()
{
    QTest::addColumn<bool>("catalogueBomb");
    QTest::addColumn<bool>("infoBomb");
    QTest::addColumn<bool>("thumbnailBomb");
    QTest::newRow("plain cache") << false << false << false;
    QTest::newRow("catalogue of 256 MiB of line breaks") << true << false << false;
    QTest::newRow("info of 256 MiB of line breaks") << false << true << false;
    QTest::newRow("catalogue and info") << true << true << false;
    QTest::newRow("thumbnail of 256 MiB") << false << false << true;
}

void TestContentReaderMemory::craftedCacheStaysSmall()
{
    QFETCH(bool, catalogueBomb);
    QFETCH(bool, infoBomb);
    QFETCH(bool, thumbnailBomb);
    // Built for every row, including the plain one, though only bomb rows use it.
    const QByteArray bomb = DeflatedRepeat(lineBreaksUtf16, BombBytes);
    // The plain catalogue names the initTestCase picture and its byte size, then 64 and 48 twice,
    // matching the size the JPEG was made with.
    const QByteArray catalogueLines = Utf16LELines({m_picture, QString::number(QFileInfo(m_picture).size()),
                                                    QStringLiteral("64"), QStringLiteral("48"), QStringLiteral("64"),
                                                    QStringLiteral("48")});
    const QByteArray info = Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")});
    const QList<RawFrame> frames{
        catalogueBomb ? Compressed("CATA", bomb, BombBytes) : RawFrame{"CATA", catalogueLines},
        infoBomb ? Compressed("INFO", bomb, BombBytes) : RawFrame{"INFO", info},
        thumbnailBomb ? Compressed("THUM", DeflatedRepeat(QByteArray(1, '\0'), BombBytes), BombBytes)
                      : RawFrame{"THUM", JpegOf(64, 48, Qt::darkGreen)},
    };
    const QString cache = m_dir.filePath(QStringLiteral("Thumbs Quillanex.db"));
    QVERIFY(WriteFile(cache, Tag(3, 0, frames)));
    const qint64 fileSize = QFileInfo(cache).size();
    const qint64 peak = peakOf({QStringLiteral("cache"), cache, m_picture});
    qInfo("cache file of %lld bytes: peak %lld kB", static_cast<long long>(fileSize), static_cast<long long>(peak));
    QVERIFY(peak > 0);
    QVERIFY2(peak < LimitKilobytes, qPrintable(QString::number(peak)));
}

// One directory of 5,458 entries, each pointing at the whole 64 KB block.
void TestContentReaderMemory::craftedExifStaysSmall()
{
    constexpr int size = 65520;
    constexpr quint16 entries = 5458;
    TiffWriter tiff(false, size);
    tiff.Directory(8, entries, 0);
    // Each entry gets its own tag from 0x1000 upward, the block size 65,520 as count and 0 as
    // value. Copied once per entry, that would total 5,458 × 65,520 = 357,608,160 bytes.
    for (int i = 0; i < entries; ++i)
        tiff.Entry(8, i, quint16(0x1000 + i), 7, size, 0);
    const QString photo = m_dir.filePath(QStringLiteral("crafted.jpg"));
    QVERIFY(WriteFile(photo, JpegWithExif(tiff.Data(), QuarterImage(32, 32))));
    const qint64 peak = peakOf({QStringLiteral("exif"), photo});
    qInfo("EXIF of %d entries in a %lld-byte file: peak %lld kB", int(entries),
          static_cast<long long>(QFileInfo(photo).size()), static_cast<long long>(peak));
    QVERIFY(peak > 0);
    QVERIFY2(peak < LimitKilobytes, qPrintable(QString::number(peak)));
}

KALVORA_TEST_GUILESS_MAIN(TestContentReaderMemory)
#include "tst_ContentReaderMemory.moc"
