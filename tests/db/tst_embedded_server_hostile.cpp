/*
 * Feeds hostile statement texts, parameter values, names and files through the embedded server,
 * and checks each ends in an exact stored value or an exact error. Most tests call seededDatabase
 * for fresh data and use snapshot to prove a failed statement changed nothing. Further tests check
 * parse rules, SQL Server's limits, identity ranges, how long error messages get, and how
 * parameter binding scales. Instance and database names must stay inside their folders, and a
 * foreign SQLite file must be neither read nor written. A child process is also killed during
 * database creation to show that what remains is always whole or removable.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "db/server/ColumnType.h"
#include "db/server/SqliteDatabase.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <limits>

using namespace Qt::Literals::StringLiterals;

// Registering both types lets QTest data columns carry them through addColumn and QFETCH.
Q_DECLARE_METATYPE(Parameter)
Q_DECLARE_METATYPE(Parameters)

// Hostile statement texts and parameter values through the real embedded
// server: each ends in the value read back exactly, or in a clear error with
// the seeded rows untouched. Also names written into statements, foreign
// files, and database creations killed at any moment.
class TestEmbeddedServerHostile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void hostileTextChangesNothing_data();
    void hostileTextChangesNothing();
    void valueIsStoredExactly_data();
    void valueIsStoredExactly();
    void nestedCommentEndsWhereTsqlEndsIt();
    void identityStaysInItsTypesRange();
    void errorMessagesQuoteAtMostAShortPiece_data();
    void errorMessagesQuoteAtMostAShortPiece();
    void manyParametersAreBoundInLinearTime();

    void databaseNameOnTheUseLineIsOneIdentifier_data();
    void databaseNameOnTheUseLineIsOneIdentifier();
    void instanceNameCannotLeaveTheInstancesFolder_data();
    void instanceNameCannotLeaveTheInstancesFolder();
    void databaseNameCannotLeaveTheDataFolder_data();
    void databaseNameCannotLeaveTheDataFolder();
    void foreignFileIsNeitherReadNorWritten();
    void loneSurrogatesCompareExactly();

    void creationKilledAtAnyMomentLeavesNothingOrAWholeDatabase();

private:
    // A database with seeded customers, units and a table of every type.
    std::unique_ptr<ServerTestDatabase> seededDatabase();
    // Static because it needs only the database passed in; hostileTextChangesNothing and
    // errorMessagesQuoteAtMostAShortPiece compare its result before and after a statement.
    static QString snapshot(ServerTestDatabase &db);

    // Shared by every ServerTestDatabase and ServerConnection the tests open;
    // foreignFileIsNeitherReadNorWritten calls closeAll on it.
    EmbeddedServer m_server;
};

namespace {

// The processor time this thread has used.
qint64 threadNanoseconds()
{
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only time this thread ran, so sleeping, waiting and other
    // processes add nothing.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds combined into one count, e.g. 2 s plus 500 ns gives 2000000500.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One column per type under test. The seeded row takes ID 1, so the row each valueIsStoredExactly
// case inserts is ID 2.
const QString probeTable = u"CREATE TABLE \"Probe\" (ID INT IDENTITY(1,1) NOT NULL, I INT, T TINYINT, B BIGINT, "
                           "M MONEY, N NUMERIC(8,3), F FLOAT, D DATETIME, S NVARCHAR(255), V VARCHAR(10), X NTEXT, "
                           "Y VARBINARY(MAX), PRIMARY KEY (ID))"_s;

// Every '~' becomes U+0000, so data rows can show where the NUL sits; a literal '~' cannot be
// written through it.
QString withNul(const QString &text)
{
    QString result = text;
    return result.replace(u'~', QChar(0));
}

// Concatenates count copies; a count of zero or less gives an empty string.
QString repeated(const QString &piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

const QString emoji = u"\U0001F600"_s; // two UTF-16 code units

Parameter ws(const QString &name, const QString &value) { return Parameter::wideString(name, value); }
Parameter fl(const QString &name, double value) { return Parameter::floating(name, value); }

QString syntaxNear(const QString &token)
{
    return u"Incorrect syntax near '"_s + token + u"'."_s;
}

// Errors shared by several data rows, compared as whole texts.
const QString nulCharacter = u"Incorrect syntax near the character U+0000."_s;
const QString moneyOverflow = u"Arithmetic overflow error converting expression to data type money."_s;
const QString dateTimeOverflow = u"Arithmetic overflow error converting expression to data type datetime."_s;
const QString truncated = u"String or binary data would be truncated."_s;

// Position is the 1-based parameter number, and the name appears with its leading colon, e.g. 1
// and "D" give Parameter 1 (":D").
QString invalidFloat(int position, const QString &name)
{
    return u"The incoming tabular data stream (TDS) remote procedure call (RPC) protocol stream is incorrect. "
           "Parameter "_s
        + QString::number(position) + u" (\":"_s + name
        + u"\"): The supplied value is not a valid instance of data type float. Check the source data for invalid "
          "values."_s;
}

// An empty result means the batch ran; callers compare it with QString(). Only DatabaseError is
// caught, so any other exception still fails the test.
QString errorOf(DatabaseConnection &connection, const QString &batch, const Parameters &parameters = {})
{
    try {
        connection.execute(batch, parameters);
    } catch (const DatabaseError &error) {
        return error.message();
    }
    return {};
}

} // namespace

void TestEmbeddedServerHostile::initTestCase()
{
    // Every later test works on the default instance, so it must exist first.
    QVERIFY(EnsureDefaultInstance());
}

std::unique_ptr<ServerTestDatabase> TestEmbeddedServerHostile::seededDatabase()
{
    auto db = std::make_unique<ServerTestDatabase>(m_server);
    // Three customers with non-ASCII city names; hostileTextChangesNothing relies on there being
    // exactly three.
    for (const QString &city : {u"Győr"_s, u"Pécs"_s, u"Eger"_s})
        db->run({u"INSERT INTO Customers (Name, City, PostalCode) VALUES (:Name, :City, 9000)"_s},
                {ws(u"Name"_s, u"Customer of "_s + city), ws(u"City"_s, city)});
    for (const QString &unit : {u"piece"_s, u"kg."_s, u"l."_s})
        db->run({u"INSERT INTO Units (Unit) VALUES (:Unit)"_s}, {ws(u"Unit"_s, unit)});
    db->run({probeTable});
    // This row takes Probe's ID 1.
    db->run({u"INSERT INTO Probe (I, M, S) VALUES (7, 1.5, N'seeded')"_s});
    return db;
}

// Every seeded row of the three tables, as one text.
QString TestEmbeddedServerHostile::snapshot(ServerTestDatabase &db)
{
    QString text;
    for (const QString &table : {u"Customers"_s, u"Units"_s, u"Probe"_s}) {
        // Values are joined with '|' and rows with a newline, so any changed, added or removed row
        // alters the text.
        for (const QList<QVariant> &row : db.run({u"SELECT * FROM \""_s + table + u"\""_s}).rows) {
            for (const QVariant &value : row)
                text += value.toString() + u'|';
            text += u'\n';
        }
    }
    return text;
}

void TestEmbeddedServerHostile::hostileTextChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Parameters>("parameters");
    // The error is compared exactly, and the snapshot must match in every case.
    QTest::addColumn<QString>("error"); // empty: the statement runs and must change nothing
    const Parameters none;

    // A U+0000 once cut the text: the WHERE clause was never seen.
    QTest::newRow("U+0000 before WHERE of an UPDATE")
        << withNul(u"UPDATE Customers SET City = N'Changed' ~WHERE CustomerID = 1"_s) << none << nulCharacter;
    QTest::newRow("U+0000 before WHERE of a DELETE") << withNul(u"DELETE FROM Units ~WHERE ID = 1"_s) << none
                                                     << nulCharacter;
    QTest::newRow("U+0000 in a quoted name") << withNul(u"DELETE FROM \"Units~\" WHERE ID = 1"_s) << none
                                             << nulCharacter;
    QTest::newRow("U+0000 in a comment is a comment") << withNul(u"DELETE FROM Units /* ~ */ WHERE ID = 99"_s)
                                                       << none << QString();
    QTest::newRow("control character") << u"DELETE FROM Units \u0001WHERE ID = 1"_s << none
                                       << u"Incorrect syntax near the character U+0001."_s;
    QTest::newRow("lone surrogate outside quotes") << u"DELETE FROM Units WHERE ID = 1 \xD800"_s << none
                                                   << u"Incorrect syntax near the character U+D800."_s;
    // '?' is SQLite's placeholder, but here it must be a syntax error, not an unbound parameter.
    QTest::newRow("SQLite's own parameter mark") << u"DELETE FROM Units WHERE ID = ?"_s << none << syntaxNear(u"?"_s);
    QTest::newRow("SQLite's backquote") << u"DELETE FROM `Units`"_s << none << syntaxNear(u"`"_s);
    // An undeclared variable must be refused with SQL Server's message rather than run as a
    // comparison.
    QTest::newRow("T-SQL variable, NULL to SQLite") << u"DELETE FROM Units WHERE Unit <> @nothing"_s << none
                                                    << u"Must declare the scalar variable \"@nothing\"."_s;

    // Numbers.
    QTest::newRow("malformed number") << u"UPDATE Customers SET PostalCode = 1.2.3 WHERE CustomerID = 1"_s << none
                                      << syntaxNear(u".3"_s);
    QTest::newRow("literal too large for INT")
        << u"UPDATE Orders SET Quantity = 99999999999 WHERE OrderID = 1"_s << none
        << u"Arithmetic overflow error converting expression to data type int."_s;
    // Comparisons with values past the column's range must run without overflow and simply match
    // no row, which is why the expected error is empty.
    QTest::newRow("literal beyond bigint compared") << u"DELETE FROM Customers WHERE CustomerID > 99999999999999999999"_s
                                                    << none << QString();
    QTest::newRow("literal beyond INT compared") << u"DELETE FROM Customers WHERE CustomerID < -3000000000"_s
                                                 << none << QString();
    QTest::newRow("float beyond INT compared") << u"DELETE FROM Customers WHERE CustomerID >= :Id"_s
                                               << Parameters{fl(u"Id"_s, 1e30)} << QString();
    // When text is compared with an INT column it is converted to int first, and that conversion
    // overflows.
    QTest::newRow("text beyond INT compared")
        << u"DELETE FROM Customers WHERE CustomerID = :Id"_s << Parameters{ws(u"Id"_s, u"99999999999999999999"_s)}
        << u"The conversion of the nvarchar value '99999999999999999999' overflowed an int column. Use a larger "
           "integer column."_s;
    // 39 nines are one digit past the 38-digit precision limit.
    QTest::newRow("more than 38 digits") << u"DELETE FROM Customers WHERE CustomerID = "_s + QString(39, u'9') << none
                                         << u"The number '"_s + QString(39, u'9')
                                                + u"' is out of the range for numeric representation (maximum precision 38)."_s;
    QTest::newRow("float literal beyond double") << u"DELETE FROM Probe WHERE F > 1e999"_s << none
                                                 << u"The floating point value '1e999' is out of the range of computer representation (8 bytes)."_s;
    // One ten-thousandth past MONEY's largest value; the next row is one past its smallest.
    QTest::newRow("money beyond its range, text")
        << u"UPDATE Probe SET M = :M"_s << Parameters{ws(u"M"_s, u"922337203685477.5808"_s)} << moneyOverflow;
    QTest::newRow("money beyond its range, literal") << u"UPDATE Probe SET M = '922337203685477.5808'"_s << none
                                                     << moneyOverflow;
    QTest::newRow("money below its range") << u"UPDATE Probe SET M = :M"_s
                                           << Parameters{ws(u"M"_s, u"-922337203685477.5809"_s)} << moneyOverflow;
    // NaN and infinity are rejected as invalid parameter values before reaching any column.
    QTest::newRow("NaN into DATETIME") << u"UPDATE Probe SET D = :D"_s << Parameters{fl(u"D"_s, qQNaN())}
                                       << invalidFloat(1, u"D"_s);
    QTest::newRow("1e300 into DATETIME") << u"UPDATE Probe SET D = :D"_s << Parameters{fl(u"D"_s, 1e300)}
                                         << dateTimeOverflow;
    QTest::newRow("NaN into FLOAT") << u"UPDATE Probe SET F = :F"_s << Parameters{fl(u"F"_s, qQNaN())}
                                    << invalidFloat(1, u"F"_s);
    QTest::newRow("infinity into FLOAT") << u"UPDATE Probe SET F = :F"_s << Parameters{fl(u"F"_s, qInf())}
                                         << invalidFloat(1, u"F"_s);
    QTest::newRow("Arabic-Indic digits into MONEY")
        << u"UPDATE Probe SET M = :M"_s << Parameters{ws(u"M"_s, u"\u0661\u0662\u0663"_s)}
        << u"Error converting data type nvarchar to money."_s;
    QTest::newRow("Arabic-Indic digits in the text") << u"UPDATE Probe SET M = \u0661\u0662"_s << none
                                                     << syntaxNear(u"\u0661"_s);
    QTest::newRow("date with trailing text") << u"UPDATE Probe SET D = :D"_s
                                             << Parameters{ws(u"D"_s, u"2024-01-01xyz"_s)}
                                             << u"Conversion failed when converting date and/or time from character string."_s;
    QTest::newRow("impossible date") << u"UPDATE Probe SET D = '2024-02-30'"_s << none
                                     << u"Conversion failed when converting date and/or time from character string."_s;

    // Length counted in UTF-16 code units, as SQL Server counts.
    QTest::newRow("128 emoji into NVARCHAR(255)") << u"UPDATE Probe SET S = :S"_s
                                                  << Parameters{ws(u"S"_s, repeated(emoji, 128))} << truncated;
    // 11 characters into a VARCHAR(10).
    QTest::newRow("11 characters into VARCHAR(10)") << u"UPDATE Probe SET V = N'abcdefghijk'"_s << none << truncated;

    // Comments nest as in T-SQL.
    QTest::newRow("unclosed nested comment")
        << u"DELETE FROM Customers /* outer /* inner */ WHERE CustomerID = 1"_s << none
        << u"Missing end comment mark '*/'."_s;

    // Limits that SQL Server has.
    Parameters tooMany;
    QStringList marks;
    // 2101 parameters, one over the 2100 limit in the message.
    for (int i = 1; i <= 2101; ++i) {
        tooMany.append(Parameter::integer(u"p"_s + QString::number(i), i));
        marks.append(u":p"_s + QString::number(i));
    }
    QTest::newRow("2101 parameters") << u"DELETE FROM Units WHERE ID IN ("_s + marks.join(u", "_s) + u")"_s << tooMany
                                     << u"The incoming request has too many parameters. The server supports a maximum of 2100 parameters. Reduce the number of parameters and resend the request."_s;
    // 1000 nested parentheses on each side.
    QTest::newRow("nesting beyond the parser's stack")
        << u"DELETE FROM Units WHERE ID = "_s + QString(1000, u'(') + u"1"_s + QString(1000, u')') << none
        << u"Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries."_s;
    // SQLite's own words, and what SQLite offers beyond T-SQL.
    QTest::newRow("unrecognized token") << u"DELETE FROM Units WHERE ID = 1 ! 2"_s << none << syntaxNear(u"!"_s);
    QStringList columns;
    // 2001 columns; the error names C1025, the first past the 1024 limit.
    for (int i = 1; i <= 2001; ++i)
        columns.append(u"C"_s + QString::number(i) + u" INT"_s);
    QTest::newRow("too many columns") << u"CREATE TABLE Wide ("_s + columns.join(u", "_s) + u")"_s << none
                                      << u"CREATE TABLE failed because column 'C1025' in table 'Wide' exceeds the maximum of 1024 columns."_s;
    QTest::newRow("SQLite function") << u"UPDATE Units SET Unit = load_extension('evil')"_s << none
                                     << u"'load_extension' is not a recognized built-in function name."_s;
    QTest::newRow("writing SQLite's tables") << u"UPDATE sqlite_sequence SET seq = 0"_s << none
                                             << u"Ad hoc updates to system catalogs are not allowed."_s;
    QTest::newRow("deleting SQLite's schema") << u"DELETE FROM sqlite_schema"_s << none
                                              << u"Ad hoc updates to system catalogs are not allowed."_s;
    QTest::newRow("endless recursive query")
        << u"DELETE FROM Units WHERE ID IN (SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c))"_s
        << none << u"The statement uses a feature that this server does not offer."_s;
    QTest::newRow("PRAGMA") << u"PRAGMA writable_schema = 1"_s << none << syntaxNear(u"PRAGMA"_s);

    // Identity columns.
    QTest::newRow("identity seed beyond bigint")
        << u"CREATE TABLE Seeds (ID BIGINT IDENTITY(99999999999999999999, 1) NOT NULL)"_s << none
        << u"Arithmetic overflow error converting IDENTITY to data type bigint."_s;
    QTest::newRow("identity seed beyond tinyint") << u"CREATE TABLE Seeds (ID TINYINT IDENTITY(256, 1) NOT NULL)"_s
                                                  << none
                                                  << u"Arithmetic overflow error converting IDENTITY to data type tinyint."_s;
}

