/*
 * Starts the whole program through ProgramWindows on its real windows and checks start-up and the
 * main window's menus. Every modal dialog, message box and opened URL is answered in advance
 * through ScriptedDialogs, ScriptedMessageBoxes and ScriptedDesktop. Each expect<T> call supplies
 * the lambda that plays the user on a dialog of type T, and shown() lists the object names of the
 * dialogs that came up. The tests share files on disk: the first one creates KalvoraDatabase and
 * its settings entry, and later ones rely on that, so they depend on QtTest running the slots in
 * the order declared.
 */
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "config/ui/Settings.h"
#include "db/DatabaseAccess.h"
#include "db/ReferenceListsStore.h"
#include "db/ui/CreateDatabase.h"
#include "db/ui/EditItemTypes.h"
#include "db/ui/ExpenditureEditItemTypes.h"
#include "pages/ExpenditurePage.h"
#include "pages/OrdersPage.h"
#include "reports/ui/ReportingPage.h"
#include "shell/AboutBox.h"
#include "shell/DialogStartupError.h"
#include "shell/LinkLabel.h"
#include "shell/ListerView.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList tablesOf(const QString &databaseFile)
{
    QStringList tables;
    sqlite3 *handle = nullptr;
    // Opens read-only, so counting tables cannot change the file being checked; if the file cannot
    // be opened, the list stays empty.
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        // Lists only user tables, leaving out SQLite's own sqlite_ tables. If preparing fails,
        // statement stays null, the loop is skipped and finalizing null does nothing.
        sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                           &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    // Outside the if because sqlite3_open_v2 can return a handle even when it fails, and that
    // handle must be closed too. Closing a null handle does nothing.
    sqlite3_close(handle);
    return tables;
}

// The start-up error dialog answered by following one of its links.
void followLink(ScriptedDialogs &dialogs, LinkLabel *TFormErrorDialogStartup::*link, QString *errorShown = nullptr,
                bool *splashOpen = nullptr)
{
    // Captures the pointers by value, so what they point to must still exist when the dialog
    // appears within the caller's test.
    dialogs.expect<TFormErrorDialogStartup>([=](TFormErrorDialogStartup &dialog) {
        if (errorShown)
            *errorShown = dialog.LabelErrorString->text();
        if (splashOpen)
            *splashOpen = IsAboutBoxShown();
        // The link is picked by member pointer, so one helper serves all three hint links.
        // Emitting clicked() runs the link's handler as a click would.
        Q_EMIT (dialog.*link)->clicked();
        // Returned after the click, so the dialog's result is whatever the link's handler set.
        return dialog.result();
    });
}

} // namespace

// The program's start, on its real windows, with the user played by the
// scripted modal seams.
class StartUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesTheDatabaseAndNextStartIsClean();
    void startupLinksOpenSettingsOrHelp();
    void startupHintsNameTheBuiltInServerAndItsDataFolder();
    void creationDialogIsMadeOnceAndKept();
    void catalogueMenuItemsShowTheEditorsAndThePagesRefill();
    void settingsDialogReachesThePagesThroughTheMainWindow();
    void expenditureItemsReachTheExpenditureAndReportingPages();
};

