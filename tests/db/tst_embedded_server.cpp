/*
 * Checks that the embedded server runs statements written for SQL Server with its default
 * collation and gives the same results on SQLite files, or on PostgreSQL in builds where
 * TestingOnPostgres is set; tests about the server's own files, instances and locks skip there.
 * initTestCase starts one ServerUnderTest that every test shares. Each test builds a
 * ServerTestDatabase on it and expects that database's tables to start empty. run returns a
 * ResultSet of rows and typed columns, and errorOf returns the error text, empty when the
 * statement succeeded. The tests cover text comparison and ordering, the limits of each column
 * type, how batches run and which messages they give, creating databases and opening connections,
 * and several program copies working on one file.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "db/server/ServerInstances.h"
#include "db/server/SqliteDatabase.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

// The embedded server's semantics: what SQL Server with its default
// collation does, on SQLite files.
class TestEmbeddedServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void uniqueComparesTextWithoutCase_data();
    void uniqueComparesTextWithoutCase();
    void likeFollowsTsqlPatterns_data();
    void likeFollowsTsqlPatterns();
    void likeOnANumberColumnComparesItsText();
    void orderByUsesTheCollation();
    void equalityIgnoresCaseAndTrailingBlanks();

    void textLongerThanTheColumnIsRefused_data();
    void textLongerThanTheColumnIsRefused();
    void identityIsNeverReused();
    void explicitIdentityValueIsRefused();
    void moneyIsExactAndComparedAsMoney();
    void numericKeepsThreeDecimalsWithinItsRange_data();
    void numericKeepsThreeDecimalsWithinItsRange();
    void dateTimesKeepMillisecondsAndOrder();
    void dateTimesTheLocalClockSkipsOrRepeats_data();
    void dateTimesTheLocalClockSkipsOrRepeats();
    void notNullIsEnforced();
    void tinyIntHoldsZeroTo255_data();
    void tinyIntHoldsZeroTo255();
    void valuesAreStoredUnchanged_data();
    void valuesAreStoredUnchanged();

    void batchRunsSeveralStatementsInOrder();
    void syntaxErrorRunsNothingOfTheBatch();
    void errorsUseTheServersWords_data();
    void errorsUseTheServersWords();
    void laterStatementFailureKeepsEarlierOnes();
    void commonTsqlFormsRun();
    void damagedOrMissingFileGivesAClearError();

    void createDatabaseRefusesExistingNameAndFile();
    void databaseNameWithBlankFailsAtUse();
    void connectionTargets_data();
    void connectionTargets();
    void defaultInstanceIsCreated();

    void twoProgramCopiesShareOneFile();
    void aDatabaseMadeAgainByAnotherCopyIsFound();
    void writerWaitsForAnotherCopysLock();

private:
    // Started once in initTestCase and shared by all tests. damagedOrMissingFileGivesAClearError
    // closes everything it holds open.
    ServerUnderTest m_server;
};

void TestEmbeddedServer::initTestCase()
{
    QString error;
    // StartServerUnderTest fills error when it fails, and QVERIFY2 prints it.
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
    // The default instance must exist for the connection strings used below, except when the tests
    // run on PostgreSQL.
    QVERIFY(TestingOnPostgres || ServerInstances::instanceExists(u"SQLEXPRESS"_s));
}

void TestEmbeddedServer::uniqueComparesTextWithoutCase_data()
{
    // Pairs that must count as the same key or as different keys. Case is ignored for ASCII,
    // accented and Cyrillic letters, and trailing blanks are ignored, but an accent or a leading
    // blank keeps two values apart.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("ASCII case") << u"Cash"_s << u"cash"_s << true;
    QTest::newRow("umlaut case") << u"Ä"_s << u"ä"_s << true;
    QTest::newRow("Cyrillic case") << u"Жена"_s << u"жЕНА"_s << true;
    QTest::newRow("trailing blanks") << u"PayPal"_s << u"PayPal   "_s << true;
    QTest::newRow("accent differs") << u"A"_s << u"Ä"_s << false;
    QTest::newRow("leading blank differs") << u"Check"_s << u" Check"_s << false;
}

// PaymentMode has a unique key. The first value is inserted, then the second: a duplicate must
// give the server's violation text naming the table and leave one row, and a distinct value must
// give two rows.
void TestEmbeddedServer::uniqueComparesTextWithoutCase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, duplicate);
    ServerTestDatabase db(m_server);
    const QStringList insert{u"INSERT INTO PaymentModes"_s, u"(PaymentMode) VALUES (:PaymentMode)"_s};
    db.run(insert, {Parameter::wideString(u"PaymentMode"_s, first)});
    const QString error = db.errorOf(insert, {Parameter::wideString(u"PaymentMode"_s, second)});
    if (duplicate) {
        QVERIFY2(error.startsWith(u"Violation of UNIQUE KEY constraint"_s), qPrintable(error));
        QVERIFY2(error.contains(u"'dbo.PaymentModes'"_s), qPrintable(error));
        QCOMPARE(db.rowCount(u"PaymentModes"_s), 1);
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(db.rowCount(u"PaymentModes"_s), 2);
    }
}

void TestEmbeddedServer::likeFollowsTsqlPatterns_data()
{
    // T-SQL LIKE rules: % stands for any run of characters, _ for exactly one, [..] for a set or
    // range and [^..] for its negation, while a bracketed % or _ is literal and an unclosed [ is
    // an ordinary character. Trailing blanks of the value are ignored, case is ignored but accents
    // are not, and the pattern must cover the whole value.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("anywhere, other case") << u"Anna"_s << u"%an%"_s << true;
    QTest::newRow("anywhere, middle") << u"Dana"_s << u"%an%"_s << true;
    QTest::newRow("non-ASCII case") << u"ÄRGER"_s << u"%är%"_s << true;
    QTest::newRow("accent differs") << u"Arger"_s << u"%är%"_s << false;
    QTest::newRow("range first letter") << u"Bob"_s << u"[a-c]%"_s << true;
    QTest::newRow("range misses") << u"Dora"_s << u"[a-c]%"_s << false;
    QTest::newRow("set") << u"cat"_s << u"[xyc]at"_s << true;
    QTest::newRow("negated set") << u"bat"_s << u"[^b]at"_s << false;
    QTest::newRow("digit prefix") << u"5 Elm"_s << u"5%"_s << true;
    QTest::newRow("digit prefix misses") << u"Elm 5"_s << u"5%"_s << false;
    QTest::newRow("digit anywhere") << u"Elm 5"_s << u"%5%"_s << true;
    QTest::newRow("underscore one") << u"abc"_s << u"a_c"_s << true;
    QTest::newRow("underscore not two") << u"abbc"_s << u"a_c"_s << false;
    QTest::newRow("bracketed underscore literal") << u"a_c"_s << u"a[_]c"_s << true;
    QTest::newRow("bracketed percent literal") << u"5%"_s << u"%[%]"_s << true;
    QTest::newRow("unclosed bracket is literal") << u"a[b"_s << u"%[b"_s << true;
    QTest::newRow("trailing blanks ignored") << u"Cash  "_s << u"cash"_s << true;
    QTest::newRow("whole value only") << u"Cash"_s << u"cas"_s << false;
    QTest::newRow("several wildcards") << u"Direct Bank Transfer"_s << u"%bank%fer"_s << true;
}

void TestEmbeddedServer::likeFollowsTsqlPatterns()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    ServerTestDatabase db(m_server);
    db.run({u"INSERT INTO PaymentModes"_s, u"(PaymentMode) VALUES (:PaymentMode)"_s},
           {Parameter::wideString(u"PaymentMode"_s, value)});
    const ResultSet result = db.run({u"SELECT * FROM PaymentModes WHERE PaymentMode LIKE :Pattern"_s},
                                    {Parameter::wideString(u"Pattern"_s, pattern)});
    // The table holds only the one inserted row, so a match gives one row and no match gives none.
    QCOMPARE(result.rows.size(), matches ? 1 : 0);
}

// The number 10115 is compared through its decimal text "10115", which contains "011", so the
// pattern "%011%" matches an integer column.
void TestEmbeddedServer::likeOnANumberColumnComparesItsText()
{
    ServerTestDatabase db(m_server);
    db.run({u"INSERT INTO Invoices (OrderID, Date) VALUES (:OrderID, :Date)"_s},
           {Parameter::integer(u"OrderID"_s, 10115), Parameter::dateTime(u"Date"_s, QDateTime(QDate(2024, 1, 2), QTime(3, 4)))});
    const ResultSet result = db.run({u"SELECT * FROM Invoices WHERE OrderID LIKE :OrderID"_s},
                                    {Parameter::wideString(u"OrderID"_s, u"%011%"_s)});
    QCOMPARE(result.rows.size(), 1);
}

void TestEmbeddedServer::orderByUsesTheCollation()
{
    ServerTestDatabase db(m_server);
    for (const QString &unit : {u"l."_s, u"Ärmel"_s, u"kg."_s, u"piece"_s, u"Box"_s, u"apple"_s})
        db.run({u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s},
               {Parameter::wideString(u"UnitDescription"_s, unit)});
    const ResultSet result = db.run({u"SELECT * FROM Units ORDER BY Unit"_s});
    QStringList order;
    for (const QVariant &value : columnValues(result, u"Unit"_s))
        order.append(value.toString());
    // Case is ignored and Ä sorts with A, so apple and Ärmel come before Box. Ordering by code
    // point would put Box first and Ärmel last.
    QCOMPARE(order, (QStringList{u"apple"_s, u"Ärmel"_s, u"Box"_s, u"kg."_s, u"l."_s, u"piece"_s}));
}

void TestEmbeddedServer::equalityIgnoresCaseAndTrailingBlanks()
{
    ServerTestDatabase db(m_server);
    db.run({u"INSERT INTO Invoices"_s,
            u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, :StornoInvoiceNo)"_s},
           {Parameter::integer(u"OrderID"_s, 3), Parameter::dateTime(u"InvoiceDate"_s, QDateTime::currentDateTime()),
            Parameter::wideString(u"InvoiceType"_s, u"Normal"_s), Parameter::integer(u"StornoInvoiceNo"_s, 0)});
    // Both spellings must find the stored "Normal", so = ignores case and trailing blanks just as
    // the unique key does.
    for (const QString &type : {u"normal"_s, u"NORMAL  "_s}) {
        const ResultSet result = db.run({u"SELECT * FROM Invoices"_s, u"WHERE Type = :InvoiceType"_s},
                                        {Parameter::wideString(u"InvoiceType"_s, type)});
        QCOMPARE(result.rows.size(), 1);
    }
    // A number written into the text meets a text column as text.
    db.run(SchemaStatements::createOrderDetails(3));
    // OrderDetails3 is created just above. Its Type is a text column, and "12" is stored there as
    // text.
    db.run({u"INSERT INTO \"OrderDetails3\""_s,
            u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES (:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s},
           {Parameter::wideString(u"ItemType"_s, u"12"_s), Parameter::wideString(u"Description"_s, u"Print"_s),
            Parameter::wideString(u"ItemUnit"_s, u"piece"_s), Parameter::integer(u"Quantity"_s, 2),
            Parameter::currency(u"Price"_s, 144900), Parameter::floating(u"VAT"_s, 25),
            Parameter::floating(u"Discount"_s, 0), Parameter::wideString(u"Comments"_s, QString())});
    // The bare 12 in the statement text is compared as text with the Type column, so the row
    // matches and is deleted.
    db.run({u"DELETE FROM \"OrderDetails3\" WHERE Type = 12"_s});
    QCOMPARE(db.rowCount(u"OrderDetails3"_s), 0);
}

void TestEmbeddedServer::textLongerThanTheColumnIsRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("refused");
    // 255 characters fit the column and 256 do not, so the limit is exact.
    QTest::newRow("255 characters") << 255 << false;
    QTest::newRow("256 characters") << 256 << true;
    QTest::newRow("1000 characters") << 1000 << true;
}

void TestEmbeddedServer::textLongerThanTheColumnIsRefused()
{
    QFETCH(int, length);
    QFETCH(bool, refused);
    ServerTestDatabase db(m_server);
    // ő takes two bytes in UTF-8, and 255 of them must still fit, so the limit counts characters,
    // not bytes.
    const QString value(length, u'ő');
    const QString error = db.errorOf({u"INSERT INTO DatabaseDetails"_s, u"(Name, Value) VALUES (:DetailName, :DataValue)"_s},
                                     {Parameter::wideString(u"DetailName"_s, u"Long"_s),
                                      Parameter::wideString(u"DataValue"_s, value)});
    // A refused insert gives the server's truncation text and adds no row.
    QCOMPARE(error, refused ? u"String or binary data would be truncated."_s : QString());
    QCOMPARE(db.rowCount(u"DatabaseDetails"_s), refused ? 0 : 1);
    // Unlimited text takes any length.
    db.run({u"INSERT INTO ContentCategories (Category) VALUES (:Name)"_s}, {Parameter::wideString(u"Name"_s, u"x"_s)});
    db.run({u"UPDATE \"Invoices\""_s, u"SET "_s, u"Comments = :Comments "_s, u"WHERE Number = 1"_s},
           {Parameter::wideString(u"Comments"_s, QString(5000, u'c'))});
}

// Three inserts get IDs 1 to 3. After ID 3 is deleted the next insert gets 4, and after all rows
// are deleted the next gets 5, so the counter never goes back.
void TestEmbeddedServer::identityIsNeverReused()
{
    ServerTestDatabase db(m_server);
    const QStringList insert{u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s};
    for (const QString &unit : {u"a"_s, u"b"_s, u"c"_s})
        db.run(insert, {Parameter::wideString(u"UnitDescription"_s, unit)});
    QCOMPARE(db.connection.lastIdentity(), 3);
    db.run({u"DELETE FROM Units WHERE ID = 3"_s});
    db.run(insert, {Parameter::wideString(u"UnitDescription"_s, u"d"_s)});
    db.run({u"DELETE FROM Units"_s});
    db.run(insert, {Parameter::wideString(u"UnitDescription"_s, u"e"_s)});
    const ResultSet result = db.run({u"SELECT * FROM Units"_s});
    QCOMPARE(columnValues(result, u"ID"_s), QList<QVariant>{QVariant(qint64(5))});
    QCOMPARE(db.connection.lastIdentity(), 5);
    // A failed insert issues no row.
    QVERIFY(!db.errorOf(insert, {Parameter::wideString(u"UnitDescription"_s, u"E"_s)}).isEmpty());
    // "E" equals the remaining "e" under the case-ignoring unique key, so the insert fails and
    // only one row remains.
    QCOMPARE(db.rowCount(u"Units"_s), 1);
}

// Naming the identity column in an INSERT, or setting it in an UPDATE, is refused with the
// server's own messages.
void TestEmbeddedServer::explicitIdentityValueIsRefused()
{
    ServerTestDatabase db(m_server);
    QCOMPARE(db.errorOf({u"INSERT INTO Units (ID, Unit) VALUES (7, 'x')"_s}),
             u"Cannot insert explicit value for identity column in table 'Units' when IDENTITY_INSERT is set to OFF."_s);
    QCOMPARE(db.errorOf({u"UPDATE Units SET ID = 9"_s}), u"Cannot update identity column 'ID'."_s);
    // Without a column list the values fill the columns after the identity.
    db.run({u"INSERT INTO Units VALUES (:Unit)"_s}, {Parameter::wideString(u"Unit"_s, u"box"_s)});
    // Without a column list, the single value goes to Unit, the column after ID.
    QCOMPARE(columnValues(db.run({u"SELECT * FROM Units"_s}), u"Unit"_s), QList<QVariant>{u"box"_s});
}

// Money is stored as an exact count of ten-thousandths. For example, 144900 is 14.49.
void TestEmbeddedServer::moneyIsExactAndComparedAsMoney()
{
    ServerTestDatabase db(m_server);
    const QStringList insert{u"INSERT INTO Expenditure"_s,
                             u"(ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) VALUES (:ItemID, :Description, :Quantity, :Price, :VAT, :ExpenditureDate, :Comments)"_s};
    const QDateTime when(QDate(2024, 3, 1), QTime(10, 0));
    auto values = [&](const Parameter &price) {
        return Parameters{Parameter::integer(u"ItemID"_s, 1), Parameter::wideString(u"Description"_s, u"Ink"_s),
                          Parameter::integer(u"Quantity"_s, 3), price, Parameter::floating(u"VAT"_s, 27),
                          Parameter::dateTime(u"ExpenditureDate"_s, when), Parameter::wideString(u"Comments"_s, u""_s)};
    };
    db.run(insert, values(Parameter::currency(u"Price"_s, 144900)));
    // The double 0.1 + 0.2 is slightly above 0.3; stored as money it rounds to 3000, which is
    // 0.3000.
    db.run(insert, values(Parameter::floating(u"Price"_s, 0.1 + 0.2)));
    // 922337203685477 × 10000 + 5807 = 9223372036854775807, the largest qint64, so the top of the
    // money range is kept exactly.
    db.run(insert, values(Parameter::currency(u"Price"_s, 922337203685477LL * 10000 + 5807)));

    const ResultSet exact = db.run({u"SELECT * FROM Expenditure WHERE "_s, u"Price = :Price"_s},
                                   {Parameter::currency(u"Price"_s, 144900)});
    QCOMPARE(columnValues(exact, u"ItemNo"_s), QList<QVariant>{QVariant(qint64(1))});
    // A float parameter compared with a money column is converted to money first, so 0.3 finds the
    // row stored from 0.1 + 0.2.
    const ResultSet fromFloat = db.run({u"SELECT * FROM Expenditure WHERE Price = :Price"_s},
                                       {Parameter::floating(u"Price"_s, 0.3)});
    QCOMPARE(columnValues(fromFloat, u"Price"_s), QList<QVariant>{QVariant(qint64(3000))});
    const ResultSet largest = db.run({u"SELECT * FROM Expenditure WHERE ItemNo = 3"_s});
    QCOMPARE(columnValues(largest, u"Price"_s).value(0).toLongLong(), 9223372036854775807LL);
    // The result reports the column as Money, not as a plain integer.
    QCOMPARE(largest.columnTypes.at(columnIndex(largest, u"Price"_s)).kind, ColumnType::Money);
    // A literal amount in the text is compared as money too.
    QCOMPARE(db.run({u"SELECT * FROM Expenditure WHERE Price >= 14.49"_s}).rows.size(), 2);
}

void TestEmbeddedServer::numericKeepsThreeDecimalsWithinItsRange_data()
{
    // VAT is a numeric column with three decimals, stored ×1000. 12.3456 rounds to 12346,
    // 99999.999 is the largest value that fits, and 100000 exceeds the precision.
    QTest::addColumn<double>("vat");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("12.5") << 12.5 << qint64(12500) << false;
    QTest::newRow("three decimals") << 7.125 << qint64(7125) << false;
    QTest::newRow("fourth decimal rounds") << 12.3456 << qint64(12346) << false;
    QTest::newRow("largest") << 99999.999 << qint64(99999999) << false;
    QTest::newRow("negative") << -5.0 << qint64(-5000) << false;
    QTest::newRow("beyond precision") << 100000.0 << qint64(0) << true;
}

void TestEmbeddedServer::numericKeepsThreeDecimalsWithinItsRange()
{
    QFETCH(double, vat);
    QFETCH(qint64, stored);
    QFETCH(bool, overflow);
    ServerTestDatabase db(m_server);
    // The VATs table starts empty, so each row's single insert is checked on its own.
    const QString error = db.errorOf({u"INSERT INTO VATs"_s, u"(VAT) VALUES (:VAT)"_s}, {Parameter::floating(u"VAT"_s, vat)});
    if (overflow) {
        QCOMPARE(error, u"Arithmetic overflow error converting float to data type numeric."_s);
        QCOMPARE(db.rowCount(u"VATs"_s), 0);
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(columnValues(db.run({u"SELECT * FROM VATs"_s}), u"VAT"_s), QList<QVariant>{QVariant(stored)});
    // The same number written otherwise is the same key.
    const QString duplicate = db.errorOf({u"INSERT INTO VATs"_s, u"(VAT) VALUES (:VAT)"_s},
                                         {Parameter::wideString(u"VAT"_s, QString::number(double(stored) / 1000.0, 'f', 4))});
    // The stored value is written back as text with four decimals, for example 12500 becomes
    // "12.5000". It is converted to the same numeric and collides with the unique key.
    QVERIFY2(duplicate.startsWith(u"Violation of UNIQUE KEY constraint"_s), qPrintable(duplicate));
}

void TestEmbeddedServer::dateTimesKeepMillisecondsAndOrder()
{
    ServerTestDatabase db(m_server);
    const QDate day(2024, 5, 31);
    // The moments go in out of order: next midnight, 23:59:59.999, 00:00 and 23:59:59.998. They
    // get Numbers 1 to 4.
    const QList<QDateTime> moments{WallClockDateTime(day.addDays(1), QTime(0, 0)),
                                   WallClockDateTime(day, QTime(23, 59, 59, 999)), WallClockDateTime(day, QTime(0, 0)),
                                   WallClockDateTime(day, QTime(23, 59, 59, 998))};
    for (const QDateTime &moment : moments)
        db.run({u"INSERT INTO Invoices"_s, u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, :StornoInvoiceNo)"_s},
               {Parameter::integer(u"OrderID"_s, 1), Parameter::dateTime(u"InvoiceDate"_s, moment),
                Parameter::wideString(u"InvoiceType"_s, u"Normal"_s), Parameter::integer(u"StornoInvoiceNo"_s, 0)});
    // The range of the day ends at 23:59:59.999. It must take Numbers 2 to 4 and leave out next
    // midnight, which shows that .999 is kept and not rounded up into the next day.
    const ResultSet inDay = db.run({u"SELECT * FROM Invoices"_s, u"WHERE Date >= :StartDate AND Date <= :EndDate"_s},
                                   {Parameter::dateTime(u"StartDate"_s, QDateTime(day, QTime(0, 0))),
                                    Parameter::dateTime(u"EndDate"_s, QDateTime(day, QTime(23, 59, 59, 999)))});
    QCOMPARE(columnValues(inDay, u"Number"_s),
             (QList<QVariant>{QVariant(qint64(2)), QVariant(qint64(3)), QVariant(qint64(4))}));
    const ResultSet ordered = db.run({u"SELECT * FROM Invoices ORDER BY Date"_s});
    QList<QDateTime> read;
    for (const QVariant &value : columnValues(ordered, u"Date"_s))
        read.append(StoredToDateTime(value.toLongLong()));
    // Ordered by Date, the rows read back in time order, down to the millisecond between .998 and
    // .999.
    QCOMPARE(read, (QList<QDateTime>{moments[2], moments[3], moments[1], moments[0]}));
    const ResultSet exact = db.run({u"SELECT * FROM Invoices WHERE OrderID=:OrderID AND Date=:InvoiceDate"_s},
                                   {Parameter::integer(u"OrderID"_s, 1), Parameter::dateTime(u"InvoiceDate"_s, moments[3])});
    // An exact match on .998 finds only that row and not the .999 one.
    QCOMPARE(columnValues(exact, u"Number"_s), QList<QVariant>{QVariant(qint64(4))});
}

void TestEmbeddedServer::dateTimesTheLocalClockSkipsOrRepeats_data()
{
    // Each row names a zone and a local date and time that falls in that zone's skipped hour or
    // repeated hour.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("skipped"); // else shown twice

    QTest::newRow("Budapest, the hour skipped in spring")
        << "Europe/Budapest"_ba << QDate(2025, 3, 30) << QTime(2, 30, 15, 250) << true;
    QTest::newRow("Budapest, the hour repeated in autumn")
        << "Europe/Budapest"_ba << QDate(2025, 10, 26) << QTime(2, 30) << false;
    QTest::newRow("Santiago, the midnight skipped")
        << "America/Santiago"_ba << QDate(2024, 9, 8) << QTime(0, 0) << true;
    QTest::newRow("Santiago, the last moment of the skipped hour")
        << "America/Santiago"_ba << QDate(2024, 9, 8) << QTime(0, 59, 59, 999) << true;
    QTest::newRow("Santiago, the hour repeated before midnight")
        << "America/Santiago"_ba << QDate(2025, 4, 5) << QTime(23, 30) << false;
}

// A date-time is kept as the date and time of day it shows, whatever the
// local clock does at that hour: written as a local time or as a text, it
// reads back unchanged and is found by its exact value and by its day.
void TestEmbeddedServer::dateTimesTheLocalClockSkipsOrRepeats()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(bool, skipped);
    // The check that follows makes sure the set zone really puts this moment in a gap or an
    // overlap; without that, the test would prove nothing.
    const kalvora::test::ScopedTimeZone local(zone);
    QVERIFY2(skipped ? kalvora::test::LocalClockSkips(date, time) : kalvora::test::LocalClockRepeats(date, time),
             "the local time zone did not take effect");

    ServerTestDatabase db(m_server);
    // The same moment as text, for example "2025-03-30 02:30:15.250".
    const QString text = date.toString(u"yyyy-MM-dd"_s) + u' ' + time.toString(u"HH:mm:ss.zzz"_s);
    const QStringList insert{u"INSERT INTO Invoices"_s,
                             u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, 'Normal', 0)"_s};
    // One row is written from a QDateTime and the other from the text, so both ways of writing
    // must store the same value.
    db.run(insert, {Parameter::integer(u"OrderID"_s, 1), Parameter::dateTime(u"InvoiceDate"_s, QDateTime(date, time))});
    db.run(insert, {Parameter::integer(u"OrderID"_s, 2), Parameter::wideString(u"InvoiceDate"_s, text)});

    const ResultSet wholeDay =
        db.run({u"SELECT * FROM Invoices WHERE Date >= :StartDate AND Date <= :EndDate ORDER BY OrderID"_s},
               {Parameter::dateTime(u"StartDate"_s, QDateTime(date, QTime(0, 0))),
                Parameter::dateTime(u"EndDate"_s, QDateTime(date, QTime(23, 59, 59, 999)))});
    const QList<QVariant> stored = columnValues(wholeDay, u"Date"_s);
    QCOMPARE(stored.size(), 2);
    // Both rows must read back the exact date and time of day, even in an hour that the local
    // clock skips or shows twice.
    for (const QVariant &value : stored) {
        const QDateTime read = StoredToDateTime(value.toLongLong());
        QCOMPARE(read.date(), date);
        QCOMPARE(read.time(), time);
    }
    const ResultSet exact = db.run({u"SELECT * FROM Invoices WHERE Date = :InvoiceDate"_s},
                                   {Parameter::dateTime(u"InvoiceDate"_s, QDateTime(date, time))});
    // An exact match with the QDateTime finds both rows, the one written as text included.
    QCOMPARE(exact.rows.size(), 2);
}

// PaymentMode is left out and may not be NULL. The message must name the column and the table
// qualified by this database's name.
void TestEmbeddedServer::notNullIsEnforced()
{
    ServerTestDatabase db(m_server);
    const QString error = db.errorOf({u"INSERT INTO Orders (CustomerID, Quantity, OrderDate, DueDate, PaymentDate) VALUES (1, 1, :D, :D, :D)"_s},
                                     {Parameter::dateTime(u"D"_s, QDateTime::currentDateTime())});
    QCOMPARE(error, u"Cannot insert the value NULL into column 'PaymentMode', table '"_s + db.name
                 + u".dbo.Orders'; column does not allow nulls. INSERT fails."_s);
    // An empty text is not NULL.
    db.run({u"INSERT INTO Customers (Name) VALUES (:Name)"_s}, {Parameter::wideString(u"Name"_s, QString())});
    // An empty string is stored as a value, so the NOT NULL rule on Name lets it through.
    QCOMPARE(db.rowCount(u"Customers"_s), 1);
}

void TestEmbeddedServer::tinyIntHoldsZeroTo255_data()
{
    // Run in order on a table holding one row (ID 250, T 10); the last
    // statement gives the error, the earlier ones succeed.
    QTest::addColumn<QStringList>("statements");
    // Parameters are handed only to statements that contain ":T".
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<QVariant>>("stored"); // T by ID afterwards
    const QString overflow = u"Arithmetic overflow error converting expression to data type tinyint."_s;
    const QString insert = u"INSERT INTO Small (T) VALUES (:T)"_s;
    // Builds the single T parameter for a row.
    const auto t = [](int value) { return Parameters{Parameter::integer(u"T"_s, value)}; };
    // Builds the expected T values as qint64 variants, the type that columnValues returns.
    const auto values = [](std::initializer_list<qint64> list) {
        QList<QVariant> result;
        for (const qint64 value : list)
            result.append(value);
        return result;
    };
    // After 0 and 255 the table holds T = 10, 0, 255 under IDs 250, 251, 252.
    QTest::newRow("0 and 255 fit") << QStringList{u"INSERT INTO Small (T) VALUES (0)"_s, insert} << t(255) << QString()
                                   << values({10, 0, 255});
    // Each failing row leaves only the starting row, T 10.
    QTest::newRow("300 as a parameter") << QStringList{insert} << t(300) << overflow << values({10});
    QTest::newRow("-1 as a parameter") << QStringList{insert} << t(-1) << overflow << values({10});
    QTest::newRow("300 in the text") << QStringList{u"INSERT INTO Small (T) VALUES (300)"_s} << Parameters{} << overflow
                                     << values({10});
    QTest::newRow("256 as text") << QStringList{insert} << Parameters{Parameter::wideString(u"T"_s, u"256"_s)}
                                 << overflow << values({10});
    QTest::newRow("update to 300") << QStringList{u"UPDATE Small SET T = :T"_s} << t(300) << overflow << values({10});
    QTest::newRow("update to -1") << QStringList{u"UPDATE Small SET T = :T WHERE ID = 250"_s} << t(-1) << overflow
                                  << values({10});
    // 10 + 250 = 260, which is past 255, so the whole update fails and T stays 10.
    QTest::newRow("update adding past 255") << QStringList{u"UPDATE Small SET T = T + 250"_s} << Parameters{}
                                            << overflow << values({10});
    // The existing row has ID 250. Five inserts take 251 to 255, and the sixth would need 256, so
    // it fails on the identity and not on T.
    QStringList sixInserts;
    for (int i = 0; i < 6; ++i)
        sixInserts.append(insert);
    QTest::newRow("identity passing 255")
        << sixInserts << t(1) << u"Arithmetic overflow error converting IDENTITY to data type tinyint."_s
        << values({10, 1, 1, 1, 1, 1});
}

void TestEmbeddedServer::tinyIntHoldsZeroTo255()
{
    QFETCH(QStringList, statements);
    QFETCH(Parameters, parameters);
    QFETCH(QString, error);
    QFETCH(QList<QVariant>, stored);
    ServerTestDatabase db(m_server);
    // The identity starts at 250 with step 1, close to the top of the tinyint range, so that only
    // a few rows reach the limit.
    db.run({u"CREATE TABLE Small (ID TINYINT IDENTITY(250, 1) NOT NULL, T TINYINT)"_s});
    db.run({u"INSERT INTO Small (T) VALUES (10)"_s});
    // A statement gets the parameters it names.
    const auto run = [&](const QString &statement) {
        return db.errorOf({statement}, statement.contains(u":T"_s) ? parameters : Parameters{});
    };
    // Every statement before the last must succeed; only the last gives the expected error.
    for (qsizetype i = 0; i + 1 < statements.size(); ++i)
        QCOMPARE(run(statements[i]), QString());
    QCOMPARE(run(statements.last()), error);
    const ResultSet rows = db.run({u"SELECT ID, T FROM Small ORDER BY ID"_s});
    QCOMPARE(columnValues(rows, u"T"_s), stored);
    // The identities run on from 250 and never pass 255.
    QList<QVariant> ids;
    // The identities must be consecutive from 250, one for each stored row, so failed statements
    // consumed none of them.
    for (qint64 id = 250; id < 250 + stored.size(); ++id)
        ids.append(id);
    QCOMPARE(columnValues(rows, u"ID"_s), ids);
}

void TestEmbeddedServer::valuesAreStoredUnchanged_data()
{
    // Values that would change meaning if they were put into the statement text: a quote, a
    // semicolon followed by a statement, a word that looks like a parameter, characters beyond
    // ASCII including one outside the basic plane, and a CRLF.
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << u"O'Brien"_s;
    QTest::newRow("semicolon and statement") << u"x'; DROP TABLE Customers; --"_s;
    QTest::newRow("colon word") << u"see :Name here"_s;
    QTest::newRow("non-ASCII") << u"Árvíztűrő tükörfúrógép 🙂"_s;
    QTest::newRow("line breaks") << u"one\r\ntwo"_s;
}

void TestEmbeddedServer::valuesAreStoredUnchanged()
{
    QFETCH(QString, value);
    ServerTestDatabase db(m_server);
    db.run({u"INSERT INTO Customers (Name, Comments) VALUES (:Name, :Comments)"_s},
           {Parameter::wideString(u"Name"_s, value), Parameter::wideString(u"Comments"_s, value)});
    // The same value as a parameter must find the row, so the stored text matches the original
    // exactly.
    const ResultSet result = db.run({u"SELECT * FROM Customers WHERE Name=:Name"_s}, {Parameter::wideString(u"Name"_s, value)});
    QCOMPARE(columnValues(result, u"Comments"_s), QList<QVariant>{value});
    // Customers still holds exactly one row, so nothing in the value ran as a statement.
    QCOMPARE(db.rowCount(u"Customers"_s), 1);
}

// Each save deletes and then inserts in one batch, so after two saves only "Second" remains.
void TestEmbeddedServer::batchRunsSeveralStatementsInOrder()
{
    ServerTestDatabase db(m_server);
    const QStringList save{u"DELETE FROM PhotoStudioDetails"_s, u"INSERT INTO PhotoStudioDetails"_s,
                           u"(Name, PostalCode) VALUES (:Name, :PostalCode)"_s};
    db.run(save, {Parameter::wideString(u"Name"_s, u"First"_s), Parameter::integer(u"PostalCode"_s, 1)});
    db.run(save, {Parameter::wideString(u"Name"_s, u"Second"_s), Parameter::integer(u"PostalCode"_s, 2)});
    const ResultSet result = db.run({u"SELECT * FROM PhotoStudioDetails"_s});
    QCOMPARE(columnValues(result, u"Name"_s), QList<QVariant>{u"Second"_s});
    // Statements separated by semicolons on one line, and a second USE.
    db.run({u"DELETE FROM Units; INSERT INTO Units (Unit) VALUES ('a'); USE "_s + db.name + u"; INSERT INTO Units (Unit) VALUES ('b')"_s});
    // Semicolons split the line into separate statements and a second USE of the same database is
    // accepted, so both inserts run after the DELETE.
    QCOMPARE(db.rowCount(u"Units"_s), 2);
}

// The second line cannot be parsed, so the DELETE that comes before it must not run either: the
// whole batch is checked before anything executes.
void TestEmbeddedServer::syntaxErrorRunsNothingOfTheBatch()
{
    ServerTestDatabase db(m_server);
    db.run({u"INSERT INTO Units (Unit) VALUES ('kept')"_s});
    const QString error = db.errorOf({u"DELETE FROM Units"_s, u"SELECT * FROM Orders WHERE "_s});
    QCOMPARE(error, u"Incorrect syntax near the keyword 'WHERE'."_s);
    QCOMPARE(db.rowCount(u"Units"_s), 1);
}

void TestEmbeddedServer::errorsUseTheServersWords_data()
{
    // Each row gives lines that fail and the exact text SQL Server would give for them.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing lines table") << QStringList{u"SELECT * FROM OrderDetails7"_s}
                                         << u"Invalid object name 'OrderDetails7'."_s;
    QTest::newRow("missing quoted table") << QStringList{u"INSERT INTO \"OrderDetails7\" (Type) VALUES ('1')"_s}
                                          << u"Invalid object name 'OrderDetails7'."_s;
    QTest::newRow("missing column") << QStringList{u"SELECT * FROM Units WHERE Colour = 1"_s}
                                    << u"Invalid column name 'Colour'."_s;
    QTest::newRow("dropping a missing table") << QStringList{u"DROP TABLE \"OrderDetails99\""_s}
                                              << u"Cannot drop the table 'OrderDetails99', because it does not exist or you do not have permission."_s;
    QTest::newRow("table exists") << QStringList{u"CREATE TABLE \"Units\""_s, u"("_s, u"A INT,"_s, u")"_s}
                                  << u"There is already an object named 'Units' in the database."_s;
    QTest::newRow("missing database") << QStringList{u"USE Nowhere;"_s, u"SELECT * FROM Units"_s}
                                      << u"Database 'Nowhere' does not exist. Make sure that the name is entered correctly."_s;
    QTest::newRow("empty USE") << QStringList{u"USE ;"_s} << u"Incorrect syntax near ';'."_s;
    QTest::newRow("search without criteria") << QStringList{u"SELECT * FROM Expenditure WHERE "_s}
                                             << u"Incorrect syntax near the keyword 'WHERE'."_s;
    QTest::newRow("dangling AND") << QStringList{u"SELECT * FROM Orders WHERE "_s, u"CustomerID = 1"_s, u" AND "_s}
                                  << u"Incorrect syntax near the keyword 'AND'."_s;
    QTest::newRow("unclosed quote") << QStringList{u"SELECT * FROM Units WHERE Unit = 'abc"_s}
                                    << u"Unclosed quotation mark after the character string 'abc'."_s;
    QTest::newRow("unknown type") << QStringList{u"CREATE TABLE \"T1\" (A WIDGET)"_s}
                                  << u"Column, parameter, or variable #1: Cannot find data type WIDGET."_s;
    QTest::newRow("missing parameter value") << QStringList{u"SELECT * FROM Units WHERE Unit = :Unit"_s}
                                             << u"No value given for the parameter ':Unit'."_s;
    QTest::newRow("empty database name") << QStringList{u"CREATE DATABASE \"\""_s, u"ON"_s, u"("_s, u"NAME = \"_dat\","_s, u"FILENAME = \"/tmp/empty-name.mdf\","_s, u"SIZE = 5"_s, u")"_s}
                                         << u"An object or column name is missing or empty. For SELECT INTO statements, verify each column has a name. For other statements, look for empty alias names. Aliases defined as \"\" or [] are not allowed. Change the alias to a valid name."_s;
    // Only this row gets a parameter, named Extra, which the statement does not use.
    QTest::newRow("unknown parameter") << QStringList{u"SELECT * FROM Units"_s} << u"Parameter 'Extra' not found."_s;
    QTest::newRow("text into integer") << QStringList{u"SELECT * FROM Units WHERE ID = 'abc'"_s}
                                       << u"Conversion failed when converting the nvarchar value 'abc' to data type int."_s;
}

void TestEmbeddedServer::errorsUseTheServersWords()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    ServerTestDatabase db(m_server);
    // Chosen by the expected message, so the other rows run without any parameters.
    const Parameters extra = message.startsWith(u"Parameter 'Extra'"_s) ? Parameters{Parameter::integer(u"Extra"_s, 1)} : Parameters{};
    QCOMPARE(db.errorOf(lines, extra), message);
}

// Three units are inserted using N'' literals.
void TestEmbeddedServer::commonTsqlFormsRun()
{
    ServerTestDatabase db(m_server);
    for (const QString &unit : {u"piece"_s, u"kg."_s, u"l."_s})
        db.run({u"INSERT INTO Units (Unit) VALUES (N'"_s + unit + u"')"_s});
    // With bracketed names, TOP and DESC, the first two are piece and l.
    QCOMPARE(columnValues(db.run({u"SELECT TOP 2 * FROM [dbo].[Units] ORDER BY [Unit] DESC"_s}), u"Unit"_s),
             (QList<QVariant>{u"piece"_s, u"l."_s}));
    const ResultSet counted = db.run({u"SELECT COUNT(*) AS Total, MAX(LEN(Unit)) AS Longest FROM Units WHERE ISNULL(Unit, '') <> ''"_s});
    QCOMPARE(columnValues(counted, u"Total"_s), QList<QVariant>{QVariant(qint64(3))});
    // The longest unit is "piece", 5 characters. The ISNULL(...) <> '' filter keeps all three
    // rows.
    QCOMPARE(columnValues(counted, u"Longest"_s), QList<QVariant>{QVariant(qint64(5))});
    db.run({u"-- a comment line"_s, u"DELETE FROM Units /* all of them */ WHERE ID >= 1"_s});
    QCOMPARE(db.rowCount(u"Units"_s), 0);
}

