/*
 * Runs the database access layer against a test server: a DatabaseHolder reads the shared
 * ProgramSettings at each operation, a DatabaseFrame groups several statements on one holder, and
 * OpenQuery, ExecuteStatement, FindInsertedIdentity and TestConnection each take a holder and run
 * one operation on it. A BusyCounter that lives as long as the test object counts how often the
 * busy indicator is raised and how deep it currently is. Tests use it, together with
 * holder.isIdle(), to check that each operation, whether it succeeds or fails, raises the
 * indicator once and leaves nothing open. initTestCase creates the AccessDb database and its
 * tables once. init restores the database name, connection string and default locale before every
 * test, because several tests change them. Query results are read through QueryResult fields by
 * name, and the tests check every value type, nulls, and locale-dependent text.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts the busy indicator's levels while a test runs.
class BusyCounter {
public:
    // Installs two callbacks. The first raises both depth and shown; the second lowers only depth.
    // They capture this, so they may only run while the counter exists.
    BusyCounter()
    {
        DatabaseBusyIndicator::install({[this] { ++depth, ++shown; }, [this] { --depth; }});
    }
    // Installing an empty pair replaces the callbacks that capture this, so none of them is left
    // pointing at a destroyed counter.
    ~BusyCounter() { DatabaseBusyIndicator::install({}); }
    // Current nesting of the indicator. It is zero when nothing shows, and every test expects it
    // back at zero after an operation.
    int depth = 0;
    // Total number of times the indicator was raised; it never goes down. Tests compare it before
    // and after one call to prove that the call raised it exactly once.
    int shown = 0;
};

} // namespace

// The frame of every database operation, reading results, the connection test.
class TestDatabaseAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void frameCleansUpOnEveryPath_data();
    void frameCleansUpOnEveryPath();
    void statementTextStartsWithTheUseLine();
    void emptyDatabaseNameFailsAtTheUseLine();
    void settingsAreReadAtTheMomentOfUse();
    void unknownParameterNameIsRefused();

    void rowCountIsKnownBeforeTheFirstRow();
    void fieldsReadByNameInEveryType();
    void fieldTextsFollowTheLocale_data();
    void fieldTextsFollowTheLocale();
    void nullFieldsReadAsEmpty();
    void unknownFieldNameIsAnError();
    void insertedIdentityIsTheHoldersOwnInsert();
    void insertedIdentityLookedUpWithoutOwnInsert();

    void testConnection_data();
    void testConnection();

private:
    // Creates the named database on the server and then builds the further tables inside it. It
    // uses m_settings, so the connection string must already be valid.
    void createDatabase(const QString &name);

    // The one settings object that every DatabaseHolder here reads. It is built from the computer
    // name and an empty second value, and init() resets the fields that tests change.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Constructed with the test object, so the busy callbacks stay installed for the whole run and
    // the counts build up across tests.
    BusyCounter m_busy;
};

// Must succeed before any test can run: the default instance has to exist, and the data folder
// must exist because createDatabase puts the database file there.
void TestDatabaseAccess::initTestCase()
{
    // If this check fails, initTestCase fails, and Qt Test then runs none of the tests of this
    // object.
    QVERIFY(EnsureDefaultInstance());
    QDir().mkpath(m_settings.dataFolder());
    createDatabase(u"AccessDb"_s);
}

void TestDatabaseAccess::init()
{
    // Runs before every test and every data row, undoing the database name, connection string and
    // locale that the previous test may have changed.
    m_settings.setDatabaseName(u"AccessDb"_s);
    m_settings.setConnectionString(ServerTestDatabase::defaultConnectionString());
    // fieldTextsFollowTheLocale sets the process-wide default locale. Resetting it to en_US keeps
    // the text that other tests read stable.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDatabaseAccess::createDatabase(const QString &name)
{
    DatabaseHolder holder(m_settings);
    // The frame is given the new database's name, so its execute calls put that name on their USE
    // line.
    DatabaseFrame frame(holder, name);
    // The database does not exist yet, so this statement is sent without a USE line, which would
    // fail. The file path is the data folder, then the name, then ".mdf"; for example AccessDb
    // becomes dataFolder() + "AccessDb.mdf".
    frame.executeWithoutUse(SchemaStatements::createDatabase(name, m_settings.dataFolder() + name + u".mdf"_s, 5));
    // Each of these runs through execute, which starts with USE for the new name, so the tables
    // land in the new database and not in the one named in the settings.
    for (const auto &table : SchemaStatements::furtherTables())
        frame.execute(SchemaStatements::createTable(table));
}

// Four rows, one for each way an operation can end: success, a server error in the statement,
// failure at the USE line, and failure while connecting. The error column holds the exact expected
// message, or an empty string for success.
void TestDatabaseAccess::frameCleansUpOnEveryPath_data()
{
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    const QString good = ServerTestDatabase::defaultConnectionString();
    QTest::newRow("success") << u"AccessDb"_s << good << QStringList{u"SELECT * FROM Units"_s} << QString();
    QTest::newRow("server error") << u"AccessDb"_s << good << QStringList{u"SELECT * FROM OrderDetails7"_s}
                                  << u"Invalid object name 'OrderDetails7'."_s;
    QTest::newRow("missing database") << u"Gone"_s << good << QStringList{u"SELECT * FROM Units"_s}
                                      << u"Database 'Gone' does not exist. Make sure that the name is entered correctly."_s;
    // An instance that cannot be reached makes the operation fail before any statement is sent.
    // The cleanup must still happen.
    QTest::newRow("unreachable instance") << u"AccessDb"_s << u"Data Source=.\\STOPPED"_s << QStringList{u"SELECT * FROM Units"_s}
                                          << u"SQL Server Network Interfaces: Error Locating Server/Instance Specified. There is no server instance \".\\STOPPED\" on this computer."_s;
}

void TestDatabaseAccess::frameCleansUpOnEveryPath()
{
    QFETCH(QString, databaseName);
    QFETCH(QString, connectionString);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    m_settings.setDatabaseName(databaseName);
    m_settings.setConnectionString(connectionString);
    // One holder serves both passes, so a failure in the first pass must leave it idle for the
    // second pass to run at all.
    DatabaseHolder holder(m_settings);
    // Each row is run once as a statement and once as a query, so both entry points are checked on
    // every path.
    for (bool open : {false, true}) {
        const int shownBefore = m_busy.shown;
        QString message;
        try {
            if (open)
                OpenQuery(holder, lines);
            else
                ExecuteStatement(holder, lines);
        } catch (const DatabaseError &e) {
            message = e.message();
        }
        // Whatever the outcome, the call must raise the indicator exactly once, lower it fully and
        // leave the holder idle.
        QCOMPARE(message, error);
        QCOMPARE(m_busy.shown, shownBefore + 1);
        QCOMPARE(m_busy.depth, 0);
        QVERIFY(holder.isIdle());
    }
    // The next operation connects again.
    m_settings.setDatabaseName(u"AccessDb"_s);
    // Only the settings change and the holder stays the same, so any state left by the failures
    // above would make this query fail.
    m_settings.setConnectionString(ServerTestDatabase::defaultConnectionString());
    OpenQuery(holder, {u"SELECT * FROM Units"_s});
    QVERIFY(holder.isIdle());
}

// The holder keeps the text it last sent. The first line of that text is "USE <database name>;",
// built from the settings, and the lines follow unchanged, with the :name placeholders still in
// place.
void TestDatabaseAccess::statementTextStartsWithTheUseLine()
{
    DatabaseHolder holder(m_settings);
    ExecuteStatement(holder, {u"DELETE FROM PaymentModes"_s, u"INSERT INTO PaymentModes"_s, u"(PaymentMode) VALUES (:PaymentMode)"_s},
                     {Parameter::wideString(u"PaymentMode"_s, u"Cash"_s)});
    QCOMPARE(holder.statementText(), (QStringList{u"USE AccessDb;"_s, u"DELETE FROM PaymentModes"_s, u"INSERT INTO PaymentModes"_s,
                                                  u"(PaymentMode) VALUES (:PaymentMode)"_s}));
    // The DELETE and INSERT run in one batch, so exactly one row remains no matter what earlier
    // tests left in PaymentModes.
    QCOMPARE(OpenQuery(holder, {u"SELECT * FROM PaymentModes"_s}).rowCount(), 1);
}

// With an empty name, the USE line becomes "USE ;". The server refuses it with a syntax error, and
// the failure must still leave the holder idle and the depth at zero.
void TestDatabaseAccess::emptyDatabaseNameFailsAtTheUseLine()
{
    m_settings.setDatabaseName(QString());
    DatabaseHolder holder(m_settings);
    QString message;
    try {
        OpenQuery(holder, {u"SELECT * FROM Units"_s});
    } catch (const DatabaseError &e) {
        message = e.message();
    }
    QCOMPARE(message, u"Incorrect syntax near ';'."_s);
    QCOMPARE(holder.statementText().first(), u"USE ;"_s);
    QVERIFY(holder.isIdle());
    QCOMPARE(m_busy.depth, 0);
}

void TestDatabaseAccess::settingsAreReadAtTheMomentOfUse()
{
    // The insert goes into AccessDb. Switching the name on the same holder then points the next
    // query at SecondDb, which has no such row, and switching back finds the row again. This shows
    // that the name is read at each operation, not when the holder is built.
    createDatabase(u"SecondDb"_s);
    DatabaseHolder holder(m_settings);
    ExecuteStatement(holder, {u"INSERT INTO Units (Unit) VALUES (:U)"_s}, {Parameter::wideString(u"U"_s, u"in first"_s)});
    m_settings.setDatabaseName(u"SecondDb"_s); // changed in the dialog, not saved yet
    QCOMPARE(OpenQuery(holder, {u"SELECT * FROM Units WHERE Unit = :U"_s}, {Parameter::wideString(u"U"_s, u"in first"_s)}).rowCount(), 0);
    m_settings.setDatabaseName(u"AccessDb"_s);
    QCOMPARE(OpenQuery(holder, {u"SELECT * FROM Units WHERE Unit = :U"_s}, {Parameter::wideString(u"U"_s, u"in first"_s)}).rowCount(), 1);
}

// A parameter that the statement text does not name is refused. This is checked both for text with
// no placeholders and for a placeholder whose name is spelled differently, and the message repeats
// the name as it was given.
void TestDatabaseAccess::unknownParameterNameIsRefused()
{
    DatabaseHolder holder(m_settings);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ExecuteStatement(holder, {u"DELETE FROM Units"_s}, {Parameter::integer(u"ID"_s, 1)}));
    try {
        ExecuteStatement(holder, {u"DELETE FROM Units WHERE ID = :Id"_s}, {Parameter::integer(u"Identifier"_s, 1)});
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), u"Parameter 'Identifier' not found."_s);
    }
    // A refused parameter must not leave the holder busy.
    QVERIFY(holder.isIdle());
}

// Units is emptied and filled with c, a, b. The count must be known as soon as OpenQuery returns,
// while the holder is already idle, which means the result is held apart from the holder.
void TestDatabaseAccess::rowCountIsKnownBeforeTheFirstRow()
{
    DatabaseHolder holder(m_settings);
    ExecuteStatement(holder, {u"DELETE FROM Units"_s});
    for (const QString &unit : {u"c"_s, u"a"_s, u"b"_s})
        ExecuteStatement(holder, {u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s},
                         {Parameter::wideString(u"UnitDescription"_s, unit)});
    QueryResult result = OpenQuery(holder, {u"SELECT * FROM Units ORDER BY Unit"_s});
    QVERIFY(holder.isIdle());
    QCOMPARE(result.rowCount(), 3);
    QStringList read;
    // The loop starts at first() and stops at eof(). The field is looked up as "unit" while the
    // column is Unit, so names match regardless of case, and the ORDER BY gives a, b, c.
    for (result.first(); !result.eof(); result.next())
        read.append(result.field(u"unit"_s).asText());
    QCOMPARE(read, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

void TestDatabaseAccess::fieldsReadByNameInEveryType()
{
    DatabaseHolder holder(m_settings);
    // 23:59:59.999 on a leap day checks that the last millisecond and the date survive the round
    // trip.
    const QDateTime when = WallClockDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    DatabaseFrame frame(holder);
    frame.execute({u"DELETE FROM Orders"_s});
    // -7 checks the sign and 2147483647, the largest 32-bit int, checks the upper limit of
    // asInteger. The three dates share one value so that any of them can be compared.
    frame.execute({u"INSERT INTO Orders"_s,
                   u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) VALUES (:CustomerID, :Quantity, :OrderDate, :DueDate, :PaymentDate, :PaymentMode, :Completed, :Comments)"_s},
                  {Parameter::integer(u"CustomerID"_s, -7), Parameter::integer(u"Quantity"_s, 2147483647),
                   Parameter::dateTime(u"OrderDate"_s, when), Parameter::dateTime(u"DueDate"_s, when),
                   Parameter::dateTime(u"PaymentDate"_s, when), Parameter::wideString(u"PaymentMode"_s, u"Cash"_s),
                   Parameter::boolean(u"Completed"_s, true), Parameter::wideString(u"Comments"_s, u"ok"_s)});
    // The three bytes include a zero byte, so they must be stored and read back by their length,
    // not as terminated text.
    frame.execute({u"DELETE FROM PhotoStudioLogo"_s, u"INSERT INTO PhotoStudioLogo"_s, u"(Picture, MIMEType) VALUES (:Picture, :MIMEType)"_s},
                  {Parameter::bytes(u"Picture"_s, QByteArray("\0\x01\xff", 3)), Parameter::wideString(u"MIMEType"_s, u"image/png"_s)});
    // The query is read without calling first(), so an opened result already stands on its first
    // row.
    QueryResult order = frame.open({u"SELECT * FROM Orders"_s});
    QCOMPARE(order.field(u"CustomerID"_s).asInteger(), -7);
    QCOMPARE(order.field(u"Quantity"_s).asInteger(), 2147483647);
    QCOMPARE(order.field(u"OrderDate"_s).asDateTime(), when);
    QCOMPARE(order.field(u"Completed"_s).asBoolean(), true);
    // A true boolean reads as the text "True".
    QCOMPARE(order.field(u"Completed"_s).asText(), u"True"_s);
    QCOMPARE(order.field(u"PaymentMode"_s).asText(), u"Cash"_s);
    QueryResult logo = frame.open({u"SELECT * FROM PhotoStudioLogo"_s});
    QCOMPARE(logo.field(u"Picture"_s).asBytes(), QByteArray("\0\x01\xff", 3));
}

void TestDatabaseAccess::fieldTextsFollowTheLocale_data()
{
    // Expected texts for the same stored values under three locales. Prices are stored in
    // ten-thousandths, and a time of exactly midnight shows only the date.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("roundPrice");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("midnight");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"14.49"_s << u"20"_s << u"12.5"_s
                           << u"6/3/2024 10:15:30 AM"_s << u"6/3/2024"_s;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << u"14,49"_s << u"20"_s << u"12,5"_s
                           << u"03.06.2024 10:15:30"_s << u"03.06.2024"_s;
    QTest::newRow("hu_HU") << QLocale(QLocale::Hungarian, QLocale::Hungary) << u"14,49"_s << u"20"_s << u"12,5"_s
                           << u"2024. 06. 03. 10:15:30"_s << u"2024. 06. 03."_s;
}

void TestDatabaseAccess::fieldTextsFollowTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, price);
    QFETCH(QString, roundPrice);
    QFETCH(QString, vat);
    QFETCH(QString, moment);
    QFETCH(QString, midnight);
    QLocale::setDefault(locale);
    DatabaseHolder holder(m_settings);
    DatabaseFrame frame(holder);
    frame.execute({u"DELETE FROM Expenditure"_s});
    const QStringList insert{u"INSERT INTO Expenditure"_s,
                             u"(ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) VALUES (:ItemID, :Description, :Quantity, :Price, :VAT, :ExpenditureDate, :Comments)"_s};
    // Builds the seven parameters of one row. stored is the price in ten-thousandths: 144900
    // becomes 14.49 and 200000 becomes 20, which is shown without decimals.
    auto values = [](qint64 stored, double rate, const QDateTime &when) {
        return Parameters{Parameter::integer(u"ItemID"_s, 1), Parameter::wideString(u"Description"_s, u"x"_s),
                          Parameter::integer(u"Quantity"_s, 1), Parameter::currency(u"Price"_s, stored),
                          Parameter::floating(u"VAT"_s, rate), Parameter::dateTime(u"ExpenditureDate"_s, when),
                          Parameter::wideString(u"Comments"_s, u""_s)};
    };
    frame.execute(insert, values(144900, 12.5, QDateTime(QDate(2024, 6, 3), QTime(10, 15, 30))));
    frame.execute(insert, values(200000, 25, QDateTime(QDate(2024, 6, 3), QTime(0, 0))));
    // Rows come back in ItemNo order, so the 14.49 row is read first and next() moves to the 20
    // row.
    QueryResult result = frame.open({u"SELECT * FROM Expenditure ORDER BY ItemNo"_s});
    QCOMPARE(result.field(u"Price"_s).asText(), price);
    QCOMPARE(result.field(u"VAT"_s).asText(), vat);
    QCOMPARE(result.field(u"ExpenditureDate"_s).asText(), moment);
    // asCurrency returns the raw ten-thousandths and asFloat returns the number, both independent
    // of the locale that the text follows.
    QCOMPARE(result.field(u"Price"_s).asCurrency(), 144900);
    QCOMPARE(result.field(u"VAT"_s).asFloat(), 12.5);
    result.next();
    QCOMPARE(result.field(u"Price"_s).asText(), roundPrice);
    QCOMPARE(result.field(u"VAT"_s).asText(), u"25"_s);
    QCOMPARE(result.field(u"ExpenditureDate"_s).asText(), midnight);
    // The date text reads back to the same day.
    QCOMPARE(locale.toDate(midnight, ShortDateFormat(locale)), QDate(2024, 6, 3));

    // Read for many rows at once, every field has the same text.
    const FieldTexts texts(result, result.fieldNames());
    // texts was built once, before the loop, and currentRow must follow the result as it moves.
    // For each row it must equal the per-field asText values in fieldNames() order.
    for (result.first(); !result.eof(); result.next()) {
        QStringList oneByOne;
        for (const QString &name : result.fieldNames())
            oneByOne.append(result.field(name).asText());
        QCOMPARE(texts.currentRow(), oneByOne);
    }
}

// Only Name is inserted, so the other columns are NULL. A NULL reads as an empty string, as 0 and
// as an invalid date-time, and isNull reports it.
void TestDatabaseAccess::nullFieldsReadAsEmpty()
{
    DatabaseHolder holder(m_settings);
    DatabaseFrame frame(holder);
    frame.execute({u"DELETE FROM Customers"_s});
    frame.execute({u"INSERT INTO Customers (Name) VALUES (:Name)"_s}, {Parameter::wideString(u"Name"_s, u"Only a name"_s)});
    QueryResult result = frame.open({u"SELECT * FROM Customers"_s});
    QVERIFY(result.field(u"PostalCode"_s).isNull());
    QCOMPARE(result.field(u"PostalCode"_s).asText(), QString());
    QCOMPARE(result.field(u"PostalCode"_s).asInteger(), 0);
    QCOMPARE(result.field(u"RegistrationDate"_s).asText(), QString());
    QVERIFY(!result.field(u"RegistrationDate"_s).asDateTime().isValid());
    QCOMPARE(result.field(u"Comments"_s).asText(), QString());
    // FieldTexts must turn NULLs into empty strings in the same way as field(...).asText.
    const QStringList texts =
        FieldTexts(result, {u"Name"_s, u"PostalCode"_s, u"RegistrationDate"_s, u"Comments"_s}).currentRow();
    QCOMPARE(texts, (QStringList{u"Only a name"_s, QString(), QString(), QString()}));
}

// An unknown field name throws a DatabaseError that names the field. QFAIL is reached only if no
// exception is thrown.
void TestDatabaseAccess::unknownFieldNameIsAnError()
{
    DatabaseHolder holder(m_settings);
    QueryResult result = OpenQuery(holder, {u"SELECT * FROM Units"_s});
    try {
        result.field(u"Colour"_s);
        QFAIL("an unknown field was read");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), u"Field 'Colour' not found."_s);
    }
}

void TestDatabaseAccess::insertedIdentityIsTheHoldersOwnInsert()
{
    // Two workstations invoice one order at the same moment: equal rows.
    DatabaseHolder mine(m_settings);
    // Both holders insert identical rows, so the conditions match both rows, yet each lookup must
    // return the Number of the insert made through that holder.
    DatabaseHolder theirs(m_settings);
    const QDateTime issued(QDate(2024, 1, 5), QTime(9, 0));
    const Parameters values{Parameter::integer(u"OrderID"_s, 42), Parameter::dateTime(u"InvoiceDate"_s, issued),
                            Parameter::wideString(u"InvoiceType"_s, u"Normal"_s), Parameter::integer(u"StornoInvoiceNo"_s, 0)};
    const QStringList insert{u"INSERT INTO Invoices"_s,
                             u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, :StornoInvoiceNo)"_s};
    const QStringList conditions{u"OrderID=:OrderID"_s, u"Date=:InvoiceDate"_s};
    // Only OrderID and InvoiceDate are bound, because the conditions name only those two.
    const Parameters match = values.mid(0, 2);
    qint32 own = 0;
    qint32 other = 0;
    {
        // The inner frame closes before mine looks up its own row, so the other holder's row is
        // already there when mine searches. own must still be the earlier number, and other is
        // exactly one higher.
        DatabaseFrame frame(mine);
        frame.execute(insert, values);
        {
            DatabaseFrame otherFrame(theirs);
            otherFrame.execute(insert, values);
            other = otherFrame.findInsertedIdentity(u"Invoices"_s, conditions, match, u"Number"_s);
        }
        own = frame.findInsertedIdentity(u"Invoices"_s, conditions, match, u"Number"_s);
    }
    QVERIFY(own > 0);
    QCOMPARE(other, own + 1);
    QVERIFY(mine.isIdle());
}

void TestDatabaseAccess::insertedIdentityLookedUpWithoutOwnInsert()
{
    const QDateTime issued(QDate(2024, 1, 6), QTime(9, 0));
    const Parameters values{Parameter::integer(u"OrderID"_s, 77), Parameter::dateTime(u"InvoiceDate"_s, issued),
                            Parameter::wideString(u"InvoiceType"_s, u"Normal"_s), Parameter::integer(u"StornoInvoiceNo"_s, 0)};
    const QStringList conditions{u"OrderID=:OrderID"_s, u"Date=:InvoiceDate"_s};
    DatabaseHolder writer(m_settings);
    ExecuteStatement(writer, {u"INSERT INTO Invoices"_s,
                              u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, :StornoInvoiceNo)"_s},
                     values);
    // A holder that inserted nothing there finds the last matching row.
    DatabaseHolder reader(m_settings);
    // This holder inserted nothing, so the lookup runs a SELECT whose conditions are joined with
    // AND. It must find the row the writer just inserted, whose identity the writer reports.
    const qint32 found = FindInsertedIdentity(reader, u"Invoices"_s, conditions, values.mid(0, 2), u"Number"_s);
    QCOMPARE(qint64(found), writer.lastInsertedIdentity(u"Invoices"_s));
    QCOMPARE(reader.statementText().last(), u"SELECT * FROM Invoices WHERE OrderID=:OrderID AND Date=:InvoiceDate"_s);
    // When no row matches, the lookup returns 0.
    QCOMPARE(FindInsertedIdentity(reader, u"Invoices"_s, conditions,
                                  {Parameter::integer(u"OrderID"_s, 43), Parameter::dateTime(u"InvoiceDate"_s, issued)}, u"Number"_s),
             0);
}

void TestDatabaseAccess::testConnection_data()
{
    // On failure the message is "Error connecting: " followed by the server's text; on success it
    // is "Connection successful.".
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("succeeded");
    const QString host = ComputerName();
    QTest::newRow("default string") << ServerTestDatabase::defaultConnectionString() << u"Connection successful."_s
                                    << true;
    // The host is this computer but the instance name does not exist, so the server's message
    // names both.
    QTest::newRow("missing instance") << u"Provider=SQLNCLI10.1;Integrated Security=SSPI;Data Source=\""_s + host + u"\\SQLEXPRES\""_s
        << u"Error connecting: SQL Server Network Interfaces: Error Locating Server/Instance Specified. There is no server instance \""_s
               + host + u"\\SQLEXPRES\" on this computer."_s
        << false;
    // A server on another computer is refused, and the message explains how several computers can
    // share a database.
    QTest::newRow("other computer") << u"Data Source=\"studio2\\SQLEXPRESS\""_s
        << u"Error connecting: A network-related or instance-specific error occurred while establishing a connection to SQL Server. The server \"studio2\" is not this computer; only this computer's own server instances can be reached. Several computers share a database on a PostgreSQL server (Provider=PostgreSQL;Data Source=host:port)."_s
        << false;
}

void TestDatabaseAccess::testConnection()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, text);
    QFETCH(bool, succeeded);
    m_settings.setDatabaseName(u"NoSuchDatabase"_s); // not involved
    DatabaseHolder holder(m_settings);
    // The connection string under test is passed in directly rather than taken from the settings.
    // The default row succeeds even though the database name set above does not exist.
    const ConnectionTestResult result = TestConnection(holder, connectionString);
    QCOMPARE(result.message, text);
    QCOMPARE(result.succeeded, succeeded);
    // A connection test, successful or not, must leave no indicator raised and the holder idle.
    QCOMPARE(m_busy.depth, 0);
    QVERIFY(holder.isIdle());
}

KALVORA_TEST_GUILESS_MAIN(TestDatabaseAccess)
#include "tst_database_access.moc"
