// Prints what a user of the Order Content Manager page waits for, measured
// on the real page (offscreen): an order of 100 synthetic 12-MP JPEGs
// without EXIF thumbnails and one of 100 with them, each listed with 2
// thumbnail workers and with the default count (2 per processor):
//   - the wall time until every thumbnail of the listing has arrived,
//   - the EXIF-thumbnail path per picture on the UI thread,
//   - the longest time the UI thread was blocked (a 5 ms heartbeat timer),
// side by side with vipsthumbnail (libvips-tools) making 160 x 120
// thumbnails of the same files in 2 jobs, and the time until a listing of
// 1,000 files shows its first screen of placeholders.
//
//   bench_content_listing [rounds, default 2]
#include "config/ProgramSettings.h"
#include "content/ContentThumbnails.h"
#include "content/ui/ContentListView.h"
#include "content/ui/ContentManagerPage.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include <sys/resource.h>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// 4000 x 3000 is 12,000,000 pixels, the 12 MP of the photos.
constexpr int PhotoWidth = 4000;
constexpr int PhotoHeight = 3000;

// selectedOrderId returns Order, which MeasureListing sets before each listing, so the page sees
// that order as selected. Page switches are ignored.
class BenchHost final : public PageHost {
public:
    std::optional<qint32> Order;
    void showPage(PageId) override {}
    std::optional<qint32> selectedCustomerId() const override { return std::nullopt; }
    std::optional<qint32> selectedOrderId() const override { return Order; }
};

// A picture with about the detail of a camera photo: shapes, gradients and
// sensor noise.
QImage Photo(int Seed, int Width, int Height)
{
    // The hues come from Seed * 53 mod 360. For Seed 2 the gradient runs from hue 106 to hue 196,
    // so each of the four seeds gets a different colour scheme.
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, Width, Height);
    sky.setColorAt(0, QColor::fromHsv((Seed * 53) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((Seed * 53 + 90) % 360, 160, 90));
    painter.fillRect(image.rect(), sky);
    // The generator is seeded from Seed, so the same seed always draws the same ellipses and
    // noise.
    QRandomGenerator random(quint32(Seed) + 1);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(80, 255), random.bounded(40, 255)));
        // Ellipse widths run from Width / 60 to Width / 6, for example 66 to 666 pixels at 4000
        // wide, and each height is two thirds of its width.
        const int size = random.bounded(Width / 60, Width / 6);
        painter.drawEllipse(random.bounded(Width), random.bounded(Height), size, size * 2 / 3);
    }
    painter.end();
    // Each pixel gets one offset from -8 to +8, added to all three channels and clamped to 0..255.
    // For example, red 250 with noise +8 becomes 255.
    for (int y = 0; y < Height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const int noise = int(random.bounded(17)) - 8;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255), std::clamp(qGreen(pixel) + noise, 0, 255),
                           std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
    return image;
}

// Encodes to JPEG in memory at the given quality, 90 unless told otherwise. A failed write is not
// checked and leaves the array empty or partial.
QByteArray Jpeg(const QImage &Picture, int Quality = 90)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(Quality);
    writer.write(Picture);
    return data;
}

// Writes Value little-endian, low byte first. At + 1 must lie inside Data.
void Put16(QByteArray &Data, int At, quint16 Value)
{
    Data[At] = char(Value & 0xff);
    Data[At + 1] = char(Value >> 8);
}

// Writes Value little-endian into 4 bytes from At. At + 3 must lie inside Data.
void Put32(QByteArray &Data, int At, quint32 Value)
{
    for (int i = 0; i < 4; ++i)
        Data[At + i] = char((Value >> (8 * i)) & 0xff);
}

