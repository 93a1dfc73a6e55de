#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

struct pg_conn;
struct pg_result;

// Every wait of the program on a PostgreSQL server is bounded: a statement
// is sent and its answer awaited in slices, and a server that has not
// answered when the limit is reached (stopped, hung, or cut off by the
// network without the connection noticing) is given up on. The connection
// is then closed (and the statement cancelled, should the server come back),
// and the failure reads as SQL Server's time-out. Meanwhile the waiting
// thread calls the installed hook now and then: the program's windows
// repaint while the busy cursor shows.
//
// Each call returns what its libpq namesake returns (null when the
// connection failed or the limit was reached).
namespace PostgresWait {

// How long one statement may wait for the server's answer: SQL Server's
// default command time-out.
inline constexpr std::chrono::milliseconds DefaultAnswerLimit{30000};
// The slice after which the hook is called while the answer has not come.
inline constexpr std::chrono::milliseconds Slice{50};

std::chrono::milliseconds answerLimit();
// Tests lower the limit; the default comes back with DefaultAnswerLimit.
void setAnswerLimit(std::chrono::milliseconds limit);

// Called on the waiting thread after each slice without an answer.
void setWhileWaiting(std::function<void()> hook);

pg_result *exec(pg_conn *connection, const QByteArray &sql);
pg_result *execParams(pg_conn *connection, const char *command, int count, const unsigned *types,
                      const char *const *values, const int *lengths, const int *formats);
pg_result *prepare(pg_conn *connection, const char *name, const char *query, int count, const unsigned *types);
pg_result *execPrepared(pg_conn *connection, const char *name, int count, const char *const *values,
                        const int *lengths, const int *formats);

// A new connection, waited for at most `limit`; null when there is not
// memory for one. `timedOut` tells that the server did not answer in time.
pg_conn *connect(const char *const *keywords, const char *const *values, std::chrono::seconds limit,
                 bool &timedOut);

// Whether the server closed a connection while it was idle (a restart, an
// administrator): read without sending anything, so that nothing was asked
// of the server on it.
bool closedWhileIdle(pg_conn *connection);

// Whether the connection was given up on because the server did not answer.
bool timedOut(pg_conn *connection);
void forgetConnection(pg_conn *connection);

// SQL Server's words for a statement the server did not answer in time.
QString timeoutMessage();

} // namespace PostgresWait
