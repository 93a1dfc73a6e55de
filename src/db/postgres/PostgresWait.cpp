#include "PostgresWait.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace PostgresWait {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<qint64> &answerLimitMs()
{
    static std::atomic<qint64> limit{DefaultAnswerLimit.count()};
    return limit;
}

std::function<void()> &whileWaitingHook()
{
    static std::function<void()> hook;
    return hook;
}

// Never destroyed: connections closed at the program's exit still forget.
QMutex &timedOutMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QSet<pg_conn *> &timedOutConnections()
{
    static auto *connections = new QSet<pg_conn *>;
    return *connections;
}

void callWhileWaitingHook()
{
    if (const auto &hook = whileWaitingHook())
        hook();
}

// Waits until the socket can be read (or written, with `forWriting`) or
// the slice or the deadline ends; calls the hook when nothing came.
void waitOnSocket(pg_conn *connection, bool forWriting, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int ms = int(std::clamp<qint64>(left.count(), 0, Slice.count()));
    pollfd descriptor{PQsocket(connection), short(POLLIN | (forWriting ? POLLOUT : 0)), 0};
    if (::poll(&descriptor, 1, ms) == 0)
        callWhileWaitingHook();
}

// Sends what libpq holds and reads until a whole result is there; false
// when the deadline passed first. A broken connection counts as there:
// PQgetResult tells the failure.
bool awaitResult(pg_conn *connection, Clock::time_point deadline)
{
    for (;;) {
        const int flushed = PQflush(connection);
        if (flushed < 0 || !PQconsumeInput(connection))
            return true;
        if (flushed == 0 && !PQisBusy(connection))
            return true;
        if (Clock::now() >= deadline)
            return false;
        waitOnSocket(connection, flushed == 1, deadline);
    }
}

// The server did not answer: the statement is cancelled in the background
// (should the server come back it stops there), and the connection is cut
// so that libpq sees it closed.
void giveUp(pg_conn *connection)
{
    {
        const QMutexLocker lock(&timedOutMutex());
        timedOutConnections().insert(connection);
    }
    if (PGcancel *cancel = PQgetCancel(connection)) {
        // A stopped server answers the cancel request only when it continues.
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
        }).detach();
    }
    ::shutdown(PQsocket(connection), SHUT_RDWR);
    while (PQconsumeInput(connection) && PQstatus(connection) == CONNECTION_OK && PQisBusy(connection)) {
        pollfd descriptor{PQsocket(connection), POLLIN, 0};
        if (::poll(&descriptor, 1, 0) <= 0)
            break;
    }
}

// The results of the statement sent, as PQexec gives them: the first
// error, else the last result.
pg_result *collectResults(pg_conn *connection, bool sent)
{
    if (!sent)
        return nullptr;
    const Clock::time_point deadline = Clock::now() + answerLimit();
    pg_result *kept = nullptr;
    for (;;) {
        if (!awaitResult(connection, deadline)) {
            PQclear(kept);
            giveUp(connection);
            return nullptr;
        }
        pg_result *result = PQgetResult(connection);
        if (!result)
            return kept;
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(result);
            continue;
        }
        PQclear(kept);
        kept = result;
    }
}

void ignoreNotice(void *, const char *)
{
}

} // namespace

std::chrono::milliseconds answerLimit()
{
    return std::chrono::milliseconds(answerLimitMs().load());
}

void setAnswerLimit(std::chrono::milliseconds limit)
{
    answerLimitMs().store(limit.count());
}

void setWhileWaiting(std::function<void()> hook)
{
    whileWaitingHook() = std::move(hook);
}

pg_result *exec(pg_conn *connection, const QByteArray &sql)
{
    return collectResults(connection, PQsendQuery(connection, sql.constData()) == 1);
}

pg_result *execParams(pg_conn *connection, const char *command, int count, const unsigned *types,
                      const char *const *values, const int *lengths, const int *formats)
{
    return collectResults(connection,
                          PQsendQueryParams(connection, command, count, types, values, lengths, formats, 0) == 1);
}

pg_result *prepare(pg_conn *connection, const char *name, const char *query, int count, const unsigned *types)
{
    return collectResults(connection, PQsendPrepare(connection, name, query, count, types) == 1);
}

pg_result *execPrepared(pg_conn *connection, const char *name, int count, const char *const *values,
                        const int *lengths, const int *formats)
{
    return collectResults(connection,
                          PQsendQueryPrepared(connection, name, count, values, lengths, formats, 0) == 1);
}

pg_conn *connect(const char *const *keywords, const char *const *values, std::chrono::seconds limit,
                 bool &timedOut)
{
    timedOut = false;
    pg_conn *connection = PQconnectStartParams(keywords, values, 0);
    if (!connection)
        return nullptr;
    const Clock::time_point deadline = Clock::now() + limit;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(connection) != CONNECTION_BAD && polling != PGRES_POLLING_OK
           && polling != PGRES_POLLING_FAILED) {
        if (Clock::now() >= deadline) {
            timedOut = true;
            return connection;
        }
        const bool writing = polling == PGRES_POLLING_WRITING;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd descriptor{PQsocket(connection), short(writing ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&descriptor, 1, int(std::clamp<qint64>(left.count(), 0, Slice.count())));
        if (ready == 0) {
            callWhileWaitingHook();
            continue;
        }
        polling = PQconnectPoll(connection);
    }
    if (PQstatus(connection) == CONNECTION_OK) {
        PQsetnonblocking(connection, 1);
        // A server that ends the connection says so first; the program
        // learns it from the connection's state, not from standard error.
        PQsetNoticeProcessor(connection, &ignoreNotice, nullptr);
    }
    return connection;
}

bool closedWhileIdle(pg_conn *connection)
{
    // A server that ends a connection sends its reason and closes it: both
    // are read here without waiting.
    for (int read = 0; read < 4; ++read) {
        if (PQstatus(connection) != CONNECTION_OK)
            return true;
        pollfd descriptor{PQsocket(connection), POLLIN, 0};
        if (::poll(&descriptor, 1, 0) <= 0)
            return false;
        if (!PQconsumeInput(connection))
            return true;
    }
    return PQstatus(connection) != CONNECTION_OK;
}

bool timedOut(pg_conn *connection)
{
    const QMutexLocker lock(&timedOutMutex());
    return timedOutConnections().contains(connection);
}

void forgetConnection(pg_conn *connection)
{
    const QMutexLocker lock(&timedOutMutex());
    timedOutConnections().remove(connection);
}

QString timeoutMessage()
{
    return u"Execution Timeout Expired.  The timeout period elapsed prior to completion of the operation or the "
           "server is not responding."_s;
}

} // namespace PostgresWait