// An APP1 EXIF segment with the orientation and a JPEG thumbnail, as a
// camera writes it, put right after the start of the image.
QByteArray WithExifThumbnail(const QByteArray &Picture, const QByteArray &Thumbnail)
{
    // A zero-filled block of 100 bytes. It starts with the little-endian TIFF header, and the
    // entries are written at fixed offsets inside it.
    QByteArray tiff(100, '\0');
    tiff[0] = tiff[1] = 'I';
    Put16(tiff, 2, 42);
    Put32(tiff, 4, 8);
    Put16(tiff, 8, 1);
    Put16(tiff, 10, 0x0112);
    Put16(tiff, 12, 3);
    Put32(tiff, 14, 1);
    Put16(tiff, 18, 1);
    Put32(tiff, 22, 30);
    Put16(tiff, 30, 2);
    // Two 12-byte entries from offset 32. The second one carries the thumbnail's byte count.
    const quint16 tags[2] = {0x0201, 0x0202};
    const quint32 values[2] = {100, quint32(Thumbnail.size())};
    for (int i = 0; i < 2; ++i) {
        Put16(tiff, 32 + 12 * i, tags[i]);
        Put16(tiff, 34 + 12 * i, 4);
        Put32(tiff, 36 + 12 * i, 1);
        Put32(tiff, 40 + 12 * i, values[i]);
    }
    // The thumbnail bytes follow directly after the 100-byte block.
    tiff.append(Thumbnail);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The segment length is written high byte first and counts its own 2 bytes. A 5,000-byte
    // thumbnail gives a payload of 6 + 100 + 5000 = 5106 and a length of 5108, written as 0x13
    // 0xF4. The payload must stay below 65,534 bytes to fit.
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    // The segment goes in after the first 2 bytes of the JPEG, its start-of-image marker, ahead of
    // the encoder's own segments.
    return Picture.left(2) + segment + Picture.mid(2);
}

QString Load()
{
    QFile file(u"/proc/loadavg"_s);
    // The first three fields of /proc/loadavg are the 1, 5 and 15 minute load averages. "?" stands
    // in when the file cannot be read.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : u"?"_s;
}

