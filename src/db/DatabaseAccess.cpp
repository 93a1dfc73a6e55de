/*
 * Implements the holder, frame and unit-of-work layer. A holder keeps one connection object,
 * chosen by the connection string, plus the statement lines last set. A frame closes the holder at
 * start and end, puts a USE line before each statement, and brings the configured database up to
 * date before its first statement. SnapshotReads and UnitOfWork wrap a frame's connection in a
 * transaction that is rolled back unless committed, and the retry helpers decide whether a failed
 * unit may run again.
 */
#include "DatabaseAccess.h"

#include "SchemaUpgrade.h"
#include "config/ProgramSettings.h"
#include "db/postgres/PostgresConnection.h"

#include <QRandomGenerator>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Chooses by the string alone: any string that IsPostgresConnectionString rejects, the empty one
// included, gets the embedded server's connection.
std::unique_ptr<DatabaseConnection> connectionFor(const QString &connectionString, EmbeddedServer &server)
{
    if (IsPostgresConnectionString(connectionString))
        return std::make_unique<PostgresConnection>();
    return std::make_unique<ServerConnection>(server);
}

} // namespace

// The string is still empty here, so the holder starts with an embedded-server connection;
// setConnectionString swaps it later if needed.
DatabaseHolder::DatabaseHolder(const ProgramSettings &settings, EmbeddedServer &server)
    : m_settings(settings), m_server(server), m_connection(connectionFor(QString(), server))
{
}

void DatabaseHolder::setConnectionString(const QString &connectionString)
{
    if (connectionString == m_connectionString)
        return;
    // Closes even when the server kind stays, because run opens only a closed connection; without
    // this the next statement would reuse the old string's connection.
    m_connection->close();
    // The connection object is replaced only when the server kind changes.
    if (IsPostgresConnectionString(connectionString) != IsPostgresConnectionString(m_connectionString))
        m_connection = connectionFor(connectionString, m_server);
    m_connectionString = connectionString;
}

void DatabaseHolder::setStatementText(const QStringList &lines)
{
    m_statementActive = false;
    m_lines = lines;
}

ResultSet DatabaseHolder::run(const Parameters &parameters)
{
    // Opens lazily with the current string; every frame closes the connection first, so each
    // frame's first statement opens it anew.
    if (!m_connection->isOpen())
        m_connection->open(m_connectionString);
    m_statementActive = true;
    // With a frame's USE line, {"SELECT 1"} becomes "USE " + name + ";\r\nSELECT 1" as one text.
    return m_connection->execute(m_lines.join(u"\r\n"_s), parameters);
}

void DatabaseHolder::execute(const Parameters &parameters)
{
    run(parameters);
    // The result set is dropped and the statement marked inactive; open leaves it active until the
    // frame closes it.
    m_statementActive = false;
}

QueryResult DatabaseHolder::open(const Parameters &parameters)
{
    QueryResult result(run(parameters));
    return result;
}

void DatabaseHolder::openConnection()
{
    m_connection->open(m_connectionString);
}

void DatabaseHolder::close()
{
    closeStatement();
    closeConnection();
}

DatabaseFrame::DatabaseFrame(DatabaseHolder &holder)
    : m_holder(holder)
{
    // Closing before reading the settings keeps a connection opened with an older string out of
    // this frame.
    m_holder.close();
    m_holder.setConnectionString(m_holder.settings().connectionString());
}

DatabaseFrame::DatabaseFrame(DatabaseHolder &holder, const QString &databaseName)
    : DatabaseFrame(holder)
{
    m_databaseName = databaseName;
}

DatabaseFrame::~DatabaseFrame()
{
    m_holder.close();
}

QString DatabaseFrame::databaseName() const
{
    // Without a given name the settings are read at every call, so a changed name applies from the
    // next statement.
    return m_databaseName ? *m_databaseName : m_holder.settings().databaseName();
}

QStringList DatabaseFrame::withUseLine(const QStringList &lines) const
{
    QStringList text{u"USE "_s + databaseName() + u";"_s};
    text += lines;
    return text;
}

void DatabaseFrame::bringDatabaseUpToDate()
{
    // A frame for a database being made or dropped has nothing to bring.
    if (m_upToDate || m_databaseName)
        return;
    BringDatabaseUpToDate(m_holder, databaseName());
    // Set only after the upgrade returns; if it throws, the frame's next statement tries again.
    m_upToDate = true;
}

void DatabaseFrame::prepare(const QStringList &text)
{
    m_holder.closeStatement();
    m_holder.setStatementText(text);
}

void DatabaseFrame::execute(const QStringList &lines, const Parameters &parameters)
{
    bringDatabaseUpToDate();
    prepare(withUseLine(lines));
    m_holder.execute(parameters);
}

QueryResult DatabaseFrame::open(const QStringList &lines, const Parameters &parameters)
{
    bringDatabaseUpToDate();
    prepare(withUseLine(lines));
    QueryResult result = m_holder.open(parameters);
    // The statement is marked closed before the caller reads the result.
    m_holder.closeStatement();
    return result;
}

void DatabaseFrame::executeWithoutUse(const QStringList &lines, const Parameters &parameters)
{
    // Neither the USE line nor the upgrade runs here.
    prepare(lines);
    m_holder.execute(parameters);
}