// The file is overwritten with 8192 bytes of 'x', and its -wal and -shm side files are removed so
// they cannot restore the pages.
void TestEmbeddedServer::damagedOrMissingFileGivesAClearError()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, instances and locks.");
#else
    ServerTestDatabase db(m_server);
    // All handles are closed first, so the damaged file is opened anew on the next statement.
    m_server.closeAll();
    QFile file(db.fileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    QFile::remove(db.fileName() + u"-wal"_s);
    QFile::remove(db.fileName() + u"-shm"_s);
    const QString damaged = db.errorOf({u"SELECT * FROM Units"_s});
    // The damaged file must give a message naming it, and the missing file a message saying it
    // cannot be opened.
    QVERIFY2(damaged.startsWith(u"The file \""_s + db.fileName() + u"\" is not a readable database file"_s), qPrintable(damaged));
    QVERIFY(QFile::remove(db.fileName()));
    const QString missing = db.errorOf({u"SELECT * FROM Units"_s});
    QVERIFY2(missing.startsWith(u"Unable to open the physical file \""_s), qPrintable(missing));
#endif
}

// Unlike a syntax error, a failure while running keeps the statements that already ran: 'one'
// stays while 'ONE' collides with it.
void TestEmbeddedServer::laterStatementFailureKeepsEarlierOnes()
{
    ServerTestDatabase db(m_server);
    const QString error = db.errorOf({u"INSERT INTO Units (Unit) VALUES ('one')"_s, u"INSERT INTO Units (Unit) VALUES ('ONE')"_s});
    QVERIFY2(error.contains(u"The duplicate key value is (ONE)."_s), qPrintable(error));
    QCOMPARE(db.rowCount(u"Units"_s), 1);
}

