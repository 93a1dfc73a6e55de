#include "db/DatabaseError.h"
#include "db/QueryResult.h"
#include "db/SchemaStatements.h"
#include "db/server/EmbeddedServer.h"

#include "PostgresTestServer.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

using namespace Qt::Literals::StringLiterals;

// Statements that come again on one connection are kept prepared and only
// bound anew; the rows they return are kept column by column and made into
// the lists' texts when asked for. Each case runs on the embedded server and
// on a throw-away PostgreSQL server.
class TestReusedStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aStatementAgainTakesItsNewValues_data();
    void aStatementAgainTakesItsNewValues();
    void aMissingValueFailsAndTheStatementStillRuns_data();
    void aMissingValueFailsAndTheStatementStillRuns();
    void aTableDroppedAndMadeAgainIsReadAnew_data();
    void aTableDroppedAndMadeAgainIsReadAnew();
    void cellsReadAsTheListsShowThem_data();
    void cellsReadAsTheListsShowThem();
    void ordersLinesTablesShareTheirStatements_data();
    void ordersLinesTablesShareTheirStatements();
    void textsDifferingInTheOrderNumberReadTheirOwnOrder_data();
    void textsDifferingInTheOrderNumberReadTheirOwnOrder();

private:
    std::unique_ptr<ServerTestDatabase> database(const QString &backend);
    void addBackendRows(const char *name);

    EmbeddedServer m_embedded;
    PostgresTestServer m_postgres;
};

namespace {

const QStringList createShots{
    u"CREATE TABLE Shots (ShotID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Title NVARCHAR(50) NULL,"_s,
    u"Price MONEY NULL, Taken DATETIME NULL)"_s};
const QString insertShot = u"INSERT INTO Shots (Title, Price, Taken) VALUES (:Title, :Price, :Taken)"_s;
const QString selectByTitle = u"SELECT ShotID, Title, Price FROM Shots WHERE Title = :Title"_s;

Parameters shot(const QVariant &title, const QVariant &price)
{
    Parameters values{Parameter::wideString(u"Title"_s, title.toString()),
                      Parameter::currency(u"Price"_s, price.toLongLong()),
                      Parameter::null(u"Taken"_s, ParameterType::DateTime)};
    if (title.isNull())
        values[0] = Parameter::null(u"Title"_s, ParameterType::WideString);
    if (price.isNull())
        values[1] = Parameter::null(u"Price"_s, ParameterType::Currency);
    return values;
}

// Column names in lower case: PostgreSQL returns them so.
QStringList namesOf(const ResultSet &rows)
{
    QStringList names;
    for (const QString &name : rows.columnNames)
        names.append(name.toLower());
    return names;
}

// Every row as "ID|Title|Price" with NULL for a null value.
QStringList rowTexts(const ResultSet &rows)
{
    QStringList texts;
    for (const QList<QVariant> &row : rows.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells.append(value.isNull() ? u"NULL"_s : value.toString());
        texts.append(cells.join(u'|'));
    }
    return texts;
}

} // namespace

