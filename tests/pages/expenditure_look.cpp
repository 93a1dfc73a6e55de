// Not a test: shows the Expenditure page with a few expenditures and saves
// a picture of it, for looking at it (under Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" expenditure_look <folder>
#include "NoPageHost.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/ExpenditureItemCatalogue.h"
#include "db/ExpendituresStore.h"
#include "db/server/ServerInstances.h"
#include "pages/ExpenditurePage.h"
#include "shell/ListerView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    EnsureDefaultInstance();
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    // The database name set here must match the one passed to CreateProgramDatabase below, because
    // the store further down is opened from the settings alone.
    settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    settings.setDatabaseName(QStringLiteral("LookDb"));
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, QStringLiteral("LookDb"), settings.dataFolder() + QStringLiteral("LookDb.mdf"), 5);
    ExpenditureItemCatalogue catalogue(holder);
    // Every preset expenditure item goes into the catalogue at 27% VAT, and the catalogue is saved
    // before any expenditure refers to it.
    for (const PresetExpenditureItem &item : TaviskExpenditureItems())
        catalogue.ListAddItem(item.ItemID, QString::fromUtf16(item.Description), item.Price, 27);
    catalogue.save();
    ExpendituresStore store(settings);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 30; ++i) {
        const int index = i % catalogue.count();
        const ExpenditureItemValues item = *catalogue.valuesAt(index);
        // Quantities run 1 to 4 and prices rise by 1.25 from 2.5: i = 2 gives quantity 3 at 5.0,
        // dated two hours before now. Every third expenditure, starting with the first, gets a
        // comment.
        store.DatabaseAddExpenditure({item.ItemID, item.Name, 1 + i % 4, Money::fromDouble(2.5 + i * 1.25), item.VAT,
                                      now.addSecs(-i * 3600), i % 3 == 0 ? QStringLiteral("for the Smith wedding")
                                                                         : QString()});
    }

    NoPageHost host;
    ExpenditurePage page(PageContext{settings, host});
    page.setExpenditureItemCatalogue(&catalogue);
    page.resize(1004, 640); // the page area of the main window at 1024 x 768
    // The filter takes effect when Refresh is clicked; the expenditures are dated one hour apart,
    // going back from now.
    page.setFilterBy(ExpenditurePage::ThisWeek);
    page.ButtonExpenditureRefresh->click();
    page.ListViewExpenditures->selectRow(2);
    page.show();
    // A failed wait is only reported; the picture is still taken.
    if (!QTest::qWaitForWindowExposed(&page))
        std::fprintf(stderr, "the page was not shown\n");
    // Gives the event loop time to finish layout and painting before the page is grabbed.
    QTest::qWait(300);
    const QString file = folder + QStringLiteral("/expenditure-page.png");
    // The path is printed only when saving succeeded, so a caller can treat the printed line as
    // the picture to open.
    if (page.grab().save(file))
        std::printf("%s\n", qPrintable(file));
    return 0;
}
