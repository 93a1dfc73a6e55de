// The orders store on a database of 10,000 orders with 5 lines each, on the
// embedded server. Prints the time to list all orders on the Orders page
// (a click on Display until the list has painted) beside the server's own
// query, and the same list with every text of every row made, as a list that
// showed every row would need; then the time to open one order (its priced
// lines and the two totals), to add an order with its lines table and to add
// a line. Goals: listing under 0.5 s and within 3 times the query; opening,
// adding an order and adding a line each under 50 ms. It also prints what
// happens once: the first operation on the file and the first unit of work
// of a program run.

#include "PageBenchmark.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/OrdersStore.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"
#include "pages/OrdersPage.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int OrderCount = 10000;
constexpr int LinesPerOrder = 5;
constexpr int Repetitions = 25;

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

OrderValues sampleOrder(int n)
{
    const QDateTime taken(QDate(2023, 1, 1).addDays(n % 700), QTime(9 + n % 8, (n * 7) % 60));
    return {1 + n % 900, 1 + n % 3, taken, taken.addDays(7), taken.addDays(14),
            n % 2 ? u"Cash"_s : u"Direct Bank Transfer"_s, n % 5 == 0, u"Order number "_s + QString::number(n)};
}

OrderDetailValues sampleLine(int n, int line)
{
    return {line, u"Izrada fotografija 10 x 15 - "_s + QString::number(line), u"kom."_s, 1 + (n + line) % 20,
            Money::fromTenThousandths(144900 + line * 4900), line % 2 ? 27.0 : 5.5, line == 3 ? 10.0 : 0.0,
            QString()};
}

// The database with its orders, made in one unit of work so that the set-up
// takes seconds; the figures below are taken through the store.
void createDatabase(const ProgramSettings &settings, const QString &fileName)
{
    DatabaseHolder holder(settings);
    {
        DatabaseFrame frame(holder);
        frame.executeWithoutUse(SchemaStatements::createDatabase(settings.databaseName(), fileName, 5));
        for (const auto &table : SchemaStatements::furtherTables())
            frame.execute(SchemaStatements::createTable(table));
    }
    UnitOfWork unit(holder);
    for (int n = 1; n <= OrderCount; ++n) {
        const InsertStatement order = InsertOrderStatement(sampleOrder(n));
        unit.execute(order.lines, order.parameters);
        unit.execute(SchemaStatements::createOrderDetails(n));
        for (int line = 1; line <= LinesPerOrder; ++line) {
            const InsertStatement insert = InsertOrderDetailStatement(n, sampleLine(n, line));
            unit.execute(insert.lines, insert.parameters);
        }
    }
    unit.commit();
}

struct Figures {
    std::vector<double> times;

    void add(double ms) { times.push_back(ms); }
    double median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
    double worst() const { return *std::max_element(times.begin(), times.end()); }
};

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"unknown"_s;
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 0);
}

void report(const char *what, const Figures &figures, double goalMs)
{
    std::printf("%-46s median %8.2f ms, worst %8.2f ms (%zu runs) - goal under %.0f ms: %s\n", what,
                figures.median(), figures.worst(), figures.times.size(), goalMs,
                figures.worst() < goalMs ? "met" : "NOT met");
}