void TestReusedStatements::initTestCase()
{
    QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorText()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

std::unique_ptr<ServerTestDatabase> TestReusedStatements::database(const QString &backend)
{
    if (backend == u"embedded")
        return std::make_unique<ServerTestDatabase>(m_embedded);
    return std::make_unique<ServerTestDatabase>(m_postgres);
}

void TestReusedStatements::addBackendRows(const char *name)
{
    QTest::newRow((std::string(name) + ", embedded").c_str()) << u"embedded"_s;
    QTest::newRow((std::string(name) + ", PostgreSQL").c_str()) << u"postgres"_s;
}

void TestReusedStatements::aStatementAgainTakesItsNewValues_data()
{
    QTest::addColumn<QString>("backend");
    addBackendRows("values, NULLs and values again");
}

// The insert and the select run three times each with the same text: a
// statement that kept a value of its previous run would show it here.
void TestReusedStatements::aStatementAgainTakesItsNewValues()
{
    QFETCH(QString, backend);
    const auto db = database(backend);
    db->run(createShots);
    db->run({insertShot}, shot(u"Wedding"_s, qint64(144900)));
    db->run({insertShot}, shot(QVariant(), QVariant()));
    db->run({insertShot}, shot(u"Portrait"_s, qint64(20000)));

    QCOMPARE(rowTexts(db->run({u"SELECT ShotID, Title, Price FROM Shots ORDER BY ShotID"_s})),
             (QStringList{u"1|Wedding|144900"_s, u"2|NULL|NULL"_s, u"3|Portrait|20000"_s}));
    QCOMPARE(rowTexts(db->run({selectByTitle}, {Parameter::wideString(u"Title"_s, u"Portrait"_s)})),
             QStringList{u"3|Portrait|20000"_s});
    // = NULL matches no row, not the row of the previous value.
    QCOMPARE(rowTexts(db->run({selectByTitle}, {Parameter::null(u"Title"_s, ParameterType::WideString)})),
             QStringList{});
    QCOMPARE(rowTexts(db->run({selectByTitle}, {Parameter::wideString(u"Title"_s, u"Wedding"_s)})),
             QStringList{u"1|Wedding|144900"_s});
}

void TestReusedStatements::aMissingValueFailsAndTheStatementStillRuns_data()
{
    QTest::addColumn<QString>("backend");
    addBackendRows("one value short, one too many");
}

void TestReusedStatements::aMissingValueFailsAndTheStatementStillRuns()
{
    QFETCH(QString, backend);
    const auto db = database(backend);
    db->run(createShots);
    db->run({insertShot}, shot(u"Wedding"_s, qint64(144900)));

    Parameters short_ = shot(u"Short"_s, qint64(1));
    short_.removeLast();
    QCOMPARE(db->errorOf({insertShot}, short_), u"No value given for the parameter ':Taken'."_s);
    Parameters extra = shot(u"Extra"_s, qint64(1));
    extra.append(Parameter::integer(u"Unused"_s, 7));
    QCOMPARE(db->errorOf({insertShot}, extra), u"Parameter 'Unused' not found."_s);

    db->run({insertShot}, shot(u"Portrait"_s, qint64(20000)));
    QCOMPARE(rowTexts(db->run({u"SELECT Title, Price FROM Shots ORDER BY ShotID"_s})),
             (QStringList{u"Wedding|144900"_s, u"Portrait|20000"_s}));
}

void TestReusedStatements::aTableDroppedAndMadeAgainIsReadAnew_data()
{
    QTest::addColumn<QString>("backend");
    addBackendRows("other columns the second time");
}

// SELECT * read before the drop: after it the same text finds no table, and
// after the table is made again with other columns it returns those.
void TestReusedStatements::aTableDroppedAndMadeAgainIsReadAnew()
{
    QFETCH(QString, backend);
    const auto db = database(backend);
    db->run(createShots);
    db->run({insertShot}, shot(u"Wedding"_s, qint64(144900)));
    const QStringList selectAll{u"SELECT * FROM Shots"_s};
    QCOMPARE(namesOf(db->run(selectAll)), (QStringList{u"shotid"_s, u"title"_s, u"price"_s, u"taken"_s}));

    db->run({u"DROP TABLE Shots"_s});
    QCOMPARE(db->errorOf(selectAll), u"Invalid object name 'Shots'."_s);

    db->run({u"CREATE TABLE Shots (Code NVARCHAR(10) NULL, Pieces INT NULL)"_s});
    db->run({u"INSERT INTO Shots (Code, Pieces) VALUES (:Code, :Pieces)"_s},
            {Parameter::wideString(u"Code"_s, u"A-7"_s), Parameter::integer(u"Pieces"_s, 12)});
    const ResultSet again = db->run(selectAll);
    QCOMPARE(namesOf(again), (QStringList{u"code"_s, u"pieces"_s}));
    QCOMPARE(rowTexts(again), QStringList{u"A-7|12"_s});

    // The same in a unit of work, whose failing statement undoes only itself.
    db->run({u"BEGIN TRANSACTION"_s});
    db->run({u"DROP TABLE Shots"_s});
    db->run({u"CREATE TABLE Shots (Note NVARCHAR(20) NULL)"_s});
    QCOMPARE(namesOf(db->run(selectAll)), QStringList{u"note"_s});
    db->run({u"ROLLBACK TRANSACTION"_s});
    QCOMPARE(rowTexts(db->run(selectAll)), QStringList{u"A-7|12"_s});
}

void TestReusedStatements::cellsReadAsTheListsShowThem_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("zone");
    for (const char *backend : {"embedded", "postgres"}) {
        QTest::newRow((std::string(backend) + ", Budapest").c_str())
            << QString::fromLatin1(backend) << QByteArray("Europe/Budapest");
        QTest::newRow((std::string(backend) + ", UTC").c_str()) << QString::fromLatin1(backend) << QByteArray("UTC");
    }
}