void StartUpTest::firstStartCreatesTheDatabaseAndNextStartIsClean()
{
    ScriptedMessageBoxes boxes;
    // The one question asked, whether to use the new database, is answered Yes.
    boxes.setNextAnswer(MessageButton::Yes);
    ScriptedDialogs dialogs;
    QString startupError;
    bool splashOpenDuringError = true;
    // Scripted in the order the dialogs come up: first the startup error, answered with the third
    // link (create), then the creation dialog.
    followLink(dialogs, &TFormErrorDialogStartup::LabelHint3Link, &startupError, &splashOpenDuringError);
    dialogs.expect<TFormCreateDatabase>([](TFormCreateDatabase &dialog) {
        dialog.FormShow();
        dialog.ButtonCreateDatabase->click();
        return dialog.result();
    });
    {
        // The windows live in an inner scope, so they are destroyed before the files on disk are
        // checked.
        ProgramWindows windows;
        windows.showMainWindow();
        QCOMPARE(windows.mainWindow().currentPage(), PageId::Customers);
        QCOMPARE(windows.settings().databaseName(), u"KalvoraDatabase"_s);
    }
    // The dialog names lack the T of their class names; exactly these two came up, in this order.
    QCOMPARE(dialogs.shown(), (QStringList{u"FormErrorDialogStartup"_s, u"FormCreateDatabase"_s}));
    QVERIFY(dialogs.unexpected().isEmpty());
    QVERIFY2(startupError.startsWith(u"Database 'KalvoraDatabase' does not exist."_s), qPrintable(startupError));
    QVERIFY(startupError.endsWith(u'.'));
    // The splash had been closed before the error dialog showed.
    QVERIFY(!splashOpenDuringError);
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(boxes.lastText().contains(u"Set to use this database?"_s));

    const QString databaseFile = DefaultDataFolder() + u"KalvoraDatabase.mdf"_s;
    QVERIFY2(QFile::exists(databaseFile), qPrintable(databaseFile));
    QCOMPARE(tablesOf(databaseFile).size(), 13);
    IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.readString(u"Settings"_s, u"SQLDatabaseToUse"_s, QString()), u"KalvoraDatabase"_s);
    // Using the new database stored the lists the settings showed.
    ProgramSettings reader;
    // A fresh settings reader and database holder read the lists back from disk, not from the
    // windows just closed.
    DatabaseHolder holder(reader);
    const ReferenceListsStore lists(holder);
    QCOMPARE(lists.load(ReferenceList::VATs),
             (QStringList{u"25"_s, u"12.5"_s, u"10"_s, u"7.5"_s, u"5"_s, u"2.5"_s, u"0"_s}));
    QCOMPARE(lists.load(ReferenceList::PaymentModes),
             (QStringList{u"Cash"_s, u"Check"_s, u"Direct Bank Transfer"_s, u"PayPal"_s}));
    QCOMPARE(lists.load(ReferenceList::Units), (QStringList{u"kg."_s, u"l."_s, u"piece"_s}));

    // The next start reaches the database: no error dialog, no question.
    ScriptedDialogs second;
    {
        ProgramWindows windows;
        windows.showMainWindow();
    }
    QVERIFY2(second.shown().isEmpty(), qPrintable(second.shown().join(u',')));
    // boxes still counts from the first start, so 1 means no new question was asked.
    QCOMPARE(boxes.requests().size(), 1);
}

void StartUpTest::startupLinksOpenSettingsOrHelp()
{
    ScriptedDialogs dialogs;
    ScriptedDesktop desktop;
    ProgramWindows windows; // the database exists since the first test
    followLink(dialogs, &TFormErrorDialogStartup::LabelHint2Link);
    dialogs.expect<TFormSettings>([](TFormSettings &dialog) {
        dialog.ButtonCancel->click();
        return dialog.result();
    });
    // Called directly, to show the dialog again on a program that is already running.
    windows.ShowStartupError(u"Database 'Elsewhere' does not exist"_s);
    QCOMPARE(dialogs.shown(), (QStringList{u"FormErrorDialogStartup"_s, u"FormSettings"_s}));

    // A second expectation on the same dialogs object for the next showing, answered with the
    // first link (help).
    followLink(dialogs, &TFormErrorDialogStartup::LabelHint1Link);
    windows.ShowStartupError(u"Cannot reach the server"_s);
    // The help page is opened through the scripted desktop. Its URL must end in the help index and
    // carry the database fragment.
    QCOMPARE(desktop.urls().size(), 1);
    QVERIFY(desktop.urls().first().path().endsWith(u"/Help/index.html"_s));
    QCOMPARE(desktop.urls().first().fragment(), u"database"_s);
    QVERIFY(dialogs.unexpected().isEmpty());
}