// Running createDatabase again for an existing name is refused with a message naming the database.
void TestEmbeddedServer::createDatabaseRefusesExistingNameAndFile()
{
    ServerTestDatabase db(m_server);
    const QString again = SchemaStatements::createDatabase(db.name, db.fileName() + u"2"_s, 5).join(u"\r\n"_s);
    try {
        db.connection.execute(again, {});
        QFAIL("the second CREATE DATABASE succeeded");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Database '"_s + db.name + u"' already exists. Choose a different database name."_s);
    }
    QCOMPARE(db.rowCount(u"ContentCategories"_s), 0); // the existing database is untouched
    if (TestingOnPostgres)
        return; // a PostgreSQL database has no file of its own to name

    // Another name with the existing file is refused as well, and the existing database is left
    // unchanged.
    const QString sameFile = SchemaStatements::createDatabase(u"Other"_s + db.name, db.fileName(), 5).join(u"\r\n"_s);
    try {
        db.connection.execute(sameFile, {});
        QFAIL("a second database took an existing file");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(u"Cannot create file '"_s + db.fileName() + u"' because it already exists."_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(db.rowCount(u"Units"_s), 0);

    // A file in a folder that does not exist makes creation fail with a DatabaseError.
    const QString missingFolder = SchemaStatements::createDatabase(u"Third"_s + db.name, u"/nonexistent-folder/x.mdf"_s, 5).join(u"\r\n"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.connection.execute(missingFolder, {}));
}

void TestEmbeddedServer::databaseNameWithBlankFailsAtUse()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, instances and locks.");
#else
    ServerConnection connection(m_server);
    connection.open(ServerTestDatabase::defaultConnectionString());
    // The unique name built from "My Studio " contains a blank, yet creating the database with it
    // works and writes the file.
    const QString name = ServerTestDatabase::uniqueName(u"My Studio "_s);
    const QString file = ServerTestDatabase::dataFolder() + u"/blank.mdf"_s;
    connection.execute(SchemaStatements::createDatabase(name, file, 5).join(u"\r\n"_s), {});
    QVERIFY(QFile::exists(file));
    try {
        // Without quotes, USE takes only the first word, so the server stops at "Studio".
        connection.execute(u"USE "_s + name + u";\r\nCREATE TABLE \"DatabaseDetails\"\r\n(\r\nName NVARCHAR(255),\r\n)"_s, {});
        QFAIL("USE accepted a name with a blank");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Incorrect syntax near 'Studio'."_s);
    }
    // Quoted, the name is found.
    connection.execute(u"USE \""_s + name + u"\";\r\nSELECT * FROM sqlite_schema"_s, {});
#endif
}

void TestEmbeddedServer::connectionTargets_data()
{
    // An empty error means the connection must open.
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("error");
    const QString host = QSysInfo::machineHostName();
    QTest::newRow("default string") << ServerTestDatabase::defaultConnectionString() << QString();
    // localhost, ".", and an instance name in lower case all reach the default instance.
    QTest::newRow("localhost") << u"Data Source=localhost\\SQLEXPRESS"_s << QString();
    QTest::newRow("dot, lower case instance") << u"Data Source=.\\sqlexpress;Initial Catalog=master"_s << QString();
    QTest::newRow("missing instance")
        << u"Provider=SQLNCLI10.1;Data Source=\""_s + host + u"\\NOSUCH\";Initial Catalog=master"_s
        << u"SQL Server Network Interfaces: Error Locating Server/Instance Specified. There is no server instance \""_s
               + host + u"\\NOSUCH\" on this computer."_s;
    // (local) without an instance name means the default instance MSSQLSERVER, which does not
    // exist here.
    QTest::newRow("default instance not installed") << u"Data Source=(local)"_s
        << u"SQL Server Network Interfaces: Error Locating Server/Instance Specified. There is no server instance \"(local)\\MSSQLSERVER\" on this computer."_s;
    QTest::newRow("other computer") << u"Data Source=\"fileserver.example\\SQLEXPRESS\""_s
        << u"A network-related or instance-specific error occurred while establishing a connection to SQL Server. The server \"fileserver.example\" is not this computer; only this computer's own server instances can be reached. Several computers share a database on a PostgreSQL server (Provider=PostgreSQL;Data Source=host:port)."_s;
    // Naming a database that does not exist as Initial Catalog makes the open itself fail.
    QTest::newRow("missing initial catalog") << u"Data Source=.\\SQLEXPRESS;Initial Catalog=NoSuchDb"_s
        << u"Cannot open database \"NoSuchDb\" requested by the login. The login failed."_s;
    QTest::newRow("unclosed quote") << u"Data Source=\".\\SQLEXPRESS"_s
        << u"Format of the initialization string is not valid: it must be key=value pairs separated by semicolons, each quote closed."_s;
}

void TestEmbeddedServer::connectionTargets()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, instances and locks.");
#else
    QFETCH(QString, connectionString);
    QFETCH(QString, error);
    ServerConnection connection(m_server);
    QString message;
    try {
        connection.open(connectionString);
    } catch (const DatabaseError &e) {
        message = e.message();
    }
    QCOMPARE(message, error);
    // The connection counts as open only when no error was thrown.
    QCOMPARE(connection.isOpen(), error.isEmpty());
#endif
}

