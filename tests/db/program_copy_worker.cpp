// A second copy of the program on the same computer, for the tests of
// several copies sharing one database of the embedded server. It works
// through the program's own stores on a database of the default instance.
//
//   program_copy_worker orders <database> <mark> <seconds>
//     For the given time adds, round after round, an order and one line in
//     its lines table, both made from the mark and the round
//     (WorkstationRecords.h), and prints each order's identity:
//       order <ID> <round>
//
//   program_copy_worker invoices <database> <seconds> <first order> <orders> <items>
//     Makes a price list of <items> items, then for the given time issues
//     normal invoices for the orders <first order> ... in turn, the date of
//     round n being 2024-05-06 08:00 plus n seconds, and after every tenth
//     invoice saves the price list whole. Prints:
//       invoice <number> <order ID> <round>
//       pricelist <round>
//
//   program_copy_worker hold <database> <milliseconds>
//     Adds a unit of measure named after the process in a unit of work and keeps the unit open for
//     the given time before committing it. Prints "holding" once the unit
//     has written, and "released" after the commit.
//
// Every copy ends by printing "done". An error is written to the error
// output, and the exit code is 1.

#include "CopyWorker.h"
#include "WorkstationRecords.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/InvoicesStore.h"
#include "db/ItemTypeCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

void addOrders(ProgramSettings &settings, const QString &mark, qint64 seconds)
{
    DatabaseHolder holder(settings);
    OrdersStore orders(holder);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; timer.elapsed() < seconds * 1000; ++round) {
        const qint32 orderId = orders.DatabaseAddOrder(WorkstationRecords::order(mark, round, 1));
        orders.DatabaseAddOrderDetail(orderId, WorkstationRecords::line(mark, round));
        print(u"order "_s + QString::number(orderId) + u' ' + QString::number(round));
    }
}

void issueInvoices(ProgramSettings &settings, const QStringList &arguments)
{
    const qint64 seconds = arguments.at(3).toLongLong();
    const qint32 firstOrder = arguments.at(4).toInt();
    const int orderCount = qMax(1, arguments.at(5).toInt());
    const int itemCount = arguments.at(6).toInt();

    DatabaseHolder catalogueHolder(settings);
    ItemTypeCatalogue priceList(catalogueHolder);
    for (int i = 1; i <= itemCount; ++i)
        priceList.ListAddItem(i, u"Item "_s + QString::number(i), u"piece"_s, 100 + i, 27, u"C"_s + QString::number(i));
    InvoicesStore invoices(settings);
    const QDateTime firstDate = WallClockDateTime(QDate(2024, 5, 6), QTime(8, 0));
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; timer.elapsed() < seconds * 1000; ++round) {
        const qint32 orderId = firstOrder + round % orderCount;
        const qint32 number = invoices.DatabaseAddNormalInvoice(orderId, firstDate.addSecs(round));
        print(u"invoice "_s + QString::number(number) + u' ' + QString::number(orderId) + u' '
              + QString::number(round));
        if (round % 10 == 9) {
            priceList.save();
            print(u"pricelist "_s + QString::number(round));
        }
    }
}

void holdUnit(ProgramSettings &settings, int milliseconds)
{
    DatabaseHolder holder(settings);
    UnitOfWork unit(holder);
    unit.execute({u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s},
                 {Parameter::wideString(u"UnitDescription"_s, u"held by "_s + QString::number(QCoreApplication::applicationPid()))});
    print(u"holding"_s);
    QThread::msleep(milliseconds);
    unit.commit();
    print(u"released"_s);
}

int run(const QStringList &arguments)
{
    if (arguments.size() < 4)
        return 2;
    const QString mode = arguments.at(1);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(arguments.at(2));
    if (mode == u"orders" && arguments.size() == 5)
        addOrders(settings, arguments.at(3), arguments.at(4).toLongLong());
    else if (mode == u"invoices" && arguments.size() == 7)
        issueInvoices(settings, arguments);
    else if (mode == u"hold" && arguments.size() == 4)
        holdUnit(settings, arguments.at(3).toInt());
    else
        return 2;
    print(u"done"_s);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunCopyWorker(argc, argv, run);
}
