// A program copy on another workstation, for the tests of several copies
// sharing one database server. It works through the program's own stores
// with the connection string and database name it is given.
//
//   workstation_worker add <connection string> <database> <mark> <seconds>
//     For the given time adds, round after round, a customer, an order of
//     that customer and one line in the order's lines table, all made from
//     the mark and the round (WorkstationRecords.h), and prints each
//     identity it got:
//       customer <ID> <mark> <round>
//       order <ID> <mark> <round> <customer ID>
//     Then prints "added" and waits for a line on its input; at "list" it
//     lists every customer and every order with the stores' list
//     functions, and reads the lines of each listed order:
//       listed-customer <ID> <name>
//       listed-order <ID> <customer ID> <comments>
//       listed-line <order ID> <description>
//
//   workstation_worker add-order <connection string> <database> <mark>
//     Adds one customer, an order of that customer and one line, as one
//     round of "add" does; prints "added".
//
//   workstation_worker delete-customer <connection string> <database> <ID>
//     Deletes the customer; prints "deleted", or "missing" when there was
//     no such customer.
//
//   workstation_worker delete-order <connection string> <database> <ID>
//     Deletes the order with its lines table; prints "deleted".
//
// An error is written to the error output, and the exit code is 1.

#include "CopyWorker.h"
#include "WorkstationRecords.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QString joined(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(u' ');
}

class PrintedCustomers : public CustomerListSink {
public:
    void clearCustomers() override {}
    void beginCustomers(int) override {}
    void addCustomer(QStringList row) override
    {
        print(joined({u"listed-customer"_s, row.at(CustomerListColumn::CustomerID), row.at(CustomerListColumn::Name)}));
    }
    void endCustomers() override {}
};

// A customer, an order of that customer and one line in its lines table.
void addRound(const QString &mark, int round, CustomersStore &customers, OrdersStore &orders)
{
    const QString roundText = QString::number(round);
    const qint32 customerId = customers.DatabaseAddCustomer(WorkstationRecords::customer(mark, round));
    print(joined({u"customer"_s, QString::number(customerId), mark, roundText}));
    const qint32 orderId = orders.DatabaseAddOrder(WorkstationRecords::order(mark, round, customerId));
    orders.DatabaseAddOrderDetail(orderId, WorkstationRecords::line(mark, round));
    print(joined({u"order"_s, QString::number(orderId), mark, roundText, QString::number(customerId)}));
}

void addRound(const QString &mark, int round, ProgramSettings &settings)
{
    CustomersStore customers(settings);
    DatabaseHolder holder(settings);
    OrdersStore orders(holder);
    addRound(mark, round, customers, orders);
}

void addFor(qint64 seconds, const QString &mark, ProgramSettings &settings)
{
    CustomersStore customers(settings);
    DatabaseHolder holder(settings);
    OrdersStore orders(holder);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; timer.elapsed() < seconds * 1000; ++round)
        addRound(mark, round, customers, orders);
}

void listEverything(ProgramSettings &settings)
{
    CustomersStore customers(settings);
    PrintedCustomers printedCustomers;
    customers.DatabaseLoadCustomers(printedCustomers);

    DatabaseHolder holder(settings);
    OrdersStore orders(holder);
    ListRows orderRows;
    orders.DatabaseLoadAllOrders(orderRows);
    for (const QStringList &row : orderRows.rows()) {
        const QString orderId = row.at(OrdersID);
        print(joined({u"listed-order"_s, orderId, row.at(OrdersCustomerID), row.at(OrdersComments)}));
        for (const OrderLineFields &line : orders.DatabaseReadOrderDetails(orderId.toInt()))
            print(joined({u"listed-line"_s, orderId, line.description}));
    }
}

bool awaitListCommand()
{
    char command[64] = {};
    return std::fgets(command, sizeof command, stdin) != nullptr && QByteArray(command).trimmed() == "list";
}

int run(const QStringList &arguments)
{
    if (arguments.size() < 4)
        return 2;
    const QString mode = arguments.at(1);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setConnectionString(arguments.at(2));
    settings.setDatabaseName(arguments.at(3));

    if (mode == u"add" && arguments.size() == 6) {
        addFor(arguments.at(5).toLongLong(), arguments.at(4), settings);
        print(u"added"_s);
        if (awaitListCommand())
            listEverything(settings);
        return 0;
    }
    if (mode == u"add-order" && arguments.size() == 5) {
        addRound(arguments.at(4), 0, settings);
        print(u"added"_s);
        return 0;
    }
    if (mode == u"delete-customer" && arguments.size() == 5) {
        CustomersStore customers(settings);
        print(customers.DatabaseDeleteCustomer(arguments.at(4).toInt()) ? u"deleted"_s : u"missing"_s);
        return 0;
    }
    if (mode == u"delete-order" && arguments.size() == 5) {
        DatabaseHolder holder(settings);
        OrdersStore(holder).DatabaseDeleteOrder(arguments.at(4).toInt());
        print(u"deleted"_s);
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    return RunCopyWorker(argc, argv, run);
}
