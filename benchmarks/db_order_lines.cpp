// Creates 10,000 orders' lines tables with 5 lines each on the embedded
// server and on a throw-away PostgreSQL server with its default settings,
// then reads every table in an operation frame of its own, as the reports
// and charts do. Prints the times of both, and of a plain libpq client that
// reads the same tables on one connection; the goal for the reads is under
// 2 s.

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/SchemaStatements.h"
#include "db/postgres/PostgresPool.h"
#include "db/server/ServerInstances.h"
#include "PostgresTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int OrderCount = 10000;
constexpr int LinesPerOrder = 5;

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
    QueryResult lines = OpenQuery(holder, {u"SELECT * FROM OrderDetails"_s + QString::number(order)});
    qint64 sum = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        sum += lines.field(u"Type"_s).asText().toInt();
        sum += lines.field(u"Quantity"_s).asInteger() * lines.field(u"Price"_s).asCurrency();
        sum += qint64(lines.field(u"VAT"_s).asFloat() + lines.field(u"Discount"_s).asFloat());
    }
    return sum;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Creates the tables, then reads them all; returns the read time.
double measure(const char *server, const ProgramSettings &settings, const std::function<void()> &forgetHandles)
{
    DatabaseHolder holder(settings);
    QElapsedTimer timer;
    timer.start();
    for (int order = 1; order <= OrderCount; ++order)
        createOrderLines(holder, order);
    const double createTime = seconds(timer);
    std::printf("%s: created %d lines tables with %d lines each: %.2f s (%d operations, %.0f us each)\n", server,
                OrderCount, LinesPerOrder, createTime, OrderCount * (LinesPerOrder + 1),
                createTime * 1e6 / (OrderCount * (LinesPerOrder + 1)));

    // A fresh program copy: its first operation opens the database anew.
    forgetHandles();
    timer.restart();
    qint64 checksum = readOrderLines(holder, 1);
    std::printf("%s: first read after opening the database: %.3f s\n", server, seconds(timer));

    timer.restart();
    for (int order = 1; order <= OrderCount; ++order)
        checksum += readOrderLines(holder, order);
    const double readTime = seconds(timer);
    std::printf("%s: read %d lines tables, each in its own operation frame: %.3f s (%.0f us each) - goal under 2 s: "
                "%s\n",
                server, OrderCount, readTime, readTime * 1e6 / OrderCount, readTime < 2.0 ? "met" : "NOT met");
    std::printf("%s: checksum %lld\n", server, static_cast<long long>(checksum));
    return readTime;
}

// The same reads by a plain client on one connection, for comparison.
void measurePlainClient(const PostgresTestServer &server)
{
    const QByteArray conninfo = "host=" + QFile::encodeName(server.socketDirectory()) + " port="
        + QByteArray::number(server.port()) + " user=" + server.superUser().toUtf8() + " dbname=kalvoradatabase";
    PGconn *connection = PQconnectdb(conninfo.constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        std::printf("plain libpq client: %s\n", PQerrorMessage(connection));
        PQfinish(connection);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    for (int order = 1; order <= OrderCount; ++order) {
        const QByteArray query = "SELECT * FROM orderdetails" + QByteArray::number(order);
        PGresult *result = PQexec(connection, query.constData());
        rows += PQntuples(result);
        PQclear(result);
    }
    std::printf("plain libpq client, one connection: read %d lines tables (%lld rows): %.3f s\n", OrderCount,
                static_cast<long long>(rows), seconds(timer));
    PQfinish(connection);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + u"/data"_s));
    QCoreApplication app(argc, argv);

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDataFolder(home.path() + u"/"_s);
    EnsureDefaultInstance();
    createDatabase(settings, home.path() + u"/KalvoraDatabase.mdf"_s);
    const double embedded = measure("embedded server", settings, [] { EmbeddedServer::shared().closeAll(); });
    EmbeddedServer::shared().closeAll();

    PostgresTestServer server(PostgresTestServer::Durability::Default);
    if (!server.start()) {
        std::printf("PostgreSQL could not be started: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    settings.setConnectionString(server.connectionString());
    createDatabase(settings, home.path() + u"/KalvoraDatabase.mdf"_s);
    const double postgres = measure("PostgreSQL", settings, [] { PostgresPool::shared().closeAll(); });
    measurePlainClient(server);
    std::printf("reads, each in its own operation frame: embedded server %.3f s, PostgreSQL %.3f s\n", embedded,
                postgres);
    PostgresPool::shared().closeAll();
    return 0;
}