// Opening an order as the Orders page does: its priced lines, then the totals
// read back from the rows.
OrderTotals openOrder(OrdersStore &store, qint32 orderId, const QLocale &locale)
{
    ListRows rows;
    store.DatabaseLoadOrderDetails(orderId, rows);
    QList<OrderLineTexts> texts;
    for (const QStringList &row : rows.rows())
        texts.append(OrderLineTextsFromRow(row));
    return CalculateOrderDetailTotals(texts, 2, locale);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + u"/data"_s));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QLocale locale;

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDataFolder(home.path() + u"/"_s);
    settings.setDatabaseName(u"KalvoraOrdersBench"_s);
    EnsureDefaultInstance();
    QElapsedTimer timer;
    timer.start();
    createDatabase(settings, home.path() + u"/KalvoraOrdersBench.mdf"_s);
    std::printf("set-up: %d orders with %d lines each in their own tables: %.1f s\n", OrderCount, LinesPerOrder,
                milliseconds(timer) / 1000);

    DatabaseHolder holder(settings);
    OrdersStore store(holder);

    // A fresh program copy: its first operation reads the file's schema.
    EmbeddedServer::shared().closeAll();
    timer.restart();
    openOrder(store, 1, locale);
    std::printf("%-46s %8.2f ms (once per program run)\n", "first operation after opening the file",
                milliseconds(timer));

    // The page's list after a click on Display with "All orders" chosen,
    // the same list with every text made, and the server's own query,
    // interleaved run by run.
    NoPageHost host;
    OrdersPage page(PageContext{settings, host});
    page.resize(1024, 700);
    page.show();
    QCoreApplication::processEvents();
    MessageBox::setHandler([](const MessageRequest &) { return MessageButton::Yes; }); // "Really list all orders?"
    page.ComboBoxOrdersFilterBy->setCurrentIndex(int(OrdersFilterBy::AllOrders));
    FirstPaint watch(page.ListViewOrders->viewport());
    Figures onPage;
    Figures everyText;
    Figures query;
    qsizetype listed = 0;
    qsizetype listedOnPage = 0;
    for (int i = 0; i < 7; ++i) {
        timer.restart();
        OpenQuery(holder, {u"SELECT * FROM Orders"_s});
        query.add(milliseconds(timer));
        timer.restart();
        untilPainted(watch, [&] { page.ButtonOrdersRefresh->click(); });
        onPage.add(milliseconds(timer));
        listedOnPage = page.ListViewOrders->listerModel()->rowCount();
        ListRows rows;
        timer.restart();
        store.DatabaseLoadAllOrders(rows);
        everyText.add(milliseconds(timer));
        listed = rows.rows().size();
    }
    MessageBox::setHandler({});
    std::printf("listed %lld orders on the page, %lld with every text (load average %s)\n",
                static_cast<long long>(listedOnPage), static_cast<long long>(listed), qPrintable(loadAverage()));
    std::printf("%-46s median %8.2f ms\n", "anchor: the server's SELECT * FROM Orders", query.median());
    report("list all orders on the page until painted", onPage, 500);
    std::printf("%-46s %8.2f (goal under 3: %s)\n", "  ratio to the anchor", onPage.median() / query.median(),
                onPage.median() / query.median() < 3 ? "met" : "NOT met");
    report("the same list, every text of every row made", everyText, 500);
    std::printf("%-46s %8.2f\n", "  ratio to the anchor", everyText.median() / query.median());

    Figures open;
    qint64 checksum = 0;
    QRandomGenerator random(11);
    for (int i = 0; i < Repetitions; ++i) {
        const qint32 id = qint32(random.bounded(1, OrderCount + 1));
        timer.restart();
        checksum += openOrder(store, id, locale).gross.tenThousandths();
        open.add(milliseconds(timer));
    }
    report("open one order (lines and totals)", open, 50);

    // The first unit of work of a program run opens the handle that units
    // of work use, which reads the file's schema once.
    timer.restart();
    store.DatabaseAddOrder(sampleOrder(OrderCount));
    std::printf("%-46s %8.2f ms (once per program run)\n", "first order added", milliseconds(timer));

    Figures addOrder;
    for (int i = 1; i <= Repetitions; ++i) {
        timer.restart();
        store.DatabaseAddOrder(sampleOrder(OrderCount + i));
        addOrder.add(milliseconds(timer));
    }
    report("add an order with its lines table", addOrder, 50);

    // The first operation after an order was added: the new lines table
    // is a row of the server's registry, not a change of the schema.
    Figures afterAdd;
    for (int i = 0; i < 5; ++i) {
        const qint32 id = store.DatabaseAddOrder(sampleOrder(OrderCount + Repetitions + 1 + i));
        timer.restart();
        checksum += openOrder(store, id, locale).net.tenThousandths();
        afterAdd.add(milliseconds(timer));
    }
    report("next operation after an order was added", afterAdd, 50);

    Figures addLine;
    for (int i = 0; i < Repetitions; ++i) {
        const qint32 id = qint32(random.bounded(1, OrderCount + 1));
        timer.restart();
        store.DatabaseAddOrderDetail(id, sampleLine(id, LinesPerOrder + 1 + i));
        addLine.add(milliseconds(timer));
    }
    report("add a line", addLine, 50);

    std::printf("checksum %lld\n", static_cast<long long>(checksum));
    EmbeddedServer::shared().closeAll();
    return 0;
}