void TestEmbeddedServerHostile::hostileTextChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(Parameters, parameters);
    QFETCH(QString, error);
    auto db = seededDatabase();
    const QString before = snapshot(*db);
    // Each statement runs on a fresh seeded database, so the snapshot holds only the seeded rows.
    QCOMPARE(db->errorOf({text}, parameters), error);
    QCOMPARE(snapshot(*db), before);
    // Guards the comparison above: it would prove nothing if the snapshot were empty.
    QCOMPARE(db->rowCount(u"Customers"_s), 3); // the snapshot itself is no empty text
    // A rejected CREATE TABLE Seeds must leave no table behind.
    QCOMPARE(db->errorOf({u"SELECT * FROM Seeds"_s}), u"Invalid object name 'Seeds'."_s);
}

void TestEmbeddedServerHostile::valueIsStoredExactly_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value"); // a literal of the text, or ":V" for the parameter
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QVariant>("stored");
    const Parameters none;

    // Any sequence of UTF-16 code units, as SQL Server's NVARCHAR keeps it.
    for (const QString &text : {u"a\xD800z"_s, u"end\xD800"_s, u"\xDC00start"_s, u"\xDC00\xD800"_s}) {
        // Each row is named by the hex of its first code unit, e.g. "lone surrogate 61" for
        // "a\xD800z".
        QTest::addRow("lone surrogate %s", qPrintable(QString::number(text.front().unicode(), 16)))
            << u"S"_s << u":V"_s << Parameters{ws(u"V"_s, text)} << QVariant(text);
    }
    QTest::newRow("lone surrogate in a literal") << u"S"_s << u"N'a\xD800z'"_s << none << QVariant(u"a\xD800z"_s);
    QTest::newRow("U+0000 in a parameter") << u"S"_s << u":V"_s << Parameters{ws(u"V"_s, withNul(u"x~y"_s))}
                                           << QVariant(withNul(u"x~y"_s));
    // X is the NTEXT column.
    QTest::newRow("U+0000 in a literal") << u"X"_s << withNul(u"N'x~y'"_s) << none << QVariant(withNul(u"x~y"_s));
    QTest::newRow("127 emoji in NVARCHAR(255)") << u"S"_s << u":V"_s << Parameters{ws(u"V"_s, repeated(emoji, 127))}
                                                << QVariant(repeated(emoji, 127));
    QTest::newRow("money's smallest, text") << u"M"_s << u":V"_s
                                            << Parameters{ws(u"V"_s, u"-922337203685477.5808"_s)}
                                            << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("money's largest, literal") << u"M"_s << u"922337203685477.5807"_s << none
                                              << QVariant(std::numeric_limits<qint64>::max());
    // 0.00005 is half of the smallest unit and rounds away from zero to 0.0001, stored as 1.
    QTest::newRow("money rounds half away from zero") << u"M"_s << u"0.00005"_s << none << QVariant(qint64(1));
    // NUMERIC(8,3) reads back scaled by 1000: 99999.999 becomes 99999999.
    QTest::newRow("numeric's largest") << u"N"_s << u"99999.999"_s << none << QVariant(qint64(99999999));
    QTest::newRow("bigint's largest") << u"B"_s << u"9223372036854775807"_s << none
                                      << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("1e300 in FLOAT") << u"F"_s << u":V"_s << Parameters{fl(u"V"_s, 1e300)} << QVariant(1e300);
    // Blanks around the number are dropped on conversion to INT.
    QTest::newRow("integer text with blanks") << u"I"_s << u"N'  42 '"_s << none << QVariant(qint64(42));
    QTest::newRow("date") << u"D"_s << u"'2024-01-01'"_s << none
                          << QVariant(DateTimeToStored(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
    QTest::newRow("compact date and time") << u"D"_s << u"'20240229 13:45:10.5'"_s << none
                                           << QVariant(DateTimeToStored(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 500))));
}

