#pragma once

#include "content/ThumbnailDecoding.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

// The thumbnail threads: one control thread keeps the queue of files and
// starts up to two workers per processor; each worker makes one thumbnail
// and posts it to the receiver on the UI thread. The threads never touch
// the content list, its images or any widget.

// The event kinds that carry the work between the threads.
enum ThumbnailEventKind : int {
    WM_THUMB_WORKER_DONE = QEvent::User + 0x0C02, // to the control: a worker has ended
    WM_THUMB_READY = QEvent::User + 0x0C03,       // to the receiver: a TThumbReadyEvent
    WM_THUMB_QUEUE_FILE = QEvent::User + 0x0C04,  // to the control: queue a file
    WM_THUMB_STOP = QEvent::User + 0x0C05,        // to the control: stop everything and end
    WM_THUMB_CANCEL_ALL = QEvent::User + 0x0C06,  // to the control: stop the workers, drop the queue
};

// A finished thumbnail.
struct TThumbPacket {
    QString FileName;
    int ThumbnailIndex = -1;
    QImage Thumbnail; // ThumbnailWidth x ThumbnailHeight
    quint32 ListingID = 0;
    bool AcquiredThumbnail = false;
    qint32 OriginalWidth = -1; // the picture's own size when it was decoded
    qint32 OriginalHeight = -1;
};

// WM_THUMB_READY: owns its packet until the receiver takes it, so a packet
// that is never delivered (its receiver went first) is freed with the event.
class TThumbReadyEvent : public QEvent {
public:
    explicit TThumbReadyEvent(std::unique_ptr<TThumbPacket> Packet);
    ~TThumbReadyEvent() override;
    std::unique_ptr<TThumbPacket> TakePacket() { return std::move(fPacket); }

private:
    std::unique_ptr<TThumbPacket> fPacket;
};

// One queued file.
struct TThumbFileInfoData {
    QString FileName;
    int ThumbnailIndex = -1;
    quint32 ListingID = 0;
    QColor BackgroundColor;
    QImage Icon; // the file type's icon, drawn when nothing better is found
    bool Video = false; // a poster frame may be made for the desktop's cache
};

struct TThumbnailControlThreadSettings {
    QObject *Handle = nullptr; // receives WM_THUMB_READY; must outlive the control
    QColor ListerBackgroundColor = Qt::white;
    int ThumbnailWidth = 160;
    int ThumbnailHeight = 120;
    int MaximumWorkers = 0; // 0: twice QThread::idealThreadCount()
    qint64 DecodeMemory = DecodeMemoryBudget::DefaultBytes;
};

// What one worker needs; the worker owns its copy.
struct TThumbnailThreadSettings {
    QString FileName;
    int ThumbnailIndex = -1;
    quint32 ListingID = 0;
    QObject *TargetHandle = nullptr;
    QObject *ThumbnailerControlThreadHandle = nullptr;
    quint64 Serial = 0; // names the worker in WM_THUMB_WORKER_DONE
    QColor BackgroundColor;
    int ThumbnailWidth = 160;
    int ThumbnailHeight = 120;
    QImage Icon;
    bool Video = false;
    DecodeMemoryBudget *Budget = nullptr;
};

// A worker: the decoded picture, else the desktop's cached thumbnail (for a
// video made first when ffmpegthumbnailer is installed), else the type icon. Asked to stop, it posts no result. It always reports its
// end to the control, which then joins and deletes it.
class TThumbnailThread : public QThread {
public:
    explicit TThumbnailThread(TThumbnailThreadSettings Settings);
    quint64 Serial() const { return FSettings.Serial; }

protected:
    void run() override;

private:
    void MakeThumbnail();

    TThumbnailThreadSettings FSettings;
    std::unique_ptr<TThumbPacket> FThumbnailPacket;
};

// The control thread. Every field below is used only on the control thread
// itself, where the events posted to it are handled; the counters are
// mirrored into atomics for the UI side to read.
class TThumbnailThreadControl : public QThread {
public:
    explicit TThumbnailThreadControl(const TThumbnailControlThreadSettings &Settings);
    // Stops and joins every thread first.
    ~TThumbnailThreadControl() override;

    // Starts the control thread; returns once it takes events.
    void Start();
    void QueueFile(std::unique_ptr<TThumbFileInfoData> File);
    // Drops the queue and asks the running workers to stop (they post
    // nothing more); their slots are free again when they have ended.
    void CancelAll();
    // Empties the queue, stops and joins every worker and then the control
    // thread. Nothing of the thumbnail threads runs after it returns.
    void Stop();

    int MaximumWorkers() const { return FMaximumWorkers; }
    int ActiveWorkers() const { return fActiveMirror.load(); }
    int QueuedFiles() const { return fQueuedMirror.load(); }
    // The most workers that ever ran at the same time.
    int PeakWorkers() const { return fPeakMirror.load(); }

protected:
    void run() override;

private:
    class Mailbox;
    friend class Mailbox;

    void HandleEvent(QEvent *Event);
    void StartWaitingWorkers();
    void WorkerDone(quint64 Serial);
    void TerminateWorkers();
    void DropQueue();
    void UpdateMirrors();
    void Post(QEvent *Event);

    const TThumbnailControlThreadSettings FSettings;
    const int FMaximumWorkers;
    DecodeMemoryBudget FBudget;
    std::deque<std::unique_ptr<TThumbFileInfoData>> FileNameList;
    std::vector<std::unique_ptr<TThumbnailThread>> FThreadList;
    quint64 FNextSerial = 1;

    QSemaphore fStarted;
    std::atomic<QObject *> fMailbox{nullptr};
    bool fStopped = false; // UI side: Stop() ran
    std::atomic<int> fActiveMirror{0};
    std::atomic<int> fQueuedMirror{0};
    std::atomic<int> fPeakMirror{0};
};
