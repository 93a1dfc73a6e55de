#pragma once

#include "db/BusyIndicator.h"
#include "db/DatabaseError.h"
#include "db/QueryResult.h"
#include "db/server/EmbeddedServer.h"
#include "db/server/Parameter.h"

#include <QElapsedTimer>
#include <QStringList>

#include <memory>
#include <optional>

class ProgramSettings;

// How a store talks to the database (every operation in its own frame):
//
//   QueryResult result = OpenQuery(holder, {u"SELECT * FROM Units ORDER BY Unit"_s});
//   for (result.first(); !result.eof(); result.next())
//       units.append(result.field(u"Unit"_s).asText());
//
//   ExecuteStatement(holder, {u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s},
//                    {Parameter::wideString(u"UnitDescription"_s, unit)});
//
// Several statements in one frame (an insert and its identity lookup):
//
//   DatabaseFrame frame(holder);
//   frame.execute(insertLines, values);
//   const qint32 id = frame.findInsertedIdentity(u"Invoices"_s, {u"OrderID=:OrderID"_s,
//                                                u"Date=:InvoiceDate"_s}, matchValues, u"Number"_s);
//
// Several statements that must not half-happen (a list replaced as a
// whole) form one unit of work, rolled back unless committed:
//
//   UnitOfWork unit(holder);
//   unit.execute({u"DELETE FROM Units"_s});
//   for (const QString &unit : units) unit.execute(insertLines, {...});
//   unit.commit();
//
// Errors arrive as DatabaseError after the frame has cleaned up.

// A connection holder: a connection, a statement bound to it (the text as a
// list of lines) and the result read through it. Each window or store that
// talks to the database owns one. Between operations it is idle: statement
// and connection closed. The connection string and the database name come
// from the settings at the moment an operation starts. The connection
// string chooses the server: the embedded one, or PostgreSQL with
// "Provider=PostgreSQL".
class DatabaseHolder {
public:
    explicit DatabaseHolder(const ProgramSettings &settings, EmbeddedServer &server = EmbeddedServer::shared());

    const ProgramSettings &settings() const { return m_settings; }

    bool isIdle() const { return !m_statementActive && !m_connection->isOpen(); }
    bool isConnected() const { return m_connection->isOpen(); }

    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString &connectionString);
    // The lines of the last statement sent (kept after closing).
    const QStringList &statementText() const { return m_lines; }
    void setStatementText(const QStringList &lines);

    // Runs the statement text; opens the connection when it is closed.
    void execute(const Parameters &parameters);
    QueryResult open(const Parameters &parameters);

    // Opens the connection with the holder's connection string.
    void openConnection();
    void closeStatement() { m_statementActive = false; }
    void closeConnection() { m_connection->close(); }
    void close();

    // The identity given by this holder's own last INSERT into `table`, 0
    // when it inserted no row there.
    qint64 lastInsertedIdentity(const QString &table) const { return m_connection->lastIdentity(table); }

private:
    ResultSet run(const Parameters &parameters);

    const ProgramSettings &m_settings;
    EmbeddedServer &m_server;
    std::unique_ptr<DatabaseConnection> m_connection;
    QString m_connectionString;
    QStringList m_lines;
    bool m_statementActive = false;
};

// The frame of every database operation: the busy indicator shows and the
// holder is closed at construction; the connection string is read from the
// settings then. Every statement gets "USE " + database name + ";" as its
// first line, with the name read from the settings at that moment (or the
// name given to the frame). Before its first statement in the configured
// database the frame brings a database made by an earlier version of the
// program up to date (see SchemaUpgrade.h). At destruction, also when an
// error passes, the statement and the connection are closed and the cursor
// is restored.
class DatabaseFrame {
public:
    explicit DatabaseFrame(DatabaseHolder &holder);
    // A frame that selects `databaseName` instead of the configured one.
    DatabaseFrame(DatabaseHolder &holder, const QString &databaseName);
    ~DatabaseFrame();
    DatabaseFrame(const DatabaseFrame &) = delete;
    DatabaseFrame &operator=(const DatabaseFrame &) = delete;

    void execute(const QStringList &lines, const Parameters &parameters = {});
    QueryResult open(const QStringList &lines, const Parameters &parameters = {});
    // Runs lines as they stand, without the "USE" line (CREATE DATABASE).
    void executeWithoutUse(const QStringList &lines, const Parameters &parameters = {});