void StartUpTest::startupHintsNameTheBuiltInServerAndItsDataFolder()
{
    ScriptedDialogs dialogs;
    ProgramWindows windows;
    const QString dataFolder = QDir::homePath() + u"/Studio Files/"_s;
    // A folder name with a space in it, which the first hint must contain exactly as given.
    windows.settings().setDataFolder(dataFolder);
    QStringList hints;
    QStringList links;
    dialogs.expect<TFormErrorDialogStartup>([&](TFormErrorDialogStartup &dialog) {
        for (const QLabel *hint : {dialog.LabelHint1, dialog.LabelHint2, dialog.LabelHint3})
            hints.append(hint->text());
        for (const QLabel *link : {dialog.LabelHint1Link, dialog.LabelHint2Link, dialog.LabelHint3Link})
            links.append(link->text());
        // Rejected without clicking anything, since only the texts are checked.
        return int(QDialog::Rejected);
    });
    windows.ShowStartupError(u"Database 'KalvoraDatabase' does not exist"_s);
    QCOMPARE(hints.size(), 3);
    // Nothing to install: the built-in server, and the folder its database
    // file lives in.
    QVERIFY2(hints[0].contains(u"nothing else needs installing"_s), qPrintable(hints[0]));
    QVERIFY2(hints[0].contains(dataFolder), qPrintable(hints[0]));
    // The connection strings of both servers this program reaches.
    QVERIFY2(hints[1].contains(u"Data Source=(local)\\SQLEXPRESS"_s), qPrintable(hints[1]));
    QVERIFY2(hints[1].contains(u"Provider=PostgreSQL;Data Source=SERVER:5432"_s), qPrintable(hints[1]));
    QVERIFY(hints[2].contains(u"Options/Create New Database..."_s));
    for (const QString &text : hints + links)
        QVERIFY2(!text.contains(u"Microsoft"_s) && !text.contains(u"Download"_s), qPrintable(text));
}

void StartUpTest::creationDialogIsMadeOnceAndKept()
{
    ScriptedDialogs dialogs;
    ProgramWindows windows;
    QList<TFormCreateDatabase *> shown;
    // Each round needs its own expectation, and each lambda records the dialog it was handed.
    for (int time = 0; time < 2; ++time) {
        dialogs.expect<TFormCreateDatabase>([&](TFormCreateDatabase &dialog) {
            shown.append(&dialog);
            return int(QDialog::Rejected);
        });
        windows.mainWindow().CreateNewDatabase1->trigger();
    }
    QCOMPARE(shown.size(), 2);
    // The same object both times: the dialog is made on first use and kept.
    QCOMPARE(shown.first(), shown.last());
}

void StartUpTest::catalogueMenuItemsShowTheEditorsAndThePagesRefill()
{
    ScriptedDialogs dialogs;
    ProgramWindows windows; // the database exists since the first test
    TFormMain &main = windows.mainWindow();
    QSignalSpy itemTypes(&main, &TFormMain::itemTypesChanged);
    QSignalSpy expenditureItems(&main, &TFormMain::expenditureItemTypesChanged);
    windows.showMainWindow();
    QCOMPARE(itemTypes.count(), 1); // the first show fills the pages' lists
    QCOMPARE(expenditureItems.count(), 1);

    QVERIFY(main.EditItemTypes1->isEnabled());
    QVERIFY(main.EditExpenditureItemTypes1->isEnabled());
    dialogs.expect<TFormEditItemTypes>([](TFormEditItemTypes &editor) {
        // Fills the editor with its built-in items, which OK then keeps.
        editor.ButtonAddTaviskItems->click();
        editor.ButtonOK->click();
        return editor.result();
    });
    main.EditItemTypes1->trigger();
    // OK emits itemTypesChanged once more, which refills the pages.
    QCOMPARE(itemTypes.count(), 2);
    QCOMPARE(windows.itemTypesEditor().items().count(), 72);
    // Item ID 173 sits at index 71, the last of the 72 rows.
    QCOMPARE(windows.itemTypesEditor().ItemsIDToIndex(173), 71);
    // The Orders page's item list mirrors the price list, in its order.
    const QListWidget *orderItems = static_cast<OrdersPage *>(main.page(PageId::Orders))->ListBoxOrderDetailsItemType;
    QCOMPARE(orderItems->count(), 72);
    QCOMPARE(orderItems->item(71)->text(), windows.itemTypesEditor().items().row(71).Name);

    dialogs.expect<TFormExpenditureEditItemTypes>([](TFormExpenditureEditItemTypes &editor) {
        editor.ButtonAddTaviskItems->click();
        // Cancel after adding leaves the list empty, yet expenditureItemTypesChanged is still
        // emitted.
        editor.ButtonCancel->click();
        return editor.result();
    });
    main.EditExpenditureItemTypes1->trigger();
    QCOMPARE(expenditureItems.count(), 2);
    QCOMPARE(windows.expenditureItemTypesEditor().items().count(), 0);
    QCOMPARE(dialogs.shown(), (QStringList{u"FormEditItemTypes"_s, u"FormExpenditureEditItemTypes"_s}));

    // The next start reads the saved price list.
    ProgramWindows next;
    QCOMPARE(next.itemTypesEditor().items().count(), 72);
}

