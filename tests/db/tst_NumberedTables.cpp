/*
 * Checks the server's numbered-table layer: to statements each OrderDetails<n> behaves as its own
 * table, and the rows of all of them are kept in one stored table. initTestCase starts m_server
 * once. Each test builds a fresh ServerTestDatabase on it, runs statements, and checks results,
 * exact error texts and, through raw helpers that go around the server, what the database
 * underneath really holds. The raw helpers are compiled per backend: under
 * KALVORA_TEST_ON_POSTGRES they go through the PostgreSQL test server, and otherwise they open the
 * SQLite file directly. The move tests build old-style real tables with makeRealLinesTable and
 * then open a DatabaseHolder from settingsFor.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "db/DatabaseAccess.h"
#include "db/SchemaStatements.h"
#include "db/server/BatchParser.h"
#include "db/server/CreateTableTranslator.h"
#include "db/server/DmlTranslator.h"
#include "db/server/SqliteDatabase.h"
#include "db/postgres/PostgresStatements.h"

#include <sqlite3.h>

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

// The lines table of each order ("OrderDetails" and its number) behaves as
// a table of its own for every statement, while the rows of all of them are
// kept in one stored table; a database whose orders still have real tables
// has them moved there the first time the program uses it.
class TestNumberedTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aTableExistsFromCreateToDrop_data();
    void aTableExistsFromCreateToDrop();
    void selectStarGivesTheDeclaredColumnsOfOneTable();
    void aTableMadeInARolledBackUnitDoesNotExist();
    void identitiesCountPerTable();
    void errorsNameTheTableAsWritten();
    void addingAnOrderLeavesTheSchemaAsItIs();
    void everyNumberGivesTheSameStatementText_data();
    void everyNumberGivesTheSameStatementText();
    void tablesOfAnEarlierVersionAreMovedOnFirstUse();
    void aFailedMoveLeavesTheDatabaseAsItWas();
    void aMoveKilledHalfwayLosesNothing();

private:
    ProgramSettings settingsFor(const ServerTestDatabase &db) const;
    EmbeddedServer &embeddedServer();

    ServerUnderTest m_server;
};

namespace {

// Columns of a lines table in declared order; SELECT * must return them in this order, and the
// lookup below builds its schema from them.
const QStringList orderLineColumns{u"Type"_s, u"Description"_s, u"Unit"_s,     u"Quantity"_s,
                                   u"Price"_s, u"VAT"_s,         u"Discount"_s, u"Comments"_s};

// Returns the statement as two lines with literal values: unit 'pc', price 12.5, VAT 27, discount
// 0, no comments. Type and description are put between single quotes as given, so the texts passed
// contain no quote.
QStringList insertLine(qint32 order, const QString &type, const QString &description, qint32 quantity)
{
    return {u"INSERT INTO \"OrderDetails"_s + QString::number(order) + u"\""_s,
            u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES ('"_s + type + u"', '"_s
                + description + u"', 'pc', "_s + QString::number(quantity) + u", 12.5, 27, 0, NULL)"_s};
}

QStringList descriptionsOf(const ResultSet &rows)
{
    QStringList texts;
    // The column is found by name, so this works whatever the column order.
    const qsizetype column = columnIndex(rows, u"Description"_s);
    for (const QList<QVariant> &row : rows.rows)
        texts.append(row.value(column).toString());
    return texts;
}

// Statements sent past the program's server, straight to the database
// underneath (SQLite or PostgreSQL), as the earlier version of the server
// sent them.
#ifdef KALVORA_TEST_ON_POSTGRES
bool runRaw(ServerUnderTest &server, const ServerTestDatabase &db, const QString &sql)
{
    // The database name is lowered, matching PostgreSQL's folding of unquoted names to lower case.
    const PostgresTestServer::SqlResult result = server.runSql(sql, db.name.toLower());
    // On failure the error output is logged and false is returned.
    if (!result.ok)
        qWarning() << result.errorOutput;
    return result.ok;
}

QString realCreateText(const SqlStatement &create)
{
    // The PostgreSQL text that makes a real table from the parsed CREATE TABLE.
    return PostgresStatements::createTable(ParseCreateTable(create));
}

QStringList rawList(ServerUnderTest &server, const ServerTestDatabase &db, const QString &sql)
{
    const PostgresTestServer::SqlResult result = server.runSql(sql, db.name.toLower());
    // Output comes one value per line; blank lines are dropped.
    return result.output.split(u'\n', Qt::SkipEmptyParts);
}

QStringList tablesLike(ServerUnderTest &server, const ServerTestDatabase &db, const QString &pattern)
{
    // relkind 'r' limits the search to ordinary tables. The pattern is lowered because PostgreSQL
    // stores unquoted names in lower case.
    QStringList names = rawList(server, db, u"SELECT relname FROM pg_class WHERE relkind = 'r' AND relname LIKE '"_s
                                                + pattern.toLower() + u"'"_s);
    names.sort();
    return names;
}

// Changes with every table made or dropped.
QString schemaState(ServerUnderTest &server, const ServerTestDatabase &db)
{
    // Table count and highest oid are joined into one string, so a single comparison notices any
    // change.
    return rawList(server, db, u"SELECT count(*) || ' ' || max(oid::text::bigint) FROM pg_class"_s).join(u' ');
}
#else
bool runRaw(ServerUnderTest &server, const ServerTestDatabase &db, const QString &sql)
{
    // Runs through the server's own database object for the file and always reports true.
    server.database(db.fileName()).run(sql);
    return true;
}

QString realCreateText(const SqlStatement &create)
{
    return TranslateCreateTable(create).sql;
}

QStringList rawList(const QString &file, const QString &sql)
{
    sqlite3 *handle = nullptr;
    // A separate read-only connection straight to the file, so it sees what is stored underneath,
    // not what the server presents. Only the first column of each row is collected.
    sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    QStringList values;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return values;
}

QStringList tablesLike(ServerUnderTest &, const ServerTestDatabase &db, const QString &pattern)
{
    QStringList names
        = rawList(db.fileName(), u"SELECT lower(name) FROM sqlite_schema WHERE type = 'table' AND name LIKE '"_s + pattern + u"'"_s);
    names.sort();
    return names;
}

// Changes with every change of the schema.
QString schemaState(ServerUnderTest &, const ServerTestDatabase &db)
{
    // SQLite raises schema_version on every schema change.
    return rawList(db.fileName(), u"PRAGMA schema_version"_s).join(u' ');
}
#endif

// A database as the earlier version of the server left it: every order's
// lines table a real table, made with the text that version wrote for the
// program's CREATE TABLE.
bool makeRealLinesTable(ServerUnderTest &server, const ServerTestDatabase &db, qint32 order)
{
    // The program's statement lines are joined with CRLF and parsed as a batch. Its first
    // statement, the CREATE TABLE, is turned into backend text and sent raw, bypassing the
    // server's numbered-table handling.
    const QList<SqlStatement> create = ParseBatch(SchemaStatements::createOrderDetails(order).join(u"\r\n"_s));
    return runRaw(server, db, realCreateText(create.first()));
}

} // namespace

void TestNumberedTables::initTestCase()
{
    QString error;
    QVERIFY2(StartServerUnderTest(m_server, error), qPrintable(error));
}

// On PostgreSQL the shared embedded server is used; otherwise m_server itself serves as the
// EmbeddedServer.
EmbeddedServer &TestNumberedTables::embeddedServer()
{
#ifdef KALVORA_TEST_ON_POSTGRES
    return EmbeddedServer::shared();
#else
    return m_server;
#endif
}

// Only the connection string and database name are set, so a DatabaseHolder built from these
// reaches the test database on m_server.
ProgramSettings TestNumberedTables::settingsFor(const ServerTestDatabase &db) const
{
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setConnectionString(ConnectionStringOf(m_server));
    settings.setDatabaseName(db.name);
    return settings;
}

void TestNumberedTables::aTableExistsFromCreateToDrop_data()
{
    QTest::addColumn<QList<QStringList>>("before");
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QString>("error");
    // A -1 in the rows column skips the row count, for cases where the table does not exist
    // afterwards.
    QTest::addColumn<int>("rows"); // of SELECT * FROM OrderDetails7 afterwards; -1: not looked at

    const QStringList create7 = SchemaStatements::createOrderDetails(7);
    const QStringList drop7{u"DROP TABLE \"OrderDetails7\""_s};
    const QString missing = u"Invalid object name 'OrderDetails7'."_s;
    // Order 6's table with one line, so each case can also check that order 7's statements leave
    // it alone.
    const QList<QStringList> others{SchemaStatements::createOrderDetails(6), insertLine(6, u"1"_s, u"Print"_s, 1)};

    // Every kind of statement on a table never made reports the same invalid-object text.
    QTest::newRow("never made: read") << others << QStringList{u"SELECT * FROM OrderDetails7"_s} << missing << -1;
    QTest::newRow("never made: counted") << others << QStringList{u"SELECT COUNT(*) FROM OrderDetails7"_s} << missing
                                         << -1;
    QTest::newRow("never made: insert") << others << insertLine(7, u"1"_s, u"Print"_s, 1) << missing << -1;
    QTest::newRow("never made: update") << others
                                        << QStringList{u"UPDATE \"OrderDetails7\" SET Quantity = 2 WHERE Type = 1"_s}
                                        << missing << -1;
    QTest::newRow("never made: delete") << others << QStringList{u"DELETE FROM \"OrderDetails7\" WHERE Type = 1"_s}
                                        << missing << -1;
    // DROP has its own message for a table that does not exist.
    QTest::newRow("never made: drop")
        << others << drop7
        << u"Cannot drop the table 'OrderDetails7', because it does not exist or you do not have permission."_s << -1;
    QTest::newRow("made twice") << QList<QStringList>{create7} << create7
                                << u"There is already an object named 'OrderDetails7' in the database."_s << 0;
    // Table names compare without regard to case, but the error repeats the name as written.
    QTest::newRow("made twice, other letter case")
        << QList<QStringList>{create7} << SchemaStatements::createOrderDetails(7).replaceInStrings(u"OrderDetails"_s, u"orderdetails"_s)
        << u"There is already an object named 'orderdetails7' in the database."_s << 0;
    QTest::newRow("dropped: read") << QList<QStringList>{create7, insertLine(7, u"1"_s, u"Print"_s, 1), drop7}
                                   << QStringList{u"SELECT * FROM OrderDetails7"_s} << missing << -1;
    QTest::newRow("dropped: dropped again") << QList<QStringList>{create7, drop7} << drop7
        << u"Cannot drop the table 'OrderDetails7', because it does not exist or you do not have permission."_s << -1;
    // Recreating after a drop must not bring back the line inserted before the drop.
    QTest::newRow("dropped and made again starts empty")
        << QList<QStringList>{create7, insertLine(7, u"1"_s, u"Print"_s, 1), drop7} << create7 << QString() << 0;
    // An existing empty table is not an error for DELETE.
    QTest::newRow("an empty table is no missing one") << QList<QStringList>{create7}
                                                      << QStringList{u"DELETE FROM \"OrderDetails7\""_s} << QString() << 0;
    // An UPDATE with no WHERE on order 7 must not reach order 6's line.
    QTest::newRow("another table's rows are not this one's")
        << (others + QList<QStringList>{create7}) << QStringList{u"UPDATE \"OrderDetails7\" SET Quantity = 9"_s}
        << QString() << 0;
}

void TestNumberedTables::aTableExistsFromCreateToDrop()
{
    QFETCH(const QList<QStringList>, before);
    QFETCH(const QStringList, statement);
    QFETCH(const QString, error);
    QFETCH(const int, rows);

    // Each data row gets its own fresh database.
    ServerTestDatabase db(m_server);
    for (const QStringList &lines : before)
        db.run(lines);
    // errorOf yields an empty string when the statement succeeds.
    QCOMPARE(db.errorOf(statement), error);
    if (rows >= 0)
        QCOMPARE(db.rowCount(u"OrderDetails7"_s), rows);
    // Order 6's line, where there is one, is untouched by anything done to order 7.
    if (before.size() > 0 && before.first() == SchemaStatements::createOrderDetails(6)) {
        const ResultSet lines = db.run({u"SELECT * FROM OrderDetails6"_s});
        QCOMPARE(descriptionsOf(lines), QStringList{u"Print"_s});
        QCOMPARE(lines.rows.first().value(columnIndex(lines, u"Quantity"_s)).toLongLong(), 1);
    }
}

void TestNumberedTables::selectStarGivesTheDeclaredColumnsOfOneTable()
{
    ServerTestDatabase db(m_server);
    // Order 1 gets Album (type 5), Print (type 3) and Canvas (type 4); order 2 gets Frame. The
    // delete removes Print, and the update sets Album's quantity to 7.
    db.run(SchemaStatements::createOrderDetails(1));
    db.run(SchemaStatements::createOrderDetails(2));
    db.run(insertLine(1, u"5"_s, u"Album"_s, 1));
    db.run(insertLine(2, u"5"_s, u"Frame"_s, 3));
    db.run(insertLine(1, u"3"_s, u"Print"_s, 2));
    db.run(insertLine(1, u"4"_s, u"Canvas"_s, 4));
    db.run({u"DELETE FROM \"OrderDetails1\" WHERE Type = 3"_s});
    db.run({u"UPDATE \"OrderDetails1\""_s, u"SET Quantity = :Quantity"_s, u"WHERE Type = 5"_s},
           {Parameter::integer(u"Quantity"_s, 7)});

    const ResultSet lines = db.run({u"SELECT * FROM \"OrderDetails1\""_s});
    QStringList names;
    for (const QString &name : lines.columnNames)
        names.append(name.toLower());
    QStringList expected;
    for (const QString &name : orderLineColumns)
        expected.append(name.toLower());
    QCOMPARE(names, expected);
    // Positions 4, 5 and 0 are Price, VAT and Type.
    QCOMPARE(lines.columnTypes.value(4).kind, ColumnType::Money);
    QCOMPARE(lines.columnTypes.value(5).kind, ColumnType::Decimal);
    QCOMPARE(lines.columnTypes.value(0).kind, ColumnType::Text);
    QCOMPARE(descriptionsOf(lines), (QStringList{u"Album"_s, u"Canvas"_s}));
    // Position 3 is Quantity: Album's 7 from the update.
    QCOMPARE(lines.rows.first().value(3).toLongLong(), 7);
    QCOMPARE(descriptionsOf(db.run({u"SELECT * FROM OrderDetails2"_s})), QStringList{u"Frame"_s});
    // A qualified column and a condition on the table's own column.
    const ResultSet qualified
        = db.run({u"SELECT OrderDetails1.Description FROM OrderDetails1 WHERE OrderDetails1.Quantity > 5"_s});
    // Album (7) passes the condition; Canvas (4) does not.
    QCOMPARE(descriptionsOf(qualified), QStringList{u"Album"_s});
}

void TestNumberedTables::aTableMadeInARolledBackUnitDoesNotExist()
{
    ServerTestDatabase db(m_server);
    db.run(SchemaStatements::createOrderDetails(1));
    db.run({u"BEGIN TRANSACTION"_s});
    // Creating, filling and dropping inside one transaction; after the rollback table 9 is gone
    // and table 1 is back, still empty.
    db.run(SchemaStatements::createOrderDetails(9));
    db.run(insertLine(9, u"1"_s, u"Print"_s, 1));
    db.run({u"DROP TABLE \"OrderDetails1\""_s});
    QCOMPARE(db.rowCount(u"OrderDetails9"_s), 1);
    db.run({u"ROLLBACK TRANSACTION"_s});

    QCOMPARE(db.errorOf({u"SELECT * FROM OrderDetails9"_s}), u"Invalid object name 'OrderDetails9'."_s);
    QCOMPARE(db.rowCount(u"OrderDetails1"_s), 0);
    // Made again, table 9 starts empty, with the rolled-back line gone for good.
    db.run(SchemaStatements::createOrderDetails(9));
    QCOMPARE(db.rowCount(u"OrderDetails9"_s), 0);
}

void TestNumberedTables::identitiesCountPerTable()
{
    ServerTestDatabase db(m_server);
    const auto create = [&](qint32 number) {
        db.run({u"CREATE TABLE \"OrderDetails"_s + QString::number(number) + u"\" (ID INT IDENTITY(1,1) NOT NULL, "
                                                                                 "Note NVARCHAR(255))"_s});
    };
    const auto add = [&](qint32 number, const QString &note) {
        const QString table = u"OrderDetails"_s + QString::number(number);
        db.run({u"INSERT INTO \""_s + table + u"\" (Note) VALUES (:Note)"_s}, {Parameter::wideString(u"Note"_s, note)});
        // Reads the identity last given for that table only.
        return db.connection.lastIdentity(table);
    };
    create(3);
    create(4);
    QCOMPARE(add(3, u"a"_s), 1);
    QCOMPARE(add(3, u"b"_s), 2);
    // Table 4's counter starts at 1 regardless of table 3's.
    QCOMPARE(add(4, u"c"_s), 1);
    db.run({u"DELETE FROM \"OrderDetails3\" WHERE ID = 2"_s});
    // A deleted ID is not reused: table 3 goes on to 3.
    QCOMPARE(add(3, u"d"_s), 3);
    QCOMPARE(add(4, u"e"_s), 2);
}

void TestNumberedTables::errorsNameTheTableAsWritten()
{
    ServerTestDatabase db(m_server);
    db.run(SchemaStatements::createOrderDetails(7));
    const QString missingDescription
        = db.errorOf({u"INSERT INTO \"OrderDetails7\" (Type, Description, Quantity, Price, VAT) VALUES ('1', NULL, 1, 1, 27)"_s});
    // The message names the table as the statement wrote it, qualified with the database name and
    // dbo, not the stored table.
    QCOMPARE(missingDescription, u"Cannot insert the value NULL into column 'Description', table '"_s + db.name
                                     + u".dbo.OrderDetails7'; column does not allow nulls. INSERT fails."_s);
    QCOMPARE(db.errorOf({u"SELECT Colour FROM OrderDetails7"_s}), u"Invalid column name 'Colour'."_s);
    // The columns are shared by every table of the kind, so altering one is refused.
    QCOMPARE(db.errorOf({u"ALTER TABLE OrderDetails7 ALTER COLUMN Unit NVARCHAR(100)"_s}),
             u"The columns of the table 'OrderDetails7' are those of every table of its kind: they cannot be changed "
             "alone."_s);
}

void TestNumberedTables::addingAnOrderLeavesTheSchemaAsItIs()
{
    ServerTestDatabase db(m_server);
    db.run(SchemaStatements::createOrderDetails(1));
    // Recorded after the first table; 19 more creates, their inserts and a drop must leave it
    // unchanged.
    const QString state = schemaState(m_server, db);
    for (qint32 order = 2; order <= 20; ++order) {
        db.run(SchemaStatements::createOrderDetails(order));
        db.run(insertLine(order, u"1"_s, u"Print"_s, order));
    }
    db.run({u"DROP TABLE \"OrderDetails5\""_s});
    QCOMPARE(schemaState(m_server, db), state);
    // No real OrderDetails table exists underneath at all.
    QCOMPARE(tablesLike(m_server, db, u"OrderDetails%"_s), QStringList{});
    QCOMPARE(db.rowCount(u"OrderDetails20"_s), 1);
}

void TestNumberedTables::everyNumberGivesTheSameStatementText_data()
{
    // Each row's text has %1 where the order number goes.
    QTest::addColumn<QString>("statement"); // %1 stands for the number

    QTest::newRow("read") << u"SELECT * FROM \"OrderDetails%1\""_s;
    QTest::newRow("read with a condition") << u"SELECT Description FROM OrderDetails%1 WHERE Type = 3"_s;
    QTest::newRow("insert") << u"INSERT INTO \"OrderDetails%1\" (Type, Description, Unit, Quantity, Price, VAT, "
                               "Discount, Comments) VALUES (:ItemType, :Description, :ItemUnit, :Quantity, :Price, "
                               ":VAT, :Discount, :Comments)"_s;
    QTest::newRow("update") << u"UPDATE \"OrderDetails%1\" SET Quantity = :Quantity WHERE Type = 5"_s;
    QTest::newRow("delete") << u"DELETE FROM \"OrderDetails%1\" WHERE Type = 5"_s;
    QTest::newRow("delete everything") << u"DELETE FROM \"OrderDetails%1\""_s;
}

void TestNumberedTables::everyNumberGivesTheSameStatementText()
{
    QFETCH(const QString, statement);
    const auto lookup = [](const QString &table) {
        TableSchema schema;
        schema.name = table;
        for (const QString &column : orderLineColumns)
            schema.columns.append({column, ColumnType::fromDeclared(column == u"Quantity" ? u"INT"_s : u"NVARCHAR(255)"_s)});
        schema.rowsTable = u"kv_rows_orderdetails"_s;
        // The number is the text after the 12-character "OrderDetails" prefix, so
        // "OrderDetails917" gives 917.
        schema.number = table.mid(12).toLongLong();
        return schema;
    };
    const TranslatedDml five = TranslateDml(ParseBatch(statement.arg(5)).first(), lookup);
    const TranslatedDml nine = TranslateDml(ParseBatch(statement.arg(917)).first(), lookup);
    // Orders 5 and 917 must produce identical SQL text; only the bindings differ.
    QCOMPARE(nine.sql, five.sql);
    QVERIFY2(!five.sql.contains(u"OrderDetails5"_s, Qt::CaseInsensitive), qPrintable(five.sql));
    // Two of the statements also compare Type with 5, so this holds only if that literal, too,
    // travels as a binding and not in the text.
    QVERIFY2(!five.sql.contains(u"5"_s), qPrintable(five.sql));
    QStringList fiveLiterals;
    QStringList nineLiterals;
    for (const Binding &binding : five.bindings)
        fiveLiterals.append(binding.literal);
    for (const Binding &binding : nine.bindings)
        nineLiterals.append(binding.literal);
    // The order number itself is among the bound literals.
    QVERIFY(fiveLiterals.contains(u"5"_s));
    QVERIFY(nineLiterals.contains(u"917"_s));
}

void TestNumberedTables::tablesOfAnEarlierVersionAreMovedOnFirstUse()
{
    ServerTestDatabase db(m_server);
    // Real tables as the earlier version made them; the lines below still go in through the
    // server.
    for (qint32 order : {1, 2, 10})
        QVERIFY(makeRealLinesTable(m_server, db, order));
    db.run(insertLine(1, u"1"_s, u"Print"_s, 1));
    db.run(insertLine(1, u"2"_s, u"Album"_s, 2));
    db.run(insertLine(10, u"2"_s, u"Frame"_s, 3));
    // A table of the name but other columns (made by another tool) stays a
    // table of its own.
    QVERIFY(runRaw(m_server, db, u"CREATE TABLE OrderDetails30 (Note TEXT)"_s));
    db.run({u"INSERT INTO OrderDetails30 VALUES ('x')"_s});
    // Lowered names sort as text, so "orderdetails10" comes before "orderdetails2".
    QCOMPARE(tablesLike(m_server, db, u"OrderDetails%"_s),
             (QStringList{u"orderdetails1"_s, u"orderdetails10"_s, u"orderdetails2"_s, u"orderdetails30"_s}));

    ProgramSettings settings = settingsFor(db);
    DatabaseHolder holder(settings, embeddedServer());
    {
        // The first query through a holder is what starts the move.
        DatabaseFrame frame(holder);
        const QueryResult lines = frame.open({u"SELECT * FROM OrderDetails1"_s});
        QCOMPARE(lines.rowCount(), 2);
    }
    // Only the table with foreign columns is still a real table.
    QCOMPARE(tablesLike(m_server, db, u"OrderDetails%"_s), QStringList{u"orderdetails30"_s});
    QCOMPARE(descriptionsOf(db.run({u"SELECT * FROM OrderDetails1"_s})), (QStringList{u"Print"_s, u"Album"_s}));
    QCOMPARE(descriptionsOf(db.run({u"SELECT * FROM OrderDetails10"_s})), QStringList{u"Frame"_s});
    // Order 2's table was empty but was still moved, so making it again is refused.
    QCOMPARE(db.rowCount(u"OrderDetails2"_s), 0);
    QCOMPARE(db.rowCount(u"OrderDetails30"_s), 1);
    QCOMPARE(db.errorOf(SchemaStatements::createOrderDetails(2)),
             u"There is already an object named 'OrderDetails2' in the database."_s);
    // The moved tables are names now: a new order's table is one too.
    const QString state = schemaState(m_server, db);
    db.run(SchemaStatements::createOrderDetails(11));
    QCOMPARE(schemaState(m_server, db), state);
}

void TestNumberedTables::aFailedMoveLeavesTheDatabaseAsItWas()
{
    ServerTestDatabase db(m_server);
    for (qint32 order : {1, 2})
        QVERIFY(makeRealLinesTable(m_server, db, order));
    db.run(insertLine(2, u"1"_s, u"Print"_s, 1));
    // A table under the registry's name, made by some other tool: the move
    // fails after it made the stored table.
    QVERIFY(runRaw(m_server, db, u"CREATE TABLE kv_tables_orderdetails (x INT)"_s));

    ProgramSettings settings = settingsFor(db);
    DatabaseHolder holder(settings, embeddedServer());
    QString message;
    // If nothing is thrown, message stays empty and the check below fails.
    try {
        DatabaseFrame frame(holder);
        frame.open({u"SELECT * FROM OrderDetails2"_s});
    } catch (const DatabaseError &error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(u"The database \""_s + db.name + u"\" was made by an earlier version of the program"_s),
             qPrintable(message));
    QVERIFY2(message.contains(u"Nothing in the database was changed."_s), qPrintable(message));
    // Both old tables are still real tables, with their line.
    QCOMPARE(tablesLike(m_server, db, u"OrderDetails%"_s), (QStringList{u"orderdetails1"_s, u"orderdetails2"_s}));
    // The stored table made during the failed move is gone again; only the foreign table matches
    // kv%.
    QCOMPARE(tablesLike(m_server, db, u"kv%"_s), QStringList{u"kv_tables_orderdetails"_s});
    QCOMPARE(descriptionsOf(db.run({u"SELECT * FROM OrderDetails2"_s})), QStringList{u"Print"_s});
}

void TestNumberedTables::aMoveKilledHalfwayLosesNothing()
{
    // Large enough that the move is still running when the child is killed.
    constexpr qint32 orders = 1500;
    ServerTestDatabase db(m_server);
    QVERIFY(makeRealLinesTable(m_server, db, 1));
    db.run(insertLine(1, u"1"_s, u"Print"_s, 1));
    db.run(insertLine(1, u"2"_s, u"Album"_s, 2));
    QString script;
    for (qint32 order = 2; order <= orders; ++order) {
        const QList<SqlStatement> create
            = ParseBatch(SchemaStatements::createOrderDetails(order).join(u"\r\n"_s));
        script += realCreateText(create.first()) + u";\n"_s;
        // Every order gets the same two lines as order 1, so each table's expected contents are
        // known.
        script += u"INSERT INTO orderdetails"_s + QString::number(order) + u" SELECT * FROM orderdetails1;\n"_s;
    }
    // One raw transaction, so the setup is either entirely present or absent.
    QVERIFY(runRaw(m_server, db, u"BEGIN;\n"_s + script + u"COMMIT;"_s));
    // This process holds no idle connection while the child moves the tables.
    CloseIdleConnections(m_server);

    QProcess child;
    // The child gets the connection string and database name; it prints "moving" when the move
    // starts and "done" when it ends.
    child.start(QCoreApplication::applicationDirPath() + u"/numbered_tables_child"_s,
                {ConnectionStringOf(m_server), db.name});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readLine(), QByteArray("moving\n"));
    // The child is killed 200 ms into the move.
    QTest::qWait(200);
    child.kill();
    QVERIFY(child.waitForFinished());
    const QByteArray said = child.readAll();
    // If "done" was printed, the move finished before the kill and the case shows nothing.
    QVERIFY2(!said.contains("done"), "The move ended before the kill: the fixture is too small to show it.");

    // Whatever the kill cut short, every table has its rows.
    const auto everyTableIsWhole = [&] {
        for (qint32 order = 1; order <= orders; ++order) {
            const ResultSet lines = db.run({u"SELECT * FROM OrderDetails"_s + QString::number(order)});
            if (descriptionsOf(lines) != QStringList{u"Print"_s, u"Album"_s})
                return false;
        }
        return true;
    };
    // Checked right after the kill, before anything resumes the move.
    QVERIFY(everyTableIsWhole());

    ProgramSettings settings = settingsFor(db);
    // A new holder finishes the move; afterwards no real table is left, and every table still has
    // both lines.
    DatabaseHolder holder(settings, embeddedServer());
    {
        DatabaseFrame frame(holder);
        frame.open({u"SELECT * FROM OrderDetails1"_s});
    }
    QCOMPARE(tablesLike(m_server, db, u"OrderDetails%"_s), QStringList{});
    QVERIFY(everyTableIsWhole());
}

KALVORA_TEST_GUILESS_MAIN(TestNumberedTables)
#include "tst_NumberedTables.moc"