void TestEmbeddedServerHostile::valueIsStoredExactly()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(Parameters, parameters);
    QFETCH(QVariant, stored);
    auto db = seededDatabase();
    // Only the named column is filled; the row gets ID 2.
    db->run({u"INSERT INTO Probe ("_s + column + u") VALUES ("_s + value + u")"_s}, parameters);
    const ResultSet read = db->run({u"SELECT "_s + column + u" FROM Probe WHERE ID = 2"_s});
    QCOMPARE(read.rows.size(), 1);
    QCOMPARE(read.rows[0][0], stored);
    // The value finds its own row again.
    const ResultSet found = db->run({u"SELECT ID FROM Probe WHERE "_s + column + u" = "_s + value}, parameters);
    QCOMPARE(columnValues(found, u"ID"_s), QList<QVariant>{QVariant(qint64(2))});
}

void TestEmbeddedServerHostile::nestedCommentEndsWhereTsqlEndsIt()
{
    auto db = seededDatabase();
    db->run({u"UPDATE Customers SET City = N'Changed' WHERE CustomerID = 1 /* /* */ OR 1=1 --*/"_s});
    const ResultSet cities = db->run({u"SELECT City FROM Customers ORDER BY CustomerID"_s});
    QCOMPARE(columnValues(cities, u"City"_s), (QList<QVariant>{u"Changed"_s, u"Pécs"_s, u"Eger"_s}));
}

