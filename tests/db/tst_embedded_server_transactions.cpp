/*
 * Tests how the embedded server handles units of work, isolation between connections, DROP
 * DATABASE and each connection's own identity values. Each test makes a fresh ServerTestDatabase
 * on the shared m_server and drives it with batches of statement lines. It checks the outcome
 * through the test's own connection, through a second connection from otherConnection, or by
 * reopening handles. The helpers in the anonymous namespace turn each outcome into a row count, a
 * list of unit names or an error text, so every test compares plain values. Tests that depend on
 * the embedded server's own files, handles and locks are skipped when built for the networked
 * server.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "db/server/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Units of work on the embedded server: transactions of a connection, their
// isolation from the other connections of the program, DROP DATABASE and the
// identity of the connection's own inserts.
class TestEmbeddedServerTransactions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts m_server once for the whole class; a failed QVERIFY2 here stops every test that
    // follows, and the failure text is the error the start reported.
    void initTestCase();

    void workIsKeptByCommitAndUndoneByRollback_data();
    void workIsKeptByCommitAndUndoneByRollback();
    void identityNumbersAreNotGivenAgainAfterARollback();
    void nestedTransactionsCommitOnlyAtTheOutermost();
    void transactionStatementForms_data();
    void transactionStatementForms();
    void endingTheConnectionRollsBack_data();
    void endingTheConnectionRollsBack();
    void anotherConnectionSeesOnlyCommittedWork();
    void conflictingWriteFailsAtOnceAndLeavesTheTransactionOpen();
    void failingStatementLeavesNoPartOfItself_data();
    void failingStatementLeavesNoPartOfItself();
    void transactionOverTwoDatabases_data();
    void transactionOverTwoDatabases();
    void databaseStatementsAreRefusedInATransaction();

    void dropDatabaseRemovesEntryAndFiles_data();
    void dropDatabaseRemovesEntryAndFiles();
    void dropDatabaseErrors_data();
    void dropDatabaseErrors();

    void identityOfTheConnectionsOwnInsertPerTable();

private:
    // A second connection of the same program copy, in the database.
    std::unique_ptr<DatabaseConnection> otherConnection(const ServerTestDatabase &db);
    // Shared by every test: each ServerTestDatabase and each connection from otherConnection is
    // made on it.
    ServerUnderTest m_server;
};

namespace {

// Single-statement batches for db.run; each one changes the transaction depth of the connection
// that runs it by one.
const QStringList begin{u"BEGIN TRANSACTION"_s};
const QStringList commit{u"COMMIT TRANSACTION"_s};
const QStringList rollback{u"ROLLBACK TRANSACTION"_s};

// The two lines form one INSERT whose value is a national text literal; callers either pass the
// list to run or join it with CRLF into one batch.
QStringList insertUnit(const QString &unit)
{
    return {u"INSERT INTO Units"_s, u"(Unit) VALUES (N'"_s + unit + u"')"_s};
}

// Returns the message of a DatabaseError, or an empty string when the batch succeeds, so success
// is checked by comparing with QString(); other exception types pass through.
[[maybe_unused]] QString errorOf(DatabaseConnection &connection, const QString &batch, const Parameters &parameters = {})
{
    try {
        connection.execute(batch, parameters);
    } catch (const DatabaseError &error) {
        return error.message();
    }
    return {};
}

// The rows of a table, or -1 when the table does not exist.
int rowsOrMissing(DatabaseConnection &connection, const QString &database, const QString &table)
{
    try {
        // The USE prefix makes the count independent of which database the connection was last
        // switched to; the count is the size of the returned row list.
        return int(connection.execute(u"USE "_s + database + u";\r\nSELECT * FROM \""_s + table + u"\""_s, {}).rows.size());
    } catch (const DatabaseError &error) {
        // Only this exact message means the table is absent; any other error is rethrown so the
        // test fails on it.
        if (error.message() == u"Invalid object name '"_s + table + u"'."_s)
            return -1;
        throw;
    }
}

// Ordered by ID, which is the order of insertion, so the list shows both the content and the order
// rows were added in.
QStringList units(ServerTestDatabase &db)
{
    QStringList values;
    for (const QVariant &value : columnValues(db.run({u"SELECT * FROM Units ORDER BY ID"_s}), u"Unit"_s))
        values.append(value.toString());
    return values;
}

// Compared with startsWith, since the full message can carry more text after this prefix.
const QString lockError = u"Lock request time out period exceeded."_s;

} // namespace

void TestEmbeddedServerTransactions::initTestCase()
{
    QString error;
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
}

// The new connection is switched to db's database once, so later statements on it without a USE
// reach that database; the caller owns it and it ends when the pointer goes out of scope.
std::unique_ptr<DatabaseConnection> TestEmbeddedServerTransactions::otherConnection(const ServerTestDatabase &db)
{
    auto connection = NewConnection(m_server);
    connection->execute(u"USE "_s + db.name + u";"_s, {});
    return connection;
}

// Each case becomes two rows, one ending in commit and one in rollback: six cases give twelve
// rows.
void TestEmbeddedServerTransactions::workIsKeptByCommitAndUndoneByRollback_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("work");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rowsBefore"); // -1: no such table
    QTest::addColumn<int>("rowsAfterWork");
    QTest::addColumn<bool>("commits");

    const QStringList none;
    // The same lines serve as the work of the create cases and as the setup of the drop case.
    const QStringList createLines = SchemaStatements::createOrderDetails(7);
    struct Case {
        const char *name;
        QStringList before;
        QStringList work;
        QString table;
        int rowsBefore;
        int rowsAfterWork;
    };
    // In "update" the UPDATE renames the row to box, so the following DELETE of piece matches
    // nothing and one row remains after the work.
    const QList<Case> cases{
        {"insert", none, insertUnit(u"piece"_s), u"Units"_s, 0, 1},
        {"update", insertUnit(u"piece"_s), {u"UPDATE Units SET Unit = N'box' WHERE Unit = N'piece'"_s,
                                            u"DELETE FROM Units WHERE Unit = N'piece'"_s}, u"Units"_s, 1, 1},
        {"delete", insertUnit(u"piece"_s), {u"DELETE FROM Units"_s}, u"Units"_s, 1, 0},
        {"create table", none, createLines, u"OrderDetails7"_s, -1, 0},
        {"create table and fill it", none,
         createLines + QStringList{u"INSERT INTO \"OrderDetails7\" (Type, Description, Quantity, Price, VAT) VALUES ('1', 'Print', 2, 1.5, 27)"_s},
         u"OrderDetails7"_s, -1, 1},
        {"drop table", createLines, {u"DROP TABLE \"OrderDetails7\""_s}, u"OrderDetails7"_s, 0, -1},
    };
    for (const Case &c : cases) {
        for (const bool commits : {true, false}) {
            QTest::addRow("%s, %s", c.name, commits ? "commit" : "rollback")
                << c.before << c.work << c.table << c.rowsBefore << c.rowsAfterWork << commits;
        }
    }
}

// Checks the state before, inside and after a transaction, from the owning connection and from a
// second one.
void TestEmbeddedServerTransactions::workIsKeptByCommitAndUndoneByRollback()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, work);
    QFETCH(QString, table);
    QFETCH(int, rowsBefore);
    QFETCH(int, rowsAfterWork);
    QFETCH(bool, commits);
    ServerTestDatabase db(m_server);
    if (!before.isEmpty())
        db.run(before);
    // Confirms the setup reached the expected starting state, so a later mismatch points at the
    // transaction and not at the setup.
    QCOMPARE(rowsOrMissing(db.connection, db.name, table), rowsBefore);

    db.run(begin);
    db.run(work); // a batch of its own: the transaction spans batches
    // BEGIN ran in an earlier batch, so a depth of one here shows the transaction survives across
    // batches.
    QCOMPARE(db.connection.transactionCount(), 1);
    // The owning connection reads its own uncommitted work.
    QCOMPARE(rowsOrMissing(db.connection, db.name, table), rowsAfterWork);
    auto other = otherConnection(db);
    // A networked server keeps a table dropped in an open transaction locked
    // until the transaction ends (SQL Server does too): a reader would wait.
    const bool readerWaits = TestingOnPostgres && rowsAfterWork < 0;
    // The second connection must still see the committed state, that is the count before the work.
    if (!readerWaits)
        QCOMPARE(rowsOrMissing(*other, db.name, table), rowsBefore);

    db.run(commits ? commit : rollback);
    QCOMPARE(db.connection.transactionCount(), 0);
    // A commit keeps the work and a rollback restores the count from before it.
    const int expected = commits ? rowsAfterWork : rowsBefore;
    QCOMPARE(rowsOrMissing(db.connection, db.name, table), expected);
    QCOMPARE(rowsOrMissing(*other, db.name, table), expected);
    // What a fresh handle reads from the file is the same.
    CloseIdleConnections(m_server);
    QCOMPARE(rowsOrMissing(*other, db.name, table), expected);
}

// Units gets IDs 1 for kept, 2 and 3 for the undone rows and 4 for next; Customers gets 1 inside
// the rollback and 2 afterwards.
void TestEmbeddedServerTransactions::identityNumbersAreNotGivenAgainAfterARollback()
{
    ServerTestDatabase db(m_server);
    db.run(insertUnit(u"kept"_s));
    QCOMPARE(db.connection.lastIdentity(u"Units"_s), 1);
    db.run(begin);
    db.run(insertUnit(u"undone 1"_s));
    db.run(insertUnit(u"undone 2"_s));
    db.run({u"INSERT INTO Customers (Name) VALUES (N'first ever')"_s}); // the table's first identity
    QCOMPARE(db.connection.lastIdentity(u"Units"_s), 3);
    QCOMPARE(db.connection.lastIdentity(u"Customers"_s), 1);
    db.run(rollback);
    // The undone rows do not count as this connection's inserts any more...
    QCOMPARE(db.connection.lastIdentity(u"Units"_s), 1);
    QCOMPARE(db.connection.lastIdentity(u"Customers"_s), 0);
    // Without a table name the last identity covers every table; after the rollback the only
    // insert still counted is kept, with 1.
    QCOMPARE(db.connection.lastIdentity(), 1);
    // ...and their numbers are not given again, as SQL Server does: an order's
    // folder, for example, may carry a number already.
    db.run(insertUnit(u"next"_s));
    db.run({u"INSERT INTO Customers (Name) VALUES (N'next')"_s});
    // IDs come back as 64-bit integers, so the expected list must hold qint64 values to compare
    // equal.
    QCOMPARE(columnValues(db.run({u"SELECT * FROM Units ORDER BY ID"_s}), u"ID"_s),
             (QList<QVariant>{QVariant(qint64(1)), QVariant(qint64(4))}));
    QCOMPARE(db.connection.lastIdentity(u"Units"_s), 4);
    QCOMPARE(db.connection.lastIdentity(u"Customers"_s), 2);
}

// Two BEGINs give depth two; only the COMMIT that brings the depth to zero makes the row visible
// to the other connection.
void TestEmbeddedServerTransactions::nestedTransactionsCommitOnlyAtTheOutermost()
{
    ServerTestDatabase db(m_server);
    auto other = otherConnection(db);
    db.run({u"BEGIN TRAN Outer1"_s, u"BEGIN TRANSACTION"_s});
    QCOMPARE(db.connection.transactionCount(), 2);
    db.run(insertUnit(u"nested"_s));
    db.run({u"COMMIT TRAN"_s});
    QCOMPARE(db.connection.transactionCount(), 1);
    QCOMPARE(rowsOrMissing(*other, db.name, u"Units"_s), 0); // the inner commit made nothing durable
    db.run({u"COMMIT"_s});
    QCOMPARE(db.connection.transactionCount(), 0);
    QCOMPARE(rowsOrMissing(*other, db.name, u"Units"_s), 1);

    // A rollback at any depth undoes everything and ends the transaction.
    db.run({u"BEGIN TRAN"_s, u"BEGIN TRAN"_s, u"BEGIN TRAN"_s});
    db.run(insertUnit(u"undone"_s));
    db.run({u"ROLLBACK"_s});
    QCOMPARE(db.connection.transactionCount(), 0);
    QCOMPARE(units(db), QStringList{u"nested"_s});
    // With no transaction left, a further COMMIT is an error.
    QCOMPARE(db.errorOf({u"COMMIT"_s}), u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s);
}

// count is the transaction depth left after the batch; when it is above zero the test rolls back
// before reading the units.
void TestEmbeddedServerTransactions::transactionStatementForms_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("unitsAfter"); // after a rollback of what is left open
    const QString noBeginForCommit = u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s;
    const QString noBeginForRollback = u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."_s;
    const QStringList none;
    const QStringList seeded{u"seeded"_s};
    // Every statement in the batch is preceded by a DELETE, so none as the final units shows the
    // batch ran up to the failing COMMIT or ROLLBACK.
    QTest::newRow("COMMIT alone") << QStringList{u"COMMIT"_s} << noBeginForCommit << 0 << none;
    QTest::newRow("COMMIT TRANSACTION") << QStringList{u"COMMIT TRANSACTION"_s} << noBeginForCommit << 0 << none;
    QTest::newRow("COMMIT WORK") << QStringList{u"COMMIT WORK"_s} << noBeginForCommit << 0 << none;
    QTest::newRow("COMMIT TRAN name") << QStringList{u"COMMIT TRAN Work1;"_s} << noBeginForCommit << 0 << none;
    QTest::newRow("ROLLBACK alone") << QStringList{u"ROLLBACK"_s} << noBeginForRollback << 0 << none;
    QTest::newRow("ROLLBACK TRANSACTION") << QStringList{u"ROLLBACK TRANSACTION"_s} << noBeginForRollback << 0 << none;
    QTest::newRow("ROLLBACK WORK") << QStringList{u"rollback work"_s} << noBeginForRollback << 0 << none;
    QTest::newRow("begin and commit in one batch")
        << QStringList{u"BEGIN TRANSACTION"_s, u"INSERT INTO Units (Unit) VALUES ('a')"_s, u"COMMIT TRANSACTION"_s}
        << QString() << 0 << QStringList{u"a"_s};
    // Two statements on one line separated by a semicolon, with a bracketed name that contains a
    // space.
    QTest::newRow("named, on one line") << QStringList{u"BEGIN TRAN [Save 1]; COMMIT TRAN [Save 1]"_s} << QString() << 0
                                        << none;
    // Depth two is left open; the DELETE ran before the BEGIN and is kept, and the insert is
    // undone by the test's rollback, so no units remain.
    QTest::newRow("left open at the end of the batch")
        << QStringList{u"BEGIN TRAN"_s, u"BEGIN TRANSACTION T2"_s, u"INSERT INTO Units (Unit) VALUES ('a')"_s}
        << QString() << 2 << none;
    QTest::newRow("rollback of the transaction's name")
        << QStringList{u"BEGIN TRAN T1"_s, u"INSERT INTO Units (Unit) VALUES ('a')"_s, u"ROLLBACK TRAN T1"_s}
        << QString() << 0 << none;
    // A rollback naming an unknown transaction fails and leaves the depth at one; the test's own
    // rollback then ends it.
    QTest::newRow("rollback of another name")
        << QStringList{u"BEGIN TRAN T1"_s, u"ROLLBACK TRAN T2"_s}
        << u"Cannot roll back T2. No transaction or savepoint of that name was found."_s << 1 << none;
    // A malformed transaction statement stops the whole batch before it runs.
    QTest::newRow("BEGIN alone") << QStringList{u"BEGIN"_s} << u"Incorrect syntax near the keyword 'BEGIN'."_s << 0
                                 << seeded;
    QTest::newRow("two names") << QStringList{u"BEGIN TRAN a b"_s} << u"Incorrect syntax near 'b'."_s << 0 << seeded;
    QTest::newRow("name after WORK") << QStringList{u"COMMIT WORK w"_s} << u"Incorrect syntax near 'w'."_s << 0
                                     << seeded;
    // The name is 36 characters; the message quotes its first 32, the stated maximum.
    QTest::newRow("long name")
        << QStringList{u"BEGIN TRAN abcdefghijklmnopqrstuvwxyz0123456789"_s}
        << u"The identifier that starts with 'abcdefghijklmnopqrstuvwxyz012345' is too long. Maximum length is 32."_s
        << 0 << seeded;
}

// Each row starts from one seeded unit, so whether the leading DELETE ran shows in the final list.
void TestEmbeddedServerTransactions::transactionStatementForms()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    QFETCH(int, count);
    QFETCH(QStringList, unitsAfter);
    ServerTestDatabase db(m_server);
    db.run(insertUnit(u"seeded"_s));
    // The DELETE before the transaction statements shows whether the batch ran.
    QCOMPARE(db.errorOf(QStringList{u"DELETE FROM Units"_s} + lines), error);
    QCOMPARE(db.connection.transactionCount(), count);
    // Rolls back any transaction left open, so the read below sees only the committed state.
    if (count > 0)
        db.run(rollback);
    QCOMPARE(units(db), unitsAfter);
}

// Four ways for the connection holding an open transaction to end; each must undo that
// transaction.
void TestEmbeddedServerTransactions::endingTheConnectionRollsBack_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("close") << u"close"_s;
    QTest::newRow("open again") << u"open again"_s;
    QTest::newRow("destroy the connection") << u"destroy"_s;
    QTest::newRow("destroy the server") << u"destroy server"_s;
}

// The connection here uses its own EmbeddedServer, so destroying that server does not touch
// m_server.
void TestEmbeddedServerTransactions::endingTheConnectionRollsBack()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, handles and locks.");
#else
    QFETCH(QString, ending);
    ServerTestDatabase db(m_server);
    db.run(insertUnit(u"kept"_s));
    auto server = std::make_unique<EmbeddedServer>();
    auto connection = std::make_unique<ServerConnection>(*server);
    connection->open(ServerTestDatabase::defaultConnectionString());
    const QString use = u"USE "_s + db.name + u";\r\n"_s;
    // Each batch carries a USE because this connection was opened with the default connection
    // string; the DELETE of kept is part of the transaction and must be undone.
    connection->execute(use + u"BEGIN TRANSACTION"_s, {});
    connection->execute(use + insertUnit(u"undone"_s).join(u"\r\n"_s), {});
    connection->execute(use + u"DELETE FROM Units WHERE Unit = N'kept'"_s, {});

    if (ending == u"close") {
        connection->close();
    } else if (ending == u"open again") {
        // Opening a connection that is already open ends its earlier transaction.
        connection->open(ServerTestDatabase::defaultConnectionString());
    } else if (ending == u"destroy") {
        connection.reset();
    } else {
        // The server goes first while the connection lives on; the connection must then report
        // closed, depth zero and refuse statements.
        server.reset();
        QVERIFY(!connection->isOpen());
        QCOMPARE(connection->transactionCount(), 0);
        QCOMPARE(errorOf(*connection, use + u"SELECT * FROM Units"_s), u"The connection is not open."_s);
    }
    // After destroy the pointer is null, so only the other endings check the depth.
    if (connection)
        QCOMPARE(connection->transactionCount(), 0);
    QCOMPARE(units(db), QStringList{u"kept"_s});
    // No lock is left behind.
    db.run(insertUnit(u"after"_s));
    QCOMPARE(units(db), (QStringList{u"kept"_s, u"after"_s}));
#endif
}

// One connection changes rows inside an open transaction while another reads them.
void TestEmbeddedServerTransactions::anotherConnectionSeesOnlyCommittedWork()
{
    ServerTestDatabase db(m_server);
    db.run(insertUnit(u"committed"_s));
    auto other = otherConnection(db);
    db.run(begin);
    db.run({u"UPDATE Units SET Unit = N'changed'"_s});
    db.run(insertUnit(u"new"_s));
    const QString use = u"USE "_s + db.name + u";\r\n"_s;
    // Read by the other connection, outside and inside a transaction of its own.
    QCOMPARE(columnValues(other->execute(use + u"SELECT * FROM Units"_s, {}), u"Unit"_s), QList<QVariant>{u"committed"_s});
    other->execute(use + u"BEGIN TRAN"_s, {});
    QCOMPARE(columnValues(other->execute(use + u"SELECT * FROM Units"_s, {}), u"Unit"_s), QList<QVariant>{u"committed"_s});
    other->execute(use + u"COMMIT"_s, {});
    // The transaction itself reads its own work.
    QCOMPARE(units(db), (QStringList{u"changed"_s, u"new"_s}));
    db.run(commit);
    // After the commit the second connection sees the changed row and the new one, in ID order.
    QCOMPARE(columnValues(other->execute(use + u"SELECT * FROM Units ORDER BY ID"_s, {}), u"Unit"_s),
             (QList<QVariant>{u"changed"_s, u"new"_s}));
}

// A write by a second connection while the first holds an uncommitted insert.
void TestEmbeddedServerTransactions::conflictingWriteFailsAtOnceAndLeavesTheTransactionOpen()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, handles and locks.");
#else
    ServerTestDatabase db(m_server);
    db.run(insertUnit(u"committed"_s));
    auto other = otherConnection(db);
    const QString use = u"USE "_s + db.name + u";\r\n"_s;
    db.run(begin);
    db.run(insertUnit(u"uncommitted"_s));

    // Outside a transaction, and in one of its own, the other connection's
    // write fails at once: waiting cannot help in one thread.
    for (const bool inTransaction : {false, true}) {
        // The second pass starts the second connection's own transaction, which the failing insert
        // must not end.
        if (inTransaction)
            other->execute(use + u"BEGIN TRANSACTION"_s, {});
        QElapsedTimer timer;
        timer.start();
        const QString error = errorOf(*other, use + u"INSERT INTO Units (Unit) VALUES (N'other')"_s);
        QVERIFY2(error.startsWith(lockError), qPrintable(error));
        // The failure has to come before half the busy timeout, showing the write did not wait for
        // the lock.
        QVERIFY2(timer.elapsed() < SqliteDatabase::BusyTimeoutMs / 2, "the write waited for the busy timeout");
        QCOMPARE(other->transactionCount(), inTransaction ? 1 : 0);
    }
    // Ends the second connection's transaction opened in the second pass.
    other->execute(use + u"ROLLBACK"_s, {});
    // The holder's transaction is untouched and still open.
    QCOMPARE(db.connection.transactionCount(), 1);
    db.run(commit);
    // Once the holder commits, the same write by the second connection succeeds and comes last in
    // ID order.
    other->execute(use + u"INSERT INTO Units (Unit) VALUES (N'other')"_s, {});
    QCOMPARE(units(db), (QStringList{u"committed"_s, u"uncommitted"_s, u"other"_s}));
#endif
}

void TestEmbeddedServerTransactions::failingStatementLeavesNoPartOfItself_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("in a transaction") << true;
    QTest::newRow("outside a transaction") << false;
}

// Two failing statements, inside or outside a transaction, must each leave nothing of their work
// behind.
void TestEmbeddedServerTransactions::failingStatementLeavesNoPartOfItself()
{
    QFETCH(bool, inTransaction);
    ServerTestDatabase db(m_server);
    db.run(SchemaStatements::createOrderDetails(1));
    if (inTransaction)
        db.run(begin);
    db.run(insertUnit(u"a"_s));
    // A statement of several rows whose second row fails.
    const QString duplicate = db.errorOf({u"INSERT INTO Units (Unit) VALUES (N'b'), (N'A')"_s});
    QVERIFY2(duplicate.startsWith(u"Violation of UNIQUE KEY constraint"_s), qPrintable(duplicate));
    // A drop of two tables whose second is missing.
    QCOMPARE(db.errorOf({u"DROP TABLE \"OrderDetails1\", \"OrderDetails99\""_s}),
             u"Cannot drop the table 'OrderDetails99', because it does not exist or you do not have permission."_s);
    // Failing statements do not end an open transaction.
    QCOMPARE(db.connection.transactionCount(), inTransaction ? 1 : 0);
    QCOMPARE(rowsOrMissing(db.connection, db.name, u"OrderDetails1"_s), 0);
    QCOMPARE(units(db), QStringList{u"a"_s});
    // After the commit the same state holds, so nothing of the failed statements was only pending.
    if (inTransaction)
        db.run(commit);
    QCOMPARE(units(db), QStringList{u"a"_s});
    QCOMPARE(rowsOrMissing(db.connection, db.name, u"OrderDetails1"_s), 0);
}

void TestEmbeddedServerTransactions::transactionOverTwoDatabases_data()
{
    QTest::addColumn<bool>("commits");
    QTest::newRow("commit") << true;
    QTest::newRow("rollback") << false;
}

// One connection starts a transaction in the first database and writes in both; ending it while
// switched to the second database ends it for both.
void TestEmbeddedServerTransactions::transactionOverTwoDatabases()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, handles and locks.");
#else
    QFETCH(bool, commits);
    ServerTestDatabase first(m_server);
    ServerTestDatabase second(m_server);
    DatabaseConnection &connection = first.connection;
    connection.execute(u"USE "_s + first.name + u";\r\nBEGIN TRANSACTION"_s, {});
    connection.execute(u"USE "_s + first.name + u";\r\n"_s + insertUnit(u"one"_s).join(u"\r\n"_s), {});
    connection.execute(u"USE "_s + second.name + u";\r\n"_s + insertUnit(u"two"_s).join(u"\r\n"_s), {});
    // rowCount reads through the second database's own connection, which does not see the
    // uncommitted insert.
    QCOMPARE(second.rowCount(u"Units"_s), 0); // the other connection of the second database
    connection.execute(u"USE "_s + second.name + u";\r\n"_s + (commits ? u"COMMIT"_s : u"ROLLBACK"_s), {});
    QCOMPARE(connection.transactionCount(), 0);
    // The second database's connection reads the first database through a USE: one row only after
    // a commit.
    QCOMPARE(rowsOrMissing(second.connection, first.name, u"Units"_s), commits ? 1 : 0);
    QCOMPARE(second.rowCount(u"Units"_s), commits ? 1 : 0);
    // Both files are free again.
    second.run(insertUnit(u"later"_s));
    first.run(insertUnit(u"later"_s));
#endif
}

// CREATE DATABASE and DROP DATABASE fail inside a transaction, touch no file and leave the
// transaction open.
void TestEmbeddedServerTransactions::databaseStatementsAreRefusedInATransaction()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, handles and locks.");
#else
    ServerTestDatabase db(m_server);
    const QString otherFile = ServerTestDatabase::dataFolder() + u"/refused.mdf"_s;
    db.run(begin);
    db.run(insertUnit(u"pending"_s));
    QCOMPARE(db.errorOf(SchemaStatements::createDatabase(u"Refused"_s, otherFile, 5)),
             u"CREATE DATABASE statement not allowed within multi-statement transaction."_s);
    QVERIFY(!QFile::exists(otherFile));
    QCOMPARE(db.errorOf({u"DROP DATABASE \""_s + db.name + u"\""_s}),
             u"DROP DATABASE statement not allowed within multi-statement transaction."_s);
    QVERIFY(QFile::exists(db.fileName()));
    QCOMPARE(db.connection.transactionCount(), 1);
    db.run(commit);
    QCOMPARE(units(db), QStringList{u"pending"_s});
#endif
}

// The upper-case placeholder NAME and the lower-case name are replaced by the database name as it
// is and in lower case, testing quoting, letter case, brackets and a leading comment.
void TestEmbeddedServerTransactions::dropDatabaseRemovesEntryAndFiles_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("quoted") << u"DROP DATABASE \"NAME\""_s;
    QTest::newRow("plain, other case") << u"drop database name"_s;
    QTest::newRow("bracketed, after a comment") << u"/* gone */ DROP DATABASE [NAME];"_s;
}

