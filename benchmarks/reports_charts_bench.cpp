// The reports, charts and expenditure list on a large database: invoiced
// orders with 5 lines each (10,000 by default, each with its lines table)
// and 20,000 expenditures, spread over ten years. Prints the time of each;
// the goal is under 0.5 s for the expenditure report, chart and list, and
// for the ordered-items report and chart 0.2 s for every 10,000 orders
// (0.2 s at 10,000, 2 s at 100,000). Beside them, as an anchor, the same
// lines read from real tables (one per order, in a file of their own) on
// one plain SQLite connection, up to 10,000 orders.
//
//   bench_reports_charts [orders] [folder]
// keeps the database in `folder` and uses it again on the next run.

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ExpendituresStore.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"
#include "reports/ChartsFunctions.h"
#include "reports/Reporting.h"
#include "shell/ListerModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Not a constant, because the first command-line argument may replace it. It also scales the goal
// and decides whether the anchor runs.
int OrderCount = 10000;
constexpr int LinesPerOrder = 5;
constexpr int ExpenditureCount = 20000;
// Orders and expenditures are spread evenly over this span of days starting at FirstDay.
constexpr int Days = 3650;
const QDateTime FirstDay(QDate(2015, 1, 1), QTime(9, 0));

// Adds every order, its lines table, its lines and one invoice in a single unit of work, committed
// once.
void AddOrders(DatabaseHolder &holder)
{
    UnitOfWork unit(holder);
    for (int order = 1; order <= OrderCount; ++order) {
        // Order n lands at n · 3650 · 86400 / OrderCount seconds after FirstDay; at 10,000 orders
        // that is every 31,536 s (about 8.8 h). The qint64 cast matters because 10,000 · 3650 ·
        // 86400 is about 3.2e12, far beyond int.
        const QDateTime date = FirstDay.addSecs(qint64(order) * Days * 86400 / OrderCount);
        unit.execute({u"INSERT INTO Orders"_s,
                      u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) "
                      u"VALUES (:CustomerID, :Quantity, :OrderDate, :DueDate, :PaymentDate, :PaymentMode, "
                      u":Completed, :Comments)"_s},
                     {Parameter::integer(u"CustomerID"_s, 1 + order % 500), Parameter::integer(u"Quantity"_s, 1),
                      Parameter::dateTime(u"OrderDate"_s, date), Parameter::dateTime(u"DueDate"_s, date.addDays(7)),
                      Parameter::dateTime(u"PaymentDate"_s, date.addDays(7)),
                      Parameter::wideString(u"PaymentMode"_s, u"Cash"_s),
                      Parameter::boolean(u"Completed"_s, order % 3 != 0),
                      Parameter::wideString(u"Comments"_s, QString())});
        // The order's own lines table must exist before its lines are inserted into it below.
        unit.execute(SchemaStatements::createOrderDetails(order));
        for (int line = 1; line <= LinesPerOrder; ++line) {
            unit.execute({u"INSERT INTO \"OrderDetails"_s + QString::number(order) + u"\""_s,
                          u"(Type, Description, Unit, Quantity, Price, VAT, Discount, Comments) VALUES (:ItemType, "
                          u":Description, :ItemUnit, :Quantity, :Price, :VAT, :Discount, :Comments)"_s},
                         {Parameter::wideString(u"ItemType"_s, QString::number(line)),
                          Parameter::wideString(u"Description"_s, u"Photo prints 10 x 15"_s),
                          Parameter::wideString(u"ItemUnit"_s, u"pcs"_s), Parameter::integer(u"Quantity"_s, line),
                          Parameter::currency(u"Price"_s, 20000 + line * 4900), Parameter::floating(u"VAT"_s, 27),
                          Parameter::floating(u"Discount"_s, line == 3 ? 10 : 0),
                          Parameter::wideString(u"Comments"_s, QString())});
        }
        // Each order gets one Normal invoice dated 600 s after the order, with no Storno number.
        unit.execute({u"INSERT INTO Invoices"_s,
                      u"(OrderID, Date, Type, StornoInvoiceNo) VALUES (:OrderID, :InvoiceDate, :InvoiceType, "
                      u":StornoInvoiceNo)"_s},
                     {Parameter::integer(u"OrderID"_s, order), Parameter::dateTime(u"InvoiceDate"_s, date.addSecs(600)),
                      Parameter::wideString(u"InvoiceType"_s, u"Normal"_s),
                      Parameter::integer(u"StornoInvoiceNo"_s, 0)});
    }
    unit.commit();
}