void TestEmbeddedServerHostile::identityStaysInItsTypesRange()
{
    auto db = seededDatabase();
    db->run({u"CREATE TABLE Small (ID TINYINT IDENTITY(250, 1) NOT NULL, V INT)"_s});
    // Six inserts take IDs 250 through 255, the top of TINYINT.
    for (int i = 0; i < 6; ++i)
        db->run({u"INSERT INTO Small (V) VALUES (:V)"_s}, {Parameter::integer(u"V"_s, i)});
    QCOMPARE(db->connection.lastIdentity(u"Small"_s), 255);
    // The seventh insert would need 256 and must fail, leaving the row count at six and the last
    // identity at 255.
    QCOMPARE(db->errorOf({u"INSERT INTO Small (V) VALUES (6)"_s}),
             u"Arithmetic overflow error converting IDENTITY to data type tinyint."_s);
    QCOMPARE(db->rowCount(u"Small"_s), 6);
    QCOMPARE(db->connection.lastIdentity(u"Small"_s), 255);
}

void TestEmbeddedServerHostile::errorMessagesQuoteAtMostAShortPiece_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QString>("start");
    // 10 MB of 'a', so a message quoting the whole value would be easy to spot.
    const QString huge(10 * 1024 * 1024, u'a');
    QTest::newRow("unclosed 10 MB literal") << u"SELECT * FROM Units WHERE Unit = '"_s + huge << Parameters{}
                                            << u"Unclosed quotation mark after the character string 'aaa"_s;
    QTest::newRow("10 MB text into an INT") << u"UPDATE Orders SET Quantity = :P"_s
                                            << Parameters{ws(u"P"_s, huge)}
                                            << u"Conversion failed when converting the nvarchar value 'aaa"_s;
    QTest::newRow("10 MB name") << u"SELECT * FROM "_s + huge << Parameters{}
                                << u"The identifier that starts with 'aaa"_s;
    // Two rows in one batch with the same 10 MB key break the UNIQUE constraint.
    QTest::newRow("10 MB duplicate key")
        << u"CREATE TABLE Keys (K NVARCHAR(MAX) UNIQUE)\r\nINSERT INTO Keys (K) VALUES (:K), (:K)"_s
        << Parameters{ws(u"K"_s, huge)} << u"Violation of UNIQUE KEY constraint 'UQ__Keys__K'"_s;
}