void TestEmbeddedServerTransactions::dropDatabaseRemovesEntryAndFiles()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, handles and locks.");
#else
    QFETCH(QString, form);
    // Held by pointer so it can be destroyed early; the database and its file stay, as the USE
    // below shows.
    auto db = std::make_unique<ServerTestDatabase>(m_server);
    db->run(insertUnit(u"old"_s));
    const QString name = db->name;
    const QString file = db->fileName();
    QVERIFY(QFile::exists(file));
    db.reset();

    ServerConnection connection(m_server);
    connection.open(ServerTestDatabase::defaultConnectionString());
    connection.execute(u"USE "_s + name + u";\r\nSELECT * FROM Units"_s, {}); // pooled handles are open
    // The drop runs while switched to master; form is a local copy, so replacing in it changes no
    // other row's data.
    connection.execute(u"USE master;\r\n"_s + form.replace(u"NAME"_s, name).replace(u"name"_s, name.toLower()), {});
    // The main file and the write-ahead log and shared-memory files beside it must all be gone.
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QVERIFY2(!QFile::exists(file + suffix), qPrintable(file + suffix));
    QCOMPARE(errorOf(connection, u"USE "_s + name + u";"_s),
             u"Database '"_s + name + u"' does not exist. Make sure that the name is entered correctly."_s);

    // The name and the file can be used again.
    connection.execute(SchemaStatements::createDatabase(name, file, 5).join(u"\r\n"_s), {});
    connection.execute(u"USE "_s + name + u";\r\n"_s + SchemaStatements::createTable(SchemaStatements::databaseDetailsTable()).join(u"\r\n"_s), {});
    QCOMPARE(connection.execute(u"USE "_s + name + u";\r\nSELECT * FROM DatabaseDetails"_s, {}).rows.size(), 0);
    QCOMPARE(errorOf(connection, u"USE "_s + name + u";\r\nSELECT * FROM Units"_s), u"Invalid object name 'Units'."_s);