    // The identity of the row just inserted into `table`: the one that this
    // holder's own insert was given. Only when the holder knows none (a
    // table without an identity column) the row is looked up by its
    // values: "SELECT * FROM " + table + " WHERE " + conditions joined by
    // " AND ", the identity column of the last row read, 0 when none matched.
    qint32 findInsertedIdentity(const QString &table, const QStringList &conditions, const Parameters &parameters,
                                const QString &identityColumn);

    DatabaseHolder &holder() { return m_holder; }

private:
    QString databaseName() const;
    QStringList withUseLine(const QStringList &lines) const;
    void prepare(const QStringList &text);
    // Before the first statement in the configured database.
    void bringDatabaseUpToDate();

    DatabaseBusyScope m_busy;
    DatabaseHolder &m_holder;
    std::optional<QString> m_databaseName;
    bool m_upToDate = false;
};

// Reads that belong together, such as a report's one read per order: a
// transaction on the frame's connection that writes nothing, rolled back at
// the end. Each read sees the database as the first one found it, so another
// program copy writing meanwhile cannot make a report's sums disagree; the
// embedded server keeps one read open for all of them.
class SnapshotReads {
public:
    explicit SnapshotReads(DatabaseFrame &frame);
    ~SnapshotReads();
    SnapshotReads(const SnapshotReads &) = delete;
    SnapshotReads &operator=(const SnapshotReads &) = delete;

private:
    DatabaseFrame &m_frame;
};

// A database write that must not half-happen: one frame, so one connection,
// and one transaction on it. Rolled back unless committed, also when an
// error passes.
class UnitOfWork {
public:
    explicit UnitOfWork(DatabaseHolder &holder);
    // A unit in `databaseName` instead of the configured database.
    UnitOfWork(DatabaseHolder &holder, const QString &databaseName);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    void execute(const QStringList &lines, const Parameters &parameters = {});
    QueryResult open(const QStringList &lines, const Parameters &parameters = {});
    qint32 findInsertedIdentity(const QString &table, const QStringList &conditions, const Parameters &parameters,
                                const QString &identityColumn);
    // Makes the unit's work durable; afterwards the unit takes no statements.
    void commit();

private:
    void begin();

    DatabaseFrame m_frame;
    bool m_open = false;
};

// Runs a unit of work (a function that makes its UnitOfWork and commits
// it) and runs it again when it lost a conflict with another program copy:
// the copy changed what the unit read, or held the file for a moment. The
// unit was rolled back whole then, so running it again does nothing twice.
// After UnitAttempts runs, or at any other error, the error goes on to the
// caller.
//
//   return RunUnitOfWork([&] {
//       UnitOfWork unit(m_holder);
//       ...
//       unit.commit();
//       return changed;
//   });
constexpr int UnitAttempts = 10;
// Whether a unit that ended in `error` after `elapsedMs` may run again.
bool UnitMayRunAgain(const DatabaseError &error, qint64 elapsedMs);
// A short pause that grows with the attempt, so that the other copy ends first.
void PauseBeforeRunningAgain(int attempt);

template <typename Unit>
auto RunUnitOfWork(Unit &&unit) -> decltype(unit())
{
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        try {
            return unit();
        } catch (const DatabaseError &error) {
            if (attempt >= UnitAttempts || !UnitMayRunAgain(error, timer.elapsed()))
                throw;
        }
        PauseBeforeRunningAgain(attempt);
    }
}

// The database steps, each in a frame of its own.
void ExecuteStatement(DatabaseHolder &holder, const QStringList &lines, const Parameters &parameters = {});
QueryResult OpenQuery(DatabaseHolder &holder, const QStringList &lines, const Parameters &parameters = {});
qint32 FindInsertedIdentity(DatabaseHolder &holder, const QString &table, const QStringList &conditions,
                            const Parameters &parameters, const QString &identityColumn);

// Whether the connection string reaches PostgreSQL, whose databases have no
// data file of the program's choosing (the embedded server keeps each
// database in the file CREATE DATABASE names).
bool IsPostgresServer(const QString &connectionString);

// The settings dialog's "Test Connection": opens and closes a connection with
// the given string (also when not saved yet). The message is "Connection
// successful." or "Error connecting: " + the error's message.
struct ConnectionTestResult {
    bool succeeded = false;
    QString message;
};
ConnectionTestResult TestConnection(DatabaseHolder &holder, const QString &connectionString);
