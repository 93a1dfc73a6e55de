/*
 * Checks the embedded server, whose databases are SQLite files with .mdf names, when other
 * processes work on the same file. Its error messages must carry SQL Server's words and never
 * SQLite's, and insert identities must stay right across schema changes. A unit of work whose read
 * went stale must run again, and a write must wait for another copy's unit while the busy cursor
 * stays on and windows keep being painted. Some tests open the file with RawConnection, a bare
 * SQLite handle acting as an unrelated program; others start program_copy_worker processes.
 * BusyWatch and PaintCounter count what a user would see during a wait, and cleanup restores the
 * lock-wait limit and busy indicator that tests change.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WorkstationRecords.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "db/server/ServerErrors.h"
#include "db/server/ServerInstances.h"
#include "db/server/SqliteDatabase.h"
#include "db/server/TextCollation.h"
#include "db/server/WriteTurns.h"
#include "db/ui/DatabaseBusyCursor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <map>
#include <set>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// How long the two program copies work side by side.
constexpr int CopiesRunSeconds = 30;

// A statement in two parts with one named parameter; unitValue supplies :UnitDescription for it.
const QStringList insertUnit{u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s};

Parameters unitValue(const QString &unit)
{
    return {Parameter::wideString(u"UnitDescription"_s, unit)};
}

// SQLite's own words, which no message of the server may carry.
const QStringList sqliteWording{
    u"database schema has changed"_s, u"database is locked"_s,        u"database table is locked"_s,
    u"no such table"_s,               u"no such column"_s,            u"disk I/O error"_s,
    u"database disk image is malformed"_s, u"file is not a database"_s, u"readonly database"_s,
    u"unable to open database file"_s, u"constraint failed"_s,       u"SQL logic error"_s,
    u"no such savepoint"_s,           u"SQLITE"_s,                    u"sqlite_"_s};

// Returns the first forbidden phrase found, ignoring case, or an empty string; given a result
// code, SQLite's own text for that code is forbidden too.
QString sqliteWordingIn(const QString &message, int resultCode = SQLITE_OK)
{
    QStringList words = sqliteWording;
    if (resultCode != SQLITE_OK)
        words.append(QString::fromUtf8(sqlite3_errstr(resultCode)));
    for (const QString &phrase : std::as_const(words)) {
        if (message.contains(phrase, Qt::CaseInsensitive))
            return phrase;
    }
    return {};
}

// A plain SQLite connection to a database file, as another program that
// knows nothing of this one's turns would open it.
class RawConnection {
public:
    explicit RawConnection(const QString &path)
    {
        // Opened read-write without create, so the file must already exist.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr);
        // A locked file is retried for up to 5 s instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_handle, 5000);
        // Registers the program's text collation, so statements on tables declared with it do not
        // fail over an unknown collation.
        TextCollation::registerOn(m_handle);
    }
    ~RawConnection() { sqlite3_close_v2(m_handle); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Returns SQLite's result code.
    int run(const QString &sql) { return sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    // SQLite's message for the last failed call on the handle, read by tests that show why a raw
    // statement failed.
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }
    // The first column of the first row, null when there is none.
    QVariant value(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        QVariant result;
        // Only the first row is stepped: an integer comes back as qint64, any other non-null value
        // as text, and no row or a NULL as an invalid QVariant.
        if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
                result = qint64(sqlite3_column_int64(statement, 0));
            else if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        // Runs on every path, also when prepare failed and statement is still null, which
        // sqlite3_finalize accepts.
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *m_handle = nullptr;
};

// Counts what the user would see of the database operations: how deep the
// busy cursor is, and how often the windows were kept painted while it was
// on.
struct BusyWatch {
    // Installs three callbacks: busy on, busy off, and one per wait in which the windows were kept
    // painted; such a wait counts as with the busy cursor only while depth is above 0.
    BusyWatch()
    {
        DatabaseBusyIndicator::install({[this] { ++depth; }, [this] { --depth; },
                                        [this] {
                                            ++waits;
                                            if (depth > 0)
                                                ++waitsWithBusyCursor;
                                        }});
    }
    // Installing an empty indicator stops further calls into callbacks that capture this destroyed
    // watch.
    ~BusyWatch() { DatabaseBusyIndicator::install({}); }
    int depth = 0;
    int waits = 0;
    int waitsWithBusyCursor = 0;
};

QString worker()
{
    return QCoreApplication::applicationDirPath() + u"/program_copy_worker"_s;
}

} // namespace

// Several copies of the program on one computer, each a process of its own,
// on one database of the embedded server.
class TestProgramCopies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void messagesUseTheServersWords_data();
    void messagesUseTheServersWords();
    void damagedFileIsReportedInTheServersWords();
    void identityIsTheInsertsOwnAfterTheSchemaChanged_data();
    void identityIsTheInsertsOwnAfterTheSchemaChanged();
    void identityAfterAFailedReadOfTheTable();
    void unitWhoseReadWentStaleRunsAgain_data();
    void unitWhoseReadWentStaleRunsAgain();
    void writeWaitsForTheOtherCopysUnit_data();
    void writeWaitsForTheOtherCopysUnit();
    void windowRepaintsWhileWaiting();
    void twoCopiesOrdersAndInvoices();

private:
    // A database of its own for a test that changes its tables.
    QString newDatabase(const QString &prefix);
    QString fileOf(const QString &database) const { return m_settings.dataFolder() + database + u".mdf"_s; }
    int rowCount(const QString &table);

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
};

void TestProgramCopies::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    QVERIFY2(QFile::exists(worker()), qPrintable(worker()));
    // A trailing '/' is added because fileOf appends the database name straight to the folder.
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    m_settings.setDatabaseName(newDatabase(u"Copies"_s));
}

void TestProgramCopies::cleanup()
{
    // Tests change the lock-wait limit and the busy indicator; both are reset after every test,
    // also a failed one, so the next starts from the defaults.
    LockWait::setLimitMs(LockWait::DefaultLimitMs);
    DatabaseBusyIndicator::install({});
}

QString TestProgramCopies::newDatabase(const QString &prefix)
{
    const QString name = ServerTestDatabase::uniqueName(prefix);
    // A unique name for every call, so tests and data rows never share a file.
    CreateProgramDatabase(*m_holder, name, fileOf(name), 5);
    return name;
}

int TestProgramCopies::rowCount(const QString &table)
{
    QueryResult result = OpenQuery(*m_holder, {u"SELECT * FROM "_s + table});
    return result.rowCount();
}

// Each failure SQLite reports, with SQLite's words in the handle, comes out
// in SQL Server's words, and a conflict that running the unit again can
// settle is marked so.
void TestProgramCopies::messagesUseTheServersWords_data()
{
    QTest::addColumn<int>("resultCode");
    QTest::addColumn<QString>("failingStatement"); // leaves SQLite's message in the handle
    QTest::addColumn<QString>("serverWords");
    QTest::addColumn<bool>("conflict");

    // Most rows only need SQLite's message left in the handle, and a query of a missing table
    // supplies it; the result code given separately decides the wording.
    const QString missing = u"SELECT * FROM Missing"_s;
    QTest::newRow("schema changed") << SQLITE_SCHEMA << missing
                                    << u"Snapshot isolation transaction failed in database"_s << true;
    QTest::newRow("read went stale") << SQLITE_BUSY_SNAPSHOT << missing
                                     << u"Snapshot isolation transaction aborted due to update conflict."_s << true;
    QTest::newRow("file busy") << SQLITE_BUSY << missing << u"Lock request time out period exceeded."_s << false;
    QTest::newRow("table locked") << SQLITE_LOCKED << missing << u"Lock request time out period exceeded."_s
                                  << false;
    QTest::newRow("damaged") << SQLITE_CORRUPT << missing << u"is damaged"_s << false;
    QTest::newRow("not a database") << SQLITE_NOTADB << missing << u"is not a valid database file header."_s
                                    << false;
    QTest::newRow("read-only") << SQLITE_READONLY << missing << u"cannot be written"_s << false;
    QTest::newRow("input/output") << SQLITE_IOERR_WRITE << missing << u"cannot be written"_s << false;
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << missing << u"cannot be written"_s << false;
    QTest::newRow("missing table") << SQLITE_ERROR << missing << u"Invalid object name 'Missing'."_s << false;
    // sqlite_schema exists, so this fails over the column alone, and the message must name Absent.
    QTest::newRow("missing column") << SQLITE_ERROR << u"SELECT Absent FROM sqlite_schema"_s
                                    << u"Invalid column name 'Absent'."_s << false;
    QTest::newRow("check constraint") << SQLITE_CONSTRAINT_CHECK
                                      << u"CREATE TEMP TABLE C (A INT CONSTRAINT positive CHECK (A > 0)); "
                                         "INSERT INTO C VALUES (-1)"_s
                                      << u"conflicted with the CHECK constraint \"positive\""_s << false;
    // A savepoint that never existed must come out in the server's general wording.
    QTest::newRow("unknown savepoint") << SQLITE_ERROR << u"RELEASE kv_none"_s
                                       << u"The server could not run the statement"_s << false;
}

void TestProgramCopies::messagesUseTheServersWords()
{
    QFETCH(int, resultCode);
    QFETCH(QString, failingStatement);
    QFETCH(QString, serverWords);
    QFETCH(bool, conflict);
    QTemporaryDir folder;
    SqliteDatabase database(folder.filePath(u"words.db"_s), SqliteDatabase::OpenMode::CreateNew);
    // The statement is run only so the handle holds SQLite's message; the code handed to
    // StatementError is the row's, not this statement's result.
    QVERIFY(database.tryRun(failingStatement) != SQLITE_OK);

    const DatabaseError error = StatementError(database, resultCode, {u"INSERT"_s, u"C"_s, u"Studio"_s, {}});
    QVERIFY2(error.message().contains(serverWords), qPrintable(error.message()));
    // Besides the fixed list, SQLite's own text for the row's result code must be absent too.
    const QString foreign = sqliteWordingIn(error.message(), resultCode);
    QVERIFY2(foreign.isEmpty(), qPrintable(error.message() + u" carries "_s + foreign));
    // Of all rows, only the changed schema and the stale read are marked as conflicts that running
    // the unit again can settle.
    QCOMPARE(error.isConflict(), conflict);
}

// A database file whose header is not a database's is reported when it is
// opened, in the server's words.
void TestProgramCopies::damagedFileIsReportedInTheServersWords()
{
    const QString name = newDatabase(u"Damaged"_s);
    // Every open connection is closed first, so none goes on using the file while it is
    // overwritten.
    EmbeddedServer::shared().closeAll();
    QFile file(fileOf(name));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The first 4096 bytes, the database header among them, become 'x'.
    file.write(QByteArray(4096, 'x'));
    file.close();
    // The -wal and -shm files are removed too, so no pages kept in the write-ahead log stand in
    // for the overwritten ones.
    QFile::remove(fileOf(name) + u"-wal"_s);
    QFile::remove(fileOf(name) + u"-shm"_s);

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(name);
    // A holder of its own on fresh settings, so the file is opened anew and the failure comes from
    // that open.
    DatabaseHolder holder(settings);
    try {
        OpenQuery(holder, {u"SELECT * FROM Units"_s});
        QFAIL("a damaged file was read");
    } catch (const DatabaseError &error) {
        // The message must name the file and still carry none of SQLite's words.
        QVERIFY2(error.message().contains(fileOf(name)), qPrintable(error.message()));
        const QString foreign = sqliteWordingIn(error.message());
        QVERIFY2(foreign.isEmpty(), qPrintable(error.message() + u" carries "_s + foreign));
    }
}

// Another program changes the schema between two invoices of this copy:
// each invoice's number is the one its own row was stored with.
void TestProgramCopies::identityIsTheInsertsOwnAfterTheSchemaChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("invoicesMadeAnew");
    QTest::newRow("a table made") << u"CREATE TABLE Unrelated (A INT)"_s << false;
    QTest::newRow("a table made and dropped") << u"CREATE TABLE Passing (A INT); DROP TABLE Passing"_s << false;
    // The server's identity column becomes a plain number column: the
    // insert gives no identity at all.
    QTest::newRow("invoices made anew without an identity") << QString() << true;
}

void TestProgramCopies::identityIsTheInsertsOwnAfterTheSchemaChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, invoicesMadeAnew);
    const QString name = newDatabase(u"Identity"_s);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(name);
    InvoicesStore invoices(settings);
    RawConnection other(fileOf(name));
    const QDateTime day = WallClockDateTime(QDate(2024, 6, 3), QTime(9, 0));

    // Statements and translations kept from these runs meet the change.
    for (qint32 order = 1; order <= 3; ++order)
        QCOMPARE(invoices.DatabaseAddNormalInvoice(order, day), order);
    // Only the last row re-creates Invoices; its create statement is derived from the one SQLite
    // stored.
    if (invoicesMadeAnew) {
        QString made = other.value(u"SELECT sql FROM sqlite_schema WHERE name = 'Invoices'"_s).toString();
        // The identity column is stored as an autoincrement key with a named CHECK bound; the
        // match must succeed before it can be replaced.
        static const QRegularExpression identity(
            u"\"Number\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL CONSTRAINT \"kvidentity_\\w+\" CHECK \\(\"Number\" <= \\d+\\)"_s);
        QVERIFY2(identity.match(made).hasMatch(), qPrintable(made));
        // Swapping only that part for a plain INT keeps all other columns as they were.
        made.replace(identity, u"\"Number\" INT"_s);
        // Dropping and re-creating run as one exec on the raw handle.
        change = u"DROP TABLE Invoices; "_s + made;
    }
    QCOMPARE(other.run(change), SQLITE_OK);

    const qint32 number = invoices.DatabaseAddNormalInvoice(4, day);
    const QVariant stored = other.value(u"SELECT Number FROM Invoices WHERE OrderID = 4"_s);
    // With no identity column the new row's Number is null, and the identity returned must then be
    // 0; otherwise it must equal the stored Number.
    QCOMPARE(number, stored.isNull() ? 0 : stored.toInt());
    // After the two plain changes the numbering simply goes on, so the fourth invoice is 4.
    if (!invoicesMadeAnew)
        QCOMPARE(number, 4);
}

namespace {

// Interrupts every statement that reads a table's columns while it is set
// on a handle, as a schema that another program changes at that moment
// makes SQLite give up reading it.
int interruptColumnReads(void *handle)
{
    for (sqlite3_stmt *running = sqlite3_next_stmt(static_cast<sqlite3 *>(handle), nullptr); running;
         running = sqlite3_next_stmt(static_cast<sqlite3 *>(handle), running)) {
        if (sqlite3_stmt_busy(running) && QByteArray(sqlite3_sql(running)).contains("pragma_table_info"))
            return 1;
    }
    return 0;
}

} // namespace

// Reading the invoices table's columns fails while the insert is made
// ready: the insert fails rather than run without knowing the table's
// identity column, and the next one gives its own row's number, never the
// invoice's before.
void TestProgramCopies::identityAfterAFailedReadOfTheTable()
{
    const QString name = newDatabase(u"Unread"_s);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(name);
    InvoicesStore invoices(settings);
    RawConnection other(fileOf(name));
    const QDateTime day = WallClockDateTime(QDate(2024, 6, 3), QTime(9, 0));
    QCOMPARE(invoices.DatabaseAddNormalInvoice(1, day), 1);
    // The translations kept so far are of the schema before.
    QCOMPARE(other.run(u"CREATE TABLE Unrelated (A INT)"_s), SQLITE_OK);

    // The embedded server's own handle for this file, the one the store's statements run on.
    sqlite3 *handle = EmbeddedServer::shared().database(fileOf(name)).handle();
    // With a period of 1 the handler runs after every virtual machine instruction, so the column
    // read is caught at its first steps.
    sqlite3_progress_handler(handle, 1, interruptColumnReads, handle);
    QString failure;
    try {
        invoices.DatabaseAddNormalInvoice(2, day);
    } catch (const DatabaseError &error) {
        failure = error.message();
    }
    // Removed right after the failed insert, so the next insert reads the columns normally.
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    // An interrupted statement reaches the caller as a cancelled query.
    QCOMPARE(failure, u"The query was cancelled."_s);
    // The failed insert left no row for order 2.
    QVERIFY(other.value(u"SELECT Number FROM Invoices WHERE OrderID = 2"_s).isNull());

    // The next invoice must report the Number of the row actually stored for order 3, not the 1 of
    // the invoice before.
    const qint32 next = invoices.DatabaseAddNormalInvoice(3, day);
    QCOMPARE(next, other.value(u"SELECT Number FROM Invoices WHERE OrderID = 3"_s).toInt());
}

// A unit of work reads, another program writes the file, and the unit's
// write then finds its read gone stale: the unit runs again and keeps its
// work, unless that happens on every run.
void TestProgramCopies::unitWhoseReadWentStaleRunsAgain_data()
{
    QTest::addColumn<int>("interruptedRuns");
    QTest::addColumn<int>("expectedRuns");
    QTest::addColumn<bool>("succeeds");
    // One spoiled run needs 2 runs, two need 3: each spoiled run is followed by another until one
    // goes through.
    QTest::newRow("once") << 1 << 2 << true;
    QTest::newRow("twice") << 2 << 3 << true;
    // With every run spoiled, the runs stop at UnitAttempts and the unit fails.
    QTest::newRow("on every run") << 1000 << UnitAttempts << false;
}

void TestProgramCopies::unitWhoseReadWentStaleRunsAgain()
{
    QFETCH(int, interruptedRuns);
    QFETCH(int, expectedRuns);
    QFETCH(bool, succeeds);
    const QString name = newDatabase(u"Stale"_s);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(name);
    DatabaseHolder holder(settings);
    RawConnection other(fileOf(name));
    // Units already has rows after creation; their count is needed to work out the "seen" value
    // expected below.
    const int unitsBefore = other.value(u"SELECT count(*) FROM Units"_s).toInt();

    int runs = 0;
    QString failure;
    try {
        // RunUnitOfWork runs the lambda again after a conflict, up to UnitAttempts times; runs
        // counts each call.
        RunUnitOfWork([&] {
            ++runs;
            UnitOfWork unit(holder);
            // The read fixes what the unit sees; the raw write that follows makes it stale.
            const int seen = unit.open({u"SELECT * FROM Units"_s}).rowCount();
            // The raw connection writes between the unit's read and its write, spoiling the first
            // interruptedRuns runs.
            if (runs <= interruptedRuns)
                QCOMPARE(other.run(u"INSERT INTO Units (Unit) VALUES ('other "_s + QString::number(runs) + u"')"_s),
                         SQLITE_OK);
            // The inserted text records how many rows this run saw, telling which run was kept.
            unit.execute(insertUnit, unitValue(u"seen "_s + QString::number(seen)));
            unit.commit();
        });
    } catch (const DatabaseError &error) {
        failure = error.message();
    }

    QCOMPARE(runs, expectedRuns);
    // One raw row per spoiled run: 2 for "twice", UnitAttempts when every run was spoiled.
    const int others = qMin(interruptedRuns, expectedRuns);
    QCOMPARE(other.value(u"SELECT count(*) FROM Units WHERE Unit LIKE 'other %'"_s).toInt(), others);
    // With unitsBefore rows at the start and two spoiled runs, the kept third run saw unitsBefore
    // + 2 rows and stored "seen" with that number.
    if (succeeds) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The run that was kept read every row the other program wrote.
        QCOMPARE(other.value(u"SELECT Unit FROM Units WHERE Unit LIKE 'seen %'"_s).toString(),
                 u"seen "_s + QString::number(unitsBefore + others));
    } else {
        QVERIFY2(failure.startsWith(u"Snapshot isolation transaction aborted due to update conflict."_s),
                 qPrintable(failure));
        QVERIFY2(sqliteWordingIn(failure).isEmpty(), qPrintable(failure));
        // No spoiled run's insert survived.
        QCOMPARE(other.value(u"SELECT count(*) FROM Units WHERE Unit LIKE 'seen %'"_s).toInt(), 0);
    }
}

// Another copy keeps a unit of work open on the file: this copy's write
// waits for it, with the busy cursor on and the windows kept painted, and
// fails with SQL Server's words only when the limit runs out first.
void TestProgramCopies::writeWaitsForTheOtherCopysUnit_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("succeeds");
    // Held 1.5 s under the default limit, the write must wait and succeed; held 3 s under a 1 s
    // limit, it must fail once the limit runs out.
    QTest::newRow("the other copy's unit ends first") << 1500 << LockWait::DefaultLimitMs << true;
    QTest::newRow("the limit runs out first") << 3000 << 1000 << false;
}

void TestProgramCopies::writeWaitsForTheOtherCopysUnit()
{
    QFETCH(int, holdMs);
    QFETCH(int, limitMs);
    QFETCH(bool, succeeds);
    OrdersStore orders(*m_holder);
    const int ordersBefore = rowCount(u"Orders"_s);
    QProcess other;
    // The worker opens a unit on the file for holdMs and prints "holding" once it has it; the
    // write below starts only after that line.
    other.start(worker(), {u"hold"_s, m_settings.databaseName(), QString::number(holdMs)});
    QVERIFY2(other.waitForReadyRead(20000), other.readAllStandardError().constData());
    QCOMPARE(other.readLine().trimmed(), QByteArray("holding"));

    // Set after the worker holds the file, so the limit governs this test's write; cleanup
    // restores the default.
    LockWait::setLimitMs(limitMs);
    // Installed before the write, so every wait during it is counted.
    BusyWatch busy;
    QElapsedTimer waited;
    waited.start();
    QString failure;
    qint32 orderId = 0;
    try {
        orderId = orders.DatabaseAddOrder(WorkstationRecords::order(u"waiting"_s, 1, 1));
    } catch (const DatabaseError &error) {
        failure = error.message();
    }
    const qint64 elapsed = waited.elapsed();

    QVERIFY(other.waitForFinished(20000));
    QCOMPARE(other.exitCode(), 0);
    // At least ten painted waits, every one with the busy cursor on, and the cursor fully off
    // again once the write returned.
    QVERIFY2(busy.waitsWithBusyCursor >= 10, qPrintable(QString::number(busy.waitsWithBusyCursor)));
    QCOMPARE(busy.waitsWithBusyCursor, busy.waits);
    QCOMPARE(busy.depth, 0);
    if (succeeds) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // 500 ms of slack for the time the worker already held the file before the timer started.
        QVERIFY2(elapsed >= holdMs - 500, qPrintable(QString::number(elapsed)));
        QCOMPARE(rowCount(u"Orders"_s), ordersBefore + 1);
        QCOMPARE(orders.DatabaseGetOrder(orderId)->Comments, u"waiting-1"_s);
    } else {
        // The timeout message names the file by its absolute path.
        QCOMPARE(failure, LockTimeoutMessage(QFileInfo(fileOf(m_settings.databaseName())).absoluteFilePath()));
        // It failed no sooner than the limit and before the worker let the file go.
        QVERIFY2(elapsed >= limitMs && elapsed < holdMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(rowCount(u"Orders"_s), ordersBefore);
    }
}

namespace {

// Counts paint events, showing that the event loop ran while a write waited.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

// While this copy waits for the other copy's unit of work, the program's
// busy cursor is on and a window that needs painting is painted.
void TestProgramCopies::windowRepaintsWhileWaiting()
{
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    // The window must be on screen, or update() would bring no paint events.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    OrdersStore orders(*m_holder);
    QProcess other;
    constexpr int holdMs = 1200;
    other.start(worker(), {u"hold"_s, m_settings.databaseName(), QString::number(holdMs)});
    QVERIFY2(other.waitForReadyRead(20000), other.readAllStandardError().constData());
    QCOMPARE(other.readLine().trimmed(), QByteArray("holding"));

    // Turns on the program's busy cursor for database work; StopShowingDatabaseWork below turns it
    // off.
    ShowDatabaseWorkWithBusyCursor();
    int busyCursorSeen = 0;
    QTimer needsPainting;
    needsPainting.setInterval(100);
    // Every 100 ms the timer notes whether the override cursor is the busy cursor and asks the
    // window to repaint; both happen only while events are processed.
    connect(&needsPainting, &QTimer::timeout, &window, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::BusyCursor)
            ++busyCursorSeen;
        window.update();
    });
    needsPainting.start();
    const int paintsBefore = window.paints;
    QElapsedTimer waited;
    waited.start();
    // This write waits for the worker's unit; paints and timer ticks can happen meanwhile only if
    // the wait keeps processing events.
    orders.DatabaseAddOrder(WorkstationRecords::order(u"painted"_s, 1, 1));
    const qint64 elapsed = waited.elapsed();
    const int paintsWhileWaiting = window.paints - paintsBefore;
    needsPainting.stop();
    StopShowingDatabaseWork();

    QVERIFY(other.waitForFinished(20000));
    QVERIFY2(elapsed >= holdMs - 500, qPrintable(QString::number(elapsed)));
    // A wait of about 1.2 s with a 100 ms timer must yield at least 5 paints and 5 sightings of
    // the busy cursor.
    QVERIFY2(paintsWhileWaiting >= 5, qPrintable(QString::number(paintsWhileWaiting)));
    QVERIFY2(busyCursorSeen >= 5, qPrintable(QString::number(busyCursorSeen)));
    // The override cursor must be gone once showing stops.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// One copy adds orders with lines while the other issues invoices and saves
// its price list: every identity a copy was given is its own row's, no
// error reaches either, and each gets its turns.
void TestProgramCopies::twoCopiesOrdersAndInvoices()
{
    const QString name = newDatabase(u"TwoCopies"_s);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(name);
    DatabaseHolder holder(settings);
    OrdersStore orders(holder);
    constexpr int invoicedOrders = 5;
    constexpr int priceListItems = 2000;
    // In the new database the first five orders get IDs 1 to 5, before either copy starts.
    for (int i = 0; i < invoicedOrders; ++i)
        QCOMPARE(orders.DatabaseAddOrder(WorkstationRecords::order(u"invoiced"_s, i, 1)), i + 1);

    QProcess ordersCopy;
    QProcess invoicesCopy;
    // Their output goes to files: a pipe that nobody reads while the test
    // waits for the other copy would stop a copy when it is full.
    const QTemporaryDir outputs;
    QVERIFY(outputs.isValid());
    ordersCopy.setStandardOutputFile(outputs.filePath(u"orders.txt"_s));
    invoicesCopy.setStandardOutputFile(outputs.filePath(u"invoices.txt"_s));
    const QString seconds = QString::number(CopiesRunSeconds);
    // The orders copy marks its records "copy" and reports one line per order: "order <id>
    // <round>".
    ordersCopy.start(worker(), {u"orders"_s, name, u"copy"_s, seconds});
    invoicesCopy.start(worker(), {u"invoices"_s, name, seconds, u"1"_s, QString::number(invoicedOrders),
                                  QString::number(priceListItems)});
    // Each copy is waited for in turn, up to 30 s past its run time, and must end normally with
    // code 0.
    for (QProcess *copy : {&ordersCopy, &invoicesCopy}) {
        QVERIFY(copy->waitForFinished((CopiesRunSeconds + 30) * 1000));
        const QByteArray errors = copy->readAllStandardError();
        QVERIFY2(copy->exitCode() == 0 && copy->exitStatus() == QProcess::NormalExit, errors.constData());
        // Any output on standard error fails the test, so no error reached either copy.
        QCOMPARE(errors, QByteArray());
    }
    const auto outputLines = [&outputs](const QString &fileName) {
        QFile output(outputs.filePath(fileName));
        return output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                                : QStringList();
    };
    const QStringList orderLines = outputLines(u"orders.txt"_s);
    const QStringList invoiceLines = outputLines(u"invoices.txt"_s);
    QVERIFY(!orderLines.isEmpty() && !invoiceLines.isEmpty());
    // "done" as the last line shows each copy finished its run rather than stopping partway.
    QCOMPARE(orderLines.last(), u"done"_s);
    QCOMPARE(invoiceLines.last(), u"done"_s);

    // The rows as stored.
    std::map<qint32, QString> storedOrders;
    // The stored rows are read once into maps keyed by ID and by invoice number for the lookups
    // below.
    QueryResult orderRows = OpenQuery(holder, {u"SELECT OrderID, Comments FROM Orders"_s});
    for (orderRows.first(); !orderRows.eof(); orderRows.next())
        storedOrders.emplace(orderRows.field(u"OrderID"_s).asInteger(), orderRows.field(u"Comments"_s).asText());
    std::map<qint32, std::pair<qint32, QDateTime>> storedInvoices;
    QueryResult invoiceRows = OpenQuery(holder, {u"SELECT * FROM Invoices"_s});
    for (invoiceRows.first(); !invoiceRows.eof(); invoiceRows.next())
        storedInvoices.emplace(invoiceRows.field(u"Number"_s).asInteger(),
                               std::pair{invoiceRows.field(u"OrderID"_s).asInteger(),
                                         invoiceRows.field(u"Date"_s).asDateTime()});

    int ordersAdded = 0;
    std::set<qint32> orderIds;
    // Every line but the final "done".
    for (const QString &line : orderLines.first(orderLines.size() - 1)) {
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.value(0), u"order"_s);
        const qint32 id = parts.at(1).toInt();
        const int round = parts.at(2).toInt();
        // insert's .second is false for an ID already reported.
        QVERIFY2(orderIds.insert(id).second, "an order's identity was given twice");
        QCOMPARE(storedOrders[id], WorkstationRecords::label(u"copy"_s, round));
        const QList<OrderLineFields> lines = orders.DatabaseReadOrderDetails(id);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().description, WorkstationRecords::label(u"copy"_s, round));
        ++ordersAdded;
    }
    // Stored orders are the five made before plus every one the copy reported, so none was added
    // unreported.
    QCOMPARE(int(storedOrders.size()), invoicedOrders + ordersAdded);

    int invoicesIssued = 0;
    int priceListsSaved = 0;
    const QDateTime firstDate = WallClockDateTime(QDate(2024, 5, 6), QTime(8, 0));
    for (const QString &line : invoiceLines.first(invoiceLines.size() - 1)) {
        const QStringList parts = line.split(u' ');
        // Price-list saves are only counted; their content is checked once through the Items row
        // count.
        if (parts.value(0) == u"pricelist") {
            ++priceListsSaved;
            continue;
        }
        QCOMPARE(parts.value(0), u"invoice"_s);
        const qint32 number = parts.at(1).toInt();
        const qint32 orderId = parts.at(2).toInt();
        const int round = parts.at(3).toInt();
        QVERIFY2(storedInvoices.count(number) == 1, qPrintable(line));
        QCOMPARE(storedInvoices[number].first, orderId);
        // An invoice of round r is dated r seconds after the first date: round 3 gives 08:00:03.
        QCOMPARE(storedInvoices[number].second, firstDate.addSecs(round));
        ++invoicesIssued;
    }
    // Each reported invoice was found, and no stored invoice is left over that the copy did not
    // report.
    QCOMPARE(int(storedInvoices.size()), invoicesIssued);
    // Items holds exactly one price list's rows, however many lists were saved.
    QCOMPARE(OpenQuery(holder, {u"SELECT * FROM Items"_s}).rowCount(), priceListItems);

    const int invoiceCopyWrites = invoicesIssued + priceListsSaved;
    qInfo("in %d s: %d orders with lines added; %d invoices issued and %d price lists of %d items saved",
          CopiesRunSeconds, ordersAdded, invoicesIssued, priceListsSaved, priceListItems);
    QVERIFY2(ordersAdded > 0 && invoicesIssued > 0 && priceListsSaved > 0, "a copy did no work");
    // Neither copy may have fewer than a third of the other's writes: 40 orders pass against up to
    // 120 invoice-side writes, but not against 121.
    QVERIFY2(3 * ordersAdded >= invoiceCopyWrites, "the copy adding orders got less than a third of the turns");
    QVERIFY2(3 * invoiceCopyWrites >= ordersAdded, "the copy issuing invoices got less than a third of the turns");
}

KALVORA_TEST_MAIN(TestProgramCopies)
#include "tst_ProgramCopies.moc"
