// The lines tables of orders at studio scale, on the embedded server and on
// a throw-away PostgreSQL server with its default settings:
// - the cost of adding an order's lines table (and its 5 lines) when the
//   database holds 1,000 orders and when it holds 100,000 (goal: within
//   1.3 times), and the time of opening that database (goal: under 0.1 s);
// - 10,000 reads of one order's lines, each in an operation frame of its
//   own as the reports and charts read them, beside an anchor measured in
//   the same run, interleaved: a plain SQLite C API client (or plain libpq
//   client) reading 10,000 real tables of the same rows on one connection
//   (goals: ratio under 1.0 on SQLite, under 1.2 on PostgreSQL);
// - on PostgreSQL, 10,000 lines tables made (goal: under 10 s).
//
//   bench_db_order_lines [orders] [embedded]   (default 100000; "embedded" skips PostgreSQL)

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/SchemaStatements.h"
#include "db/postgres/PostgresPool.h"
#include "db/postgres/PostgresStatements.h"
#include "db/server/BatchParser.h"
#include "db/server/CreateTableTranslator.h"
#include "db/server/ServerInstances.h"
#include "PostgresTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each comparison reads orders 1 to 10,000, one read per order, and each anchor holds this many
// tables. On PostgreSQL it is also the number of lines tables made and filled.
constexpr int ReadCount = 10000;
constexpr int LinesPerOrder = 5;
// Each timed run adds this many orders, and the run's total time is divided by it to give the cost
// of one order.
constexpr int MeasuredAdds = 500;
// Program and anchor take turns for this many rounds. With 3 rounds, the median is the middle of
// the three sorted times.
constexpr int Rounds = 3;

// Creates the database and then every further table through one frame. The holder and frame are
// local, so they are released when the function returns.
void createDatabase(const ProgramSettings &settings, const QString &fileName)
{
    DatabaseHolder holder(settings);
    DatabaseFrame frame(holder);
    frame.executeWithoutUse(SchemaStatements::createDatabase(u"KalvoraDatabase"_s, fileName, 5));
    for (const auto &table : SchemaStatements::furtherTables())
        frame.execute(SchemaStatements::createTable(table));
}

