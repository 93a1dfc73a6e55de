// Not a test: for looking at the Orders page under Xvfb. Fills the default
// database of the current home with customers, a price list and 40 orders of
// today, one of them with 60 lines, starts the program in a 1024 x 768
// window, lists today's orders on the Orders page and selects the order with
// 60 lines. Run it with tools/look.sh, which grabs the screen:
//   tools/look.sh build/test/bin/orders_look /tmp/orders.png 8

#include "app/Application.h"
#include "app/Main.h"
#include "app/StartUp.h"
#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/ItemTypeCatalogue.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "pages/OrdersPage.h"
#include "shell/ListerView.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Creates the database named in the default settings, in their data folder, then adds four
// customers, the preset items and forty orders. Every order is dated today, which the Today filter
// in main relies on.
void fillDatabase()
{
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    QDir().mkpath(settings.dataFolder());
    EnsureDefaultInstance();
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, settings.databaseName(), settings.dataFolder() + u"KalvoraDatabase.mdf"_s, 5);

    CustomersStore customers(settings);
    for (const QString &name : {u"Anna Kovács"_s, u"Béla Nagy"_s, u"Cecília Tóth"_s, u"Dávid Szabó"_s}) {
        TCustomerInfo customer;
        customer.Name = name;
        customer.City = u"Győr"_s;
        customers.DatabaseAddCustomer(customer);
    }

    ItemTypeCatalogue catalogue(holder);
    for (const PresetItem &item : TaviskItems())
        catalogue.ListAddItem(item.ItemID, QString::fromUtf16(item.Description), u"kom."_s, item.Price,
                              item.ItemID % 3 ? 27 : 5, QString());
    catalogue.save();

    OrdersStore orders(holder);
    const QDateTime morning(QDate::currentDate(), QTime(8, 0));
    for (int n = 0; n < 40; ++n) {
        // Orders are 17 minutes apart, each 13 seconds past the minute, from 08:00. The last, n =
        // 39, is taken at 19:03:13, so all forty fall within today.
        const QDateTime taken = morning.addSecs(n * 17 * 60 + 13);
        // The first two fields cycle through 1 to 4 and 1 to 3. Payment alternates between direct
        // bank transfer and cash, and every fifth order, starting with the first, has the boolean
        // set.
        const qint32 id = orders.DatabaseAddOrder({1 + n % 4, 1 + n % 3, taken, taken.addDays(7), taken.addDays(14),
                                                   n % 2 ? u"Cash"_s : u"Direct Bank Transfer"_s, n % 5 == 0,
                                                   n == 7 ? u"Wedding, 60 prints and albums"_s : u"Portraits"_s});
        // Order 7 gets 60 lines and the others 1 to 4, so 7 is the one selected later.
        const int lines = n == 7 ? 60 : 1 + n % 4;
        for (int line = 0; line < lines; ++line) {
            const PresetItem &item = TaviskItems().at(line % TaviskItems().size());
            // Quantities cycle 1 to 9 and prices are the preset price plus 0.49. Every fourth
            // line, starting with the first, has 10.0 rather than 0.0 in the field after the rate,
            // and every fifth carries a note.
            orders.DatabaseAddOrderDetail(
                id, {item.ItemID, QString::fromUtf16(item.Description), u"kom."_s, 1 + line % 9,
                     Money::fromDouble(item.Price + 0.49), item.ItemID % 3 ? 27.0 : 5.0, line % 4 == 0 ? 10.0 : 0.0,
                     line % 5 == 0 ? u"matt paper"_s : QString()});
        }
    }
}

// Writes a normal 1024 × 768 window at the top left into the settings file that belongs to the
// given program file, and returns whether saving worked. It runs before the main window is
// created.
bool placeWindow(const QString &programFile)
{
    IniFile ini(SettingsFileNameFor(programFile));
    ini.writeInteger(u"Window"_s, u"Left"_s, 0);
    ini.writeInteger(u"Window"_s, u"Top"_s, 0);
    ini.writeInteger(u"Window"_s, u"Width"_s, 1024);
    ini.writeInteger(u"Window"_s, u"Height"_s, 768);
    ini.writeString(u"Window"_s, u"Style"_s, u"wsNormal"_s);
    return ini.save();
}

} // namespace

int main(int argc, char **argv)
{
    // The database is filled after the application object exists and before any window is made.
    KalvoraApplication application(argc, argv);
    fillDatabase();
    if (!placeWindow(QCoreApplication::applicationFilePath()))
        std::fprintf(stderr, "the window's place could not be written\n");
    ProgramWindows windows;
    windows.showMainWindow();
    TFormMain &main = windows.mainWindow();
    // Runs once, 1.5 seconds after the event loop starts. It is tied to the main window, so it
    // does not run if that window is gone first.
    QTimer::singleShot(1500, &main, [&main] {
        main.showPage(PageId::Orders);
        // The static_cast relies on the Orders page being an OrdersPage.
        auto *page = static_cast<OrdersPage *>(main.page(PageId::Orders));
        page->ComboBoxOrdersFilterBy->setCurrentIndex(int(OrdersFilterBy::Today));
        page->ButtonOrdersRefresh->click();
        // Row 7 is the order with 60 lines as long as the list keeps the orders in the sequence
        // they were taken.
        page->ListViewOrders->selectRow(7);
    });
    return application.exec();
}
