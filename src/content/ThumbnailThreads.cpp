/*
 * Runs thumbnail making on threads. The UI side calls Start, QueueFile, CancelAll and Stop, which
 * post events to a Mailbox object created on the control thread. That thread's event loop passes
 * them to HandleEvent, which keeps a FIFO of files and starts workers up to FMaximumWorkers. Each
 * worker builds one TThumbPacket, posts it to the receiver as a TThumbReadyEvent, then posts a
 * done event carrying its serial so the control can join and delete it. Every posted object goes
 * through HandOverTo on the sending thread and HandOverFrom on the receiving one.
 */
#include "content/ThumbnailThreads.h"

#include "content/ThreadHandOver.h"
#include "content/ThumbnailImages.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QEvent::Type EventType(ThumbnailEventKind Kind)
{
    // The enum values are QEvent::User-based event types, so they convert directly.
    return QEvent::Type(int(Kind));
}

class TThumbQueueFileEvent : public QEvent {
public:
    explicit TThumbQueueFileEvent(std::unique_ptr<TThumbFileInfoData> File)
        : QEvent(EventType(WM_THUMB_QUEUE_FILE)), fFile(std::move(File))
    {
    }
    // Also an event that was never delivered is freed by the thread that took it.
    ~TThumbQueueFileEvent() override { HandOverFrom(this); }
    // Leaves the event empty, so its destructor then frees no file.
    std::unique_ptr<TThumbFileInfoData> TakeFile() { return std::move(fFile); }

private:
    std::unique_ptr<TThumbFileInfoData> fFile;
};

class TThumbWorkerDoneEvent : public QEvent {
public:
    explicit TThumbWorkerDoneEvent(quint64 Serial) : QEvent(EventType(WM_THUMB_WORKER_DONE)), fSerial(Serial) {}
    ~TThumbWorkerDoneEvent() override { HandOverFrom(this); }
    quint64 Serial() const { return fSerial; }

private:
    quint64 fSerial;
};

} // namespace

TThumbReadyEvent::TThumbReadyEvent(std::unique_ptr<TThumbPacket> Packet)
    : QEvent(EventType(WM_THUMB_READY)), fPacket(std::move(Packet))
{
}

TThumbReadyEvent::~TThumbReadyEvent()
{
    HandOverFrom(this);
}

TThumbnailThread::TThumbnailThread(TThumbnailThreadSettings Settings) : FSettings(std::move(Settings))
{
    setObjectName(QStringLiteral("Thumbnail worker"));
}

// A worker that throws loses its packet but still reaches the done event below, so its slot in the
// control is always freed.
void TThumbnailThread::run()
{
    try {
        MakeThumbnail();
    } catch (...) {
        FThumbnailPacket.reset();
    }
    // An interrupted worker posts no result, even if it finished its packet.
    if (FThumbnailPacket && !isInterruptionRequested()) {
        auto *ready = new TThumbReadyEvent(std::move(FThumbnailPacket));
        HandOverTo(ready);
        QCoreApplication::postEvent(FSettings.TargetHandle, ready);
    }
    auto *done = new TThumbWorkerDoneEvent(FSettings.Serial);
    HandOverTo(done);
    // The thread object is handed over before the done event is posted, because the control waits
    // on and deletes this object once that event arrives.
    HandOverTo(this);
    QCoreApplication::postEvent(FSettings.ThumbnailerControlThreadHandle, done);
}

void TThumbnailThread::MakeThumbnail()
{
    const int width = FSettings.ThumbnailWidth;
    const int height = FSettings.ThumbnailHeight;
    const QColor background = FSettings.BackgroundColor;
    const auto stop = [this] { return isInterruptionRequested(); };
    // The packet starts as a full-size background tile, so every fallback below draws into a
    // canvas of the right size.
    FThumbnailPacket = std::make_unique<TThumbPacket>();
    TThumbPacket &packet = *FThumbnailPacket;
    packet.FileName = FSettings.FileName;
    packet.ThumbnailIndex = FSettings.ThumbnailIndex;
    packet.ListingID = FSettings.ListingID;
    packet.Thumbnail = QImage(width, height, QImage::Format_ARGB32);
    packet.Thumbnail.fill(background);

    QSize original;
    // A worker without a Budget skips decoding and goes straight to the desktop's thumbnail.
    if (!stop() && FSettings.Budget
        && DecodeThumbnail(FSettings.FileName, packet.Thumbnail, width, height, background, *FSettings.Budget, stop,
                           &original)) {
        packet.AcquiredThumbnail = true;
        // -1 marks a decode that did not report the picture's own size.
        packet.OriginalWidth = original.isValid() ? original.width() : -1;
        packet.OriginalHeight = original.isValid() ? original.height() : -1;
        return;
    }
    // Returning keeps the packet, but run sees the interruption and posts nothing.
    if (stop())
        return;
    QImage desktop = GetShellThumbnail(FSettings.FileName, width, height);
    // For a video with no desktop thumbnail, one is made and then the desktop cache is asked
    // again.
    if (desktop.isNull() && FSettings.Video && MakeVideoThumbnail(FSettings.FileName, width, height, stop))
        desktop = GetShellThumbnail(FSettings.FileName, width, height);
    if (stop())
        return;
    if (!desktop.isNull()) {
        packet.Thumbnail = FitBitmapToSize(desktop, width, height, background);
        packet.AcquiredThumbnail = true;
        return;
    }
    // The icon is the last resort; AcquiredThumbnail is whatever RenderIconThumbnail reports.
    packet.AcquiredThumbnail = RenderIconThumbnail(packet.Thumbnail, FSettings.Icon, background);
}

