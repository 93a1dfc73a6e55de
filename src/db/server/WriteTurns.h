#pragma once

#include <QString>

#include <functional>
#include <memory>

// How long a statement waits for a database file that another program copy
// is writing, and what happens meanwhile.
namespace LockWait {

// SQL Server waits for a lock as long as it takes; the server waits this
// long, so that a copy that hangs ends in a message rather than for ever.
constexpr int DefaultLimitMs = 30000;

int limitMs();
// Tests lower the limit to see its end.
void setLimitMs(int milliseconds);

// Called now and then while a statement waits (at most every 50 ms): the
// program keeps its windows painted with it.
void setWaitingHook(std::function<void()> hook);
void noteWaiting();

} // namespace LockWait

// The order in which the program copies write one database file. A writer
// draws a ticket and waits until its number is served, so that a copy that
// writes again and again cannot pass one that waits: each waiting copy gets
// its turn in the order it asked.
//
// The tickets live in a small side file beside the database ("<file>-turns"):
// the next ticket and the ticket being served, guarded by a record lock held
// only while they are read or written. A ticket's owner keeps a record lock
// on the ticket's own byte while it waits or writes; the system drops it
// when the process ends, so a ticket whose owner died is passed over.
//
// The turn belongs to the program copy (the process): the connections of
// one copy share it, take() and give() nest.
class WriteTurns {
public:
    ~WriteTurns();
    WriteTurns(const WriteTurns &) = delete;
    WriteTurns &operator=(const WriteTurns &) = delete;

    // The turns of a database file, one object per file in this process.
    static WriteTurns &of(const QString &databasePath);
    // The side file of a database file.
    static QString sideFile(const QString &databasePath);

    // Waits for this copy's turn; throws DatabaseError ("Lock request time
    // out period exceeded. ...") when it does not come within the limit.
    // Without a usable side file (a read-only folder) it returns at once:
    // SQLite's own locks still keep the writes apart.
    void take();
    // Ends a take(); the turn passes on at the outermost one.
    void give() noexcept;
    bool isHeld() const { return m_depth > 0; }

private:
    explicit WriteTurns(QString databasePath);
    bool openSideFile();
    void waitForTicket();

    QString m_databasePath;
    int m_file = -1;
    int m_depth = 0;
    qint64 m_ticket = -1;
};

// Holds this copy's turn for a scope.
class WriteTurn {
public:
    explicit WriteTurn(const QString &databasePath);
    ~WriteTurn();
    WriteTurn(const WriteTurn &) = delete;
    WriteTurn &operator=(const WriteTurn &) = delete;

private:
    WriteTurns &m_turns;
};

// The message of a lock wait that ran out.
QString LockTimeoutMessage(const QString &databasePath);