void StartUpTest::settingsDialogReachesThePagesThroughTheMainWindow()
{
    ScriptedDialogs dialogs;
    ProgramWindows windows;
    TFormMain &main = windows.mainWindow();
    QSignalSpy lists(&main, &TFormMain::settingsListsChanged);
    QSignalSpy thumbnails(&main, &TFormMain::contentThumbnailsRebuildRequested);
    // The Orders page's payment modes and VAT rates are the settings' lists
    // from the settings dialog's creation on, and again after OK or Cancel.
    auto *orders = static_cast<OrdersPage *>(main.page(PageId::Orders));
    // Collects a combo box's texts in order, for comparison with the settings' lists.
    const auto entries = [](const QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    };
    const auto pageHasTheSettingsLists = [&] {
        // Keeps the comparisons below from passing on two empty lists.
        QVERIFY(!windows.settings().paymentModes().isEmpty());
        QCOMPARE(entries(orders->ComboBoxOrderPaymentMode), windows.settings().paymentModes());
        QCOMPARE(entries(orders->ComboBoxOrderDetailsVAT), windows.settings().vatList());
    };
    pageHasTheSettingsLists();
    // Emptied, so only the settings dialog can put the lists back.
    orders->ComboBoxOrderPaymentMode->clear();
    orders->ComboBoxOrderDetailsVAT->clear();
    dialogs.expect<TFormSettings>([](TFormSettings &dialog) {
        dialog.ButtonOK->click();
        return dialog.result();
    });
    main.Settings1->trigger();
    QCOMPARE(lists.count(), 1);
    // OK both refreshes the lists and asks once for the content thumbnails to be rebuilt.
    QCOMPARE(thumbnails.count(), 1);
    pageHasTheSettingsLists();
    // Cancel reads the stored lists again, in place of what memory held.
    windows.settings().setPaymentModes({u"Barter"_s});
    dialogs.expect<TFormSettings>([](TFormSettings &dialog) {
        dialog.ButtonCancel->click();
        return dialog.result();
    });
    main.Settings1->trigger();
    QCOMPARE(lists.count(), 2);
    // Cancel signals the lists again but asks for no thumbnail rebuild.
    QCOMPARE(thumbnails.count(), 1);
    pageHasTheSettingsLists();
    // The Barter entry held only in memory is gone, because Cancel read the stored lists again.
    QVERIFY(!entries(orders->ComboBoxOrderPaymentMode).contains(u"Barter"_s));
    QVERIFY(dialogs.errorTexts().isEmpty());
}

void StartUpTest::expenditureItemsReachTheExpenditureAndReportingPages()
{
    ScriptedDialogs dialogs;
    {
        ProgramWindows windows; // the database exists since the first test
        TFormMain &main = windows.mainWindow();
        windows.showMainWindow();
        dialogs.expect<TFormExpenditureEditItemTypes>([](TFormExpenditureEditItemTypes &editor) {
            editor.ButtonAddTaviskItems->click();
            editor.ButtonOK->click();
            return editor.result();
        });
        main.EditExpenditureItemTypes1->trigger();
        auto *expenditure = static_cast<ExpenditurePage *>(main.page(PageId::Expenditure));
        // OK after adding the built-in expenditure items gives 22 entries, the last of them CD.
        QCOMPARE(expenditure->ListBoxExpenditureItemTypes->count(), 22);
        QCOMPARE(expenditure->ListBoxExpenditureItemTypes->item(21)->text(), u"CD"_s);

        auto *reporting = static_cast<ReportingPage *>(main.page(PageId::Reporting));
        reporting->RadioButtonReportingExpenditureItems->click();
        reporting->ButtonGenerateReport->click();
        // The expenditure-items report has 24 rows: an item name first and the Sum Total row last.
        QCOMPARE(reporting->ListViewReporting->listerModel()->rowCount(), 24);
        QCOMPARE(reporting->ListViewReporting->text(0, 0), u"Papír 10 x 15"_s);
        QCOMPARE(reporting->ListViewReporting->text(23, 0), u"Sum Total"_s);

        // The filter choice is kept for the next start.
        expenditure->setFilterBy(ExpenditurePage::ThisMonth);
    }
    // Made after the first windows are destroyed, so it reads what they stored.
    ProgramWindows next;
    QCOMPARE(static_cast<ExpenditurePage *>(next.mainWindow().page(PageId::Expenditure))->filterBy(),
             int(ExpenditurePage::ThisMonth));
}

KALVORA_TEST_MAIN(StartUpTest)
#include "tst_StartUp.moc"
