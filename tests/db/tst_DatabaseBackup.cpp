/*
 * Checks DatabaseBackup against the embedded server and a PostgreSQL test server. initTestCase
 * creates BackupSource once, and fillFixture writes a fixed set of edge values into it: non-Latin
 * and 255-character texts, times around clock changes, extreme money and integer values, a binary
 * logo, and a customer and an order that are deleted, with that order's lines table dropped. Tests
 * take backups into m_folder with takeBackup, restore each under a name of its own, and compare
 * the tables with the source through run, runOn and compareResults, or with the constants the
 * fixture wrote. The refusal tests snapshot file checksums with catalogueState before and after a
 * failed restore.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <limits>
#include <map>

using namespace Qt::Literals::StringLiterals;
using DatabaseBackup::DatabaseLocation;

namespace {

// Passed to every BackUp call; headerSaysWhatTheFileHolds expects it back as ISO text without an
// offset.
const QDateTime takenAt = WallClockDateTime(QDate(2026, 12, 13), QTime(19, 45, 7));

// The values the fixture database holds, written once here; what a restored
// database must give back is compared with these, not with the backup.
const QString greekName = u"Ωμέγα Φωτογραφία – Ελένη"_s;
const QString japaneseCompany = u"東京写真館 😀 株式会社"_s;
// 255 copies of a non-ASCII letter. longestAscii has the same length in digits and is written to
// Telephone through Parameter::string rather than wideString.
const QString longestText = QString(255, u'ő');
const QString longestAscii = QString(255, u'7');
// Mixes CRLF and bare LF line ends with single and double quotes; each repetition is 40
// characters, so 200 repetitions give 8000 characters, which must come back exactly.
const QString longComment = QString(u"Első sor\r\nMásodik sor – 'idézet'; \"más\"\n"_s).repeated(200);
// 02:30 on the day the clocks skip that hour in Central Europe.
const QDateTime inTheGap = WallClockDateTime(QDate(2026, 3, 29), QTime(2, 30, 0, 123));
// A time inside the hour that occurs twice when the clocks go back, with the milliseconds at their
// largest.
const QDateTime repeatedHour = WallClockDateTime(QDate(2026, 10, 25), QTime(2, 15, 59, 999));
// The qint64 extremes, written as currency values, so a restore must keep the full 64-bit range.
constexpr qint64 largestMoney = std::numeric_limits<qint64>::max();
constexpr qint64 smallestMoney = std::numeric_limits<qint64>::min();

// 70000 bytes computed from their index, so the expected logo can be rebuilt for comparison
// instead of being kept.
QByteArray logoBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char((i * 7919) % 256));
    return bytes;
}

// The program's tables with the statements that list them in a fixed order.
const QStringList programTables{u"DatabaseDetails"_s, u"Customers"_s,      u"Orders"_s,
                                u"Items"_s,           u"Expenditure"_s,    u"ExpenditureItems"_s,
                                u"PhotoStudioDetails"_s, u"PhotoStudioLogo"_s, u"VATs"_s,
                                u"PaymentModes"_s,    u"Units"_s,          u"Invoices"_s,
                                u"ContentCategories"_s};

} // namespace

// Backup and restore on the embedded server: the whole database comes back,
// value by value and with its identities; files that are no sound backup
// are refused before anything changes; a backup taken while another
// program copy adds orders holds whole orders only.
class TestDatabaseBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // m_holder is built on m_server, so the holder, run and every BackUp and Restore use the same
    // embedded server. BackupSource is created and filled once for all tests, and tests read it
    // but do not change it.
    void initTestCase();

    void roundTripGivesBackEveryValue();
    void restoredIdentitiesContinueWhereTheSourceStopped();
    void restoredLinesTablesAreThoseThatExisted();
    void headerSaysWhatTheFileHolds();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void replacingAnExistingDatabaseNeedsTheFlag();
    void backupWhileAnotherCopyAddsOrdersHoldsWholeOrders();
    void embeddedToPostgresAndBackGivesTheSameValues();
    void automaticBackupsKeepTheNewestOnes_data();
    void automaticBackupsKeepTheNewestOnes();

private:
    // Pairs the test server's connection string with a database name, the form BackUp and Restore
    // take.
    DatabaseLocation location(const QString &name) const { return {m_settings.connectionString(), name}; }
    // For example, "roundtrip" becomes m_folder + "/roundtrip" + FileExtension.
    QString backupPath(const QString &name) const { return m_folder + u'/' + name + DatabaseBackup::FileExtension; }
    ResultSet run(const QString &database, const QStringList &lines, const Parameters &parameters = {});
    ResultSet runOn(DatabaseConnection &connection, const QString &database, const QStringList &lines);
    void fillFixture(const QString &database);
    QString takeBackup(const QString &database, const QString &fileName);
    QStringList catalogueState();

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
    EmbeddedServer m_server;
    QString m_folder;
    QString m_source = u"BackupSource"_s;
};

void TestDatabaseBackup::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(QDir::homePath() + u"/Kalvora Data/"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings, m_server);
    m_folder = QDir::homePath() + u"/Backups"_s;
    QVERIFY(QDir().mkpath(m_folder));
    CreateProgramDatabase(*m_holder, m_source, m_settings.dataFolder() + m_source + u".mdf"_s, 5);
    fillFixture(m_source);
}

// Opens a fresh connection for each call and sends a single batch. For example, run("X", {"SELECT
// 1"}) sends "USE X;\r\nSELECT 1", with the parameters bound to that batch.
ResultSet TestDatabaseBackup::run(const QString &database, const QStringList &lines, const Parameters &parameters)
{
    ServerConnection connection(m_server);
    connection.open(m_settings.connectionString());
    return connection.execute((QStringList{u"USE "_s + database + u";"_s} + lines).join(u"\r\n"_s), parameters);
}

// Works like run, but on a connection the caller keeps open and without parameters. This lets the
// PostgreSQL test use its own connection and read lastIdentity on the same connection that did the
// insert.
ResultSet TestDatabaseBackup::runOn(DatabaseConnection &connection, const QString &database,
                                    const QStringList &lines)
{
    return connection.execute((QStringList{u"USE "_s + database + u";"_s} + lines).join(u"\r\n"_s), {});
}

// Every kind of row: customers with non-Latin and longest texts, orders with
// lines (in the order they were written), an empty lines table and a
// deleted order, a Normal and a Storno invoice, expenditures, the studio's
// details and logo, the reference lists, the extreme money and VAT values.
void TestDatabaseBackup::fillFixture(const QString &database)
{
    const QStringList addCustomer{u"INSERT INTO Customers (Name, CompanyName, PostalCode, Telephone, RegistrationDate, "
                                  "Comments) VALUES (:Name, :CompanyName, :PostalCode, :Telephone, :Registered, "
                                  ":Comments)"_s};
    // The first customer: Greek name, Japanese company with an emoji, and a registration time
    // inside the skipped hour.
    run(database, addCustomer,
        {Parameter::wideString(u"Name"_s, greekName), Parameter::wideString(u"CompanyName"_s, japaneseCompany),
         Parameter::wideString(u"PostalCode"_s, u"BS1 4RN"_s), Parameter::string(u"Telephone"_s, u"+36 1 555"_s),
         Parameter::dateTime(u"Registered"_s, inTheGap), Parameter::wideString(u"Comments"_s, longComment)});
    // The second customer: 255-character texts and a NULL comment, so the restored NULL can be
    // told apart from an empty text.
    run(database, addCustomer,
        {Parameter::wideString(u"Name"_s, longestText), Parameter::wideString(u"CompanyName"_s, longestText),
         Parameter::wideString(u"PostalCode"_s, u"01067"_s), Parameter::string(u"Telephone"_s, longestAscii),
         Parameter::dateTime(u"Registered"_s, repeatedHour), Parameter::null(u"Comments"_s, ParameterType::WideString)});
    // The third customer exists only so that its deletion leaves identity 3 taken; the identity
    // tests expect 4 next.
    run(database, addCustomer,
        {Parameter::wideString(u"Name"_s, u"Deleted later"_s), Parameter::wideString(u"CompanyName"_s, {}),
         Parameter::wideString(u"PostalCode"_s, {}), Parameter::string(u"Telephone"_s, {}),
         Parameter::dateTime(u"Registered"_s, inTheGap), Parameter::wideString(u"Comments"_s, {})});
    run(database, {u"DELETE FROM Customers WHERE CustomerID = 3"_s});

    const QStringList addOrder{u"INSERT INTO Orders (CustomerID, Quantity, OrderDate, DueDate, PaymentDate, "
                               "PaymentMode, Completed, Comments) VALUES (:Customer, 1, :Day, :Day, :Day, :Mode, "
                               ":Completed, :Comments)"_s};
    // Three orders: order 1 for customer 1, orders 2 and 3 for customer 2, and only order 2
    // completed. Each gets its own lines table from createOrderDetails.
    for (int order = 1; order <= 3; ++order) {
        run(database, addOrder,
            {Parameter::integer(u"Customer"_s, order == 1 ? 1 : 2), Parameter::dateTime(u"Day"_s, repeatedHour),
             Parameter::wideString(u"Mode"_s, u"Készpénz"_s), Parameter::boolean(u"Completed"_s, order == 2),
             Parameter::wideString(u"Comments"_s, longestText)});
        run(database, SchemaStatements::createOrderDetails(order));
    }
    // Order 3 is deleted and its lines table dropped, so a restore must not bring back
    // OrderDetails3 and must keep OrderID 3 taken.
    run(database, {u"DELETE FROM Orders WHERE OrderID = 3"_s});
    run(database, {u"DROP TABLE \"OrderDetails3\""_s});
    const QStringList addLine{u"INSERT INTO \"OrderDetails1\" (Type, Description, Unit, Quantity, Price, VAT, "
                              "Discount, Comments) VALUES (:Type, :Description, :Unit, :Quantity, :Price, :VAT, "
                              ":Discount, :Comments)"_s};
    // Written B before A: a statement without ORDER BY reads them so.
    run(database, addLine,
        {Parameter::wideString(u"Type"_s, u"5"_s), Parameter::wideString(u"Description"_s, u"B – nagyítás"_s),
         Parameter::wideString(u"Unit"_s, u"db"_s), Parameter::integer(u"Quantity"_s, 2147483647),
         Parameter::currency(u"Price"_s, largestMoney), Parameter::floating(u"VAT"_s, 99999.999),
         Parameter::floating(u"Discount"_s, -99999.999), Parameter::wideString(u"Comments"_s, longComment)});
    // -2147483647 - 1 gives the smallest int, since the literal 2147483648 does not fit an int.
    // The NULL discount is typed as Float to match the column.
    run(database, addLine,
        {Parameter::wideString(u"Type"_s, u"1"_s), Parameter::wideString(u"Description"_s, u"A – album"_s),
         Parameter::wideString(u"Unit"_s, longestText), Parameter::integer(u"Quantity"_s, -2147483647 - 1),
         Parameter::currency(u"Price"_s, smallestMoney), Parameter::floating(u"VAT"_s, 0.001),
         Parameter::null(u"Discount"_s, ParameterType::Float), Parameter::null(u"Comments"_s, ParameterType::WideString)});

    const QStringList addInvoice{u"INSERT INTO Invoices (OrderID, Date, Type, StornoInvoiceNo, Comments) VALUES "
                                 "(1, :Day, :Type, :Storno, :Comments)"_s};
    // Both invoices refer to order 1: a Normal one with a NULL storno reference, and a Storno one
    // that refers to invoice 1.
    run(database, addInvoice,
        {Parameter::dateTime(u"Day"_s, inTheGap), Parameter::wideString(u"Type"_s, u"Normal"_s),
         Parameter::null(u"Storno"_s, ParameterType::Integer), Parameter::wideString(u"Comments"_s, japaneseCompany)});
    run(database, addInvoice,
        {Parameter::dateTime(u"Day"_s, repeatedHour), Parameter::wideString(u"Type"_s, u"Storno"_s),
         Parameter::integer(u"Storno"_s, 1), Parameter::wideString(u"Comments"_s, {})});
    run(database, {u"INSERT INTO Expenditure (ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) "
                   "VALUES (4, :Description, 3, :Price, 27, :Day, NULL)"_s},
        {Parameter::wideString(u"Description"_s, longestText), Parameter::currency(u"Price"_s, 1),
         Parameter::dateTime(u"Day"_s, inTheGap)});
    run(database, {u"INSERT INTO Items (ItemID, ItemNo, Description, Unit, Price, VAT, Code) VALUES (5, 1, :D, "
                   "'db', :Price, 5.5, NULL)"_s},
        {Parameter::wideString(u"D"_s, greekName), Parameter::currency(u"Price"_s, largestMoney)});
    run(database, {u"INSERT INTO ExpenditureItems (ItemID, ItemNo, Description, Price, VAT) VALUES (4, 1, :D, "
                   ":Price, 0)"_s},
        {Parameter::wideString(u"D"_s, japaneseCompany), Parameter::currency(u"Price"_s, smallestMoney)});
    run(database, {u"INSERT INTO PhotoStudioDetails (Name, PostalCode, OrderPrintNote, InvoiceNumberPrefix) "
                   "VALUES (:Name, :Postal, :Note, :Prefix)"_s},
        {Parameter::wideString(u"Name"_s, longestText), Parameter::wideString(u"Postal"_s, u"H-1051"_s),
         Parameter::wideString(u"Note"_s, longComment), Parameter::wideString(u"Prefix"_s, u"ΦΩ-"_s)});
    run(database, {u"INSERT INTO PhotoStudioLogo (Picture, MIMEType) VALUES (:Picture, 'image/png')"_s},
        {Parameter::bytes(u"Picture"_s, logoBytes())});
    // The reference lists the program reads, with a few values each; Units gets "db" first, which
    // replacingAnExistingDatabaseNeedsTheFlag reads back.
    for (const double vat : {0.0, 5.5, 27.0})
        run(database, {u"INSERT INTO VATs (VAT) VALUES (:VAT)"_s}, {Parameter::floating(u"VAT"_s, vat)});
    for (const QString &mode : {u"Készpénz"_s, u"Átutalás"_s})
        run(database, {u"INSERT INTO PaymentModes (PaymentMode) VALUES (:M)"_s}, {Parameter::wideString(u"M"_s, mode)});
    for (const QString &unit : {u"db"_s, u"óra"_s})
        run(database, {u"INSERT INTO Units (Unit) VALUES (:U)"_s}, {Parameter::wideString(u"U"_s, unit)});
}

// Writes the backup with version "9.9.9" and the fixed takenAt, and returns the path so the caller
// can restore or damage it.
QString TestDatabaseBackup::takeBackup(const QString &database, const QString &fileName)
{
    const QString path = backupPath(fileName);
    DatabaseBackup::BackUp(m_server, location(database), path, u"9.9.9"_s, takenAt);
    return path;
}

// The files of the data folder and of the backups folder with their
// checksums, and the catalogue file's.
QStringList TestDatabaseBackup::catalogueState()
{
    QStringList state;
    for (const QString &folder : {m_settings.dataFolder(), m_folder}) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(u"-shm"_s) || path.endsWith(u"-wal"_s))
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            state.append(path + u' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(),
                                                                                     QCryptographicHash::Sha1).toHex()));
        }
    }
    state.sort();
    return state;
}

namespace {

QStringList lowered(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result.append(name.toLower());
    return result;
}

// Two results hold the same columns (named without regard to case, as the
// program reads them) and the same values in the same order.
void compareResults(const ResultSet &expected, const ResultSet &actual, const QString &table)
{
    QCOMPARE(lowered(actual.columnNames), lowered(expected.columnNames));
    QCOMPARE(actual.rows.size(), expected.rows.size());
    for (int column = 0; column < expected.columnNames.size(); ++column) {
        for (qsizetype row = 0; row < expected.rows.size(); ++row) {
            QVERIFY2(actual.rows.column(column).value(row) == expected.rows.column(column).value(row),
                     qPrintable(table + u" row "_s + QString::number(row) + u" column "_s
                                + expected.columnNames.at(column)));
        }
    }
}

// Looks a column up by its exact name. A missing column yields the text "no column X", so the
// comparison that follows fails showing the name instead of comparing against an empty value.
QVariant valueOf(const ResultSet &result, qsizetype row, const QString &column)
{
    const int index = result.columnNames.indexOf(column);
    return index < 0 ? QVariant(u"no column "_s + column) : result.rows.column(index).value(row);
}

} // namespace

// Backed up and restored into a new name, every table reads back as in the
// source, and the values are those the fixture wrote.
void TestDatabaseBackup::roundTripGivesBackEveryValue()
{
    const QString file = takeBackup(m_source, u"roundtrip"_s);
    const QList<DatabaseBackup::RestoredTable> restored
        = DatabaseBackup::Restore(m_server, file, location(u"Restored1"_s), m_settings.dataFolder(), false);

    // Every program table plus the two lines tables that survive in the source; OrderDetails3 was
    // dropped.
    QStringList tables = programTables;
    tables += {u"OrderDetails1"_s, u"OrderDetails2"_s};
    for (const QString &table : tables) {
        const QStringList select{u"SELECT * FROM \""_s + table + u"\""_s};
        compareResults(run(m_source, select), run(u"Restored1"_s, select), table);
        if (QTest::currentTestFailed())
            return;
    }
    // Restore reports one entry per table it restored; sorted, these must equal the tables
    // compared above, with none missing or extra.
    QStringList countedTables;
    for (const DatabaseBackup::RestoredTable &table : restored)
        countedTables.append(table.table);
    countedTables.sort();
    tables.sort();
    QCOMPARE(countedTables, tables);

    const ResultSet customers = run(u"Restored1"_s, {u"SELECT * FROM Customers ORDER BY CustomerID"_s});
    // Two customers, since the third was deleted before the backup.
    QCOMPARE(customers.rows.size(), 2);
    QCOMPARE(valueOf(customers, 0, u"Name"_s).toString(), greekName);
    QCOMPARE(valueOf(customers, 0, u"CompanyName"_s).toString(), japaneseCompany);
    QCOMPARE(valueOf(customers, 0, u"PostalCode"_s).toString(), u"BS1 4RN"_s);
    QCOMPARE(valueOf(customers, 0, u"Comments"_s).toString(), longComment);
    QCOMPARE(valueOf(customers, 1, u"Name"_s).toString(), longestText);
    QCOMPARE(valueOf(customers, 1, u"Telephone"_s).toString(), longestAscii);
    QCOMPARE(valueOf(customers, 1, u"PostalCode"_s).toString(), u"01067"_s);
    QVERIFY(valueOf(customers, 1, u"Comments"_s).isNull());

    // The dates are read through DatabaseFrame as date-times, so the time in the skipped hour and
    // the one in the repeated hour must come back to the millisecond.
    DatabaseFrame frame(*m_holder, u"Restored1"_s);
    QueryResult dates = frame.open({u"SELECT RegistrationDate FROM Customers ORDER BY CustomerID"_s});
    dates.first();
    QCOMPARE(dates.field(u"RegistrationDate"_s).asDateTime(), inTheGap);
    dates.next();
    QCOMPARE(dates.field(u"RegistrationDate"_s).asDateTime(), repeatedHour);

    QueryResult lines = frame.open({u"SELECT * FROM \"OrderDetails1\""_s});
    QCOMPARE(lines.rowCount(), 2);
    // Without ORDER BY the lines read in the order they were written, so B comes first, as the
    // fixture wrote it.
    lines.first();
    QCOMPARE(lines.field(u"Description"_s).asText(), u"B – nagyítás"_s);
    QCOMPARE(lines.field(u"Price"_s).asCurrency(), largestMoney);
    QCOMPARE(lines.field(u"VAT"_s).asFloat(), 99999.999);
    QCOMPARE(lines.field(u"Discount"_s).asFloat(), -99999.999);
    QCOMPARE(lines.field(u"Quantity"_s).asInteger(), 2147483647);
    lines.next();
    QCOMPARE(lines.field(u"Description"_s).asText(), u"A – album"_s);
    QCOMPARE(lines.field(u"Price"_s).asCurrency(), smallestMoney);
    QCOMPARE(lines.field(u"Unit"_s).asText(), longestText);
    QVERIFY(lines.field(u"Discount"_s).isNull());

    QueryResult invoices = frame.open({u"SELECT * FROM Invoices ORDER BY Number"_s});
    QCOMPARE(invoices.rowCount(), 2);
    invoices.first();
    QCOMPARE(invoices.field(u"Type"_s).asText(), u"Normal"_s);
    QVERIFY(invoices.field(u"StornoInvoiceNo"_s).isNull());
    invoices.next();
    QCOMPARE(invoices.field(u"Type"_s).asText(), u"Storno"_s);
    QCOMPARE(invoices.field(u"StornoInvoiceNo"_s).asInteger(), 1);

    QueryResult logo = frame.open({u"SELECT * FROM PhotoStudioLogo"_s});
    logo.first();
    QCOMPARE(logo.field(u"Picture"_s).asBytes(), logoBytes());
    QueryResult money = frame.open({u"SELECT Price FROM ExpenditureItems"_s});
    money.first();
    QCOMPARE(money.field(u"Price"_s).asCurrency(), smallestMoney);
    // The fixture writes no categories, so the restored count must equal the defaults the database
    // had from its creation.
    QueryResult categories = frame.open({u"SELECT Category FROM ContentCategories"_s});
    QCOMPARE(categories.rowCount(), SchemaStatements::defaultCategories().size());
}

// Identities are never reused, also not after a restore: the deleted
// customer 3 and order 3 keep their numbers taken.
void TestDatabaseBackup::restoredIdentitiesContinueWhereTheSourceStopped()
{
    const QString file = takeBackup(m_source, u"identities"_s);
    DatabaseBackup::Restore(m_server, file, location(u"Restored2"_s), m_settings.dataFolder(), false);
    DatabaseFrame frame(*m_holder, u"Restored2"_s);
    frame.execute({u"INSERT INTO Customers (Name) VALUES ('Next')"_s});
    // Customer 3 was deleted before the backup, yet the next customer still gets 4. Invoices
    // continue at 3 after the two written, and orders at 4 after the deleted order 3.
    QCOMPARE(frame.findInsertedIdentity(u"Customers"_s, {u"Name='Next'"_s}, {}, u"CustomerID"_s), 4);
    frame.execute({u"INSERT INTO Invoices (OrderID, Date, Type) VALUES (2, '2026-01-01', 'Normal')"_s});
    QCOMPARE(frame.findInsertedIdentity(u"Invoices"_s, {u"OrderID=2"_s}, {}, u"Number"_s), 3);
    frame.execute({u"INSERT INTO Orders (CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode) "
                   "VALUES (1, 1, '2026-01-01', '2026-01-01', '2026-01-01', 'x')"_s});
    QCOMPARE(frame.findInsertedIdentity(u"Orders"_s, {u"PaymentMode='x'"_s}, {}, u"OrderID"_s), 4);
}

// The lines table of the deleted order is gone, the empty one of order 2
// is there, and new lines go on after the restored ones.
void TestDatabaseBackup::restoredLinesTablesAreThoseThatExisted()
{
    const QString file = takeBackup(m_source, u"lines"_s);
    DatabaseBackup::Restore(m_server, file, location(u"Restored3"_s), m_settings.dataFolder(), false);
    // OrderDetails2 held no lines, yet it must exist after the restore, since the query succeeds
    // with zero rows.
    QCOMPARE(run(u"Restored3"_s, {u"SELECT * FROM \"OrderDetails2\""_s}).rows.size(), 0);
    try {
        run(u"Restored3"_s, {u"SELECT * FROM \"OrderDetails3\""_s});
        QFAIL("the dropped lines table came back");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Invalid object name 'OrderDetails3'."_s);
    }
    run(u"Restored3"_s, {u"INSERT INTO \"OrderDetails1\" (Type, Description, Quantity, Price, VAT) "
                         "VALUES ('9', 'C', 1, 1, 0)"_s});
    const ResultSet lines = run(u"Restored3"_s, {u"SELECT Description FROM \"OrderDetails1\""_s});
    QCOMPARE(lines.rows.size(), 3);
    // The new line is read third, after the two restored ones, with no ORDER BY.
    QCOMPARE(lines.rows.column(0).text(2), u"C"_s);
}

void TestDatabaseBackup::headerSaysWhatTheFileHolds()
{
    const QString file = takeBackup(m_source, u"header"_s);
    const ServerBackup::Header header = DatabaseBackup::ReadBackupFile(file);
    QCOMPARE(header.programVersion, u"9.9.9"_s);
    QCOMPARE(header.sourceBackend, u"Embedded server"_s);
    QCOMPARE(header.sourceDatabase, m_source);
    // The header keeps the time as written, with no offset.
    QCOMPARE(header.takenAt, u"2026-12-13T19:45:07"_s);
    // The restored database does not carry the header.
    DatabaseBackup::Restore(m_server, file, location(u"Restored4"_s), m_settings.dataFolder(), false);
    try {
        // Any DatabaseError is accepted here; the point is only that the header table is not in
        // the restored database.
        run(u"Restored4"_s, {u"SELECT * FROM kv_backup"_s});
        QFAIL("the header table was restored");
    } catch (const DatabaseError &) {
    }
}

void TestDatabaseBackup::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    // Each row names how the backup is spoiled and a part of the message expected; the test checks
    // only that the message contains it.
    QTest::newRow("pages overwritten") << u"damaged"_s << u"is damaged"_s;
    QTest::newRow("cut short") << u"truncated"_s << u"is incomplete: it ends after"_s;
    QTest::newRow("a text file") << u"text"_s << u"is not a Kalvora backup: it is no database file."_s;
    QTest::newRow("another program's database") << u"foreign"_s
                                                << u"is not a Kalvora backup: another program made"_s;
    QTest::newRow("a database, not a backup") << u"database"_s
                                              << u"is not a Kalvora backup: it is a database, not a backup"_s;
    QTest::newRow("empty file") << u"empty"_s << u"is not a Kalvora backup"_s;
    QTest::newRow("no such file") << u"missing"_s << u"cannot be read: there is no such file."_s;
    QTest::newRow("name taken") << u"taken"_s << u"A database named \"BackupSource\" exists already"_s;
}

// Each file is refused with its message, and no database, file or backup
// has changed.
void TestDatabaseBackup::refusedFilesChangeNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    // Each row takes its own fresh backup and spoils that one, so rows do not share a file.
    QString file = takeBackup(m_source, u"refused-"_s + damage);
    QString target = u"RefusedTarget"_s;
    QFile bytes(file);
    if (damage == u"damaged") {
        QVERIFY(bytes.open(QIODevice::ReadWrite));
        QByteArray content = bytes.readAll();
        // Every page after the first two, but not the header, made noise.
        for (qsizetype i = 8192; i < content.size(); ++i)
            content[i] = char(QRandomGenerator::global()->generate());
        bytes.seek(0);
        bytes.write(content);
        bytes.close();
    } else if (damage == u"truncated") {
        // The file is cut to half its size.
        QVERIFY(bytes.resize(bytes.size() / 2));
    } else if (damage == u"text" || damage == u"empty") {
        QVERIFY(bytes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == u"text")
            bytes.write(QByteArray("Name;Value\nVersion;3\n").repeated(50));
        bytes.close();
    } else if (damage == u"foreign") {
        // The same file without the server's mark in its header.
        QVERIFY(bytes.open(QIODevice::ReadWrite));
        bytes.seek(68);
        bytes.write(QByteArray(4, '\0'));
        bytes.close();
    } else if (damage == u"database") {
        // Points at the source's own data file, a real database that is not a backup.
        file = m_settings.dataFolder() + m_source + u".mdf"_s;
    } else if (damage == u"missing") {
        QVERIFY(bytes.remove());
    } else if (damage == u"taken") {
        // Restores onto the existing BackupSource. The message names the database rather than the
        // file, so the file check below is skipped for this row.
        target = m_source;
    }
    // The state is taken after the spoiling, so the spoiled file itself must also be left
    // unchanged by the refused restore.
    const QStringList before = catalogueState();
    // The text of the second column of the source's first customer, compared again after the
    // refusal.
    const QByteArray sourceCustomers = run(m_source, {u"SELECT * FROM Customers"_s}).rows.column(1).text(0).toUtf8();
    try {
        DatabaseBackup::Restore(m_server, file, location(target), m_settings.dataFolder(), false);
        QFAIL("the file was restored");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        if (damage != u"taken")
            QVERIFY2(error.message().contains(file), qPrintable(error.message()));
    }
    // Neither the target database nor any file may exist or change after a refusal, and the
    // source's row must read as before.
    QVERIFY(!DatabaseBackup::DatabaseExists(m_server, location(u"RefusedTarget"_s)));
    QCOMPARE(catalogueState(), before);
    QCOMPARE(run(m_source, {u"SELECT * FROM Customers"_s}).rows.column(1).text(0).toUtf8(), sourceCustomers);
}

// A database of the name is replaced only when asked: then it holds the
// backup's rows and its old file is gone.
void TestDatabaseBackup::replacingAnExistingDatabaseNeedsTheFlag()
{
    const QString file = takeBackup(m_source, u"replace"_s);
    // A separate database holds one unit found only there; the refused restore must leave exactly
    // that row.
    CreateProgramDatabase(*m_holder, u"Replaced"_s, m_settings.dataFolder() + u"Replaced.mdf"_s, 5);
    run(u"Replaced"_s, {u"INSERT INTO Units (Unit) VALUES ('only here')"_s});
    QVERIFY_THROWS_EXCEPTION(DatabaseBackup::NameTaken,
                             DatabaseBackup::Restore(m_server, file, location(u"Replaced"_s),
                                                     m_settings.dataFolder(), false));
    QCOMPARE(run(u"Replaced"_s, {u"SELECT Unit FROM Units"_s}).rows.size(), 1);

    // With the replace flag true, the database takes the backup's two units, first "db", and its
    // old data file is removed.
    DatabaseBackup::Restore(m_server, file, location(u"Replaced"_s), m_settings.dataFolder(), true);
    const ResultSet units = run(u"Replaced"_s, {u"SELECT Unit FROM Units ORDER BY ID"_s});
    QCOMPARE(units.rows.size(), 2);
    QCOMPARE(units.rows.column(0).text(0), u"db"_s);
    QVERIFY(!QFile::exists(m_settings.dataFolder() + u"Replaced.mdf"_s));
}

// Another program copy adds orders, each order and its lines table in one
// unit and then its line, while backups are taken: every backup holds
// each order with its lines table, and each line belongs to an order.
void TestDatabaseBackup::backupWhileAnotherCopyAddsOrdersHoldsWholeOrders()
{
    // Each copy adds 2000 orders, so the six backups, taken 80 ms apart, can fall while orders are
    // still being added.
    constexpr int perCopy = 2000;
    const QString database = u"Busy"_s;
    CreateProgramDatabase(*m_holder, database, m_settings.dataFolder() + database + u".mdf"_s, 5);
    // The worker program must sit next to the test binary; it gets the database, "other" and the
    // count as arguments.
    const QString worker = QCoreApplication::applicationDirPath() + u"/orders_add_worker"_s;
    QVERIFY2(QFile::exists(worker), qPrintable(worker));
    QProcess copy;
    copy.start(worker, {database, u"other"_s, QString::number(perCopy)});
    QStringList backups;
    for (int taken = 0; taken < 6; ++taken) {
        QTest::qWait(80);
        backups.append(takeBackup(database, u"busy"_s + QString::number(taken)));
    }
    // Waits up to 180000 ms (three minutes) for the worker unless it has already finished; it must
    // then have exited normally with code 0.
    QVERIFY(copy.state() == QProcess::NotRunning || copy.waitForFinished(180000));
    QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
             copy.readAllStandardError().constData());
    bool takenWhileAdding = false;
    for (int taken = 0; taken < backups.size(); ++taken) {
        const QString name = u"BusyRestored"_s + QString::number(taken);
        const QList<DatabaseBackup::RestoredTable> tables
            = DatabaseBackup::Restore(m_server, backups[taken], location(name), m_settings.dataFolder(), false);
        const ResultSet orders = run(name, {u"SELECT OrderID FROM Orders ORDER BY OrderID"_s});
        // True once any backup holds some orders but fewer than 2000, which shows it was taken
        // while adding was under way.
        takenWhileAdding = takenWhileAdding || (orders.rows.size() > 0 && orders.rows.size() < perCopy);
        int withoutLine = 0;
        for (qsizetype row = 0; row < orders.rows.size(); ++row) {
            const QString lines = u"OrderDetails"_s + QString::number(orders.rows.column(0).integer(row));
            const qsizetype count = run(name, {u"SELECT * FROM \""_s + lines + u"\""_s}).rows.size();
            // Each order's lines table holds at most the one line the worker adds.
            QVERIFY2(count <= 1, qPrintable(lines));
            withoutLine += count == 0 ? 1 : 0;
        }
        // Only the order the other copy is adding at that moment can lack its line.
        QVERIFY2(withoutLine <= 1, qPrintable(QString::number(withoutLine)));
        // No lines table without its order.
        QCOMPARE(tables.size(), programTables.size() + orders.rows.size());
    }
    // Without a backup taken mid-way, the checks above would prove nothing about concurrent adds.
    QVERIFY2(takenWhileAdding, "no backup was taken while the orders were added");
}

// The fixture moves to a PostgreSQL server and back by backup and restore:
// on PostgreSQL, and again on the embedded server, every table reads as in
// the source, the lines keep their order and the identities go on where
// the source's stopped.
void TestDatabaseBackup::embeddedToPostgresAndBackGivesTheSameValues()
{
    PostgresTestServer postgresServer;
    QVERIFY2(postgresServer.start(), qPrintable(postgresServer.errorText()));
    const DatabaseLocation onPostgres{postgresServer.connectionString(), u"Moved"_s};
    const QString there = takeBackup(m_source, u"to-postgres"_s);
    // The target is the PostgreSQL database named in onPostgres; the backup file comes from the
    // embedded server.
    DatabaseBackup::Restore(m_server, there, onPostgres, m_settings.dataFolder(), false);

    PostgresConnection postgres;
    postgres.open(onPostgres.connectionString);
    QStringList tables = programTables;
    tables += {u"OrderDetails1"_s, u"OrderDetails2"_s};
    for (const QString &table : tables) {
        const QStringList select{u"SELECT * FROM \""_s + table + u"\""_s};
        compareResults(run(m_source, select), runOn(postgres, u"Moved"_s, select), u"PostgreSQL "_s + table);
        if (QTest::currentTestFailed())
            return;
    }

    // The name is taken now: refused, the database as it was.
    QVERIFY_THROWS_EXCEPTION(DatabaseBackup::NameTaken,
                             DatabaseBackup::Restore(m_server, there, onPostgres, m_settings.dataFolder(), false));
    // The refused second restore leaves the two customers already moved.
    QCOMPARE(runOn(postgres, u"Moved"_s, {u"SELECT * FROM Customers"_s}).rows.size(), 2);

    const QString back = backupPath(u"from-postgres"_s);
    // Backs up from PostgreSQL. The returned header and the header read from the file must both
    // name PostgreSQL as the source backend.
    const ServerBackup::Header header
        = DatabaseBackup::BackUp(m_server, onPostgres, back, u"9.9.9"_s, takenAt);
    QCOMPARE(header.sourceBackend, u"PostgreSQL"_s);
    QCOMPARE(DatabaseBackup::ReadBackupFile(back).sourceBackend, u"PostgreSQL"_s);
    DatabaseBackup::Restore(m_server, back, location(u"BackHome"_s), m_settings.dataFolder(), false);
    for (const QString &table : tables) {
        const QStringList select{u"SELECT * FROM \""_s + table + u"\""_s};
        compareResults(run(m_source, select), run(u"BackHome"_s, select), u"back home "_s + table);
        if (QTest::currentTestFailed())
            return;
    }
    try {
        run(u"BackHome"_s, {u"SELECT * FROM \"OrderDetails3\""_s});
        QFAIL("the dropped lines table came back");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Invalid object name 'OrderDetails3'."_s);
    }
    // Customer 3 was deleted in the source: its number stays taken on both.
    runOn(postgres, u"Moved"_s, {u"INSERT INTO Customers (Name) VALUES ('Next')"_s});
    QCOMPARE(postgres.lastIdentity(u"Customers"_s), 4);
    ServerConnection home(m_server);
    home.open(m_settings.connectionString());
    runOn(home, u"BackHome"_s, {u"INSERT INTO Orders (CustomerID, Quantity, OrderDate, DueDate, PaymentDate, "
                                "PaymentMode) VALUES (1, 1, '2026-01-01', '2026-01-01', '2026-01-01', 'x')"_s});
    QCOMPARE(home.lastIdentity(u"Orders"_s), 4);
}

// 16 older backups plus the one taken today make 17. Keeping 14 drops the three oldest, keeping 1
// leaves only today's, and keeping 30 leaves all 17.
void TestDatabaseBackup::automaticBackupsKeepTheNewestOnes_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("datesKept");
    // 16 backups of November there already; today's is the 17th.
    QTest::newRow("keep 14") << 14
                             << QStringList{u"2026-11-04"_s, u"2026-11-05"_s, u"2026-11-06"_s, u"2026-11-07"_s,
                                            u"2026-11-08"_s, u"2026-11-09"_s, u"2026-11-10"_s, u"2026-11-11"_s,
                                            u"2026-11-12"_s, u"2026-11-13"_s, u"2026-11-14"_s, u"2026-11-15"_s,
                                            u"2026-11-16"_s, u"2026-12-13"_s};
    QTest::newRow("keep 1") << 1 << QStringList{u"2026-12-13"_s};
    QTest::newRow("keep more than there are") << 30
                                              << QStringList{u"2026-11-01"_s, u"2026-11-02"_s, u"2026-11-03"_s,
                                                             u"2026-11-04"_s, u"2026-11-05"_s, u"2026-11-06"_s,
                                                             u"2026-11-07"_s, u"2026-11-08"_s, u"2026-11-09"_s,
                                                             u"2026-11-10"_s, u"2026-11-11"_s, u"2026-11-12"_s,
                                                             u"2026-11-13"_s, u"2026-11-14"_s, u"2026-11-15"_s,
                                                             u"2026-11-16"_s, u"2026-12-13"_s};
}

// The day's backup is written under the database's name and the date, and
// of that database's dated backups only the newest are kept; other files
// of the folder stay.
void TestDatabaseBackup::automaticBackupsKeepTheNewestOnes()
{
    QFETCH(int, keep);
    QFETCH(QStringList, datesKept);
    // A folder per keep value, so the data rows do not see each other's files.
    const QString folder = QDir::homePath() + u"/Automatic "_s + QString::number(keep);
    QVERIFY(QDir().mkpath(folder));
    // Each file holds only the five bytes "older"; only names matter to the pruning.
    const auto touch = [&](const QString &name) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older");
    };
    for (int day = 1; day <= 16; ++day)
        touch(m_source + u" 2026-11-"_s + QString::asprintf("%02d", day) + u".kvbackup"_s);
    // Files that must stay: an undated backup of the same database, a dated backup of another
    // database, and a dated file with another extension.
    const QStringList others{m_source + u" before the move.kvbackup"_s, u"Other 2026-01-01.kvbackup"_s,
                             m_source + u" 2026-11-01.txt"_s};
    for (const QString &other : others)
        touch(other);
    const QDate today(2026, 12, 13);
    // A backup is due when none exists for the day; after it is written it is due again only on
    // the next day.
    QVERIFY(DatabaseBackup::AutomaticBackupDue(folder, m_source, today));

    const QString written = DatabaseBackup::TakeAutomaticBackup(m_server, location(m_source), folder, u"9.9.9"_s,
                                                                WallClockDateTime(today, QTime(8, 5)), keep);

    QCOMPARE(written, folder + u'/' + m_source + u" 2026-12-13.kvbackup"_s);
    QCOMPARE(DatabaseBackup::ReadBackupFile(written).sourceDatabase, m_source);
    QStringList expected = others;
    for (const QString &date : datesKept)
        expected.append(m_source + u' ' + date + u".kvbackup"_s);
    expected.sort();
    // The folder, sorted by name, must hold exactly the other files plus the dated backups kept,
    // so pruning removed only older dated backups of this database.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    QVERIFY(!DatabaseBackup::AutomaticBackupDue(folder, m_source, today));
    QVERIFY(DatabaseBackup::AutomaticBackupDue(folder, m_source, today.addDays(1)));
}

KALVORA_TEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_DatabaseBackup.moc"