// Processor time of this process (all its threads) or of its finished
// children, in milliseconds.
double ProcessorMs(int Who)
{
    // Adds user and system time. Callers take the difference of two readings. With
    // RUSAGE_CHILDREN, only children that have ended and been waited for count.
    rusage usage{};
    getrusage(Who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Processor time of the calling thread in microseconds, so only the thread that calls it is
// measured.
qint64 ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The longest gap between the ticks of a 5 ms timer on the UI thread: in
// wall time (what the user sees; on a loaded machine it includes the time
// other processes had the processor) and in the UI thread's own processor
// time (what the program itself did without returning to its event loop).
class Heartbeat {
public:
    Heartbeat()
    {
        // At 5 ms, any gap much longer than that means the UI thread did not return to its event
        // loop.
        fTimer.setInterval(5);
        QObject::connect(&fTimer, &QTimer::timeout, [this] { Tick(); });
    }
    // Resets both baselines to the start time, so the first gap is measured from Start. It must
    // run before Stop.
    void Start()
    {
        fClock.start();
        fLast = 0;
        fLongest = 0;
        fLastCpu = ThreadCpuMicroseconds();
        fLongestCpu = 0;
        fTimer.start();
    }
    void Stop()
    {
        // One last Tick before stopping counts a block that lasts until Stop is called.
        Tick();
        fTimer.stop();
    }
    qint64 Longest() const { return fLongest; }
    double LongestCpuMs() const { return fLongestCpu / 1000.0; }

private:
    // Wall gaps come from fClock in milliseconds, processor gaps in microseconds. With ticks at 5,
    // 10 and 47 ms, Longest is 37.
    void Tick()
    {
        const qint64 now = fClock.elapsed();
        const qint64 cpu = ThreadCpuMicroseconds();
        fLongest = std::max(fLongest, now - fLast);
        fLongestCpu = std::max(fLongestCpu, cpu - fLastCpu);
        fLast = now;
        fLastCpu = cpu;
    }

    QTimer fTimer;
    QElapsedTimer fClock;
    qint64 fLast = 0;
    qint64 fLongest = 0;
    qint64 fLastCpu = 0;
    qint64 fLongestCpu = 0;
};

// The timings of one listing in milliseconds, together with the number of thumbnail packets that
// arrived and of items listed.
struct ListingFigures {
    qint64 FirstScreenMs = 0;
    qint64 AllThumbnailsMs = 0;
    qint64 LongestBlockMs = 0;
    double LongestBlockCpuMs = 0;
    double ProcessorMs = 0;
    int Packets = 0;
    int Items = 0;
};

// Lists the order on the page and waits until every thumbnail is there.
ListingFigures MeasureListing(ContentManagerPage &Page, BenchHost &Host, int Order, int Workers)
{
    // Restarts the thumbnailer with the wanted number of workers. main passes 0 for the rows it
    // labels "2 per processor".
    ContentThumbnailSettings settings = Page.Thumbnails().Settings();
    settings.MaximumWorkers = Workers;
    Page.Thumbnails().GenerateCachedThumbsAndStartThumbnailerControlThread(settings);
    // Lets the restart's queued events run before the clock starts.
    QCoreApplication::processEvents();

    ListingFigures figures;
    QElapsedTimer clock;
    qint64 lastArrival = 0;
    // Records when the last packet arrived. The lambda captures locals of this call, so the
    // connection is removed again before returning.
    const QMetaObject::Connection arrivals =
        QObject::connect(&Page.Thumbnails(), &ContentThumbnails::ThumbnailReady, [&](const TThumbPacket &) {
            lastArrival = clock.elapsed();
            ++figures.Packets;
        });
    Heartbeat heartbeat;
    heartbeat.Start();
    // RUSAGE_SELF covers every thread of the process, so the work on worker threads counts in
    // ProcessorMs.
    const double processor = ProcessorMs(RUSAGE_SELF);
    clock.start();
    Host.Order = Order;
    Page.ListOrderContent(Order);
    // A synchronous repaint makes FirstScreenMs include painting the first screen.
    Page.ListViewOrderContent->viewport()->repaint();
    figures.FirstScreenMs = clock.elapsed();
    figures.Items = int(Page.Content().Items().size());

    // Stays -1 until a poll first sees no pending lookups. That moment is then kept.
    qint64 lookupsDone = -1;
    int idleChecks = 0;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const TThumbnailThreadControl *control = Page.Thumbnails().Control();
        if (lookupsDone < 0 && Page.PendingThumbnailLookups() == 0)
            lookupsDone = clock.elapsed();
        // Idle means no pending lookups, no queued files and no active worker. Five idle polls in
        // a row, about 50 ms, end the wait, and any busy poll resets the count. The 600,000 ms
        // limit stops the wait after 10 minutes.
        const bool idle = Page.PendingThumbnailLookups() == 0 && control->QueuedFiles() == 0
                          && control->ActiveWorkers() == 0;
        idleChecks = idle ? idleChecks + 1 : 0;
        if (idleChecks >= 5 || clock.elapsed() > 600000)
            loop.quit();
    });
    poll.start();
    loop.exec();
    heartbeat.Stop();
    QObject::disconnect(arrivals);
    // The later of the last packet and the end of the lookups. A listing whose thumbnails all came
    // from the lookups still gets a time.
    figures.AllThumbnailsMs = std::max(lastArrival, lookupsDone);
    figures.LongestBlockMs = heartbeat.Longest();
    figures.LongestBlockCpuMs = heartbeat.LongestCpuMs();
    figures.ProcessorMs = ProcessorMs(RUSAGE_SELF) - processor;
    return figures;
}

struct VipsFigures {
    bool Ran = false;
    qint64 WallMs = 0;
    double ProcessorMs = 0;
    qint64 LongestBlockMs = 0;
};

// vipsthumbnail making 160 x 120 thumbnails of the files in 2 jobs, one
// thread each.
VipsFigures MeasureVips(const QStringList &Files, const QString &Output)
{
    VipsFigures figures;
    // Without the program, Ran stays false and PrintVips reports it as missing.
    const QString program = QStandardPaths::findExecutable(u"vipsthumbnail"_s);
    if (program.isEmpty())
        return figures;
    // The output folder is emptied first, so the file count at the end sees only this run's
    // thumbnails.
    QDir(Output).removeRecursively();
    QDir().mkpath(Output);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One thread per process makes the two jobs use two threads in all, like the two workers of
    // the page.
    environment.insert(u"VIPS_CONCURRENCY"_s, u"1"_s);
    QProcess jobs[2];
    Heartbeat heartbeat;
    QElapsedTimer clock;
    heartbeat.Start();
    // RUSAGE_CHILDREN counts only children that have been waited for, so the difference covers the
    // two jobs once they have finished.
    const double processor = ProcessorMs(RUSAGE_CHILDREN);
    clock.start();
    int running = 2;
    QEventLoop loop;
    for (int job = 0; job < 2; ++job) {
        // %s names each output after its input file.
        QStringList arguments{u"--size"_s, u"160x120"_s, u"-o"_s, Output + u"/%s.jpg"_s};
        // Files are dealt out alternately: job 0 takes indices 0, 2, 4 and so on, and job 1 takes
        // the odd ones.
        for (int i = job; i < Files.size(); i += 2)
            arguments.append(Files[i]);
        jobs[job].setProcessEnvironment(environment);
        jobs[job].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The loop ends when the second job has finished.
        QObject::connect(&jobs[job], &QProcess::finished, [&] {
            if (--running == 0)
                loop.quit();
        });
        jobs[job].start(program, arguments);
    }
    loop.exec();
    figures.WallMs = clock.elapsed();
    figures.ProcessorMs = ProcessorMs(RUSAGE_CHILDREN) - processor;
    heartbeat.Stop();
    figures.LongestBlockMs = heartbeat.Longest();
    // Counts as run only if exactly one output file exists for each input.
    figures.Ran = QDir(Output).entryList(QDir::Files).size() == Files.size();
    return figures;
}