void TestEmbeddedServer::defaultInstanceIsCreated()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, instances and locks.");
#else
    // The instance folder lies under the generic data location, with the instance name in upper
    // case.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + u"/Brenmoor/Kalvora/Instances/SQLEXPRESS"_s;
    // Asked with a lower-case name, the lookup gives the same upper-case folder.
    QCOMPARE(ServerInstances::instanceFolder(u"sqlexpress"_s), folder);
    QVERIFY(QFile::exists(folder + u"/Catalogue.db"_s));
    // A second call must find the existing instance and still report success.
    QVERIFY(EnsureDefaultInstance()); // again: nothing changes
    QVERIFY(ServerInstances::instanceExists(u"SQLEXPRESS"_s));
#endif
}

// otherCopy is a separate EmbeddedServer on the same files, as a second copy of the program would
// be.
void TestEmbeddedServer::twoProgramCopiesShareOneFile()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, instances and locks.");
#else
    ServerTestDatabase first(m_server);
    EmbeddedServer otherCopy;
    ServerConnection second(otherCopy);
    second.open(ServerTestDatabase::defaultConnectionString());
    const QString use = u"USE "_s + first.name + u";\r\n"_s;
    const QString insert = u"INSERT INTO Units (Unit) VALUES (:U)"_s;
    // The two copies insert in turn, 20 rows each, into the same table.
    for (int i = 0; i < 20; ++i) {
        first.run({insert}, {Parameter::wideString(u"U"_s, u"first"_s + QString::number(i))});
        second.execute(use + insert, {Parameter::wideString(u"U"_s, u"second"_s + QString::number(i))});
    }
    // Each copy sees the other's rows, and no identity number was given twice.
    const ResultSet seen = second.execute(use + u"SELECT * FROM Units ORDER BY ID"_s, {});
    // 40 rows with IDs 1 to 40: each identity was given once and none was skipped.
    QCOMPARE(seen.rows.size(), 40);
    QList<QVariant> ids = columnValues(seen, u"ID"_s);
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(ids[i].toLongLong(), qint64(i + 1));
    // A table made by one copy is usable by the other at once.
    first.run(SchemaStatements::createOrderDetails(1));
    // OrderDetails1 has just been created through the first copy and is queried through the second
    // at once.
    second.execute(use + u"SELECT * FROM \"OrderDetails1\""_s, {});