// Adds 20,000 expenditures in one unit of work. ItemID cycles 1..22, matching Catalogue(22) below.
// The dates step by 3650 · 86400 / 20000 = 15,768 s over the same span.
void AddExpenditures(DatabaseHolder &holder)
{
    UnitOfWork unit(holder);
    for (int row = 1; row <= ExpenditureCount; ++row) {
        unit.execute({u"INSERT INTO Expenditure"_s,
                      u"(ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) VALUES (:ItemID, "
                      u":Description, :Quantity, :Price, :VAT, :ExpenditureDate, :Comments)"_s},
                     {Parameter::integer(u"ItemID"_s, 1 + row % 22), Parameter::wideString(u"Description"_s, u"Ink"_s),
                      Parameter::integer(u"Quantity"_s, 1 + row % 4), Parameter::currency(u"Price"_s, 125000),
                      Parameter::floating(u"VAT"_s, 27),
                      Parameter::dateTime(u"ExpenditureDate"_s,
                                          FirstDay.addSecs(qint64(row) * Days * 86400 / ExpenditureCount)),
                      Parameter::wideString(u"Comments"_s, u"monthly order"_s)});
    }
    unit.commit();
}

// Items with ids "1".."count" and names "Item 1".."Item count".
QList<ReportCatalogueItem> Catalogue(int count)
{
    QList<ReportCatalogueItem> items;
    for (int id = 1; id <= count; ++id)
        items.append({QString::number(id), u"Item "_s + QString::number(id)});
    return items;
}

// Returns the first three fields of /proc/loadavg, or an empty text when the file cannot be
// opened.
QString LoadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// Runs the work twice and returns true only when both runs are under goal seconds. The printed
// result text comes from the first run.
bool Measure(const char *what, const std::function<QString()> &run, double goal = 0.5)
{
    // The first run after the program opened the database file, then a
    // second one.
    EmbeddedServer::shared().closeAll();
    QElapsedTimer timer;
    timer.start();
    const QString result = run();
    const double first = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    run();
    const double second = double(timer.nsecsElapsed()) / 1e9;
    const bool met = first < goal && second < goal;
    std::printf("%-44s %.3f s first, %.3f s again  (%s)  goal under %.2f s: %s  [load %s]\n", what, first, second,
                qPrintable(result), goal, met ? "met" : "NOT met", qPrintable(LoadAverage()));
    return met;
}

// The anchor's file: every order's lines in a real table of its own, as
// SQLite's tables of an earlier version kept them.
void MakeAnchorFile(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    QByteArray script = "BEGIN;";
    for (int order = 1; order <= OrderCount; ++order) {
        const QByteArray table = "\"OrderDetails" + QByteArray::number(order) + '"';
        script += "CREATE TABLE " + table + " (Type NVARCHAR(255) NOT NULL, Description NVARCHAR(255) NOT NULL, "
                  "Unit NVARCHAR(255), Quantity INT NOT NULL, Price MONEY NOT NULL, VAT NUMERIC(8,3) NOT NULL, "
                  "Discount NUMERIC(8,3), Comments NTEXT);";
        for (int line = 1; line <= LinesPerOrder; ++line)
            script += "INSERT INTO " + table + " VALUES ('" + QByteArray::number(line) + "', 'Photo prints 10 x 15', "
                "'pcs', " + QByteArray::number(line) + ", " + QByteArray::number(20000 + line * 4900) + ", 27000, "
                + (line == 3 ? "10000" : "0") + ", NULL);";
    }
    script += "COMMIT;";
    sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The yardstick: the same lines tables read on one plain SQLite
// connection, each with a statement of its own, every column of every row.
double PlainSqliteReads(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    for (int order = 1; order <= OrderCount; ++order) {
        const QByteArray sql = "SELECT * FROM \"OrderDetails" + QByteArray::number(order) + '"';
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            break;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Summing every column's byte count makes each value be fetched. The checksum only
            // proves that rows were read.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                checksum += sqlite3_column_bytes(statement, c);
        }
        sqlite3_finalize(statement);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return checksum > 0 ? seconds : -1;
}

} // namespace