void createOrderLines(DatabaseHolder &holder, int order)
{
    ExecuteStatement(holder, SchemaStatements::createOrderDetails(order));
    const QStringList insert{u"INSERT INTO \"OrderDetails"_s + QString::number(order) + u"\""_s,
                             u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES (:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s};
    for (int line = 1; line <= LinesPerOrder; ++line) {
        ExecuteStatement(holder, insert,
                         {Parameter::wideString(u"ItemType"_s, QString::number(line)),
                          Parameter::wideString(u"Description"_s, u"Izrada fotografija 10 x 15"_s),
                          Parameter::wideString(u"ItemUnit"_s, u"kom."_s), Parameter::integer(u"Quantity"_s, line),
                          Parameter::currency(u"Price"_s, 200000 + line * 4900), Parameter::floating(u"VAT"_s, 20),
                          Parameter::floating(u"Discount"_s, 0), Parameter::wideString(u"Comments"_s, QString())});
    }
}

// Reads every line as the ordered-items report does; returns a checksum.
qint64 readOrderLines(DatabaseHolder &holder, int order)
{
    // The table name is unquoted here but quoted when it is created and filled.
    QueryResult lines = OpenQuery(holder, {u"SELECT * FROM OrderDetails"_s + QString::number(order)});
    qint64 sum = 0;
    // Every field that is read feeds the checksum, so the rows are really read and converted, not
    // just fetched.
    for (lines.first(); !lines.eof(); lines.next()) {
        sum += lines.field(u"Type"_s).asText().toInt();
        // Quantity is multiplied by the currency value as returned. The sum serves only as a
        // checksum, so its scale does not matter.
        sum += lines.field(u"Quantity"_s).asInteger() * lines.field(u"Price"_s).asCurrency();
        sum += qint64(lines.field(u"VAT"_s).asFloat() + lines.field(u"Discount"_s).asFloat());
    }
    return sum;
}

// Turns the timer's nanoseconds into seconds, e.g. 1,500,000,000 ns gives 1.5 s.
double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Takes the vector by value, so the caller's order of rounds is kept. For an even count it picks
// the upper middle value. It needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns the first three fields of /proc/loadavg, the 1-, 5- and 15-minute averages. Where the
// file cannot be opened, it returns an empty string.
QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// Adds orders' lines tables from `first` to `last`, a unit of work per 1,000.
void fillOrders(const ProgramSettings &settings, int first, int last)
{
    // One holder serves every batch, and nothing here is timed.
    DatabaseHolder holder(settings);
    // With first 1501 and last 100000, the batches are 1501–2500, 2501–3500 and so on. The last
    // batch is cut at `last` by the std::min below.
    for (int start = first; start <= last; start += 1000) {
        UnitOfWork unit(holder);
        for (int order = start; order <= std::min(last, start + 999); ++order) {
            unit.execute(SchemaStatements::createOrderDetails(order));
            for (int line = 1; line <= LinesPerOrder; ++line)
                unit.execute({u"INSERT INTO \"OrderDetails"_s + QString::number(order) + u"\""_s,
                              u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES "
                              u"(:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s},
                             {Parameter::wideString(u"ItemType"_s, QString::number(line)),
                              Parameter::wideString(u"Description"_s, u"Izrada fotografija 10 x 15"_s),
                              Parameter::wideString(u"ItemUnit"_s, u"kom."_s), Parameter::integer(u"Quantity"_s, line),
                              Parameter::currency(u"Price"_s, 200000 + line * 4900), Parameter::floating(u"VAT"_s, 20),
                              Parameter::floating(u"Discount"_s, 0), Parameter::wideString(u"Comments"_s, QString())});
        }
        // Each batch of up to 1,000 tables and their 5,000 rows is committed as one unit.
        unit.commit();
    }
}

// The time of adding orders' lines tables one by one, each statement in an
// operation frame of its own, as the program adds an order.
double timeAdds(const ProgramSettings &settings, int first, int count)
{
    // The holder is made before the timer starts, so setting it up is not counted; only the adds
    // are.
    DatabaseHolder holder(settings);
    QElapsedTimer timer;
    timer.start();
    for (int order = first; order < first + count; ++order)
        createOrderLines(holder, order);
    // Returns the mean seconds per order. For example, 500 orders in 1.0 s give 0.002 s, printed
    // as 2000 us.
    return seconds(timer) / count;
}

double timeProgramReads(const ProgramSettings &settings, qint64 &checksum)
{
    // A fresh holder per round means every round pays for its own connection setup, as the anchor
    // does.
    DatabaseHolder holder(settings);
    QElapsedTimer timer;
    timer.start();
    // `checksum` is added to in every round and never reset, so after 3 rounds it holds three
    // rounds' sums.
    for (int order = 1; order <= ReadCount; ++order)
        checksum += readOrderLines(holder, order);
    return seconds(timer);
}

// The anchor of SQLite: real tables in a file of their own.
QString makeAnchorFile(const QString &path)
{
    // WAL mode and a single BEGIN…COMMIT put all 10,000 tables and 50,000 rows into one
    // transaction. The whole script is built in memory and run by one sqlite3_exec call.
    sqlite3 *handle = nullptr;
    sqlite3_open(path.toUtf8().constData(), &handle);
    QString script = u"PRAGMA journal_mode=WAL; BEGIN;"_s;
    for (int order = 1; order <= ReadCount; ++order) {
        script += u"CREATE TABLE \"OrderDetails%1\" (Type NVARCHAR(255) NOT NULL, Description NVARCHAR(255) NOT NULL, "
                  "Unit NVARCHAR(255), Quantity INT NOT NULL, Price MONEY NOT NULL, VAT NUMERIC(8,3) NOT NULL, "
                  "Discount NUMERIC(8,3), Comments NTEXT);"_s.arg(order);
        for (int line = 1; line <= LinesPerOrder; ++line)
            script += u"INSERT INTO OrderDetails"_s + QString::number(order)
                + u" VALUES ('%1', 'Izrada fotografija 10 x 15', 'kom.', %1, %2, 20000, 0, NULL);"_s.arg(line).arg(
                      200000 + line * 4900);
    }
    script += u"COMMIT;"_s;
    sqlite3_exec(handle, script.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    // Returns the path so the caller can build and name the file in one expression.
    return path;
}

double timeSqliteAnchor(const QString &path, qint64 &rows)
{
    // The timer starts before the file is opened, so opening is counted, just as the program's
    // reads count their own holder.
    sqlite3 *handle = nullptr;
    QElapsedTimer timer;
    timer.start();
    sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    for (int order = 1; order <= ReadCount; ++order) {
        const QByteArray sql = "SELECT * FROM OrderDetails" + QByteArray::number(order);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Each column is fetched as text, so every value is converted, as a client that uses
            // the row would do.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
            // Counts rows across all rounds. Three rounds of 10,000 tables with 5 rows each give
            // 150,000.
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return seconds(timer);
}

// Connects through the server's socket directory and port as its superuser, to the given database.
QByteArray conninfo(const PostgresTestServer &server, const QByteArray &database)
{
    return "host=" + QFile::encodeName(server.socketDirectory()) + " port=" + QByteArray::number(server.port())
        + " user=" + server.superUser().toUtf8() + " dbname=" + database;
}

// The anchor of PostgreSQL: real tables in a database of their own.
void makeAnchorDatabase(const PostgresTestServer &server)
{
    // The anchor database is separate from the program's. It is made from template0 in UTF8, and
    // databaseSetup runs in it, so both sides share the same setup.
    server.runSql(u"CREATE DATABASE anchor TEMPLATE template0 ENCODING 'UTF8'"_s);
    server.runSql(PostgresStatements::databaseSetup(), u"anchor"_s);
    QString script = u"BEGIN;\n"_s;
    for (int order = 1; order <= ReadCount; ++order) {
        // The anchor's table takes its columns from the program's own statement. That statement is
        // joined with CRLF, parsed as a batch, and its first statement is translated to
        // PostgreSQL.
        const QList<SqlStatement> create = ParseBatch(SchemaStatements::createOrderDetails(order).join(u"\r\n"_s));
        script += PostgresStatements::createTable(ParseCreateTable(create.first())) + u";\n"_s;
        // Names are unquoted and lower-case, which matches how PostgreSQL folds unquoted names, so
        // the reads at the anchor can leave them unquoted.
        for (int line = 1; line <= LinesPerOrder; ++line)
            script += u"INSERT INTO orderdetails"_s + QString::number(order)
                + u" VALUES ('%1', 'Izrada fotografija 10 x 15', 'kom.', %1, %2, 20, 0, NULL);\n"_s.arg(line).arg(
                      20 + line);
        // A unit of work has room for the locks of about 6,400 new tables.
        if (order % 1000 == 0)
            script += u"COMMIT;\nBEGIN;\n"_s;
    }
    script += u"COMMIT;"_s;
    // The whole script goes through one runSql call. On failure, only the first 500 characters of
    // the error output are printed, and the run goes on.
    const PostgresTestServer::SqlResult made = server.runSql(script, u"anchor"_s);
    if (!made.ok)
        std::printf("the anchor's tables could not be made: %s\n", qPrintable(made.errorOutput.left(500)));
}

double timeLibpqAnchor(const PostgresTestServer &server, qint64 &rows)
{
    QElapsedTimer timer;
    timer.start();
    // The timer covers the connection too. All 10,000 queries then share that one connection.
    PGconn *connection = PQconnectdb(conninfo(server, "anchor").constData());
    for (int order = 1; order <= ReadCount; ++order) {
        const QByteArray query = "SELECT * FROM orderdetails" + QByteArray::number(order);
        PGresult *result = PQexec(connection, query.constData());
        // Only the row count is taken; no values are fetched from the result.
        rows += PQntuples(result);
        PQclear(result);
    }
    PQfinish(connection);
    return seconds(timer);
}

// Rounds alternate between program and anchor, so a passing burst of load hits both. Medians damp
// a single slow round. Example: program 1.1 s and anchor 1.0 s give a ratio of 1.10, which meets a
// goal of 1.2 but not one of 1.0.
void compareReads(const char *server, const ProgramSettings &settings, const std::function<double(qint64 &)> &anchor,
                  const char *anchorName, double goal)
{
    std::vector<double> program;
    std::vector<double> plain;
    qint64 checksum = 0;
    qint64 rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        program.push_back(timeProgramReads(settings, checksum));
        plain.push_back(anchor(rows));
    }
    const double ratio = median(program) / median(plain);
    std::printf("%s: %d per-order reads, one operation frame each: %.3f s (median of %d); %s: %.3f s; ratio %.2f "
                "(goal under %.1f: %s) [load %s]\n",
                server, ReadCount, median(program), Rounds, anchorName, median(plain), ratio, goal,
                ratio < goal ? "met" : "NOT met", qPrintable(loadAverage()));
    std::printf("%s: checksum %lld, anchor rows %lld\n", server, static_cast<long long>(checksum),
                static_cast<long long>(rows));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + u"/data"_s));
    QCoreApplication app(argc, argv);
    // Line buffering makes each result appear as soon as it is printed, even when output is piped
    // during the long run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The order count is at least 2000. A non-numeric argument reads as 0 and so becomes 2000.
    const int orders = argc > 1 ? std::max(2000, QByteArray(argv[1]).toInt()) : 100000;

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    // Keeps the program's data files in the throw-away directory.
    settings.setDataFolder(home.path() + u"/"_s);
    EnsureDefaultInstance();
    createDatabase(settings, home.path() + u"/KalvoraDatabase.mdf"_s);

    // The 1,000 orders are in place before the first timed add.
    fillOrders(settings, 1, 1000);
    // Orders 1001–1500 are timed at about 1,000 orders, and the fill then resumes at 1501, so no
    // number is used twice.
    const double addSmall = timeAdds(settings, 1001, MeasuredAdds);
    QElapsedTimer fill;
    fill.start();
    fillOrders(settings, 1001 + MeasuredAdds, orders);
    std::printf("embedded server: filled to %d orders in %.1f s [load %s]\n", orders, seconds(fill),
                qPrintable(loadAverage()));
    // The second timed run adds orders+1 to orders+500, so the database ends up with orders + 500
    // (100,500 by default).
    const double addLarge = timeAdds(settings, orders + 1, MeasuredAdds);
    std::printf("embedded server: adding an order's lines table and %d lines: %.0f us at 1,000 orders, %.0f us at "
                "%d orders: %.2f times (goal within 1.3: %s) [load %s]\n",
                LinesPerOrder, addSmall * 1e6, addLarge * 1e6, orders, addLarge / addSmall,
                addLarge / addSmall < 1.3 ? "met" : "NOT met", qPrintable(loadAverage()));

    // Closing every database here means the next holder has to open the file afresh, and that
    // opening is what gets timed below.
    EmbeddedServer::shared().closeAll();
    {
        DatabaseHolder holder(settings);
        QElapsedTimer timer;
        timer.start();
        // This first read includes opening the database, which is the time compared with the 0.1 s
        // goal.
        readOrderLines(holder, 1);
        const double open = seconds(timer);
        std::printf("embedded server: opening the database of %d orders (first read): %.3f s (goal under 0.1 s: %s)\n",
                    orders + MeasuredAdds, open, open < 0.1 ? "met" : "NOT met");
    }

    // The anchor file sits beside the program's database in the same temporary directory.
    const QString anchorFile = makeAnchorFile(home.path() + u"/anchor.db"_s);
    compareReads("embedded server", settings,
                 [&](qint64 &rows) { return timeSqliteAnchor(anchorFile, rows); },
                 "plain SQLite C API, one connection, 10,000 real tables", 1.0);
    // The embedded databases are closed before the optional PostgreSQL part, or before returning.
    EmbeddedServer::shared().closeAll();
    // A second argument of exactly "embedded" ends the run here with success.
    if (argc > 2 && QByteArray(argv[2]) == "embedded")
        return 0;

    // Default durability gives the server its default settings, as the header states.
    PostgresTestServer server(PostgresTestServer::Durability::Default);
    if (!server.start()) {
        std::printf("PostgreSQL could not be started: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    // The same settings are pointed at PostgreSQL, and the program's database is made there too.
    settings.setConnectionString(server.connectionString());
    createDatabase(settings, home.path() + u"/KalvoraDatabase.mdf"_s);
    {
        DatabaseHolder holder(settings);
        QElapsedTimer timer;
        timer.start();
        // Only the tables are made and timed here, each in its own operation frame; they are
        // filled below.
        for (int order = 1; order <= ReadCount; ++order)
            ExecuteStatement(holder, SchemaStatements::createOrderDetails(order));
        const double made = seconds(timer);
        std::printf("PostgreSQL: %d lines tables made, one operation frame each: %.2f s (goal under 10 s: %s) "
                    "[load %s]\n",
                    ReadCount, made, made < 10 ? "met" : "NOT met", qPrintable(loadAverage()));
    }
    {
        DatabaseHolder holder(settings);
        // ReadCount is a multiple of 1,000, so every batch holds exactly 1,000 orders without
        // clamping.
        for (int start = 1; start <= ReadCount; start += 1000) {
            UnitOfWork unit(holder);
            for (int order = start; order < start + 1000; ++order) {
                for (int line = 1; line <= LinesPerOrder; ++line)
                    unit.execute({u"INSERT INTO \"OrderDetails"_s + QString::number(order) + u"\""_s,
                                  u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES "
                                  u"(:ItemType, :Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, "
                                  u":Comments)"_s},
                                 {Parameter::wideString(u"ItemType"_s, QString::number(line)),
                                  Parameter::wideString(u"Description"_s, u"Izrada fotografija 10 x 15"_s),
                                  Parameter::wideString(u"ItemUnit"_s, u"kom."_s),
                                  Parameter::integer(u"Quantity"_s, line),
                                  Parameter::currency(u"Price"_s, 200000 + line * 4900),
                                  Parameter::floating(u"VAT"_s, 20), Parameter::floating(u"Discount"_s, 0),
                                  Parameter::wideString(u"Comments"_s, QString())});
            }
            // Each batch's 5,000 rows are committed together.
            unit.commit();
        }
    }
    // The anchor is made after the program's tables are filled. The program's own setup is
    // therefore not slowed by it.
    makeAnchorDatabase(server);
    compareReads("PostgreSQL", settings, [&](qint64 &rows) { return timeLibpqAnchor(server, rows); },
                 "plain libpq, one connection, 10,000 real tables", 1.2);
    // The PostgreSQL connections are closed before main returns and the test server is torn down.
    PostgresPool::shared().closeAll();
    return 0;
}