#endif
}

// Each situation has an expected message; a %1 in it is replaced by the test database's name
// before comparing.
void TestEmbeddedServerTransactions::dropDatabaseErrors_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << u"missing"_s
                             << u"Cannot drop the database 'NoSuchDb', because it does not exist or you do not have permission."_s;
    QTest::newRow("used by this connection") << u"used here"_s
                                             << u"Cannot drop database \"%1\" because it is currently in use."_s;
    QTest::newRow("in another connection's transaction") << u"other transaction"_s
                                                         << u"Cannot drop database \"%1\" because it is currently in use."_s;
    QTest::newRow("system database") << u"master"_s << u"Cannot drop the database 'master' because it is a system database."_s;
    QTest::newRow("no name") << u"no name"_s << u"Incorrect syntax near the keyword 'DATABASE'."_s;
}

void TestEmbeddedServerTransactions::dropDatabaseErrors()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, handles and locks.");
#else
    QFETCH(QString, situation);
    QFETCH(QString, error);
    ServerTestDatabase db(m_server);
    db.run(insertUnit(u"kept"_s));
    ServerConnection dropping(m_server);
    dropping.open(ServerTestDatabase::defaultConnectionString());
    // The plain drop from a connection not switched to the database; the branches below change it
    // per situation.
    QString batch = u"DROP DATABASE "_s + db.name;
    if (situation == u"missing")
        batch = u"DROP DATABASE NoSuchDb"_s;
    else if (situation == u"used here")
        batch = u"USE "_s + db.name + u";\r\n"_s + batch;
    else if (situation == u"master")
        batch = u"DROP DATABASE master"_s;
    else if (situation == u"no name")
        batch = u"DROP DATABASE"_s;
    else
        db.run(begin);
    QCOMPARE(errorOf(dropping, batch), QString(error).replace(u"%1"_s, db.name));
    // Ends db's transaction so the reads below see its data.
    if (situation == u"other transaction")
        db.run(commit);
    // Every refused drop leaves the file and its one row in place.
    QVERIFY(QFile::exists(db.fileName()));
    QCOMPARE(units(db), QStringList{u"kept"_s});