#endif
}

// This copy has used the database for a while when another copy drops it
// and makes a new one of the same name in another file: the next operation
// here uses the new one.
void TestEmbeddedServer::aDatabaseMadeAgainByAnotherCopyIsFound()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own catalogue.");
#else
    // A ServerTestDatabase is built here with false as its second argument.
    ServerTestDatabase first(m_server, false);
    first.run({u"CREATE TABLE Marks (Note NVARCHAR(20) NOT NULL)"_s, u"INSERT INTO Marks (Note) VALUES (N'old')"_s});
    QTest::qWait(3500); // the catalogue has not changed for a while
    // Three operations, each on its own new connection, read the row from the first file, so this
    // copy has been using the database before the change.
    for (int operation = 0; operation < 3; ++operation) {
        ServerConnection frame(m_server);
        frame.open(ServerTestDatabase::defaultConnectionString());
        const ResultSet marks = frame.execute(u"USE "_s + first.name + u"\r\nSELECT Note FROM Marks"_s, {});
        QCOMPARE(columnValues(marks, u"Note"_s), QList<QVariant>{u"old"_s});
    }

    EmbeddedServer otherCopy;
    ServerConnection other(otherCopy);
    other.open(ServerTestDatabase::defaultConnectionString());
    const QString newFile = ServerTestDatabase::dataFolder() + u"/"_s + first.name + u"-again.mdf"_s;
    // The other copy drops the database and creates it again under the same name, in a new file
    // that holds 'new'.
    other.execute(u"DROP DATABASE "_s + first.name, {});
    other.execute(SchemaStatements::createDatabase(first.name, newFile, 5).join(u"\r\n"_s), {});
    other.execute(u"USE "_s + first.name
                      + u"\r\nCREATE TABLE Marks (Note NVARCHAR(20) NOT NULL)\r\nINSERT INTO Marks (Note) VALUES (N'new')"_s,
                  {});

    ServerConnection frame(m_server);
    frame.open(ServerTestDatabase::defaultConnectionString());
    // A new connection of this copy must read 'new', not the 'old' row from the dropped file.
    const ResultSet marks = frame.execute(u"USE "_s + first.name + u"\r\nSELECT Note FROM Marks"_s, {});
    QCOMPARE(columnValues(marks, u"Note"_s), QList<QVariant>{u"new"_s});