// Four different pictures are encoded once and repeated. File i gets variant i mod 4 and is named
// from i + 1, from IMG_0001 onwards.
QStringList WritePhotos(const QString &Folder, int Count, bool ExifThumbnails)
{
    QDir().mkpath(Folder);
    QStringList files;
    QList<QByteArray> variants;
    for (int seed = 0; seed < 4; ++seed) {
        QByteArray jpeg = Jpeg(Photo(seed, PhotoWidth, PhotoHeight));
        if (ExifThumbnails)
            jpeg = WithExifThumbnail(jpeg, Jpeg(Photo(seed, 160, 120), 85));
        variants.append(jpeg);
    }
    for (int i = 0; i < Count; ++i) {
        const QString name = Folder + u"/IMG_%1.JPG"_s.arg(i + 1, 4, 10, QLatin1Char('0'));
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(variants[i % variants.size()]);
        files.append(name);
    }
    return files;
}

qint64 FolderBytes(const QStringList &Files)
{
    qint64 bytes = 0;
    for (const QString &file : Files)
        bytes += QFileInfo(file).size();
    return bytes;
}

void PrintListing(const char *Name, const ListingFigures &Figures)
{
    // At least 1, so an empty listing does not divide by zero.
    const int items = std::max(1, Figures.Items);
    std::printf("  %-26s all %4d thumbnails after %6lld ms = %5.1f ms per picture (processor %5.1f ms per picture); "
                "first screen %4lld ms; longest UI block %3lld ms wall, %5.1f ms of its own (%d from workers)\n",
                Name, Figures.Items, static_cast<long long>(Figures.AllThumbnailsMs),
                double(Figures.AllThumbnailsMs) / items, Figures.ProcessorMs / items,
                static_cast<long long>(Figures.FirstScreenMs), static_cast<long long>(Figures.LongestBlockMs),
                Figures.LongestBlockCpuMs, Figures.Packets);
}