void TestEmbeddedServerHostile::errorMessagesQuoteAtMostAShortPiece()
{
    QFETCH(QString, text);
    QFETCH(Parameters, parameters);
    QFETCH(QString, start);
    auto db = seededDatabase();
    const QString before = snapshot(*db);
    const QString error = db->errorOf({text}, parameters);
    // Only the first 200 characters are shown on failure, to keep the log short.
    QVERIFY2(error.startsWith(start), qPrintable(error.left(200)));
    // Messages must stay within 2047 characters.
    QVERIFY2(error.size() <= 2047, qPrintable(QString::number(error.size())));
    // No run of 200 'a' may appear, so the value is quoted only as a short piece.
    QVERIFY2(!error.contains(QString(200, u'a')), "the message quotes the whole value");
    QCOMPARE(snapshot(*db), before);
}

// 40,000 parameters took 21 s with a lookup per parameter through all
// tokens; 2,100 (the most allowed) run at once and all bind.
// Ten times the parameters may cost about ten times as much, not a hundred
// times: the least processor time of several runs of each size (this
// thread's own time, so that other programs on a busy machine count for
// nothing) must grow about tenfold: linear binding measures 11 times here,
// and looking each numbered placeholder up among those before it 18 times.
void TestEmbeddedServerHostile::manyParametersAreBoundInLinearTime()
{
    auto db = seededDatabase();
    const auto nanosecondsFor = [&db](int count) {
        Parameters parameters;
        QStringList marks;
        for (int i = 1; i <= count; ++i) {
            parameters.append(Parameter::integer(u"p"_s + QString::number(i), i));
            marks.append(u":p"_s + QString::number(i));
        }
        const QStringList select{u"SELECT * FROM Units WHERE ID IN ("_s + marks.join(u", "_s) + u")"_s};
        const qint64 start = threadNanoseconds();
        const ResultSet result = db->run(select, parameters);
        const qint64 elapsed = threadNanoseconds() - start;
        // -1 marks a run in which not all three units were found, so an unbound parameter cannot
        // pass as a fast run.
        if (result.rows.size() != 3)
            return qint64(-1);
        return elapsed;
    };
    // The minimum of several runs drops runs slowed by anything else the thread did.
    const auto least = [](const QList<qint64> &values) { return *std::min_element(values.cbegin(), values.cend()); };
    QList<qint64> few;
    QList<qint64> many;
    // The two sizes alternate within each round, so slow stretches affect both alike.
    for (int run = 0; run < 9; ++run) {
        few.append(nanosecondsFor(210));
        many.append(nanosecondsFor(2100));
    }
    QVERIFY(!few.contains(-1) && !many.contains(-1)); // every run found the three units
    // qMax keeps the divisor at least 1 if the small run measures 0 ns.
    const double growth = double(least(many)) / double(qMax<qint64>(1, least(few)));
    QVERIFY2(growth < 14.0, qPrintable(u"2,100 parameters cost %1 times as much as 210 (%2 ns against %3 ns)"_s
                                           .arg(growth, 0, 'f', 1)
                                           .arg(least(many))
                                           .arg(least(few))));
}