// Receives the events of the control thread on that thread.
class TThumbnailThreadControl::Mailbox : public QObject {
public:
    explicit Mailbox(TThumbnailThreadControl &Control) : fControl(Control) {}

    bool event(QEvent *Event) override
    {
        // Every event arriving here, also those passed on to QObject::event, is taken over by this
        // thread first.
        HandOverFrom(Event);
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

// After Stop, Start does nothing, so the control cannot be restarted.
void TThumbnailThreadControl::Start()
{
    if (isRunning() || fStopped)
        return;
    start();
    // Blocks until run has published the mailbox, so a QueueFile right after Start is not dropped
    // by Post.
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
    // The stop event is posted before fStopped is set, because Post drops every event once
    // fStopped is true.
    Post(new QEvent(EventType(WM_THUMB_STOP)));
    fStopped = true;
    wait();
    HandOverFrom(this);
}

void TThumbnailThreadControl::Post(QEvent *Event)
{
    // Before Start or after Stop there is no mailbox, and the event (with any file it carries) is
    // deleted at once.
    QObject *mailbox = fStopped ? nullptr : fMailbox.load();
    if (!mailbox) {
        delete Event;
        return;
    }
    HandOverTo(Event);
    QCoreApplication::postEvent(mailbox, Event);
}

void TThumbnailThreadControl::run()
{
    Mailbox mailbox(*this);
    // The mailbox lives on this thread's stack, so its event handler runs on the control thread.
    fMailbox = &mailbox;
    fStarted.release();
    exec();
    // WM_THUMB_STOP has ended every worker; events still waiting (files
    // queued meanwhile) are freed with the mailbox.
    TerminateWorkers();
    DropQueue();
    fMailbox = nullptr;
    HandOverTo(this);
}

void TThumbnailThreadControl::HandleEvent(QEvent *Event)
{
    switch (int(Event->type())) {
    case WM_THUMB_QUEUE_FILE:
        // Ownership of the file moves from the event into the queue.
        FileNameList.push_back(static_cast<TThumbQueueFileEvent *>(Event)->TakeFile());
        StartWaitingWorkers();
        break;
    case WM_THUMB_WORKER_DONE:
        WorkerDone(static_cast<TThumbWorkerDoneEvent *>(Event)->Serial());
        StartWaitingWorkers();
        break;
    case WM_THUMB_CANCEL_ALL:
        DropQueue();
        // Cancelled workers stay in FThreadList until their done events arrive; only then are
        // their slots reused.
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
    // The mirrors are refreshed after each handled event, so the UI side sees counts as of the
    // last event.
    UpdateMirrors();
}

void TThumbnailThreadControl::StartWaitingWorkers()
{
    // Files start in queue order; a null entry is skipped without taking a slot.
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
        // A file without a valid colour of its own gets the lister's background.
        settings.BackgroundColor = file->BackgroundColor.isValid() ? file->BackgroundColor : FSettings.ListerBackgroundColor;
        settings.ThumbnailWidth = FSettings.ThumbnailWidth;
        settings.ThumbnailHeight = FSettings.ThumbnailHeight;
        settings.Icon = file->Icon;
        settings.Video = file->Video;
        // Every worker shares the control's one budget; TerminateWorkers joins them all before the
        // control ends.
        settings.Budget = &FBudget;
        FThreadList.push_back(std::make_unique<TThumbnailThread>(std::move(settings)));
        FThreadList.back()->start();
    }
    // Only the control thread writes the peak, so the separate load and store cannot race.
    fPeakMirror = std::max(fPeakMirror.load(), int(FThreadList.size()));
}

void TThumbnailThreadControl::WorkerDone(quint64 Serial)
{
    const auto found = std::find_if(FThreadList.begin(), FThreadList.end(),
                                    [&](const auto &worker) { return worker->Serial() == Serial; });
    // A serial that is not found belongs to a worker already joined and removed by
    // TerminateWorkers.
    if (found == FThreadList.end())
        return;
    (*found)->wait();
    HandOverFrom(found->get());
    FThreadList.erase(found);
}

void TThumbnailThreadControl::TerminateWorkers()
{
    // All workers are asked to stop before any is waited on, so they wind down together rather
    // than one after another.
    for (const auto &worker : FThreadList)
        worker->requestInterruption();
    for (const auto &worker : FThreadList) {
        worker->wait();
        HandOverFrom(worker.get());
    }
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
