// Reads one file as the program does and prints the process's peak resident
// memory (VmHWM, in kB) on the last line. Used by the memory tests of the
// content readers, which run it in a process of its own.
//
//   content_reader_peak cache <cache file> <picture named in its catalogue>
//   content_reader_peak exif <JPEG file>
#include "content/ContentInformation.h"
#include "content/ThumbDatabase.h"
#include "content/ThumbnailLookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <sys/resource.h>

namespace {

qint64 peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // A reader that has lost its bounds fails here instead of taking the
    // machine's memory.
    const rlimit limit{rlim_t(2) << 30, rlim_t(2) << 30};
    setrlimit(RLIMIT_AS, &limit);
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    const QString kind = arguments[1];
    const QString file = arguments[2];
    if (kind == QStringLiteral("cache") && arguments.size() == 4) {
        TThumbDatabase cache;
        cache.Load(file);
        QImage thumbnail;
        GetCachedThumbnail(arguments[3], thumbnail, &cache);
        std::printf("%lld entries\n", static_cast<long long>(cache.Entries().size()));
    } else if (kind == QStringLiteral("exif")) {
        const QList<ContentInformationRow> rows = ContentInformationRows(file);
        QImage thumbnail;
        GetExifThumbnail(file, thumbnail);
        std::printf("%lld rows\n", static_cast<long long>(rows.size()));
    } else {
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(peakKilobytes()));
    return 0;
}
