#include "content/ThumbnailThreads.h"

#include "content/ThumbnailImages.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QEvent::Type EventType(ThumbnailEventKind Kind)
{
    return QEvent::Type(int(Kind));
}

class TThumbQueueFileEvent : public QEvent {
public:
    explicit TThumbQueueFileEvent(std::unique_ptr<TThumbFileInfoData> File)
        : QEvent(EventType(WM_THUMB_QUEUE_FILE)), fFile(std::move(File))
    {
    }
    std::unique_ptr<TThumbFileInfoData> TakeFile() { return std::move(fFile); }

private:
    std::unique_ptr<TThumbFileInfoData> fFile;
};

class TThumbWorkerDoneEvent : public QEvent {
public:
    explicit TThumbWorkerDoneEvent(quint64 Serial) : QEvent(EventType(WM_THUMB_WORKER_DONE)), fSerial(Serial) {}
    quint64 Serial() const { return fSerial; }

private:
    quint64 fSerial;
};

} // namespace

TThumbReadyEvent::TThumbReadyEvent(std::unique_ptr<TThumbPacket> Packet)
    : QEvent(EventType(WM_THUMB_READY)), fPacket(std::move(Packet))
{
}

TThumbnailThread::TThumbnailThread(TThumbnailThreadSettings Settings) : FSettings(std::move(Settings))
{
    setObjectName(QStringLiteral("Thumbnail worker"));
}

void TThumbnailThread::run()
{
    try {
        MakeThumbnail();
    } catch (...) {
        FThumbnailPacket.reset();
    }
    if (FThumbnailPacket && !isInterruptionRequested())
        QCoreApplication::postEvent(FSettings.TargetHandle, new TThumbReadyEvent(std::move(FThumbnailPacket)));
    QCoreApplication::postEvent(FSettings.ThumbnailerControlThreadHandle, new TThumbWorkerDoneEvent(FSettings.Serial));
}

void TThumbnailThread::MakeThumbnail()
{
    const int width = FSettings.ThumbnailWidth;
    const int height = FSettings.ThumbnailHeight;
    const QColor background = FSettings.BackgroundColor;
    const auto stop = [this] { return isInterruptionRequested(); };
    FThumbnailPacket = std::make_unique<TThumbPacket>();
    TThumbPacket &packet = *FThumbnailPacket;
    packet.FileName = FSettings.FileName;
    packet.ThumbnailIndex = FSettings.ThumbnailIndex;
    packet.ListingID = FSettings.ListingID;
    packet.Thumbnail = QImage(width, height, QImage::Format_ARGB32);
    packet.Thumbnail.fill(background);

    QSize original;
    if (!stop() && FSettings.Budget
        && DecodeThumbnail(FSettings.FileName, packet.Thumbnail, width, height, background, *FSettings.Budget, stop,
                           &original)) {
        packet.AcquiredThumbnail = true;
        packet.OriginalWidth = original.isValid() ? original.width() : -1;
        packet.OriginalHeight = original.isValid() ? original.height() : -1;
        return;
    }
    if (stop())
        return;
    QImage desktop = GetShellThumbnail(FSettings.FileName, width, height);
    if (desktop.isNull() && FSettings.Video && MakeVideoThumbnail(FSettings.FileName, width, height, stop))
        desktop = GetShellThumbnail(FSettings.FileName, width, height);
    if (stop())
        return;
    if (!desktop.isNull()) {
        packet.Thumbnail = FitBitmapToSize(desktop, width, height, background);
        packet.AcquiredThumbnail = true;
        return;
    }
    packet.AcquiredThumbnail = RenderIconThumbnail(packet.Thumbnail, FSettings.Icon, background);
}

// Receives the events of the control thread on that thread.
class TThumbnailThreadControl::Mailbox : public QObject {
public:
    explicit Mailbox(TThumbnailThreadControl &Control) : fControl(Control) {}

    bool event(QEvent *Event) override
    {
        switch (int(Event->type())) {
        case WM_THUMB_QUEUE_FILE:
        case WM_THUMB_WORKER_DONE:
        case WM_THUMB_STOP:
        case WM_THUMB_CANCEL_ALL:
            fControl.HandleEvent(Event);
            return true;
        default:
            return QObject::event(Event);
        }
    }

private:
    TThumbnailThreadControl &fControl;
};

TThumbnailThreadControl::TThumbnailThreadControl(const TThumbnailControlThreadSettings &Settings)
    : FSettings(Settings),
      FMaximumWorkers(Settings.MaximumWorkers > 0 ? Settings.MaximumWorkers : 2 * std::max(1, QThread::idealThreadCount())),
      FBudget(Settings.DecodeMemory)
{
    setObjectName(QStringLiteral("Thumbnail control"));
}

