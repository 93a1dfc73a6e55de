// A second program copy for the orders store tests: adds orders that are
// identical to each other (and to those of the other copies) to a database
// of the default instance, writes one line with its own mark into each new
// order's lines table, and prints each new order's ID with its mark.
//
//   orders_add_worker <database name> <mark> <count>
//
// The environment (HOME, XDG folders) is the calling test's.

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/OrdersStore.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(arguments.at(1));
    const QString mark = arguments.at(2);
    const int count = arguments.at(3).toInt();

    DatabaseHolder holder(settings);
    OrdersStore store(holder);
    const QDateTime day(QDate(2024, 3, 4), QTime(10, 0));
    const OrderValues order{7, 2, day, day.addDays(7), day.addDays(14), u"Cash"_s, false, u"same"_s};
    try {
        for (int i = 0; i < count; ++i) {
            const qint32 id = store.DatabaseAddOrder(order);
            const QString lineMark = mark + u'-' + QString::number(i);
            store.DatabaseAddOrderDetail(id, {1, lineMark, u"piece"_s, 1, Money::fromTenThousandths(10000), 0, 0, {}});
            std::printf("%d %s\n", id, qPrintable(lineMark));
            std::fflush(stdout);
        }
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