// Money in its shortest decimal form, a date-time in the hour Budapest's
// clock skips, at midnight and NULL, a bit, as the lists show them (the
// test's locale is en_US): the same texts from the kept columns as from
// each field read on its own.
void TestReusedStatements::cellsReadAsTheListsShowThem()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, zone);
    const kalvora::test::ScopedTimeZone timeZone(zone);
    const auto db = database(backend);
    db->run({u"CREATE TABLE Cells (N INT NULL, Price MONEY NULL, Rate DECIMAL(9,2) NULL, Taken DATETIME NULL,"_s,
             u"Done BIT NULL, Note NVARCHAR(30) NULL)"_s});
    const QString insert = u"INSERT INTO Cells (N, Price, Rate, Taken, Done, Note) "
                           "VALUES (:N, :Price, :Rate, :Taken, :Done, :Note)"_s;
    db->run({insert}, {Parameter::integer(u"N"_s, 1), Parameter::currency(u"Price"_s, 144900),
                       Parameter::floating(u"Rate"_s, 12.5),
                       Parameter::dateTime(u"Taken"_s, WallClockDateTime(QDate(2025, 3, 30), QTime(2, 30, 15))),
                       Parameter::boolean(u"Done"_s, true), Parameter::wideString(u"Note"_s, u"Győr ☃"_s)});
    db->run({insert}, {Parameter::integer(u"N"_s, 2), Parameter::currency(u"Price"_s, 200000),
                       Parameter::floating(u"Rate"_s, 5),
                       Parameter::dateTime(u"Taken"_s, WallClockDateTime(QDate(2024, 3, 5))),
                       Parameter::boolean(u"Done"_s, false), Parameter::wideString(u"Note"_s, QString())});
    db->run({insert}, {Parameter::integer(u"N"_s, 3), Parameter::null(u"Price"_s, ParameterType::Currency),
                       Parameter::null(u"Rate"_s, ParameterType::Float),
                       Parameter::null(u"Taken"_s, ParameterType::DateTime),
                       Parameter::null(u"Done"_s, ParameterType::Boolean),
                       Parameter::null(u"Note"_s, ParameterType::WideString)});

    const QStringList fields{u"N"_s, u"Price"_s, u"Rate"_s, u"Taken"_s, u"Done"_s, u"Note"_s};
    const QList<QStringList> expected{
        {u"1"_s, u"14.49"_s, u"12.5"_s, u"3/30/2025 2:30:15 AM"_s, u"True"_s, u"Győr ☃"_s},
        {u"2"_s, u"20"_s, u"5"_s, u"3/5/2024"_s, u"False"_s, QString()},
        {u"3"_s, QString(), QString(), QString(), QString(), QString()},
    };
    const ResultRowTexts texts(QueryResult(db->run({u"SELECT * FROM Cells ORDER BY N"_s})), fields);
    QCOMPARE(texts.rowCount(), 3);
    QCOMPARE(texts.columnCount(), 6);
    QList<QStringList> shown;
    for (int row = 0; row < texts.rowCount(); ++row)
        shown.append(texts.row(row));
    QCOMPARE(shown, expected);

    QueryResult result(db->run({u"SELECT * FROM Cells ORDER BY N"_s}));
    QList<QStringList> eachField;
    for (result.first(); !result.eof(); result.next()) {
        QStringList row;
        for (const QString &field : fields)
            row.append(result.field(field).asText());
        eachField.append(row);
    }
    QCOMPARE(eachField, expected);
}