// A non-numeric first argument reads as 0 and is raised to 1. Without a second argument the
// database lives in the temporary folder and is removed at exit.
int main(int argc, char **argv)
{
    QTemporaryDir temporary;
    if (argc > 1)
        OrderCount = std::max(1, QByteArray(argv[1]).toInt());
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QDir().mkpath(folder);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + u"/data"_s));
    QApplication app(argc, argv);
    // Line buffering prints each measurement as soon as it ends, even when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDataFolder(folder + u"/"_s);
    settings.setDatabaseName(u"KalvoraDatabase"_s);
    EnsureDefaultInstance();
    DatabaseHolder holder(settings);
    const QString file = folder + u"/KalvoraDatabase.mdf"_s;
    // Creation and filling happen only when the file is missing. A kept folder reused with a
    // different order count keeps its old rows, while goals and the anchor use the new count.
    if (!QFile::exists(file)) {
        CreateProgramDatabase(holder, u"KalvoraDatabase"_s, file, 5);
        QElapsedTimer timer;
        timer.start();
        AddOrders(holder);
        AddExpenditures(holder);
        std::printf("filled %d orders with %d lines each, their invoices and %d expenditures: %.1f s\n",
                    OrderCount, LinesPerOrder, ExpenditureCount, double(timer.elapsed()) / 1000);
    }

    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // A fixed now keeps the charts' whole range identical across runs. It falls after the ten
    // years of data, which start in 2015.
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0));
    const ChartRange everything{false, {}, {}, now};
    Reporting reporting(holder);
    ChartsFunctions charts(holder);
    ExpendituresStore store(settings);
    bool met = true;
    // The goal scales with the order count, 0.2 s per 10,000: 100,000 orders allow 2.0 s and 1,000
    // allow 0.02 s.
    met &= Measure("ordered items report, all orders", [&]() -> QString {
        const GeneratedReport report =
            reporting.GenerateOrderedItemsReport(ReportInterval{}, ReportStatusFilter::All, Catalogue(72));
        return u"total "_s + report.total.Net.toString(locale);
    }, 0.2 * OrderCount / 10000);
    met &= Measure("expenditure report, all expenditures", [&]() -> QString {
        const GeneratedReport report = reporting.GenerateExpenditureItemsReport(ReportInterval{}, Catalogue(22));
        return u"total "_s + report.total.Net.toString(locale);
    });
    met &= Measure("ordered items chart, whole range", [&]() -> QString {
        const ChartData chart = charts.ChartOrderedItems(everything, ReportStatusFilter::All, u"All"_s, locale);
        return QString::number(chart.pointCount()) + u" points"_s;
    }, 0.2 * OrderCount / 10000);
    met &= Measure("expenditure chart, whole range", [&]() -> QString {
        const ChartData chart = charts.ChartExpenditureItems(everything, locale);
        return QString::number(chart.pointCount()) + u" points"_s;
    });
    // Measures what the page's list needs: the store's read of all expenditures, each row's texts
    // written, and the rows set into a list model.
    met &= Measure("list all expenditures into the page's list", [&]() -> QString {
        const QList<ExpenditureRecord> records = store.DatabaseListAllExpenditures();
        QList<QStringList> rows;
        rows.reserve(records.size());
        const ExpenditureRowWriter writer(locale);
        for (const ExpenditureRecord &record : records)
            rows.append(writer.row(record.ItemNo, record.values));
        ListerModel model;
        model.setColumnCount(ExpendituresColumnCount);
        model.setRows(std::move(rows));
        return QString::number(model.rowCount()) + u" rows"_s;
    });
    // The anchor reads run with the embedded server's files closed.
    EmbeddedServer::shared().closeAll();
    // The anchor runs only up to 10,000 orders. Its file is made once and reused on later runs in
    // the same folder.
    if (OrderCount <= 10000) {
        const QString anchor = folder + u"/anchor.db"_s;
        if (!QFile::exists(anchor))
            MakeAnchorFile(anchor);
        // The first read's time is thrown away; only the second, with the schema already read, is
        // printed.
        PlainSqliteReads(anchor); // the file's schema read once
        std::printf("anchor: the %d orders' lines read from real tables on one plain SQLite connection: %.3f s\n",
                    OrderCount, PlainSqliteReads(anchor));
    }
    std::printf("%d orders [load %s]\n", OrderCount, qPrintable(LoadAverage()));
    // The exit code is 1 when any goal was missed.
    return met ? 0 : 1;
}