#endif
}

// db inserts invoices 1 and 3 and the second connection invoice 2 and unit 1; each connection
// reports only its own last insert per table.
void TestEmbeddedServerTransactions::identityOfTheConnectionsOwnInsertPerTable()
{
    ServerTestDatabase db(m_server);
    auto other = otherConnection(db);
    const QString use = u"USE "_s + db.name + u";\r\n"_s;
    // Two holders invoice one order on the same day: equal rows.
    const QString invoice = u"INSERT INTO Invoices\r\n(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, :StornoInvoiceNo)"_s;
    const Parameters values{Parameter::integer(u"OrderID"_s, 7),
                            Parameter::dateTime(u"InvoiceDate"_s, QDateTime(QDate(2024, 6, 3), QTime(0, 0))),
                            Parameter::wideString(u"InvoiceType"_s, u"Normal"_s), Parameter::integer(u"StornoInvoiceNo"_s, 0)};
    QCOMPARE(db.connection.lastIdentity(u"Invoices"_s), 0);
    db.connection.execute(use + invoice, values);
    other->execute(use + invoice, values);
    db.connection.execute(use + invoice, values);
    other->execute(use + u"INSERT INTO Units (Unit) VALUES (N'piece')"_s, {});
    QCOMPARE(db.connection.lastIdentity(u"Invoices"_s), 3);
    // The table name is matched regardless of letter case.
    QCOMPARE(db.connection.lastIdentity(u"INVOICES"_s), 3);
    QCOMPARE(other->lastIdentity(u"invoices"_s), 2);
    QCOMPARE(other->lastIdentity(u"Units"_s), 1);
    QCOMPARE(db.connection.lastIdentity(u"Units"_s), 0);
    // The second connection's last insert of all was the unit, so this gives 1, not its invoice
    // number 2.
    QCOMPARE(other->lastIdentity(), 1); // the last insert of any table
    // Known after the connection was closed and opened again, as a holder does
    // between its operations; a quoted or qualified name is the same table.
    db.connection.close();
    db.connection.open(ConnectionStringOf(m_server));
    QCOMPARE(db.connection.lastIdentity(u"Invoices"_s), 3);
    db.connection.execute(use + u"INSERT INTO dbo.\"Invoices\" (OrderID, Date) VALUES (8, :D)"_s,
                          {Parameter::dateTime(u"D"_s, QDateTime::currentDateTime())});
    QCOMPARE(db.connection.lastIdentity(u"Invoices"_s), 4);
}

KALVORA_TEST_GUILESS_MAIN(TestEmbeddedServerTransactions)
#include "tst_embedded_server_transactions.moc"