void TestReusedStatements::ordersLinesTablesShareTheirStatements_data()
{
    QTest::addColumn<QString>("backend");
    addBackendRows("lines of orders 1, 2 and 9, and a table of its own named OrderDetails7");
}

// The same statement texts for the lines of different orders: each reads and
// writes its own order's lines, a number written in the text stays that
// number, and an order whose table was never made is still missing, also
// after another order's statement of the same text ran.
void TestReusedStatements::ordersLinesTablesShareTheirStatements()
{
    QFETCH(QString, backend);
    const auto db = database(backend);
    const auto lines = [](int order) -> QString { return u"OrderDetails"_s + QString::number(order); };
    const auto addLine = [&](int order, int quantity) {
        db->run({u"INSERT INTO "_s + lines(order)
                     + u" (Type, Description, Quantity, Price, VAT) VALUES (N'1', N'Print', :Quantity, 100, 20)"_s},
                {Parameter::integer(u"Quantity"_s, quantity)});
    };
    const auto quantities = [&](const QString &statement) {
        QStringList found = rowTexts(db->run({statement}));
        found.sort();
        return found;
    };
    db->run(SchemaStatements::createOrderDetails(1));
    db->run(SchemaStatements::createOrderDetails(2));
    for (const int quantity : {1, 2, 3})
        addLine(1, quantity);
    for (const int quantity : {2, 3, 4})
        addLine(2, quantity);

    // 2 is order 2's number and a value: only the number follows the order.
    QCOMPARE(quantities(u"SELECT Quantity FROM OrderDetails2 WHERE Quantity <> 2"_s), (QStringList{u"3"_s, u"4"_s}));
    QCOMPARE(quantities(u"SELECT Quantity FROM OrderDetails1 WHERE Quantity <> 2"_s), (QStringList{u"1"_s, u"3"_s}));

    db->run({u"UPDATE OrderDetails1 SET Comments = N'first' WHERE Quantity = 3"_s});
    db->run({u"UPDATE OrderDetails2 SET Comments = N'second' WHERE Quantity = 3"_s});
    db->run({u"DELETE FROM OrderDetails2 WHERE Quantity = 2"_s});
    QCOMPARE(rowTexts(db->run({u"SELECT Quantity, Comments FROM OrderDetails1 ORDER BY Quantity"_s})),
             (QStringList{u"1|NULL"_s, u"2|NULL"_s, u"3|first"_s}));
    QCOMPARE(rowTexts(db->run({u"SELECT Quantity, Comments FROM OrderDetails2 ORDER BY Quantity"_s})),
             (QStringList{u"3|second"_s, u"4|NULL"_s}));

    QCOMPARE(db->errorOf({u"SELECT Quantity FROM OrderDetails9 WHERE Quantity <> 2"_s}),
             u"Invalid object name 'OrderDetails9'."_s);
    QCOMPARE(db->errorOf({u"DELETE FROM OrderDetails9 WHERE Quantity = 2"_s}),
             u"Invalid object name 'OrderDetails9'."_s);

    // A table of its own under such a name is read as itself, beside the
    // orders' lines read with the same text.
    db->run({u"CREATE TABLE OrderDetails7 (LineID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Quantity INT NOT NULL)"_s});
    db->run({u"INSERT INTO OrderDetails7 (Quantity) VALUES (70)"_s});
    QCOMPARE(quantities(u"SELECT Quantity FROM OrderDetails7 WHERE Quantity <> 2"_s), QStringList{u"70"_s});
    QCOMPARE(quantities(u"SELECT Quantity FROM OrderDetails1 WHERE Quantity <> 2"_s), (QStringList{u"1"_s, u"3"_s}));
    QCOMPARE(quantities(u"SELECT Quantity FROM OrderDetails2 WHERE Quantity <> 2"_s), (QStringList{u"3"_s, u"4"_s}));
}

