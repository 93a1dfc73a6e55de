#include "WriteTurns.h"

#include "db/DatabaseError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace LockWait {

namespace {

std::atomic<int> &limitValue()
{
    static std::atomic<int> limit{DefaultLimitMs};
    return limit;
}

std::function<void()> &waitingHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

int limitMs()
{
    return limitValue().load();
}

void setLimitMs(int milliseconds)
{
    limitValue().store(milliseconds);
}

void setWaitingHook(std::function<void()> hook)
{
    waitingHook() = std::move(hook);
}

void noteWaiting()
{
    constexpr qint64 hookEveryMs = 50;
    static QElapsedTimer sinceHook;
    if (!waitingHook())
        return;
    if (sinceHook.isValid() && sinceHook.elapsed() < hookEveryMs)
        return;
    sinceHook.start();
    waitingHook()();
}

} // namespace LockWait

namespace {

// The side file: the next ticket at byte 0, the ticket being served at
// byte 8 (both 64-bit, in the machine's order: only this computer reads
// them), and from byte 16 one byte per ticket slot, locked by the ticket's
// owner.
constexpr off_t countersAt = 0;
constexpr off_t countersLength = 16;
constexpr off_t slotsAt = 16;
constexpr qint64 slotCount = 1 << 16;
constexpr useconds_t pollPauseUs = 500;

struct TicketCounters {
    qint64 next = 0;
    qint64 serving = 0;
};

// Record locks of the open file description, not of the process: two
// handles of one file in this process do not share them, and closing
// another descriptor of the file keeps them.
bool setLock(int file, short type, off_t start, off_t length, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    for (;;) {
        if (fcntl(file, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool heldByAnother(int file, off_t start)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = 1;
    if (fcntl(file, F_OFD_GETLK, &lock) != 0)
        return true; // unknown: never pass over a ticket that may be alive
    return lock.l_type != F_UNLCK;
}

off_t slotOf(qint64 ticket)
{
    return slotsAt + off_t(ticket % slotCount);
}

TicketCounters readCounters(int file)
{
    TicketCounters counters;
    qint64 values[2] = {0, 0};
    if (pread(file, values, sizeof values, countersAt) == ssize_t(sizeof values)) {
        counters.next = values[0];
        counters.serving = values[1];
    }
    if (counters.next < 0 || counters.serving < 0 || counters.serving > counters.next)
        counters = {}; // a damaged file starts the queue anew
    return counters;
}

void writeCounters(int file, const TicketCounters &counters)
{
    const qint64 values[2] = {counters.next, counters.serving};
    [[maybe_unused]] const ssize_t written = pwrite(file, values, sizeof values, countersAt);
}

// The counters, locked for the life of the guard.
class CountersGuard {
public:
    explicit CountersGuard(int file)
        : m_file(file)
        , m_locked(setLock(file, F_WRLCK, countersAt, countersLength, true))
    {
    }
    ~CountersGuard()
    {
        if (m_locked)
            setLock(m_file, F_UNLCK, countersAt, countersLength, false);
    }
    CountersGuard(const CountersGuard &) = delete;
    CountersGuard &operator=(const CountersGuard &) = delete;
    bool locked() const { return m_locked; }

private:
    int m_file;
    bool m_locked;
};

} // namespace

QString LockTimeoutMessage(const QString &databasePath)
{
    return u"Lock request time out period exceeded. Another copy of the program keeps the database file \""_s
        + databasePath + u"\" busy."_s;
}

WriteTurns::WriteTurns(QString databasePath)
    : m_databasePath(std::move(databasePath))
{
}

WriteTurns::~WriteTurns()
{
    if (m_file >= 0)
        ::close(m_file);
}

WriteTurns &WriteTurns::of(const QString &databasePath)
{
    static QMutex mutex;
    static QHash<QString, WriteTurns *> turns; // kept until the process ends
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    const QMutexLocker lock(&mutex);
    WriteTurns *&found = turns[path];
    if (!found)
        found = new WriteTurns(path);
    return *found;
}

QString WriteTurns::sideFile(const QString &databasePath)
{
    return databasePath + u"-turns"_s;
}

// Opens the side file, again when it was removed or replaced meanwhile (the
// database was dropped and made anew).
bool WriteTurns::openSideFile()
{
    const QByteArray name = QFile::encodeName(sideFile(m_databasePath));
    if (m_file >= 0) {
        struct stat named {};
        struct stat open {};
        if (::stat(name.constData(), &named) == 0 && ::fstat(m_file, &open) == 0 && named.st_ino == open.st_ino
            && named.st_dev == open.st_dev)
            return true;
        ::close(m_file);
        m_file = -1;
    }
    m_file = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return m_file >= 0;
}

void WriteTurns::take()
{
    if (m_depth++ > 0)
        return;
    if (!openSideFile())
        return;
    try {
        {
            const CountersGuard guard(m_file);
            if (!guard.locked())
                return; // a file system without record locks: SQLite's locks alone
            TicketCounters counters = readCounters(m_file);
            if (!setLock(m_file, F_WRLCK, slotOf(counters.next), 1, false))
                return; // every slot taken: far more copies than can wait in line
            m_ticket = counters.next++;
            writeCounters(m_file, counters);
        }
        waitForTicket();
    } catch (...) {
        m_depth = 0;
        throw;
    }
}

void WriteTurns::waitForTicket()
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        TicketCounters counters;
        {
            const CountersGuard guard(m_file);
            counters = readCounters(m_file);
            // Tickets whose owners ended without giving their turn back.
            bool passed = false;
            while (counters.serving < m_ticket && !heldByAnother(m_file, slotOf(counters.serving))) {
                ++counters.serving;
                passed = true;
            }
            if (passed)
                writeCounters(m_file, counters);
        }
        if (counters.serving >= m_ticket)
            return;
        if (waited.elapsed() >= LockWait::limitMs()) {
            // Dropping the ticket's lock takes it out of the line.
            setLock(m_file, F_UNLCK, slotOf(m_ticket), 1, false);
            m_ticket = -1;
            throw DatabaseError(LockTimeoutMessage(m_databasePath));
        }
        LockWait::noteWaiting();
        ::usleep(pollPauseUs);
    }
}

void WriteTurns::give() noexcept
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    if (m_ticket < 0)
        return;
    {
        const CountersGuard guard(m_file);
        TicketCounters counters = readCounters(m_file);
        if (counters.serving == m_ticket) {
            counters.serving = m_ticket + 1;
            writeCounters(m_file, counters);
        }
    }
    setLock(m_file, F_UNLCK, slotOf(m_ticket), 1, false);
    m_ticket = -1;
}

WriteTurn::WriteTurn(const QString &databasePath)
    : m_turns(WriteTurns::of(databasePath))
{
    m_turns.take();
}

WriteTurn::~WriteTurn()
{
    m_turns.give();
}