void PrintVips(const VipsFigures &Figures, int Count)
{
    if (!Figures.Ran) {
        std::printf("  vipsthumbnail: not installed or failed (libvips-tools)\n");
        return;
    }
    std::printf("  %-26s all %4d thumbnails after %6lld ms = %5.1f ms per picture (processor %5.1f ms per picture); "
                "longest UI block while waiting %3lld ms wall\n",
                "vipsthumbnail, 2 jobs:", Count, static_cast<long long>(Figures.WallMs),
                double(Figures.WallMs) / Count, Figures.ProcessorMs / Count,
                static_cast<long long>(Figures.LongestBlockMs));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The number of rounds comes from the first argument, at least 1, so a non-number or 0 gives
    // 1. Without an argument it is 2.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 2;
    // The photos and the vips output live here and are deleted when the program ends.
    QTemporaryDir data;
    std::printf("machine: %d processors, load average %s at the start\n", QThread::idealThreadCount(),
                qPrintable(Load()));
    std::fflush(stdout);

    // The folder names 57, 58 and 59 are the order numbers that main later passes to
    // MeasureListing.
    const QStringList plain = WritePhotos(data.filePath(u"57/Photos"_s), 100, false);
    const QStringList exif = WritePhotos(data.filePath(u"58/Photos"_s), 100, true);
    // 1,000 files in two folders of 500. Odd i get the copy with an EXIF thumbnail and even i the
    // one without, named IMG_0000 to IMG_0499.
    QStringList thousand;
    {
        const QByteArray withThumbnail = WithExifThumbnail(Jpeg(Photo(7, 1600, 1200)), Jpeg(Photo(7, 160, 120), 85));
        const QByteArray without = Jpeg(Photo(8, 1600, 1200));
        for (const QString &category : {u"Drafts"_s, u"Published"_s}) {
            QDir().mkpath(data.filePath(u"59/"_s + category));
            for (int i = 0; i < 500; ++i) {
                QFile file(data.filePath(u"59/%1/IMG_%2.JPG"_s.arg(category).arg(i, 4, 10, QLatin1Char('0'))));
                file.open(QIODevice::WriteOnly);
                file.write(i % 2 ? withThumbnail : without);
                thousand.append(file.fileName());
            }
        }
    }
    std::printf("photos: %d x %d JPEG, %.1f MB on average; with EXIF thumbnails of 160 x 120\n", PhotoWidth,
                PhotoHeight, double(FolderBytes(plain)) / plain.size() / 1e6);

    ProgramSettings settings;
    // Points the program's data folder at the temporary folder that holds the order folders.
    settings.setDataFolder(data.path());
    BenchHost host;
    ContentManagerPage page(PageContext{settings, host});
    page.resize(1260, 900);
    page.show();
    QCoreApplication::processEvents();

    // The UI thread's EXIF path: the lookup the page makes for each file
    // before it queues anything (read, decode, turn, fit).
    {
        ContentThumbnails &thumbnails = page.Thumbnails();
        thumbnails.BeginListing();
        // This first call, at index 0, warms up and falls outside the timing.
        thumbnails.ContentItemThumbnail(exif.first(), 0);
        QElapsedTimer clock;
        clock.start();
        int immediate = 0;
        for (int i = 0; i < exif.size(); ++i) {
            bool queued = true;
            // queued comes back false when the thumbnail was made at once, without handing the
            // file to a worker.
            thumbnails.ContentItemThumbnail(exif[i], 1 + i, &queued);
            immediate += queued ? 0 : 1;
        }
        const double perPicture = double(clock.nsecsElapsed()) / 1e6 / exif.size();
        std::printf("EXIF thumbnail path on the UI thread: %.3f ms per picture (%d of %d without a worker)\n",
                    perPicture, immediate, int(exif.size()));
        // Starts a fresh listing again, so these test calls do not carry into the rounds.
        thumbnails.BeginListing();
    }

    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d, load average %s\n", round, qPrintable(Load()));
        {
            // Two seconds of idle first give the baseline gap of the event loop, to compare with
            // the blocks measured during listings.
            Heartbeat idle;
            idle.Start();
            QEventLoop loop;
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
            idle.Stop();
            std::printf(" doing nothing for 2 s: longest UI block %lld ms wall, %.1f ms of its own\n",
                        static_cast<long long>(idle.Longest()), idle.LongestCpuMs());
        }
        std::printf(" 100 photos without EXIF thumbnails:\n");
        std::fflush(stdout);
        // The same output folder is reused. MeasureVips empties it each time.
        PrintVips(MeasureVips(plain, data.filePath(u"vips"_s)), int(plain.size()));
        PrintListing("page, 2 workers:", MeasureListing(page, host, 57, 2));
        PrintListing("page, 2 per processor:", MeasureListing(page, host, 57, 0));
        std::printf(" 100 photos with EXIF thumbnails:\n");
        std::fflush(stdout);
        PrintVips(MeasureVips(exif, data.filePath(u"vips"_s)), int(exif.size()));
        PrintListing("page, 2 workers:", MeasureListing(page, host, 58, 2));
        std::printf(" 1,000 photos of 1600 x 1200, half with EXIF thumbnails:\n");
        std::fflush(stdout);
        PrintListing("page, 2 per processor:", MeasureListing(page, host, 59, 0));
    }
    std::printf("load average %s at the end\n", qPrintable(Load()));
    // Shuts the page down before the application object is destroyed.
    page.shutDown();
    return 0;
}