#endif
}

void TestEmbeddedServer::writerWaitsForAnotherCopysLock()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    QSKIP("The embedded server's own files, instances and locks.");
#else
    ServerTestDatabase first(m_server);
    EmbeddedServer otherCopy;
    // The other copy opens the same file directly, and BEGIN IMMEDIATE takes its write lock before
    // the insert.
    SqliteDatabase &lockHolder = otherCopy.database(first.fileName());
    lockHolder.run(u"BEGIN IMMEDIATE"_s);
    lockHolder.run(u"INSERT INTO Units (Unit) VALUES ('from the other copy')"_s);
    // lockHolder is captured by reference, so the thread must finish before otherCopy is
    // destroyed, which the wait below makes sure of.
    QThread *releaser = QThread::create([&lockHolder] {
        QThread::msleep(300);
        lockHolder.run(u"COMMIT"_s);
    });
    releaser->start();
    // This insert must wait for the commit, about 300 ms away, instead of failing because the file
    // is locked.
    first.run({u"INSERT INTO Units (Unit) VALUES ('waited')"_s});
    releaser->wait();
    delete releaser;
    // Both the other copy's committed row and the waiting insert are present.
    QCOMPARE(first.rowCount(u"Units"_s), 2);
#endif
}

KALVORA_TEST_GUILESS_MAIN(TestEmbeddedServer)
#include "tst_embedded_server.moc"
