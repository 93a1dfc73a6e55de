/*
 * Tests for TThumbDatabase, which keeps thumbnails in an ID3 tag laid out in a fixed order. A CATA
 * frame holds catalogue lines, six per picture (path, size, width, height, thumbnail width,
 * thumbnail height). An INFO frame follows, then one THUM frame per catalogue entry in the same
 * order. Saved files are checked byte by byte with WalkVersion3 and, when available, with Python's
 * mutagen reader. Hand-built tags made with Tag and RawFrame cover version 3 and 4 containers with
 * compression, unsynchronisation, grouping and extended headers. Other tests cover lookup by file
 * name and size, adding, replacing and deleting, Load and Save on unusable, oversized, damaged or
 * unwritable files, and reads from several threads. initTestCase must run first, because it sets
 * m_picture, m_pictureSize and m_thumb, which later tests share.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/ThumbDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <zlib.h>

using namespace contenttest;

namespace {

// The file name used by the tests that need a cache under its usual name, each in a folder of its
// own.
const QString CacheName = QStringLiteral("Thumbs Quillanex.db");

// One catalogue entry is six consecutive lines in this order; the database keeps all entries as
// one flat list of lines.
QStringList EntryLines(const QString &path, qint64 size, int w, int h, int tw, int th)
{
    return {path, QString::number(size), QString::number(w), QString::number(h), QString::number(tw),
            QString::number(th)};
}

// uncompress fails unless the result fits in expected bytes. A frame that inflates to more than
// the declared size therefore gives an empty array, as does any zlib error. On success the array
// is cut to the real length.
QByteArray Inflate(const QByteArray &data, uLongf expected)
{
    QByteArray out(qsizetype(expected), '\0');
    uLongf size = expected;
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                   uLong(data.size()))
        != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

// One frame as laid out on disk: the four-byte ID, the status and format flag bytes from the frame
// header, and the body as stored, still compressed when the format flag says so.
struct ParsedFrame {
    QByteArray id;
    quint8 status;
    quint8 format;
    QByteArray body;
};

// A plain version-3 frame walk, independent of the program's reader.
QList<ParsedFrame> WalkVersion3(const QByteArray &file, qsizetype *end)
{
    QList<ParsedFrame> frames;
    // Starts after the 10-byte tag header. Each version-3 frame header is 4 ID bytes, a plain (not
    // synchsafe) big-endian 32-bit size and two flag bytes. A 20-byte body at 10 moves pos to 40,
    // and the walk stops once fewer than 10 bytes remain. No extended header is read and no
    // unsynchronisation undone, so only files saved without them can be walked.
    qsizetype pos = 10;
    while (pos + 10 <= file.size()) {
        const auto *p = reinterpret_cast<const uchar *>(file.constData() + pos);
        const quint32 size = (quint32(p[4]) << 24) | (quint32(p[5]) << 16) | (quint32(p[6]) << 8) | p[7];
        // mid clips at the end of the data. A size running past the end gives a short body and
        // leaves pos beyond file.size(), which the end check in savedFileHasTheCacheLayout
        // catches.
        frames.append({file.mid(pos, 4), p[8], p[9], file.mid(pos + 10, size)});
        pos += 10 + size;
    }
    *end = pos;
    return frames;
}

} // namespace

class TestThumbDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_picture;    // a real picture file
    QByteArray m_thumb;   // its thumbnail
    // The real byte size of m_picture on disk, written into hand-built catalogues so their entries
    // match it.
    qint64 m_pictureSize = 0;

    QString Path(const QString &name) const { return m_dir.filePath(name); }

    QString MakePicture(const QString &name, int width, QColor colour)
    {
        const QString path = Path(name);
        // The height is three quarters of the width, so 64 gives a 64 x 48 JPEG.
        WriteFile(path, JpegOf(width, width * 3 / 4, colour));
        return path;
    }

    // A cache tag of the given version holding one thumbnail frame for m_picture.
    QByteArray OneThumbnailTag(int major, quint8 tagFlags, const RawFrame &thumbFrame,
                               const QByteArray &extendedHeader = {}) const
    {
        // The catalogue path lies in another folder, but its file name and size match m_picture,
        // which is what GetThumb needs to find it (see lookupMatchesNameAndSizeOnly).
        const QStringList catalogue = EntryLines(QStringLiteral("D:\\Studio\\57\\Drafts\\picture.jpg"),
                                                 m_pictureSize, 640, 480, 160, 120);
        RawFrame cata{"CATA", Utf16LELines(catalogue)};
        RawFrame info{"INFO", Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")})};
        // Tag flag 0x80 is ID3 unsynchronisation. In version 3 it covers the whole tag, so CATA
        // and INFO are unsynchronised here too, while the caller passes the thumbnail frame
        // already unsynchronised.
        if (tagFlags & 0x80) {
            cata.body = Unsynchronise(cata.body);
            info.body = Unsynchronise(info.body);
        }
        return Tag(major, tagFlags, {cata, info, thumbFrame}, extendedHeader);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_picture = MakePicture(QStringLiteral("picture.jpg"), 64, Qt::darkCyan);
        m_pictureSize = QFileInfo(m_picture).size();
        m_thumb = EncodeImage(QuarterImage(16, 12), "JPEG");
        // Unsynchronisation inserts a zero after a 0xFF that is followed by 0x00. This check makes
        // sure the thumbnail holds such a pair, so the unsynchronised variants really differ from
        // the plain ones.
        QVERIFY(m_thumb.contains(QByteArrayView("\xff\x00", 2)));
    }

    void savedFileHasTheCacheLayout()
    {
        const QString a = MakePicture(QStringLiteral("a.jpg"), 40, Qt::red);
        const QString b = MakePicture(QStringLiteral("b.jpg"), 48, Qt::blue);
        const QByteArray thumbA = JpegOf(16, 12, Qt::red);
        TThumbDatabase db;
        // The eighth argument asks for compression: thumbA is stored compressed and m_thumb plain,
        // as the format flags checked below confirm.
        QVERIFY(db.AddThumb(a, thumbA, 40, 30, 16, 12, QStringLiteral("THUM"), true, false));
        QVERIFY(db.AddThumb(b, m_thumb, 48, 36, 16, 12, QStringLiteral("THUM"), false, false));
        const QString cache = Path(QStringLiteral("layout/") + CacheName);
        QDir().mkpath(Path(QStringLiteral("layout")));
        QVERIFY(db.Save(cache));

        const QByteArray file = ReadFile(cache);
        // ID3 major version 3, revision 0, with no tag flags, so there is no unsynchronisation and
        // no extended header.
        QCOMPARE(file.left(6), QByteArray("ID3\x03\x00\x00", 6));
        // The tag size leaves out the 10 header bytes and is written synchsafe, seven bits per
        // byte.
        QCOMPARE(file.mid(6, 4), Synchsafe(quint32(file.size() - 10)));
        qsizetype end = 0;
        const QList<ParsedFrame> frames = WalkVersion3(file, &end);
        QCOMPARE(end, file.size()); // no padding
        QCOMPARE(frames.size(), 4);
        QCOMPARE(frames[0].id, QByteArray("CATA"));
        QCOMPARE(frames[1].id, QByteArray("INFO"));
        QCOMPARE(frames[2].id, QByteArray("THUM"));
        QCOMPARE(frames[3].id, QByteArray("THUM"));
        // Catalogue lines follow the order of the AddThumb calls, with each size read from the
        // picture file.
        QCOMPARE(frames[0].body, Utf16LELines(EntryLines(a, QFileInfo(a).size(), 40, 30, 16, 12)
                                              + EntryLines(b, QFileInfo(b).size(), 48, 36, 16, 12)));
        QCOMPARE(frames[1].body, Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")}));
        for (const ParsedFrame &frame : frames)
            QCOMPARE(frame.status, quint8(0));
        // 0x80 is the version-3 compression flag. The body starts with the uncompressed length,
        // expected here as a synchsafe number, followed by the zlib stream.
        QCOMPARE(frames[2].format, quint8(0x80));
        QCOMPARE(frames[2].body.left(4), Synchsafe(quint32(thumbA.size())));
        QCOMPARE(Inflate(frames[2].body.mid(4), uLongf(thumbA.size())), thumbA);
        // The uncompressed frame has no length prefix; its body is the thumbnail itself.
        QCOMPARE(frames[3].format, quint8(0));
        QCOMPARE(frames[3].body, m_thumb);
    }

    void independentId3ReaderAcceptsSavedFile()
    {
        // An empty result means no python3 that can import mutagen.id3 was found, and the test is
        // skipped.
        const QString python = FindWorkingProgram({QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")},
                                                  {QStringLiteral("-c"), QStringLiteral("import mutagen.id3")});
        if (python.isEmpty())
            QSKIP("python3 with mutagen (Debian python3-mutagen) is not installed");
        QStringList pictures;
        QList<QByteArray> thumbs;
        TThumbDatabase db;
        for (int i = 0; i < 3; ++i) {
            pictures << MakePicture(QStringLiteral("m%1.jpg").arg(i), 32 + 8 * i, QColor::fromHsv(i * 100, 200, 200));
            thumbs << JpegOf(16, 12, QColor::fromHsv(i * 100, 200, 200));
            // Only the middle picture (i == 1) is stored uncompressed, so the external reader has
            // to handle both kinds of frame.
            QVERIFY(db.AddThumb(pictures[i], thumbs[i], 1, 2, 3, 4, QStringLiteral("THUM"), i != 1, false));
        }
        const QString cache = Path(QStringLiteral("mutagen.db"));
        QVERIFY(db.Save(cache));

        // The script gives CATA, INFO and THUM a frame class that keeps the body as raw bytes.
        // Each frame gets its own HashKey from a counter, because mutagen keys frames by HashKey
        // and would otherwise keep only one of the three THUM frames. translate=False keeps the
        // tag as read instead of converting it to another version. The script prints the version,
        // the count of unknown frames, and each frame's ID with its data in hex, as JSON.
        const QString script = QStringLiteral(
            "import sys, json\n"
            "import mutagen.id3 as id3\n"
            "from mutagen.id3._specs import BinaryDataSpec\n"
            "count = [0]\n"
            "class Raw(id3.Frame):\n"
            "    _framespec = [BinaryDataSpec('data')]\n"
            "    @property\n"
            "    def HashKey(self):\n"
            "        if not hasattr(self, '_key'):\n"
            "            count[0] += 1\n"
            "            self._key = '%s:%d' % (self.FrameID, count[0])\n"
            "        return self._key\n"
            "known = {n: type(n, (Raw,), {}) for n in ('CATA', 'INFO', 'THUM')}\n"
            "tags = id3.ID3(sys.argv[1], known_frames=known, translate=False)\n"
            "print(json.dumps({'version': list(tags.version), 'unknown': len(tags.unknown_frames),\n"
            "                  'frames': [[f.FrameID, f.data.hex()] for f in tags.values()]}))\n");
        bool ok = false;
        QByteArray errors;
        const QByteArray output = Run(python, {QStringLiteral("-c"), script, cache}, &ok, &errors);
        QVERIFY2(ok, errors.constData());
        const QJsonObject result = QJsonDocument::fromJson(output).object();
        // mutagen reports version 2.3.0 for what the file header stores as major version 3.
        QCOMPARE(result[QStringLiteral("version")].toArray(), QJsonArray({2, 3, 0}));
        // Zero unknown frames means all five frames were parsed under the known IDs.
        QCOMPARE(result[QStringLiteral("unknown")].toInt(), 0);
        const QJsonArray frames = result[QStringLiteral("frames")].toArray();
        QCOMPARE(frames.size(), 5);
        QStringList catalogue;
        for (int i = 0; i < 3; ++i)
            catalogue += EntryLines(pictures[i], QFileInfo(pictures[i]).size(), 1, 2, 3, 4);
        const auto frameAt = [&](int i) { return frames[i].toArray(); };
        QCOMPARE(frameAt(0)[0].toString(), QStringLiteral("CATA"));
        QCOMPARE(QByteArray::fromHex(frameAt(0)[1].toString().toLatin1()), Utf16LELines(catalogue));
        QCOMPARE(frameAt(1)[0].toString(), QStringLiteral("INFO"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(frameAt(2 + i)[0].toString(), QStringLiteral("THUM"));
            // Compressed and plain frames must all come back as the original thumbnails, so the
            // reader inflated the first and third THUM frames.
            QCOMPARE(QByteArray::fromHex(frameAt(2 + i)[1].toString().toLatin1()), thumbs[i]);
        }
    }

    void savedFileReadsBackWithEveryThumbnail()
    {
        QStringList pictures;
        QList<QByteArray> thumbs;
        TThumbDatabase writer;
        for (int i = 0; i < 5; ++i) {
            pictures << MakePicture(QStringLiteral("r%1.jpg").arg(i), 24 + 4 * i, QColor::fromHsv(i * 60, 255, 255));
            thumbs << JpegOf(10 + i, 8, QColor::fromHsv(i * 60, 255, 255));
            QVERIFY(writer.AddThumb(pictures[i], thumbs[i], 100 + i, 200 + i, 10 + i, 8, QStringLiteral("THUM"),
                                    i % 2 == 0, false));
        }
        // Changed is set by the adds and cleared only by a successful Save.
        QVERIFY(writer.Changed());
        const QString cache = Path(QStringLiteral("readback.db"));
        QVERIFY(writer.Save(cache));
        QVERIFY(!writer.Changed());

        TThumbDatabase reader;
        QVERIFY(reader.Load(cache));
        QCOMPARE(reader.ThumbCount(), 5);
        QCOMPARE(reader.DatabaseFileName(), cache);
        qint64 w = 0, h = 0, tw = 0, th = 0;
        for (int i = 0; i < 5; ++i) {
            QByteArray stream;
            QVERIFY(reader.GetThumb(pictures[i], &stream, w, h, tw, th, QStringLiteral("THUM")));
            QCOMPARE(stream, thumbs[i]);
            QCOMPARE(w, 100 + i);
            QCOMPARE(h, 200 + i);
            QCOMPARE(tw, 10 + i);
            QCOMPARE(th, 8);
            // GetThumbIndexFileName returns the paths in the order they were added.
            QCOMPARE(reader.GetThumbIndexFileName(i), pictures[i]);
        }
        // Without a stream to fill, GetThumb fails even for a known picture.
        QVERIFY(!reader.GetThumb(pictures[0], nullptr, w, h, tw, th, QStringLiteral("THUM")));
    }

    void containerVariants_data()
    {
        QTest::addColumn<QByteArray>("tag");
        // Data functions run after initTestCase, so m_thumb and m_pictureSize are already set
        // here.
        const QByteArray thumb = m_thumb;
        const QByteArray packed = Zlib(thumb);

        QTest::newRow("version 3 plain") << OneThumbnailTag(3, 0, {"THUM", thumb});
        // Version-3 compression: format flag 0x80, and a body of the inflated size followed by the
        // zlib stream.
        QTest::newRow("version 3 compressed") << OneThumbnailTag(3, 0, {"THUM", Synchsafe(quint32(thumb.size())) + packed, 0, 0x80});
        QTest::newRow("version 3 unsynchronised tag")
            << OneThumbnailTag(3, 0x80, {"THUM", Unsynchronise(thumb)});
        // The version-3 extended header is a plain 32-bit size of 6, which excludes the size field
        // itself, followed by six zero bytes of flags and padding size.
        QTest::newRow("version 3 extended header")
            << OneThumbnailTag(3, 0x40, {"THUM", thumb}, Plain32(6) + QByteArray(6, '\0'));
        // Format flags 0xe0 add encryption and grouping to compression, so the body carries an
        // encryption-method byte and a group byte after the size. Status 0xe0 sets the three
        // preservation and read-only bits, which must not stop the frame from being read.
        QTest::newRow("version 3 compressed, encryption byte and group byte")
            << OneThumbnailTag(3, 0, {"THUM", Synchsafe(quint32(thumb.size())) + QByteArray("\x01\x07", 2) + packed, 0xe0, 0xe0});
        // In version 4, 0x08 marks compression and 0x01 a data-length indicator, which is the
        // synchsafe size at the start of the body.
        QTest::newRow("version 4 compressed with data length")
            << OneThumbnailTag(4, 0, {"THUM", Synchsafe(quint32(thumb.size())) + packed, 0, 0x09});
        // 0x02 is version 4's per-frame unsynchronisation, so only the thumbnail frame is
        // unsynchronised here.
        QTest::newRow("version 4 unsynchronised frame")
            << OneThumbnailTag(4, 0, {"THUM", Unsynchronise(thumb), 0, 0x02});
        // 0x40 adds a group byte, which comes before the data length, and the thumbnail follows
        // uncompressed. Status 0x70 sets version 4's preservation and read-only bits.
        QTest::newRow("version 4 grouped, data length")
            << OneThumbnailTag(4, 0, {"THUM", QByteArray("\x05", 1) + Synchsafe(quint32(thumb.size())) + thumb, 0x70, 0x41});
        // The version-4 extended header is a synchsafe size of 6 that includes itself, a count of
        // one flag byte, and a zero flag byte.
        QTest::newRow("version 4 extended header")
            << OneThumbnailTag(4, 0x40, {"THUM", thumb}, Synchsafe(6) + QByteArray("\x01\x00", 2));
    }

    void containerVariants()
    {
        QFETCH(QByteArray, tag);
        const QString cache = Path(QStringLiteral("variant.db"));
        QVERIFY(WriteFile(cache, tag));
        TThumbDatabase db;
        QVERIFY(db.Load(cache));
        // A usable file stays on disk after loading.
        QVERIFY(QFile::exists(cache));
        QCOMPARE(db.ThumbCount(), 1);
        QByteArray stream;
        qint64 w = 0, h = 0, tw = 0, th = 0;
        QVERIFY(db.GetThumb(m_picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
        QCOMPARE(stream, m_thumb);
        // 640 and 120 come from the catalogue entry OneThumbnailTag builds, not from the thumbnail
        // data.
        QCOMPARE(w, 640);
        QCOMPARE(th, 120);

        // Written back in its own version (2 and 3 become 3) and read again.
        const QString copy = Path(QStringLiteral("variant-copy.db"));
        QVERIFY(db.Save(copy));
        const QByteArray written = ReadFile(copy);
        // Tag flags byte 5 must be 0, so the copy drops unsynchronisation and extended headers
        // whatever the source had.
        QCOMPARE(int(written[3]), tag[3] == 4 ? 4 : 3);
        QCOMPARE(int(written[5]), 0);
        TThumbDatabase again;
        QVERIFY(again.Load(copy));
        QByteArray second;
        QVERIFY(again.GetThumb(m_picture, &second, w, h, tw, th, QStringLiteral("THUM")));
        QCOMPARE(second, m_thumb);
    }

    void unusableFilesAreDeleted_data()
    {
        QTest::addColumn<QByteArray>("file");
        // These frames are well formed on their own; each row is unusable because of frame order,
        // a missing frame or the header.
        const RawFrame cata{"CATA", Utf16LELines(EntryLines(QStringLiteral("x.jpg"), 1, 1, 1, 1, 1))};
        const RawFrame info{"INFO", Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")})};
        const RawFrame thumb{"THUM", QByteArray("data")};
        QTest::newRow("INFO before CATA") << Tag(3, 0, {info, cata, thumb});
        QTest::newRow("CATA second") << Tag(3, 0, {thumb, cata, info});
        QTest::newRow("no INFO") << Tag(3, 0, {cata, thumb});
        QTest::newRow("not ID3") << QByteArray("JFIF not a tag at all");
        // A well-formed tag whose major version byte is changed to 5.
        QTest::newRow("version 5") << Tag(3, 0, {cata, info, thumb}).replace(3, 1, "\x05");
        // A short version-2 header whose frames use three-letter IDs.
        QTest::newRow("version 2 (three-letter frames)") << QByteArray("ID3\x02\x00\x00\x00\x00\x00\x10" "CAT\x00\x00\x04" "abcdINF\x00\x00\x00", 26);
        QTest::newRow("empty file") << QByteArray();
    }

    void unusableFilesAreDeleted()
    {
        QFETCH(QByteArray, file);
        const QString cache = Path(QStringLiteral("unusable.db"));
        QVERIFY(WriteFile(cache, file));
        TThumbDatabase db;
        // Load still returns true for an unusable file: it deletes the file and leaves an empty
        // database.
        QVERIFY(db.Load(cache));
        QVERIFY(!QFile::exists(cache));
        QCOMPARE(db.ThumbCount(), 0);
        // The empty database holds exactly the two required frames, CATA then INFO, and no
        // thumbnails.
        QCOMPARE(db.Tag().Frames.size(), 2);
        QCOMPARE(db.Tag().Frames[0].ID, QByteArray("CATA"));
        QCOMPARE(db.Tag().Frames[1].ID, QByteArray("INFO"));
        QByteArray stream;
        qint64 w, h, tw, th;
        QVERIFY(!db.GetThumb(m_picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
    }

    void oversizedFileIsLeftAlone()
    {
        const QString cache = Path(QStringLiteral("oversized/") + CacheName);
        QDir().mkpath(Path(QStringLiteral("oversized")));
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This tag has INFO before CATA, which unusableFilesAreDeleted shows gets a file deleted.
        // The file surviving here shows the size is checked before the contents are read.
        file.write(Tag(3, 0, {{"INFO", QByteArray("x")}, {"CATA", QByteArray("y")}}));
        // resize extends the file to 600 MiB without writing the data, where the file system
        // allows a sparse file.
        if (!file.resize(qint64(600) * 1024 * 1024))
            QSKIP("the temporary folder's file system cannot hold a sparse file this large");
        file.close();
        TThumbDatabase db;
        QVERIFY(db.Load(cache));
        QVERIFY(QFile::exists(cache));
        QCOMPARE(db.ThumbCount(), 0);
        QFile::remove(cache);
    }

    void lookupMatchesNameAndSizeOnly_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<qint64>("sizeChange");
        QTest::addColumn<QString>("frameId");
        QTest::addColumn<bool>("matches");
        // The stored path C:\Other Folder\IMG_1.JPG is in another folder and another case, yet it
        // matches sub/img_1.jpg. Only the file name, compared without case, and the size on disk
        // count.
        QTest::newRow("other folder, other case") << QStringLiteral("sub/img_1.jpg") << qint64(0) << QStringLiteral("THUM") << true;
        QTest::newRow("grown picture") << QStringLiteral("sub/img_1.jpg") << qint64(1) << QStringLiteral("THUM") << false;
        QTest::newRow("shrunk picture") << QStringLiteral("sub/img_1.jpg") << qint64(-1) << QStringLiteral("THUM") << false;
        // img_2.jpg has the same 1000 bytes, so the name alone makes it miss.
        QTest::newRow("other name") << QStringLiteral("sub/img_2.jpg") << qint64(0) << QStringLiteral("THUM") << false;
        QTest::newRow("other frame kind") << QStringLiteral("sub/img_1.jpg") << qint64(0) << QStringLiteral("SESC") << false;
        // This file does not exist, so no size can match even though the name does apart from
        // case.
        QTest::newRow("missing picture") << QStringLiteral("sub/gone/IMG_1.JPG") << qint64(0) << QStringLiteral("THUM") << false;
    }

    void lookupMatchesNameAndSizeOnly()
    {
        QFETCH(QString, lookup);
        QFETCH(qint64, sizeChange);
        QFETCH(QString, frameId);
        QFETCH(bool, matches);
        QDir().mkpath(Path(QStringLiteral("sub")));
        const QString picture = Path(QStringLiteral("sub/img_1.jpg"));
        // Removing the file first resets any size a previous row left, before the 1000-byte file
        // is written again.
        QFile::remove(picture);
        QVERIFY(WriteFile(picture, QByteArray(1000, 'x')));
        WriteFile(Path(QStringLiteral("sub/img_2.jpg")), QByteArray(1000, 'y'));
        QStringList catalogue = EntryLines(QStringLiteral("C:\\Other Folder\\IMG_1.JPG"), 1000, 4, 3, 2, 1);
        const QByteArray tag = Tag(3, 0, {{"CATA", Utf16LELines(catalogue)},
                                          {"INFO", Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")})},
                                          {"THUM", m_thumb}});
        TThumbDatabase db;
        // LoadFromData parses the tag from memory; no cache file is involved.
        QVERIFY(db.LoadFromData(tag));
        QFile file(picture);
        // The size changes only after loading, so the lookup compares against the picture's size
        // at lookup time.
        QVERIFY(file.resize(1000 + sizeChange));
        file.close();
        qint64 w = 0, h = 0, tw = 0, th = 0;
        // A match reports index 2 here; a miss reports any other value.
        QCOMPARE(db.GetThumbIndex(Path(lookup), frameId) == 2, matches);
        QCOMPARE(db.GetThumbInfo(Path(lookup), w, h, tw, th, frameId), matches);
        if (matches)
            QCOMPARE(QList<qint64>({w, h, tw, th}), QList<qint64>({4, 3, 2, 1}));
    }

    void sizesBeyond32BitsNeverMatch_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<QString>("storedSize");
        // Catalogue sizes for pictures of 2 GiB and more: the exact value, the value with the high
        // bits cut (2^32 + 5 kept as 5), and the value wrapped to a negative 32-bit number. None
        // of them may match.
        QTest::newRow("2 GiB stored as it is") << (qint64(1) << 31) << QStringLiteral("2147483648");
        QTest::newRow("4 GiB + 5 stored as 5") << (qint64(1) << 32) + 5 << QStringLiteral("5");
        QTest::newRow("2 GiB stored wrapped") << (qint64(1) << 31) << QStringLiteral("-2147483648");
    }

    void sizesBeyond32BitsNeverMatch()
    {
        QFETCH(qint64, fileSize);
        QFETCH(QString, storedSize);
        const QString picture = Path(QStringLiteral("huge.jpg"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(fileSize))
            QSKIP("the temporary folder's file system cannot hold a sparse file this large");
        file.close();
        // INFO lacks the Version line, yet the tag is still accepted with one thumbnail.
        const QByteArray tag = Tag(3, 0, {{"CATA", Utf16LELines({picture, storedSize, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")})},
                                          {"INFO", Utf16LELines({QStringLiteral("Values=6")})},
                                          {"THUM", m_thumb}});
        TThumbDatabase db;
        QVERIFY(db.LoadFromData(tag));
        QCOMPARE(db.ThumbCount(), 1);
        // −1 means no entry matched.
        QCOMPARE(db.GetThumbIndex(picture, QStringLiteral("THUM")), -1);
        QFile::remove(picture);
    }

    void catalogueLineBreaks_data()
    {
        QTest::addColumn<QString>("lineBreak");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("CR") << QStringLiteral("\r");
    }

    void catalogueLineBreaks()
    {
        QFETCH(QString, lineBreak);
        // The first entry names a picture other than m_picture. The second matches m_picture by
        // name and size, so the second THUM frame must be returned.
        const QStringList catalogue = EntryLines(QStringLiteral("/elsewhere/first.jpg"), 5, 1, 1, 1, 1)
                                      + EntryLines(QStringLiteral("/elsewhere/picture.jpg"), m_pictureSize, 640, 480, 160, 120);
        const QByteArray tag = Tag(3, 0, {{"CATA", Utf16LELines(catalogue, lineBreak)},
                                          {"INFO", Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")}, lineBreak)},
                                          {"THUM", QByteArray("first")},
                                          {"THUM", m_thumb}});
        TThumbDatabase db;
        QVERIFY(db.LoadFromData(tag));
        // Entries and Info return the lines without their breaks, whichever of the three
        // separators was used.
        QCOMPARE(db.Entries(), catalogue);
        QCOMPARE(db.Info(), QStringList({QStringLiteral("Version=2"), QStringLiteral("Values=6")}));
        QByteArray stream;
        qint64 w = 0, h = 0, tw = 0, th = 0;
        QVERIFY(db.GetThumb(m_picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
        QCOMPARE(stream, m_thumb);
        // tw = 160 comes from the second entry, not the first entry's 1.
        QCOMPARE(tw, 160);
    }

    void compressedFramesThatCannotBeInflated_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Four bytes are too short to be a zlib stream with its checksum.
        QTest::newRow("fewer than 5 bytes") << QByteArray("\x78\x9c\x03\x00", 4);
        QTest::newRow("not a zlib stream") << QByteArray("plainly not compressed data");
        QTest::newRow("truncated zlib stream") << Zlib(QByteArray(500, 'z')).left(8);
    }

    void compressedFramesThatCannotBeInflated()
    {
        QFETCH(QByteArray, data);
        // The frame is marked compressed and claims to inflate to 1234 bytes, but holds the row's
        // data.
        const QByteArray tag = OneThumbnailTag(3, 0, {"THUM", Synchsafe(1234) + data, 0, 0x80});
        TThumbDatabase db;
        QVERIFY(db.LoadFromData(tag));
        QByteArray stream;
        qint64 w, h, tw, th;
        QVERIFY(db.GetThumb(m_picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
        // When the data cannot be inflated, GetThumb returns the bytes after the four-byte size
        // unchanged, and the frame stays marked compressed.
        QCOMPARE(stream, data);
        QVERIFY(db.Tag().Frames[2].Compressed);
    }

    void addingAndReplacing()
    {
        const QString picture = MakePicture(QStringLiteral("add.jpg"), 30, Qt::magenta);
        const QByteArray first = JpegOf(8, 8, Qt::magenta);
        const QByteArray second = JpegOf(8, 8, Qt::cyan);
        TThumbDatabase db;
        // An empty thumbnail is refused.
        QVERIFY(!db.AddThumb(picture, QByteArray(), 1, 1, 1, 1, QStringLiteral("THUM"), true, false));
        // A newline in a path would split the line-based catalogue, so such a name is refused.
        QVERIFY(!db.AddThumb(QStringLiteral("/bad\nname.jpg"), first, 1, 1, 1, 1, QStringLiteral("THUM"), true, false));
        QVERIFY(db.AddThumb(picture, first, 30, 22, 8, 8, QStringLiteral("THUM"), true, false));
        // A second add for the same picture fails while the last argument is false.
        QVERIFY(!db.AddThumb(picture, second, 30, 22, 8, 8, QStringLiteral("THUM"), true, false));
        // SetThumb fails both for the existing picture with false and for a picture not in the
        // database with true.
        QVERIFY(!db.SetThumb(picture, second, 30, 22, 8, 8, false, QStringLiteral("THUM")));
        QVERIFY(!db.SetThumb(Path(QStringLiteral("unknown.jpg")), second, 1, 1, 1, 1, true, QStringLiteral("THUM")));
        QCOMPARE(db.ThumbCount(), 1);

        QByteArray stream;
        qint64 w, h, tw, th;
        QVERIFY(db.GetThumb(picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
        QCOMPARE(stream, first);
        // With the last argument true, the thumbnail and all four dimensions are replaced in place
        // and the count stays 1.
        QVERIFY(db.AddThumb(picture, second, 31, 23, 9, 9, QStringLiteral("THUM"), true, true));
        QCOMPARE(db.ThumbCount(), 1);
        QVERIFY(db.GetThumb(picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
        QCOMPARE(stream, second);
        QCOMPARE(QList<qint64>({w, h, tw, th}), QList<qint64>({31, 23, 9, 9}));

        // The replaced frame was compressed and stays so in the file.
        const QString cache = Path(QStringLiteral("replaced.db"));
        QVERIFY(db.Save(cache));
        qsizetype end = 0;
        const QList<ParsedFrame> frames = WalkVersion3(ReadFile(cache), &end);
        QCOMPARE(frames[2].format, quint8(0x80));
        QCOMPARE(Inflate(frames[2].body.mid(4), uLongf(second.size())), second);
    }

    void deletingEntries()
    {
        QDir().mkpath(Path(QStringLiteral("del")));
        QStringList pictures;
        QList<QByteArray> thumbs;
        TThumbDatabase db;
        for (int i = 0; i < 4; ++i) {
            pictures << MakePicture(QStringLiteral("del/d%1.jpg").arg(i), 20 + i * 4, QColor::fromHsv(i * 80, 255, 200));
            thumbs << JpegOf(6 + i, 6, QColor::fromHsv(i * 80, 255, 200));
            QVERIFY(db.AddThumb(pictures[i], thumbs[i], i, i, i, i, QStringLiteral("THUM"), true, false));
        }
        // Valid indices run from 0 to ThumbCount() − 1, so 4 and −1 are out of range for four
        // entries.
        QVERIFY(!db.DeleteThumb(4));
        QVERIFY(!db.DeleteThumb(-1));
        QVERIFY(db.DeleteThumb(1));
        QCOMPARE(db.ThumbCount(), 3);
        const QString cache = Path(QStringLiteral("del/") + CacheName);
        QVERIFY(db.Save(cache));

        // A picture removed from the folder takes its entry along.
        QVERIFY(QFile::remove(pictures[2]));
        TThumbDatabase loaded;
        QVERIFY(loaded.Load(cache));
        // Returns true when something was removed; the second call finds nothing left to remove.
        QVERIFY(loaded.RemoveInvalidThumbnailDatabaseItems());
        QVERIFY(!loaded.RemoveInvalidThumbnailDatabaseItems());
        QCOMPARE(loaded.ThumbCount(), 2);
        QVERIFY(loaded.Save(cache));
        TThumbDatabase final;
        QVERIFY(final.Load(cache));
        // Entries 0 and 3 survive. w equal to i shows each kept catalogue entry still pairs with
        // its own THUM frame after two removals.
        for (const int i : {0, 3}) {
            QByteArray stream;
            qint64 w, h, tw, th;
            QVERIFY(final.GetThumb(pictures[i], &stream, w, h, tw, th, QStringLiteral("THUM")));
            QCOMPARE(stream, thumbs[i]);
            QCOMPARE(w, i);
        }
    }

    void saveRefusals()
    {
        TThumbDatabase empty;
        // A database without thumbnails is not saved and no file is created.
        QVERIFY(!empty.Save(Path(QStringLiteral("empty.db"))));
        QVERIFY(!QFile::exists(Path(QStringLiteral("empty.db"))));
        TThumbDatabase db;
        QVERIFY(db.AddThumb(m_picture, m_thumb, 1, 1, 1, 1, QStringLiteral("THUM"), false, false));
        // A relative path is refused.
        QVERIFY(!db.Save(QStringLiteral("relative/") + CacheName));
        QVERIFY(!db.Save(Path(QStringLiteral("no/such/folder/") + CacheName)));
        // Failed saves leave Changed set, so the data still counts as unsaved.
        QVERIFY(db.Changed());
    }

    // With a file size limit (a full disk), a save fails and the cache
    // that was there stays as it was.
    void fullDiskKeepsTheOldCache()
    {
        const QString cache = Path(QStringLiteral("full/") + CacheName);
        QDir().mkpath(QFileInfo(cache).path());
        TThumbDatabase db;
        QVERIFY(db.AddThumb(m_picture, m_thumb, 1, 1, 1, 1, QStringLiteral("THUM"), false, false));
        QVERIFY(db.Save(cache));
        const QByteArray before = ReadFile(cache);
        QVERIFY(db.AddThumb(MakePicture(QStringLiteral("full/more.jpg"), 40, Qt::red), JpegOf(40, 30, Qt::red), 1, 1,
                            1, 1, QStringLiteral("THUM"), false, false));
        // The new data must be larger than the old file, or the size limit would not stop the
        // write.
        QVERIFY(db.Tag().ToData().size() > before.size());
        // The limited save runs in a forked child, so the limit and the ignored signal affect only
        // that process and not the parent's database.
        const pid_t child = fork();
        if (child == 0) {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the child.
            signal(SIGXFSZ, SIG_IGN);
            // RLIMIT_FSIZE is set to the old file's size, so no file the child writes can grow
            // beyond it.
            const rlimit limit{rlim_t(before.size()), rlim_t(before.size())};
            setrlimit(RLIMIT_FSIZE, &limit);
            // _exit leaves the child without running the parent's cleanup. Exit code 0 means Save
            // reported failure.
            _exit(db.Save(cache) ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // the save said it failed
        QCOMPARE(ReadFile(cache), before);
        // Only the cache file itself matches *.db*, so no partly written or temporary file was
        // left behind.
        QCOMPARE(QDir(QFileInfo(cache).path()).entryList({QStringLiteral("*.db*")}, QDir::Files),
                 QStringList{CacheName});
        QVERIFY(db.Save(cache)); // without the limit it works
        TThumbDatabase saved;
        QVERIFY(saved.Load(cache));
        QCOMPARE(saved.ThumbCount(), 2);
    }

    void entryWithoutImageDoesNotShiftLaterThumbnails()
    {
        const QString other = MakePicture(QStringLiteral("shift.jpg"), 36, Qt::gray);
        const QByteArray otherThumb = JpegOf(9, 9, Qt::gray);
        // The first entry has an empty THUM frame; the second is a real picture with its
        // thumbnail.
        const QStringList catalogue = EntryLines(QStringLiteral("/x/lost.jpg"), 7, 1, 1, 1, 1)
                                      + EntryLines(other, QFileInfo(other).size(), 36, 27, 9, 9);
        const QByteArray tag = Tag(3, 0, {{"CATA", Utf16LELines(catalogue)},
                                          {"INFO", Utf16LELines({QStringLiteral("Version=2"), QStringLiteral("Values=6")})},
                                          {"THUM", QByteArray()},
                                          {"THUM", otherThumb}});
        const QString cache = Path(QStringLiteral("shift.db"));
        QVERIFY(WriteFile(cache, tag));
        TThumbDatabase db;
        QVERIFY(db.Load(cache));
        QVERIFY(db.Save(cache));
        TThumbDatabase again;
        QVERIFY(again.Load(cache));
        // After loading and saving, one entry remains, and the second picture still finds its own
        // thumbnail rather than the empty frame.
        QCOMPARE(again.ThumbCount(), 1);
        QByteArray stream;
        qint64 w, h, tw, th;
        QVERIFY(again.GetThumb(other, &stream, w, h, tw, th, QStringLiteral("THUM")));
        QCOMPARE(stream, otherThumb);
    }

    void damagedFilesNeitherCrashNorHang()
    {
        TThumbDatabase writer;
        QVERIFY(writer.AddThumb(m_picture, m_thumb, 640, 480, 16, 12, QStringLiteral("THUM"), true, false));
        const QString cache = Path(QStringLiteral("damaged-source.db"));
        QVERIFY(writer.Save(cache));
        const QByteArray valid = ReadFile(cache);

        QList<QByteArray> damaged;
        // Every prefix of a valid file, from empty up to one byte short.
        for (qsizetype length = 0; length < valid.size(); ++length)
            damaged << valid.left(length);
        // Each of the first 200 bytes inverted in turn, covering the tag header, the first frame
        // header and the start of its data.
        for (qsizetype at = 0; at < qMin<qsizetype>(valid.size(), 200); ++at) {
            QByteArray flipped = valid;
            flipped[at] = char(flipped[at] ^ 0xff);
            damaged << flipped;
        }
        QByteArray hugeFrame = valid;
        // Bytes 14 to 17 are the first frame's size field (10 header bytes plus a 4-byte ID), set
        // to 0xFFFFFFFF.
        hugeFrame.replace(14, 4, QByteArray("\xff\xff\xff\xff", 4));
        damaged << hugeFrame;
        // Extended headers claiming the largest synchsafe size in version 4, and 0xFFFFFFFF in
        // version 3, with no data after them.
        damaged << Tag(4, 0x40, {}, Synchsafe(0x0fffffff));
        damaged << Tag(3, 0x40, {}, Plain32(0xffffffff));
        // A bare header whose synchsafe tag size is the largest possible, with nothing following.
        damaged << QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10);

        int accepted = 0;
        for (const QByteArray &data : std::as_const(damaged)) {
            TThumbDatabase db;
            if (!db.LoadFromData(data))
                continue;
            ++accepted;
            QByteArray stream;
            qint64 w, h, tw, th;
            // Only a crash or a hang fails here; the lookup's result is not checked.
            db.GetThumb(m_picture, &stream, w, h, tw, th, QStringLiteral("THUM"));
        }
        // Some inputs must be accepted and some refused, so both paths through the loop were
        // taken.
        QVERIFY(accepted > 0);
        QVERIFY(accepted < damaged.size());

        // The same through the file, which is deleted when unusable.
        const QString path = Path(QStringLiteral("damaged.db"));
        QVERIFY(WriteFile(path, valid.left(valid.size() / 3)));
        TThumbDatabase db;
        // Through Load, the truncated file is still reported as a success, but no thumbnail can be
        // found.
        QVERIFY(db.Load(path));
        QByteArray stream;
        qint64 w, h, tw, th;
        QVERIFY(!db.GetThumb(m_picture, &stream, w, h, tw, th, QStringLiteral("THUM")));
    }

    void threadsShareOneCache()
    {
        QList<QString> pictures;
        QList<QByteArray> thumbs;
        TThumbDatabase writer;
        for (int i = 0; i < 6; ++i) {
            pictures << MakePicture(QStringLiteral("t%1.jpg").arg(i), 20 + 2 * i, QColor::fromHsv(i * 50, 255, 255));
            thumbs << EncodeImage(QuarterImage(24 + i, 18), "JPEG");
            QVERIFY(writer.AddThumb(pictures[i], thumbs[i], 1, 1, 1, 1, QStringLiteral("THUM"), true, false));
        }
        const QString cache = Path(QStringLiteral("threads.db"));
        QVERIFY(writer.Save(cache));
        TThumbDatabase shared;
        // One loaded database is read from four threads at once, with no locking in the test.
        QVERIFY(shared.Load(cache));

        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Everything is captured by reference except t, which each thread needs as its own
            // offset.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 60; ++round) {
                    // The offset t makes the threads ask for different pictures in the same round.
                    const int i = (round + t) % int(pictures.size());
                    QByteArray stream;
                    qint64 w, h, tw, th;
                    if (!shared.GetThumb(pictures[i], &stream, w, h, tw, th, QStringLiteral("THUM"))
                        || stream != thumbs[i])
                        ++mismatches;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // Every lookup in every thread must have returned the right thumbnail.
        QCOMPARE(mismatches.load(), 0);
    }
};

KALVORA_TEST_MAIN(TestThumbDatabase)
#include "tst_ThumbDatabase.moc"
