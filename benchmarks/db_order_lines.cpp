// Creates 10,000 orders' lines tables with 5 lines each on the embedded
// server, then reads every table in an operation frame of its own, as the
// reports and charts do. Prints the times; the goal for the reads is under 2 s.

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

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

    DatabaseHolder holder(settings);
    QElapsedTimer timer;
    timer.start();
    for (int order = 1; order <= OrderCount; ++order)
        createOrderLines(holder, order);
    const double createTime = seconds(timer);
    std::printf("created %d lines tables with %d lines each: %.2f s (%d operations, %.0f us each)\n", OrderCount,
                LinesPerOrder, createTime, OrderCount * (LinesPerOrder + 1),
                createTime * 1e6 / (OrderCount * (LinesPerOrder + 1)));

    // A fresh program copy: its first operation reads the file's schema.
    EmbeddedServer::shared().closeAll();
    timer.restart();
    qint64 checksum = readOrderLines(holder, 1);
    std::printf("first read after opening the file: %.3f s\n", seconds(timer));

    timer.restart();
    for (int order = 1; order <= OrderCount; ++order)
        checksum += readOrderLines(holder, order);
    const double readTime = seconds(timer);
    std::printf("read %d lines tables, each in its own operation frame: %.3f s (%.0f us each) - goal under 2 s: %s\n",
                OrderCount, readTime, readTime * 1e6 / OrderCount, readTime < 2.0 ? "met" : "NOT met");
    std::printf("checksum %lld\n", static_cast<long long>(checksum));
    EmbeddedServer::shared().closeAll();
    return 0;
}
