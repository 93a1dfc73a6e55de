// libFuzzer target: the thumbnail cache file reader. Lookups name a real
// file, so that seeds whose catalogue points at it reach the frame
// decoding; every frame is also unsynchronised, inflated and written back.
#include "content/ID3v2Tag.h"
#include "content/ThumbDatabase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {
QString g_picture;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/kalvora-fuzz");
    QDir().mkpath(folder);
    g_picture = folder + QStringLiteral("/fuzz.jpg");
    QFile file(g_picture);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(1000, 'p'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TThumbDatabase db;
    if (db.LoadFromData(bytes)) {
        QByteArray stream;
        qint64 w = 0, h = 0, tw = 0, th = 0;
        db.GetThumb(g_picture, &stream, w, h, tw, th, QStringLiteral("THUM"));
        db.GetThumbInfo(g_picture, w, h, tw, th, QStringLiteral("THUM"));
        for (qint64 i = 0; i < db.ThumbCount() && i < 8; ++i)
            db.GetThumbIndexFileName(int(i));
        db.AddThumb(g_picture, QByteArray("new image"), 1, 2, 3, 4, QStringLiteral("THUM"), true, true);
        db.DeleteThumb(0);
        db.Tag().ToData();
    }
    // The raw container too, every frame inflated within a budget of the
    // fuzzer's own (the cache's reader keeps to its own bounds above).
    TID3v2Tag tag;
    tag.LoadFromData(bytes);
    qsizetype inflated = 0;
    for (TID3v2Frame &frame : tag.Frames) {
        frame.RemoveUnsynchronisation();
        if (inflated < 64 * 1024 * 1024 && frame.Decompress(16 * 1024 * 1024))
            inflated += frame.Data.size();
    }
    const QByteArray written = tag.ToData();
    TID3v2Tag again;
    again.LoadFromData(written);
    return 0;
}