TThumbnailThreadControl::~TThumbnailThreadControl()
{
    Stop();
}

void TThumbnailThreadControl::Start()
{
    if (isRunning() || fStopped)
        return;
    start();
    fStarted.acquire();
}

void TThumbnailThreadControl::QueueFile(std::unique_ptr<TThumbFileInfoData> File)
{
    if (File)
        Post(new TThumbQueueFileEvent(std::move(File)));
}

void TThumbnailThreadControl::CancelAll()
{
    Post(new QEvent(EventType(WM_THUMB_CANCEL_ALL)));
}

void TThumbnailThreadControl::Stop()
{
    if (fStopped)
        return;
    Post(new QEvent(EventType(WM_THUMB_STOP)));
    fStopped = true;
    wait();
}

void TThumbnailThreadControl::Post(QEvent *Event)
{
    QObject *mailbox = fStopped ? nullptr : fMailbox.load();
    if (!mailbox) {
        delete Event;
        return;
    }
    QCoreApplication::postEvent(mailbox, Event);
}

void TThumbnailThreadControl::run()
{
    Mailbox mailbox(*this);
    fMailbox = &mailbox;
    fStarted.release();
    exec();
    // WM_THUMB_STOP has ended every worker; events still waiting (files
    // queued meanwhile) are freed with the mailbox.
    TerminateWorkers();
    DropQueue();
    fMailbox = nullptr;
}

void TThumbnailThreadControl::HandleEvent(QEvent *Event)
{
    switch (int(Event->type())) {
    case WM_THUMB_QUEUE_FILE:
        FileNameList.push_back(static_cast<TThumbQueueFileEvent *>(Event)->TakeFile());
        StartWaitingWorkers();
        break;
    case WM_THUMB_WORKER_DONE:
        WorkerDone(static_cast<TThumbWorkerDoneEvent *>(Event)->Serial());
        StartWaitingWorkers();
        break;
    case WM_THUMB_CANCEL_ALL:
        DropQueue();
        for (const auto &worker : FThreadList)
            worker->requestInterruption();
        break;
    case WM_THUMB_STOP:
        DropQueue();
        TerminateWorkers();
        quit();
        break;
    default:
        break;
    }
    UpdateMirrors();
}

void TThumbnailThreadControl::StartWaitingWorkers()
{
    while (int(FThreadList.size()) < FMaximumWorkers && !FileNameList.empty()) {
        const std::unique_ptr<TThumbFileInfoData> file = std::move(FileNameList.front());
        FileNameList.pop_front();
        if (!file)
            continue;
        TThumbnailThreadSettings settings;
        settings.FileName = file->FileName;
        settings.ThumbnailIndex = file->ThumbnailIndex;
        settings.ListingID = file->ListingID;
        settings.TargetHandle = FSettings.Handle;
        settings.ThumbnailerControlThreadHandle = fMailbox.load();
        settings.Serial = FNextSerial++;
        settings.BackgroundColor = file->BackgroundColor.isValid() ? file->BackgroundColor : FSettings.ListerBackgroundColor;
        settings.ThumbnailWidth = FSettings.ThumbnailWidth;
        settings.ThumbnailHeight = FSettings.ThumbnailHeight;
        settings.Icon = file->Icon;
        settings.Video = file->Video;
        settings.Budget = &FBudget;
        FThreadList.push_back(std::make_unique<TThumbnailThread>(std::move(settings)));
        FThreadList.back()->start();
    }
    fPeakMirror = std::max(fPeakMirror.load(), int(FThreadList.size()));
}

void TThumbnailThreadControl::WorkerDone(quint64 Serial)
{
    const auto found = std::find_if(FThreadList.begin(), FThreadList.end(),
                                    [&](const auto &worker) { return worker->Serial() == Serial; });
    if (found == FThreadList.end())
        return;
    (*found)->wait();
    FThreadList.erase(found);
}

void TThumbnailThreadControl::TerminateWorkers()
{
    for (const auto &worker : FThreadList)
        worker->requestInterruption();
    for (const auto &worker : FThreadList)
        worker->wait();
    FThreadList.clear();
}

void TThumbnailThreadControl::DropQueue()
{
    FileNameList.clear();
}

void TThumbnailThreadControl::UpdateMirrors()
{
    fActiveMirror = int(FThreadList.size());
    fQueuedMirror = int(FileNameList.size());
}