void TestEmbeddedServerHostile::databaseNameOnTheUseLineIsOneIdentifier_data()
{
    QTest::addColumn<QString>("name"); // %1 stands for the real database's name
    QTest::addColumn<QString>("error");
    const QString nearDelete = u"Incorrect syntax near the keyword 'DELETE'."_s;
    // Whatever follows the name on the USE line must be a syntax error, not a second statement.
    QTest::newRow("second statement") << u"%1; DELETE FROM Customers"_s << nearDelete;
    QTest::newRow("second statement without semicolon") << u"%1 DELETE FROM Customers"_s << nearDelete;
    QTest::newRow("statement after a comment") << u"%1 /* note */ DELETE FROM Customers"_s << nearDelete;
    QTest::newRow("line break inside a comment") << u"%1 /*\n*/ DELETE FROM Customers"_s << nearDelete;
    QTest::newRow("name with a blank") << u"%1 Customers"_s << syntaxNear(u"Customers"_s);
    // The rest of the line is comment, and the SELECT on the next line still runs, so no error is
    // expected.
    QTest::newRow("line comment keeps the line") << u"%1 -- DELETE FROM Customers"_s << QString();
    QTest::newRow("bracketed name") << u"[%1]"_s << QString();
}

void TestEmbeddedServerHostile::databaseNameOnTheUseLineIsOneIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    auto db = seededDatabase();
    // As the program writes the first line of every statement text.
    const QString batch = u"USE "_s + QString(name).replace(u"%1"_s, db->name) + u";\r\nSELECT * FROM Customers"_s;
    QCOMPARE(errorOf(db->connection, batch), error);
    // Customers keeps its three rows in every case.
    QCOMPARE(db->rowCount(u"Customers"_s), 3);
}

void TestEmbeddedServerHostile::instanceNameCannotLeaveTheInstancesFolder_data()
{
    QTest::addColumn<QString>("instance");
    // Names that climb out, are absolute, contain a separator, exceed 16 characters, contain a
    // blank or are empty.
    QTest::newRow("parent folders") << u"../../../../../EVIL"_s;
    QTest::newRow("absolute path") << u"/tmp/EVIL"_s;
    QTest::newRow("sub-folder") << u"SQLEXPRESS/../EVIL"_s;
    QTest::newRow("longer than 16") << u"ABCDEFGHIJKLMNOPQ"_s;
    QTest::newRow("blank") << u"SQL EXPRESS"_s;
    QTest::newRow("empty") << QString();
}