qint32 DatabaseFrame::findInsertedIdentity(const QString &table, const QStringList &conditions,
                                           const Parameters &parameters, const QString &identityColumn)
{
    // Looking the row up by its values could find another workstation's
    // equal row; the holder's own insert knows its identity.
    if (const qint64 own = m_holder.lastInsertedIdentity(table); own > 0)
        return qint32(own);
    QueryResult result = open({u"SELECT * FROM "_s + table + u" WHERE "_s + conditions.join(u" AND "_s)}, parameters);
    qint32 identity = 0;
    // Each matching row overwrites the identity, so with two equal rows the last one read wins,
    // and with none it stays 0.
    for (result.first(); !result.eof(); result.next())
        identity = result.field(identityColumn).asInteger();
    return identity;
}

void ExecuteStatement(DatabaseHolder &holder, const QStringList &lines, const Parameters &parameters)
{
    // The frame's destructor closes the holder, also when the statement throws.
    DatabaseFrame frame(holder);
    frame.execute(lines, parameters);
}

QueryResult OpenQuery(DatabaseHolder &holder, const QStringList &lines, const Parameters &parameters)
{
    DatabaseFrame frame(holder);
    return frame.open(lines, parameters);
}

qint32 FindInsertedIdentity(DatabaseHolder &holder, const QString &table, const QStringList &conditions,
                            const Parameters &parameters, const QString &identityColumn)
{
    DatabaseFrame frame(holder);
    return frame.findInsertedIdentity(table, conditions, parameters, identityColumn);
}

SnapshotReads::SnapshotReads(DatabaseFrame &frame)
    : m_frame(frame)
{
    // Goes through frame.execute, so the USE line comes first and the upgrade may run before it.
    m_frame.execute({u"BEGIN TRANSACTION"_s});
}

SnapshotReads::~SnapshotReads()
{
    try {
        m_frame.execute({u"ROLLBACK TRANSACTION"_s});
    } catch (const DatabaseError &) {
        // Closing the connection, which the frame does next, ends it too.
    }
}

UnitOfWork::UnitOfWork(DatabaseHolder &holder)
    : m_frame(holder)
{
    begin();
}

UnitOfWork::UnitOfWork(DatabaseHolder &holder, const QString &databaseName)
    : m_frame(holder, databaseName)
{
    begin();
}

UnitOfWork::~UnitOfWork()
{
    // After commit m_open is false, so nothing is sent.
    if (!m_open)
        return;
    try {
        m_frame.execute({u"ROLLBACK TRANSACTION"_s});
    } catch (const DatabaseError &) {
        // Closing the connection, which the frame does next, rolls back too.
    }
}

void UnitOfWork::begin()
{
    m_frame.execute({u"BEGIN TRANSACTION"_s});
    // Set only after BEGIN succeeded.
    m_open = true;
}

void UnitOfWork::execute(const QStringList &lines, const Parameters &parameters)
{
    m_frame.execute(lines, parameters);
}

QueryResult UnitOfWork::open(const QStringList &lines, const Parameters &parameters)
{
    return m_frame.open(lines, parameters);
}

qint32 UnitOfWork::findInsertedIdentity(const QString &table, const QStringList &conditions,
                                        const Parameters &parameters, const QString &identityColumn)
{
    return m_frame.findInsertedIdentity(table, conditions, parameters, identityColumn);
}

void UnitOfWork::commit()
{
    m_frame.execute({u"COMMIT TRANSACTION"_s});
    // If COMMIT throws, m_open stays true and the destructor tries a rollback.
    m_open = false;
}

bool UnitMayRunAgain(const DatabaseError &error, qint64 elapsedMs)
{
    if (error.isConflict())
        return true;
    // A server that refuses a lock at once (PostgreSQL's lock time-out of
    // the unit's first statement) refused it with nothing done; a refusal
    // after the full wait is the user's to hear.
    constexpr qint64 promptRefusalMs = 1000;
    // A lock time-out after 300 ms may run again; the same message after 5000 ms goes to the
    // caller.
    return error.message().startsWith(u"Lock request time out period exceeded."_s) && elapsedMs < promptRefusalMs;
}

void PauseBeforeRunningAgain(int attempt)
{
    // bounded excludes its upper end: attempt 1 sleeps 1 to 4 ms, attempt 9 sleeps 1 to 44 ms.
    QThread::msleep(QRandomGenerator::global()->bounded(1, 5 * attempt));
}

bool IsPostgresServer(const QString &connectionString)
{
    return IsPostgresConnectionString(connectionString);
}

ConnectionTestResult TestConnection(DatabaseHolder &holder, const QString &connectionString)
{
    DatabaseBusyScope busy;
    holder.close();
    // The string under test replaces the holder's own; the next frame reads the settings' string
    // again.
    holder.setConnectionString(connectionString);
    ConnectionTestResult result{true, u"Connection successful."_s};
    try {
        holder.openConnection();
    } catch (const DatabaseError &e) {
        result = {false, u"Error connecting: "_s + e.message()};
    }
    // Runs after a failure too, so the holder is left idle either way.
    holder.close();
    return result;
}