void TestReusedStatements::textsDifferingInTheOrderNumberReadTheirOwnOrder_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("statement"); // %1: the order's number
    // The quantities each order's statement reads: orders 1, 2 and 10.
    QTest::addColumn<QStringList>("expected");

    const auto add = [](const char *name, const QString &statement, const QStringList &expected) {
        for (const QString &backend : {u"embedded"_s, u"postgres"_s}) {
            QTest::newRow((std::string(name) + ", " + backend.toStdString()).c_str())
                << backend << statement << expected;
        }
    };
    add("the name alone", u"SELECT Quantity FROM OrderDetails%1 ORDER BY Quantity"_s,
        {u"1 2 3"_s, u"2 3 4"_s, u"10 20"_s});
    add("in other letters", u"SELECT Quantity FROM orderDETAILS%1 ORDER BY Quantity"_s,
        {u"1 2 3"_s, u"2 3 4"_s, u"10 20"_s});
    add("in brackets", u"SELECT Quantity FROM [OrderDetails%1] ORDER BY Quantity"_s,
        {u"1 2 3"_s, u"2 3 4"_s, u"10 20"_s});
    // The same name in a text is a value: each order's text finds the line
    // described by that order's own table name.
    add("also in a text", u"SELECT Quantity FROM OrderDetails%1 WHERE Description = N'OrderDetails%1'"_s,
        {u"1"_s, u"3"_s, u"20"_s});
    add("also in a comment", u"/* lines of OrderDetails%1 */ SELECT Quantity FROM OrderDetails%1 ORDER BY Quantity"_s,
        {u"1 2 3"_s, u"2 3 4"_s, u"10 20"_s});
    add("a number of the text beside it",
        u"SELECT Quantity FROM OrderDetails%1 WHERE Quantity > 2 ORDER BY Quantity"_s,
        {u"3"_s, u"3 4"_s, u"10 20"_s});
}

// Each order's statement text comes after the same text for another order
// (one digit or two): the rows are always the order's own.
void TestReusedStatements::textsDifferingInTheOrderNumberReadTheirOwnOrder()
{
    QFETCH(QString, backend);
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    const auto db = database(backend);
    const auto addLine = [&](int order, int quantity, const QString &description) {
        db->run({u"INSERT INTO OrderDetails"_s + QString::number(order)
                     + u" (Type, Description, Quantity, Price, VAT) VALUES (N'1', :Description, :Quantity, 100, 20)"_s},
                {Parameter::wideString(u"Description"_s, description), Parameter::integer(u"Quantity"_s, quantity)});
    };
    for (const int order : {1, 2, 10})
        db->run(SchemaStatements::createOrderDetails(order));
    addLine(1, 1, u"OrderDetails1"_s);
    addLine(1, 2, u"OrderDetails2"_s);
    addLine(1, 3, u"Print"_s);
    addLine(2, 2, u"OrderDetails1"_s);
    addLine(2, 3, u"OrderDetails2"_s);
    addLine(2, 4, u"Print"_s);
    addLine(10, 10, u"OrderDetails1"_s);
    addLine(10, 20, u"OrderDetails10"_s);

    QStringList found;
    for (const int order : {1, 2, 10}) {
        QStringList quantities = rowTexts(db->run({statement.arg(order)}));
        found.append(quantities.join(u' '));
    }
    QCOMPARE(found, expected);
    // And back to the first order, after the others.
    QCOMPARE(rowTexts(db->run({statement.arg(1)})).join(u' '), expected.first());
}

KALVORA_TEST_GUILESS_MAIN(TestReusedStatements)
#include "tst_reused_statements.moc"