void TestEmbeddedServerHostile::instanceNameCannotLeaveTheInstancesFolder()
{
    QFETCH(QString, instance);
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const auto entries = [&dataRoot] {
        QStringList all;
        // Lists everything under the parent of the data location, hidden entries included, so a
        // file created anywhere near it is noticed.
        QDirIterator it(QFileInfo(dataRoot).absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all.append(it.next());
        return all;
    };
    const QStringList before = entries();
    ServerConnection connection(m_server);
    QString error;
    try {
        // The instance name is embedded after "localhost\" exactly as given.
        connection.open(u"Provider=SQLNCLI10.1;Data Source=\"localhost\\"_s + instance + u"\";Initial Catalog=master"_s);
    } catch (const DatabaseError &e) {
        error = e.message();
    }
    // Every name must fail the same way as an instance that is not there.
    QVERIFY2(error.startsWith(u"SQL Server Network Interfaces: Error Locating Server/Instance Specified."_s),
             qPrintable(error));
    QVERIFY(!connection.isOpen());
    QCOMPARE(entries(), before);
    QVERIFY(!QFile::exists(u"/tmp/EVIL"_s));
}

void TestEmbeddedServerHostile::databaseNameCannotLeaveTheDataFolder_data()
{
    QTest::addColumn<QString>("name");
    // Names carrying separators, a parent step or a line break.
    QTest::newRow("parent folders") << u"../../Escaped"_s;
    QTest::newRow("sub-folder") << u"Sub/Name"_s;
    QTest::newRow("backslash") << u"..\\Escaped"_s;
    QTest::newRow("line break") << u"Two\nLines"_s;
}

void TestEmbeddedServerHostile::databaseNameCannotLeaveTheDataFolder()
{
    QFETCH(QString, name);
    ServerConnection connection(m_server);
    connection.open(ServerTestDatabase::defaultConnectionString());
    const QString instanceFolder = ServerInstances::instanceFolder(u"SQLEXPRESS"_s);
    // Brackets let the name reach the server with all its characters.
    const QString error = errorOf(connection, u"CREATE DATABASE ["_s + name + u"]"_s);
    QVERIFY2(error.startsWith(u"A file activation error occurred."_s), qPrintable(error));
    // No database file may appear where these names would point outside the data folder.
    QVERIFY(!QFile::exists(instanceFolder + u"/Data/../../Escaped.mdf"_s));
    QVERIFY(!QFile::exists(instanceFolder + u"/Escaped.mdf"_s));
    // The failed creation must also leave no database entry under that name.
    QCOMPARE(errorOf(connection, u"USE ["_s + name + u"]"_s),
             u"Database '"_s + name + u"' does not exist. Make sure that the name is entered correctly."_s);
}

void TestEmbeddedServerHostile::foreignFileIsNeitherReadNorWritten()
{
    auto db = seededDatabase();
    // The server lets go of the database file before it is replaced on disk.
    m_server.closeAll();
    const QString file = db->fileName();
    // The WAL and shared-memory files go too, so nothing of the server's own data is left beside
    // the foreign file.
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(file + suffix);
    // Another program's SQLite file, with a table of the same name.
    sqlite3 *foreign = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &foreign), SQLITE_OK);
    QCOMPARE(sqlite3_exec(foreign, "CREATE TABLE Units (ID INTEGER, Unit TEXT); INSERT INTO Units VALUES (1, 'theirs')",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(foreign);
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    // The foreign file's bytes are saved so they can be compared after the server tries it.
    const QByteArray bytes = read.readAll();
    read.close();

    const QString expected = u"The file \""_s + file
        + u"\" is not a database file of this server: another program made it, so it is neither read nor written."_s;
    QCOMPARE(db->errorOf({u"SELECT * FROM Units"_s}), expected);
    QCOMPARE(db->errorOf({u"DELETE FROM Units"_s}), expected);
    QVERIFY(read.open(QIODevice::ReadOnly));
    // The file must be byte for byte as the other program left it.
    QCOMPARE(read.readAll(), bytes);
}

// Values that differ only in a lone surrogate are different values: the
// collation reads them as they are kept, not as U+FFFD.
void TestEmbeddedServerHostile::loneSurrogatesCompareExactly()
{
    auto db = seededDatabase();
    const QStringList insert{u"INSERT INTO Units (Unit) VALUES (:U)"_s};
    // Four units that differ only in their lone surrogates all go in as separate values.
    for (const QString &unit : {u"x\xD800"_s, u"x\xD801"_s, u"x\xDC00"_s, u"x\xD800y"_s})
        db->run(insert, {ws(u"U"_s, unit)});
    // "X\xD800" differs from "x\xD800" only in case and still counts as a duplicate, so case is
    // ignored while the surrogate is compared exactly.
    QVERIFY(db->errorOf(insert, {ws(u"U"_s, u"X\xD800"_s)}).startsWith(u"Violation of UNIQUE KEY constraint"_s));
    const ResultSet found = db->run({u"SELECT Unit FROM Units WHERE Unit = :U"_s}, {ws(u"U"_s, u"x\xD801"_s)});
    QCOMPARE(columnValues(found, u"Unit"_s), QList<QVariant>{u"x\xD801"_s});
    // '_' matches exactly one code unit, so only "x\xDC00" matches; "x\xD800y" has three units.
    const ResultSet like = db->run({u"SELECT Unit FROM Units WHERE Unit LIKE :P"_s}, {ws(u"P"_s, u"_\xDC00"_s)});
    QCOMPARE(columnValues(like, u"Unit"_s), QList<QVariant>{u"x\xDC00"_s});
    // LEN counts code units: x, U+D800 and y give 3.
    const ResultSet length = db->run({u"SELECT LEN(Unit) AS L FROM Units WHERE Unit = :U"_s}, {ws(u"U"_s, u"x\xD800y"_s)});
    QCOMPARE(columnValues(length, u"L"_s), QList<QVariant>{QVariant(qint64(3))});
}

// A child process creates and drops one database again and again (as the
// program's creation dialog does, its tables in one unit of work) and is
// killed at random moments. After each kill: a database that exists is
// whole (a database its killed creator left without tables is cleared when
// the next connection opens), and creating it again works.
void TestEmbeddedServerHostile::creationKilledAtAnyMomentLeavesNothingOrAWholeDatabase()
{
    // The child program lives in the same folder as this test.
    const QString child = QCoreApplication::applicationDirPath() + u"/server_creation_child"_s;
    QVERIFY2(QFile::exists(child), qPrintable(child));
    const QString name = u"KilledDb"_s;
    const QString file = ServerTestDatabase::dataFolder() + u"/killed.mdf"_s;
    // Every creation must leave this many tables: one plus the further tables.
    const int tableCount = 1 + int(SchemaStatements::furtherTables().size());
    // Counts the kills by the last mark the child printed before dying.
    QMap<QChar, int> landedIn;
    constexpr int kills = 40;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess process;
        process.start(child, {name, file});
        QVERIFY(process.waitForStarted());
        // Even-numbered kills wait for the child's 'C' mark and then up to 20 ms more.
        // Odd-numbered kills come 20 to 300 ms after the start, whatever the child has printed.
        if (kill % 2 == 0) {
            // Aimed at the creation: a random moment after it began.
            QByteArray seen;
            while (!seen.contains('C') && process.waitForReadyRead(5000))
                seen += process.peek(process.bytesAvailable());
            QThread::usleep(QRandomGenerator::global()->bounded(0, 20000));
        } else {
            QThread::msleep(QRandomGenerator::global()->bounded(20, 300));
        }
        process.kill();
        QVERIFY(process.waitForFinished());
        const QByteArray marks = process.readAllStandardOutput();
        // A killed process ends with CrashExit; if not, the child's error output is shown.
        QVERIFY2(process.exitStatus() == QProcess::CrashExit, process.readAllStandardError().constData());
        // The last byte printed names the step in progress, or '-' when nothing was printed.
        landedIn[marks.isEmpty() ? u'-' : QChar::fromLatin1(marks.back())] += 1;

        ServerConnection check(m_server);
        check.open(ServerTestDatabase::defaultConnectionString());
        const QString use = u"USE "_s + name + u";\r\n"_s;
        const QString useError = errorOf(check, use);
        if (useError.isEmpty()) {
            // A database that opens must have every table and all 14 ContentCategories rows.
            const ResultSet tables = check.execute(use + u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"_s, {});
            QCOMPARE(tables.rows.size(), tableCount);
            QCOMPARE(check.execute(use + u"SELECT * FROM ContentCategories"_s, {}).rows.size(), 14);
        } else if (useError.startsWith(u"Database '"_s)) {
            // Not there: no file of it may be left either.
            QVERIFY2(!QFile::exists(file), "a file is left that no database owns");
        } else {
            // A kill between the two steps of DROP DATABASE: the entry is
            // left without its file, and a second DROP removes it.
            QVERIFY2(useError.startsWith(u"Unable to open the physical file"_s), qPrintable(useError));
        }
        const QString drop = u"USE master;\r\nDROP DATABASE "_s + name;
        // A database that exists, or an entry left without its file, is dropped; an absent one is
        // not.
        if (!useError.startsWith(u"Database '"_s))
            QCOMPARE(errorOf(check, drop), QString());
        // Creating it again works, whatever the moment of the kill was.
        QCOMPARE(errorOf(check, SchemaStatements::createDatabase(name, file, 5).join(u"\r\n"_s)), QString());
        QCOMPARE(errorOf(check, drop), QString());
    }
    QString tally;
    for (auto it = landedIn.cbegin(); it != landedIn.cend(); ++it)
        tally += QString(it.key()) + u'=' + QString::number(it.value()) + u' ';
    // Logs how the kills fell across the steps, so a run can show whether each step was hit.
    qInfo("%d kills, by the last step begun (C/c create, T/t tables, D/d drop): %s", kills, qPrintable(tally));
}

KALVORA_TEST_GUILESS_MAIN(TestEmbeddedServerHostile)
#include "tst_embedded_server_hostile.moc"
