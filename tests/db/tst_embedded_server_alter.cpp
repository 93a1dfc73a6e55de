/*
 * Runs ALTER TABLE ... ALTER COLUMN against a server that initTestCase starts once, with each test
 * making its own ServerTestDatabase on it. Every test first calls seed to build and fill Probe. It
 * then reads the Code column's type through codeType and its values, in ID order, through codes.
 * Passing conversions must yield the numbers as text while identity, unique key, NOT NULL and
 * lengths survive. Refused or failing statements are compared by their error text, and the column
 * must still be INT holding 1067, NULL and 0.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

// ALTER TABLE ... ALTER COLUMN on the server: a column changes its type, its
// values converted, the rest of the table as it was; or, when it cannot,
// nothing changes at all.
class TestServerAlterColumn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wholeNumbersBecomeTheirText();
    void theTableKeepsItsKeysChecksAndIdentity();
    void refusedChanges_data();
    void refusedChanges();
    void failedConversionLeavesTheColumn_data();
    void failedConversionLeavesTheColumn();
    void rolledBackChangeIsUndone();

private:
    // Started by initTestCase before any other slot runs; every test builds a fresh database on
    // it.
    ServerUnderTest m_server;
};

namespace {

// A table as an earlier program would have made it: a whole-number code.
const QStringList probeTable{
    u"CREATE TABLE \"Probe\""_s,
    u"("_s,
    u"ID INT IDENTITY(1,1) NOT NULL,"_s,
    u"Code INT,"_s,
    u"Name NVARCHAR(20) NOT NULL UNIQUE,"_s,
    u"Note NVARCHAR(255),"_s,
    u"PRIMARY KEY (ID)"_s,
    u")"_s,
};

// The one conversion the passing tests run. The 255 is the length that wholeNumbersBecomeTheirText
// checks and that a 256-character update later exceeds.
const QString toText = u"ALTER TABLE Probe ALTER COLUMN Code NVARCHAR(255)"_s;

// Both values go in as bound parameters, so the rows hold INT codes before any ALTER.
void insert(ServerTestDatabase &db, const QVariant &code, const QString &name)
{
    // A null QVariant becomes a typed integer NULL rather than code.toInt(), which would give 0.
    // This keeps the "none" row apart from the "letters lost" row whose code really is 0.
    const Parameter codeValue = code.isNull() ? Parameter::null(u"Code"_s, ParameterType::Integer)
                                              : Parameter::integer(u"Code"_s, code.toInt());
    db.run({u"INSERT INTO Probe (Code, Name) VALUES (:Code, :Name)"_s},
           {codeValue, Parameter::wideString(u"Name"_s, name)});
}

// Four rows, the last deleted: the identity counter stands at 4.
void seed(ServerTestDatabase &db)
{
    db.run(probeTable);
    insert(db, 1067, u"leading zero lost"_s);
    insert(db, QVariant(), u"none"_s);
    insert(db, 0, u"letters lost"_s);
    // With IDs 1 to 3 kept and 4 gone, codes sees exactly 1067, NULL, 0, and the next insert must
    // receive 5.
    insert(db, -5, u"deleted"_s);
    db.run({u"DELETE FROM Probe WHERE Name = 'deleted'"_s});
}

QList<QVariant> codes(ServerTestDatabase &db)
{
    QList<QVariant> values;
    const ResultSet rows = db.run({u"SELECT * FROM Probe ORDER BY ID"_s});
    // Finds the Code column whatever case the result's column names use.
    const qsizetype column = rows.columnNames.indexOf(QRegularExpression(u"^code$"_s, QRegularExpression::CaseInsensitiveOption));
    for (const QList<QVariant> &row : rows.rows)
        values.append(row.at(column));
    return values;
}

ColumnType codeType(ServerTestDatabase &db)
{
    const ResultSet rows = db.run({u"SELECT Code FROM Probe"_s});
    // QList::value gives a default-constructed ColumnType if the result carries no column types.
    return rows.columnTypes.value(0);
}

} // namespace

void TestServerAlterColumn::initTestCase()
{
    QString error;
    // The server's own error text is reported if it does not start, since every later slot needs
    // it.
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
}

void TestServerAlterColumn::wholeNumbersBecomeTheirText()
{
    ServerTestDatabase db(m_server, false);
    seed(db);
    db.run({toText});

    QCOMPARE(codeType(db).kind, ColumnType::Text);
    QCOMPARE(codeType(db).maxLength, 255);
    // Each whole number becomes its decimal text and NULL stays null, in ID order 1, 2, 3.
    QCOMPARE(codes(db), (QList<QVariant>{u"1067"_s, QVariant(), u"0"_s}));
    // Text now goes in as typed and is found as text.
    db.run({u"UPDATE Probe SET Code = :Code WHERE Name = 'letters lost'"_s},
           {Parameter::wideString(u"Code"_s, u"BS1 4RN"_s)});
    // As text, "01067" keeps the leading zero that an INT column dropped, which is what the row's
    // name refers to.
    db.run({u"UPDATE Probe SET Code = :Code WHERE Name = 'leading zero lost'"_s},
           {Parameter::wideString(u"Code"_s, u"01067"_s)});
    const ResultSet found
        = db.run({u"SELECT * FROM Probe WHERE Code LIKE :Code"_s}, {Parameter::wideString(u"Code"_s, u"%bs1%"_s)});
    // The pattern is lower case and the stored text upper case, so this single match shows LIKE
    // ignores case here.
    QCOMPARE(found.rows.size(), 1);
    QCOMPARE(codes(db), (QList<QVariant>{u"01067"_s, QVariant(), u"BS1 4RN"_s}));
}

void TestServerAlterColumn::theTableKeepsItsKeysChecksAndIdentity()
{
    ServerTestDatabase db(m_server, false);
    seed(db);
    db.run({toText});

    // The deleted row's number is not given again.
    db.run({u"INSERT INTO Probe (Name) VALUES ('new')"_s});
    // Getting 5 and not 4 shows the identity counter kept its place through the ALTER.
    QCOMPARE(db.connection.lastIdentity(), 5);
    const ResultSet rows = db.run({u"SELECT ID, Name FROM Probe ORDER BY ID"_s});
    // The remaining IDs are 1, 2, 3 and 5: the gap left by the deleted row stays.
    QCOMPARE(rows.rows.size(), 4);
    QCOMPARE(rows.rows.at(0).at(0).toLongLong(), 1);
    QCOMPARE(rows.rows.at(3).at(0).toLongLong(), 5);
    // The other columns keep their unique key, NOT NULL and length.
    QVERIFY(db.errorOf({u"INSERT INTO Probe (Name) VALUES ('new')"_s}).startsWith(u"Violation of UNIQUE KEY"_s));
    // Name is NOT NULL with no default, so inserting only Code must fail; only the presence of an
    // error is checked.
    QVERIFY(!db.errorOf({u"INSERT INTO Probe (Code) VALUES ('x')"_s}).isEmpty());
    // 21 characters are one past Name's NVARCHAR(20).
    QCOMPARE(db.errorOf({u"INSERT INTO Probe (Name) VALUES (:Name)"_s},
                        {Parameter::wideString(u"Name"_s, QString(21, u'n'))}),
             u"String or binary data would be truncated."_s);
    // The changed column keeps the length it was given.
    QCOMPARE(db.errorOf({u"UPDATE Probe SET Code = :Code"_s}, {Parameter::wideString(u"Code"_s, QString(256, u'c'))}),
             u"String or binary data would be truncated."_s);
}

void TestServerAlterColumn::refusedChanges_data()
{
    // refusedChanges compares the whole error text, so each row here gives the exact message.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such table") << u"ALTER TABLE Nowhere ALTER COLUMN Code NVARCHAR(255)"_s
                                   << u"Cannot find the object \"Nowhere\" because it does not exist or you do not "
                                      "have permissions."_s;
    QTest::newRow("no such column")
        << u"ALTER TABLE Probe ALTER COLUMN Zip NVARCHAR(255)"_s
        << u"ALTER TABLE ALTER COLUMN failed because column 'Zip' does not exist in table 'Probe'."_s;
    QTest::newRow("the identity") << u"ALTER TABLE Probe ALTER COLUMN ID NVARCHAR(255)"_s
                                  << u"ALTER TABLE ALTER COLUMN ID failed because one or more objects access this "
                                     "column."_s;
    QTest::newRow("a unique key") << u"ALTER TABLE Probe ALTER COLUMN Name NVARCHAR(255)"_s
                                  << u"ALTER TABLE ALTER COLUMN Name failed because one or more objects access "
                                     "this column."_s;
    // The message itself states the rule: only a whole number or text may become text.
    QTest::newRow("text to a number")
        << u"ALTER TABLE Probe ALTER COLUMN Note INT"_s
        << u"Changing column 'Note' from NVARCHAR(255) to INT is not supported by this server: a column can change "
           "to a text type from a whole number or from text."_s;
    // Any ALTER TABLE that is not an ALTER COLUMN is refused as a whole.
    QTest::newRow("another kind of ALTER")
        << u"ALTER TABLE Probe ADD Extra INT"_s
        << u"Of ALTER TABLE this server runs only ALTER TABLE table ALTER COLUMN column type [NULL | NOT NULL]."_s;
    QTest::newRow("unknown type") << u"ALTER TABLE Probe ALTER COLUMN Code TEXTISH"_s
                                  << u"Cannot find data type TEXTISH."_s;
}

void TestServerAlterColumn::refusedChanges()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    ServerTestDatabase db(m_server, false);
    seed(db);
    // The refusal must leave the table untouched. Values still come back as qint64 because the
    // column stayed INT.
    QCOMPARE(db.errorOf({statement}), error);
    QCOMPARE(codeType(db).kind, ColumnType::Integer);
    QCOMPARE(codes(db), (QList<QVariant>{qint64(1067), QVariant(), qint64(0)}));
}

void TestServerAlterColumn::failedConversionLeavesTheColumn_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error");
    // Compared by prefix, since the full message goes on past this text; the NULL in row 2 cannot
    // enter a NOT NULL column.
    QTest::newRow("a NULL into NOT NULL")
        << u"ALTER TABLE Probe ALTER COLUMN Code NVARCHAR(255) NOT NULL"_s << u"Cannot insert the value NULL"_s;
    // 1067 needs four characters, more than NVARCHAR(3) holds, even though 0 would fit.
    QTest::newRow("a number longer than the text") << u"ALTER TABLE Probe ALTER COLUMN Code NVARCHAR(3)"_s
                                                   << u"String or binary data would be truncated."_s;
}

// The rows are converted one by one; one that does not fit leaves the
// whole table as it was.
void TestServerAlterColumn::failedConversionLeavesTheColumn()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    ServerTestDatabase db(m_server, false);
    seed(db);
    const QString message = db.errorOf({statement});
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(codeType(db).kind, ColumnType::Integer);
    QCOMPARE(codes(db), (QList<QVariant>{qint64(1067), QVariant(), qint64(0)}));
    // An insert after the failed change still works and gets 5, so the failure neither broke the
    // table nor used up an identity number.
    insert(db, 7, u"after"_s);
    QCOMPARE(db.connection.lastIdentity(), 5);
}

void TestServerAlterColumn::rolledBackChangeIsUndone()
{
    ServerTestDatabase db(m_server, false);
    seed(db);
    // Inside the transaction the new type is visible at once.
    db.run({u"BEGIN TRANSACTION"_s});
    db.run({toText});
    QCOMPARE(codeType(db).kind, ColumnType::Text);
    db.run({u"ROLLBACK TRANSACTION"_s});
    // ROLLBACK must restore both the INT type and the original values.
    QCOMPARE(codeType(db).kind, ColumnType::Integer);
    QCOMPARE(codes(db), (QList<QVariant>{qint64(1067), QVariant(), qint64(0)}));
    // A whole number still goes into the column as a number.
    insert(db, 42, u"after"_s);
    // The value reads back as qint64 42, not the text "42".
    QCOMPARE(codes(db).last(), QVariant(qint64(42)));
}

KALVORA_TEST_GUILESS_MAIN(TestServerAlterColumn)
#include "tst_embedded_server_alter.moc"
