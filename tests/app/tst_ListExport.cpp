/*
 * Builds one database in initTestCase with two customers, one order of two lines, three invoices
 * and two expenditures. Each test then exports one list to CSV and compares the file, read back by
 * ReadCsvWithPython, with rows written out by hand. init makes fresh scripted message boxes and
 * dialogs for each test. showPage makes and activates the main window on its first call in a test,
 * and cleanup drops the window again. exportTo answers the save dialog, runs the chosen menu path,
 * waits for the export notice and only then reads the file.
 */
#include "CsvReading.h"
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ExpenditureItemCatalogue.h"
#include "db/ExpendituresStore.h"
#include "db/InvoicesStore.h"
#include "db/ItemTypeCatalogue.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "pages/CustomersPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/InvoicesPage.h"
#include "pages/OrdersPage.h"
#include "reports/ui/ReportingPage.h"
#include "shell/ListerView.h"
#include "shell/PopupMenus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The records the studio's database holds, as stored: the expected files
// are written from these by hand, not by the program's list code.
struct StudioRecords {
    // The customer that owns the order; its strings carry quotes, a comma, a newline, a semicolon
    // and non-ASCII letters, and its registration falls in a skipped hour.
    TCustomerInfo frame;
    // Second customer, with a name in three scripts and a registration time in a repeated hour.
    TCustomerInfo omega;
    // Set from DatabaseAddOrder's result; the orders, invoices and e-mail checks name it.
    qint32 orderId = 0;
    // IDs in insertion order: index 0 is the ink purchase, index 1 the refund.
    QList<qint32> expenditures;
};

// Expected cells are these fields in ISO 8601 with no offset; for example 2024, 5, 2, 10, 0 is
// expected as 2024-05-02T10:00:00.
QDateTime wallClock(int year, int month, int day, int hour, int minute)
{
    return WallClockDateTime(QDate(year, month, day), QTime(hour, minute));
}

// One customer row as the list shows its columns: ID first, then Name.
QStringList customerRecord(const TCustomerInfo &c, const QString &registered)
{
    // Entries line up one for one with customerHeader. The registration cell is passed in as
    // expected text rather than formatted from RegistrationDate, so the expectation does not rely
    // on any date formatting.
    return {QString::number(c.ID), c.Name,     c.CompanyName,    c.ContactName, c.Address,   c.City,
            c.PostalCode,          c.State,    c.ShipAddress,    c.ShipCity,    c.ShipPostalCode, c.ShipState,
            c.Telephone,           c.Mobile,   c.Fax,            c.Email,       c.HomePage,  c.VATNumber,
            c.EUVATNumber,         registered, c.Comments};
}

// The export's first row: twenty-one captions, the same count as customerRecord gives.
const QStringList customerHeader{u"ID"_s,           u"Name"_s,          u"Company Name"_s, u"Contact Name"_s,
                                 u"Address"_s,      u"City"_s,          u"Postal Code"_s,  u"State"_s,
                                 u"Ship Address"_s, u"Ship City"_s,     u"Ship Postal Code"_s, u"Ship State"_s,
                                 u"Telephone"_s,    u"Mobile"_s,        u"Fax"_s,          u"E-mail"_s,
                                 u"Home Page"_s,    u"VAT Number"_s,    u"EU VAT Number"_s, u"Registration Date"_s,
                                 u"Comments"_s};

// Chooses `entry` of the list's popup menu, opened as a right click opens it.
void chooseFromPopup(ListerView *list, const QString &entry)
{
    // Collects every entry the menu offers, so a failure lists what was there.
    QStringList offered;
    // The handler receives the menu and returns the action whose text matches, or null when none
    // does.
    PopupMenus::setHandler([&](const PopupMenuRequest &request) -> QAction * {
        for (QAction *action : request.menu->actions()) {
            offered.append(action->text());
            if (action->text() == entry)
                return action;
        }
        return nullptr;
    });
    // A point near the viewport's top-left corner, given both locally and mapped to global
    // coordinates as a context menu event carries both.
    const QPoint inside(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, list->viewport()->mapToGlobal(inside));
    // sendEvent delivers at once, so the handler has already run when it is cleared on the next
    // line.
    QApplication::sendEvent(list->viewport(), &event);
    // Cleared so that no later popup reaches a lambda whose captured locals are gone.
    PopupMenus::setHandler({});
    // Checked only after clearing, because a failed QVERIFY returns at once and would otherwise
    // leave the handler set.
    QVERIFY2(offered.contains(entry), qPrintable(offered.join(u", "_s)));
}

// "Export List..." of the File menu, chosen with the keyboard from the
// widget that has the focus.
void exportThroughFileMenu(TFormMain &main)
{
    auto *file = main.findChild<QMenu *>(u"File1"_s);
    QVERIFY(file);
    // Alt+F must reach a widget inside the main window; when nothing has the focus, the window
    // itself takes the key.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    QTest::keyClick(focus, Qt::Key_F, Qt::AltModifier);
    // The menu opens through the event loop, so the check retries until it shows.
    QTRY_VERIFY(file->isVisible());
    // Checked before E is pressed, so a disabled entry fails here rather than later as a missing
    // notice.
    QVERIFY(main.ExportList1->isEnabled());
    QTest::keyClick(file, Qt::Key_E);
    // The menu closing shows that E chose an entry.
    QTRY_VERIFY(!file->isVisible());
}

// Chooses the last entry of a filter box ("All ..."), as the End key does.
void chooseAll(QComboBox *filter)
{
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_End);
}

} // namespace

// Every list of the program exported to CSV through the File menu or its
// popup menu: the file, read back by Python's csv module, holds the list's
// cells as shown (columns on screen, rows in their order), dates as ISO
// 8601 wall-clock times and numbers in the user's decimal separator.
class ListExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void customersInTheirSortOrder();
    void ordersAndTheFocusedLinesList();
    void invoicesThroughThePopup();
    void expendituresInTheUsersNumbers_data();
    void expendituresInTheUsersNumbers();
    void bothReports();
    void unwritableFileIsToldAndNothingWritten();
    void fileMenuEntryIsOffWithoutAList();
    void invoiceEmailedFromItsPage();

private:
    // Answers the save dialog with `fileName`, runs `choose` (the menu or the
    // popup), waits for the written file and reads it back.
    QList<QStringList> exportTo(const QString &fileName, const std::function<void()> &choose, QChar separator = u',');
    void showPage(PageId page);

    ProgramSettings m_settings;
    // Made once for the whole run; the stores and the program's pages read the same database.
    std::unique_ptr<DatabaseHolder> m_holder;
    StudioRecords m_records;
    // One temporary folder for every exported file; each test writes under its own file names.
    QTemporaryDir m_output;
    // Made in init or showPage and reset in cleanup, windows first, so that no window outlives the
    // scripted boxes and dialogs.
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<ProgramWindows> m_windows;
};

void ListExportTest::initTestCase()
{
    // Expected numbers use a decimal point unless a data row sets another locale; cleanup restores
    // this locale after each test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    const QString name = m_settings.databaseName();
    CreateProgramDatabase(*m_holder, name, DefaultDataFolder() + name + u".mdf"_s, 5);
    ItemTypeCatalogue items(*m_holder);
    // Item types 11 and 12, priced 2.5 and 40, with the VAT rates 27 and 5 that the order lines
    // below also carry.
    QVERIFY(items.ListAddItem(11, u"Photo 10 x 15"_s, u"piece"_s, 2.5, 27, QString()));
    QVERIFY(items.ListAddItem(12, u"Album"_s, u"piece"_s, 40, 5, QString()));
    items.save();
    ExpenditureItemCatalogue expenditureItems(*m_holder);
    // Item 21 at 12.5 with 27 % VAT, the item both expenditures use.
    QVERIFY(expenditureItems.ListAddItem(21, u"Ink cartridge"_s, 12.5, 27));
    expenditureItems.save();

    CustomersStore customers(m_settings);
    TCustomerInfo &frame = m_records.frame;
    // Quotes and a comma in the name, and a newline and a semicolon in the comments, must survive
    // CSV quoting; the postal code's leading zero must stay text.
    frame.Name = u"The \"Golden\" Frame, Ltd."_s;
    frame.City = u"Łódź"_s;
    frame.PostalCode = u"01067"_s;
    frame.Telephone = u"+36 1 234 5678"_s;
    frame.Email = u"frame@example.org"_s;
    frame.Comments = u"first line\nsecond; line"_s;
    // The night the clocks of Budapest skip from 2:00 to 3:00.
    frame.RegistrationDate = wallClock(2024, 3, 31, 2, 30);
    // The store returns the new ID, which the expected rows use.
    frame.ID = customers.DatabaseAddCustomer(frame);
    TCustomerInfo &omega = m_records.omega;
    omega.Name = u"Фотостудия Ωμέγα 写真館"_s;
    omega.ShipPostalCode = u"BS1 4RN"_s;
    // The hour the clocks of Budapest repeat.
    omega.RegistrationDate = wallClock(2024, 10, 27, 2, 30);
    omega.ID = customers.DatabaseAddCustomer(omega);

    OrdersStore orders(*m_holder);
    const QDateTime ordered = wallClock(2024, 5, 2, 10, 0);
    // Ordered on 2 May: due 7 and payment 14 days later, hence 2024-05-09 and 2024-05-16 in the
    // orders export; the comment holds a comma and quotes.
    m_records.orderId = orders.DatabaseAddOrder(
        {frame.ID, 1, ordered, ordered.addDays(7), ordered.addDays(14), u"Cash"_s, false, u"rush, \"asap\""_s});
    // Two albums at 40 with 5 % VAT and 10 % discount, then three photos at 2.5 with 27 % VAT and
    // no discount; the lines export and the ordered-items report are worked from these.
    orders.DatabaseAddOrderDetail(m_records.orderId,
                                  {12, u"Album"_s, u"piece"_s, 2, Money::fromDouble(40), 5, 10, QString()});
    orders.DatabaseAddOrderDetail(m_records.orderId, {11, u"Photo 10 x 15"_s, u"piece"_s, 3, Money::fromDouble(2.5),
                                                      27, 0, u"5\" x 7\", glossy"_s});

    InvoicesStore invoices(m_settings);
    // Invoice numbers run 1, 2, 3 in creation order: normal, storno of number 1, normal again, the
    // sequence the invoices export expects.
    QCOMPARE(invoices.DatabaseAddNormalInvoice(m_records.orderId, wallClock(2024, 5, 3, 9, 15)), 1);
    // The storno call returns a variant; holding a qint32 is taken as success.
    QVERIFY(std::holds_alternative<qint32>(invoices.DatabaseAddStornoInvoice(1, wallClock(2024, 5, 4, 16, 0))));
    QCOMPARE(invoices.DatabaseAddNormalInvoice(m_records.orderId, wallClock(2024, 5, 5, 11, 0)), 3);

    ExpendituresStore expenditures(m_settings);
    // Shares the skipped-hour time of the first customer; the refund below has a negative
    // four-decimal price that every export must print unrounded.
    m_records.expenditures.append(expenditures.DatabaseAddExpenditure(
        {21, u"Ink cartridge"_s, 3, Money::fromDouble(12.5), 27, wallClock(2024, 3, 31, 2, 30), u"Paid; cash"_s}));
    m_records.expenditures.append(expenditures.DatabaseAddExpenditure(
        {21, u"Ink cartridge"_s, 1, Money::fromDouble(-99999.9999), 0, wallClock(2024, 1, 15, 0, 0), u"refund"_s}));
}

// Fresh scripts for each test, so answers and recorded requests do not carry over.
void ListExportTest::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void ListExportTest::cleanup()
{
    // Windows go before the dialogs and boxes they may still call.
    m_windows.reset();
    m_dialogs.reset();
    m_boxes.reset();
    // Undoes the German locale set by a row of expendituresInTheUsersNumbers.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ListExportTest::showPage(PageId page)
{
    // Made on the first showPage of a test and reused for later pages in that test.
    if (!m_windows) {
        m_windows = std::make_unique<ProgramWindows>();
        m_windows->showMainWindow();
        m_windows->mainWindow().activateWindow();
        // Keys go to the focus widget, so the window must be active before any keyboard path.
        QVERIFY(QTest::qWaitForWindowActive(&m_windows->mainWindow()));
    }
    m_windows->mainWindow().showPage(page);
}

QList<QStringList> ListExportTest::exportTo(const QString &fileName, const std::function<void()> &choose,
                                            QChar separator)
{
    // Answers the next file request with `fileName`; it lives only for this call.
    ScriptedFileDialogs files;
    files.setNextAnswer({fileName});
    // Counting notices beforehand makes the wait look for exactly one new notice, even after an
    // earlier export in the same test.
    const qsizetype noticesBefore = m_dialogs->noticeTexts().size();
    choose();
    // The test macros return on failure, which this list-returning function cannot do; the
    // immediately called lambda gives them a void function to return from.
    [&] {
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.requests().first().kind, FileDialogRequest::SaveFile);
        // The notice comes once the export has finished, so it is waited for through the event
        // loop.
        QTRY_COMPARE(m_dialogs->noticeTexts().size(), noticesBefore + 1);
        QCOMPARE(m_dialogs->noticeTexts().last(), u"The list was exported:\n"_s + fileName);
    }();
    // A file Python cannot read becomes a single "unreadable" row, so the caller's comparison
    // fails instead of this helper.
    return ReadCsvWithPython(fileName, separator).value_or(QList<QStringList>{{u"unreadable"_s}});
}

// Sorted by name with a header click, then the other way round: each file
// follows the order on screen.
void ListExportTest::customersInTheirSortOrder()
{
    showPage(PageId::Customers);
    auto *page = static_cast<CustomersPage *>(m_windows->mainWindow().page(PageId::Customers));
    // Clearing the check box asks for confirmation; the scripted Yes lets every customer be
    // listed.
    m_boxes->setNextAnswer(MessageButton::Yes); // list all customers
    QCheckBox *onlyMatching = page->CheckBoxCustomersDisplayOnlyMatching;
    // On the box itself: a wide check box takes clicks on its box and caption only.
    QTest::mouseClick(onlyMatching, Qt::LeftButton, {}, QPoint(6, onlyMatching->height() / 2));
    QCOMPARE(m_boxes->texts(), QStringList{u"Are you sure you want to list all customers?"_s});
    QCOMPARE(page->ListViewCustomers->listerModel()->rowCount(), 2);
    QHeaderView *header = page->ListViewCustomers->header();
    // Five pixels into the Name section, half-way down the header.
    const QPoint nameHeader(header->sectionViewportPosition(CustomerListColumn::Name) + 5, header->height() / 2);
    // The expected files show the first click putting frame before omega and the second click
    // reversing them.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    // The list takes the focus, so the File menu exports this list.
    page->ListViewCustomers->setFocus();

    // Each time is written as entered, with no offset, although one falls in a skipped hour and
    // one in a repeated hour.
    const QStringList frame = customerRecord(m_records.frame, u"2024-03-31T02:30:00"_s);
    const QStringList omega = customerRecord(m_records.omega, u"2024-10-27T02:30:00"_s);
    const QString ascending = m_output.filePath(u"customers ascending.csv"_s);
    QCOMPARE(exportTo(ascending, [&] { exportThroughFileMenu(m_windows->mainWindow()); }),
             (QList<QStringList>{customerHeader, frame, omega}));

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    const QString descending = m_output.filePath(u"customers descending.csv"_s);
    QCOMPARE(exportTo(descending, [&] { chooseFromPopup(page->ListViewCustomers, u"Export List..."_s); }),
             (QList<QStringList>{customerHeader, omega, frame}));
}

void ListExportTest::ordersAndTheFocusedLinesList()
{
    showPage(PageId::Orders);
    auto *page = static_cast<OrdersPage *>(m_windows->mainWindow().page(PageId::Orders));
    // The filter's last entry is chosen before Refresh, which then asks for confirmation.
    chooseAll(page->ComboBoxOrdersFilterBy);
    m_boxes->setNextAnswer(MessageButton::Yes); // list all orders
    QTest::mouseClick(page->ButtonOrdersRefresh, Qt::LeftButton);
    QCOMPARE(page->ListViewOrders->listerModel()->rowCount(), 1);

    const QString orders = m_output.filePath(u"orders.csv"_s);
    // The comment cell keeps its comma and quotes through the round trip; Completed reads No.
    QCOMPARE(exportTo(orders, [&] { chooseFromPopup(page->ListViewOrders, u"Export List..."_s); }),
             (QList<QStringList>{
                 {u"ID"_s, u"Customer ID"_s, u"Quantity"_s, u"Order Date"_s, u"Due Date"_s, u"Payment Due Date"_s,
                  u"Payment Mode"_s, u"Completed"_s, u"Comments"_s},
                 {QString::number(m_records.orderId), QString::number(m_records.frame.ID), u"1"_s,
                  u"2024-05-02T10:00:00"_s, u"2024-05-09T10:00:00"_s, u"2024-05-16T10:00:00"_s, u"Cash"_s, u"No"_s,
                  u"rush, \"asap\""_s}}));

    // With the order chosen and the focus in its lines, the File menu
    // exports the lines. Figures worked by hand: 2 albums at 40 less 10 %
    // at 5 % VAT; 3 photos at 2.5 at 27 % VAT.
    page->ListViewOrders->selectRow(0);
    // Selecting the order fills its lines list with the two details.
    QCOMPARE(page->ListViewOrderDetails->listerModel()->rowCount(), 2);
    page->ListViewOrderDetails->setFocus();
    const QString lines = m_output.filePath(u"lines.csv"_s);
    // Album: 2 x 40 = 80, VAT 2 each and 4 in all, 84; less 10 % the price is 36, VAT 1.8 each,
    // 72, VAT 3.6, 75.6. Photos: 3 x 2.5 = 7.5, VAT 0.675 each and 2.025 in all, 9.525, unchanged
    // with no discount.
    QCOMPARE(exportTo(lines, [&] { exportThroughFileMenu(m_windows->mainWindow()); }),
             (QList<QStringList>{
                 {u"Type"_s, u"Description"_s, u"Unit"_s, u"Quantity"_s, u"Price"_s, u"Subtotal"_s, u"VAT %"_s,
                  u"VAT Value per Item"_s, u"Total VAT Value"_s, u"Subtotal with VAT"_s, u"Discount %"_s,
                  u"Price with Discount"_s, u"VAT Value per Item with Discount"_s, u"Subtotal with Discount"_s,
                  u"Total VAT Value with Discount"_s, u"Subtotal with VAT and Discount"_s, u"Comments"_s},
                 {u"12"_s, u"Album"_s, u"piece"_s, u"2"_s, u"40"_s, u"80"_s, u"5"_s, u"2"_s, u"4"_s, u"84"_s, u"10"_s,
                  u"36"_s, u"1.8"_s, u"72"_s, u"3.6"_s, u"75.6"_s, QString()},
                 {u"11"_s, u"Photo 10 x 15"_s, u"piece"_s, u"3"_s, u"2.5"_s, u"7.5"_s, u"27"_s, u"0.675"_s,
                  u"2.025"_s, u"9.525"_s, u"0"_s, u"2.5"_s, u"0.675"_s, u"7.5"_s, u"2.025"_s, u"9.525"_s,
                  u"5\" x 7\", glossy"_s}}));
}

void ListExportTest::invoicesThroughThePopup()
{
    showPage(PageId::Invoices);
    auto *page = static_cast<InvoicesPage *>(m_windows->mainWindow().page(PageId::Invoices));
    chooseAll(page->ComboBoxInvoicesFilterBy);
    m_boxes->setNextAnswer(MessageButton::Yes); // list all invoices
    QTest::mouseClick(page->ButtonInvoicesFilterDisplay, Qt::LeftButton);
    // Three rows: the two normal invoices and the storno.
    QCOMPARE(page->ListViewInvoices->listerModel()->rowCount(), 3);

    const QString order = QString::number(m_records.orderId);
    const QString customer = QString::number(m_records.frame.ID);
    const QString name = m_records.frame.Name;
    const QString file = m_output.filePath(u"invoices.csv"_s);
    // The storno row's Storno Invoice No. is 1, the invoice it cancels; normal rows show 0. All
    // three rows share the order, the customer and the customer's quoted name.
    QCOMPARE(exportTo(file, [&] { chooseFromPopup(page->ListViewInvoices, u"Export List..."_s); }),
             (QList<QStringList>{
                 {u"Invoice Number"_s, u"Order ID"_s, u"Customer ID"_s, u"Customer Name"_s, u"Date"_s, u"Type"_s,
                  u"Storno Invoice No."_s, u"Comments"_s},
                 {u"1"_s, order, customer, name, u"2024-05-03T09:15:00"_s, u"Normal"_s, u"0"_s, QString()},
                 {u"2"_s, order, customer, name, u"2024-05-04T16:00:00"_s, u"Storno"_s, u"1"_s, QString()},
                 {u"3"_s, order, customer, name, u"2024-05-05T11:00:00"_s, u"Normal"_s, u"0"_s, QString()}}));
}

void ListExportTest::expendituresInTheUsersNumbers_data()
{
    // Each row gives the locale, the expected field separator, and the Quantity, Price, Sum Total,
    // VAT % and Subtotal with VAT cells of the purchase and of the refund.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("refund");
    // 3 x 12.5 = 37.5; with 27 % VAT 47.625. The refund of -99999.9999 at 0 %.
    QTest::newRow("decimal point") << QLocale(QLocale::English, QLocale::UnitedStates) << u","_s
                                   << QStringList{u"3"_s, u"12.5"_s, u"37.5"_s, u"27"_s, u"47.625"_s}
                                   << QStringList{u"1"_s, u"-99999.9999"_s, u"-99999.9999"_s, u"0"_s,
                                                  u"-99999.9999"_s};
    // Under the decimal comma the rows expect a semicolon between fields.
    QTest::newRow("decimal comma") << QLocale(QLocale::German, QLocale::Germany) << u";"_s
                                   << QStringList{u"3"_s, u"12,5"_s, u"37,5"_s, u"27"_s, u"47,625"_s}
                                   << QStringList{u"1"_s, u"-99999,9999"_s, u"-99999,9999"_s, u"0"_s,
                                                  u"-99999,9999"_s};
}

void ListExportTest::expendituresInTheUsersNumbers()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    QFETCH(QStringList, first);
    QFETCH(QStringList, refund);
    // Set before showPage makes the windows, so the list formats its numbers with this locale.
    QLocale::setDefault(locale);
    showPage(PageId::Expenditure);
    auto *page = static_cast<ExpenditurePage *>(m_windows->mainWindow().page(PageId::Expenditure));
    chooseAll(page->ComboBoxExpenditureFilterBy);
    m_boxes->setNextAnswer(MessageButton::Yes); // list all expenditures
    QTest::mouseClick(page->ButtonExpenditureRefresh, Qt::LeftButton);
    QCOMPARE(page->ListViewExpenditures->listerModel()->rowCount(), 2);
    page->ListViewExpenditures->setFocus();

    const QString file = m_output.filePath(u"expenditures.csv"_s);
    const QStringList item{u"21"_s, u"Ink cartridge"_s};
    // Only the separator's first character is passed to the reader.
    QCOMPARE(exportTo(file, [&] { exportThroughFileMenu(m_windows->mainWindow()); }, separator.at(0)),
             (QList<QStringList>{
                 {u"ID"_s, u"Item No.:"_s, u"Description"_s, u"Quantity"_s, u"Price"_s, u"Sum Total"_s, u"VAT %"_s,
                  u"Subtotal with VAT"_s, u"Date"_s, u"Comments"_s},
                 QStringList{QString::number(m_records.expenditures[0])} + item + first
                     + QStringList{u"2024-03-31T02:30:00"_s, u"Paid; cash"_s},
                 QStringList{QString::number(m_records.expenditures[1])} + item + refund
                     + QStringList{u"2024-01-15T00:00:00"_s, u"refund"_s}}));
}

// The ordered items (the order is invoiced twice and cancelled once, so it
// counts) through the popup, then the expenditure items through the menu.
void ListExportTest::bothReports()
{
    showPage(PageId::Reporting);
    auto *page = static_cast<ReportingPage *>(m_windows->mainWindow().page(PageId::Reporting));
    // The first report lists ordered items, as the expected rows show.
    QTest::mouseClick(page->ButtonGenerateReport, Qt::LeftButton);
    const QStringList header{u"Item"_s, u"Quantity"_s, u"Total Price"_s, u"Total Price With VAT"_s};
    const QString currency = m_settings.currencyCode() + u' ';
    const QString ordered = m_output.filePath(u"ordered items.csv"_s);
    // Quantity 3 + 2 = 5; 7.5 + 72 = 79.5 and 9.525 + 75.6 = 85.125, the album figures taken after
    // discount. Only the Sum Total row carries the currency code.
    QCOMPARE(exportTo(ordered, [&] { chooseFromPopup(page->ListViewReporting, u"Export List..."_s); }),
             (QList<QStringList>{header,
                                 {u"Photo 10 x 15"_s, u"3"_s, u"7.5"_s, u"9.525"_s},
                                 {u"Album"_s, u"2"_s, u"72"_s, u"75.6"_s},
                                 {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                                 {u"Sum Total"_s, u"5"_s, currency + u"79.5"_s, currency + u"85.125"_s}}));

    // Switches the report to expenditure items before generating it again.
    QTest::mouseClick(page->RadioButtonReportingExpenditureItems, Qt::LeftButton);
    QTest::mouseClick(page->ButtonGenerateReport, Qt::LeftButton);
    page->ListViewReporting->setFocus();
    // 37.5 - 99999.9999 and 47.625 - 99999.9999.
    const QString bought = m_output.filePath(u"expenditure items.csv"_s);
    // Quantity 3 + 1 = 4; the Sum Total row repeats the single item's totals with the currency
    // code in front.
    QCOMPARE(exportTo(bought, [&] { exportThroughFileMenu(m_windows->mainWindow()); }),
             (QList<QStringList>{header,
                                 {u"Ink cartridge"_s, u"4"_s, u"-99962.4999"_s, u"-99952.3749"_s},
                                 {u"Miscellaneous"_s, u"0"_s, u"0"_s, u"0"_s},
                                 {u"Sum Total"_s, u"4"_s, currency + u"-99962.4999"_s,
                                  currency + u"-99952.3749"_s}}));
}

// A file that cannot be made is told, with its name and the reason, and
// nothing appears under that name.
void ListExportTest::unwritableFileIsToldAndNothingWritten()
{
    showPage(PageId::Invoices);
    // The folder does not exist in the temporary directory, so the file cannot be created.
    const QString file = m_output.filePath(u"no such folder/invoices.csv"_s);
    ScriptedFileDialogs files;
    files.setNextAnswer({file});
    // The action is triggered directly, without opening the menu.
    m_windows->mainWindow().ExportList1->trigger();
    // The error box comes through the event loop; its text must begin with the quoted path and a
    // colon, followed by the reason.
    QTRY_COMPARE(m_boxes->requests().size(), 1);
    QCOMPARE(m_boxes->requests().first().kind, MessageKind::Error);
    QVERIFY2(m_boxes->lastText().startsWith(u"The list could not be exported to \""_s + file + u"\": "_s),
             qPrintable(m_boxes->lastText()));
    // Not even an empty file is left under the name.
    QVERIFY(!QFileInfo::exists(file));
    // No success notice is given.
    QCOMPARE(m_dialogs->noticeTexts(), QStringList{});
}

void ListExportTest::fileMenuEntryIsOffWithoutAList()
{
    showPage(PageId::Charts);
    TFormMain &main = m_windows->mainWindow();
    auto *file = main.findChild<QMenu *>(u"File1"_s);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    // On the Charts page the entry is disabled.
    QVERIFY(!main.ExportList1->isEnabled());
    QTest::keyClick(file, Qt::Key_Escape);
    // Waited for, so that the next Alt+F opens the menu afresh.
    QTRY_VERIFY(!file->isVisible());
    main.showPage(PageId::Customers);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    // Enabled again on Customers, so the entry follows the current page.
    QVERIFY(main.ExportList1->isEnabled());
    QTest::keyClick(file, Qt::Key_Escape);
}

// The Invoices page's "E-mail Invoice..." hands the selected invoice to the
// desktop's mail composer: a stand-in xdg-email first on PATH records what
// it was given. Nothing is issued.
void ListExportTest::invoiceEmailedFromItsPage()
{
    QTemporaryDir standIn;
    const QString log = standIn.filePath(u"arguments"_s);
    // The script writes its arguments one per line to a .part file and renames it to "arguments",
    // so the wait below never sees a half-written log.
    QFile script(standIn.filePath(u"xdg-email"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$(dirname \"$0\")/arguments\"\n");
    script.close();
    // Owner read, write and execute, so the shell can run it.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // Put first on PATH, so this script is found before any other xdg-email.
    qputenv("PATH", QFile::encodeName(standIn.path()) + ':' + path);

    showPage(PageId::Invoices);
    auto *page = static_cast<InvoicesPage *>(m_windows->mainWindow().page(PageId::Invoices));
    QTest::mouseClick(page->ToolButtonInvoiceEmail, Qt::LeftButton);
    // With no invoice selected, the button only shows a message.
    QCOMPARE(m_boxes->texts(), QStringList{u"Please select an invoice first!"_s});
    chooseAll(page->ComboBoxInvoicesFilterBy);
    m_boxes->setNextAnswer(MessageButton::Yes); // list all invoices
    QTest::mouseClick(page->ButtonInvoicesFilterDisplay, Qt::LeftButton);
    page->ListViewInvoices->selectRow(1); // the cancellation, number 2
    QTest::mouseClick(page->ToolButtonInvoiceEmail, Qt::LeftButton);
    // The mail command runs as a separate process; the wait allows up to 20 seconds for the
    // renamed log.
    const bool ran = QTest::qWaitFor([&] { return QFile::exists(log); }, 20000);
    // PATH is restored before the check, so a failed QVERIFY cannot leave it changed.
    qputenv("PATH", path);
    QVERIFY(ran);
    QFile arguments(log);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QStringList given = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QString studio = m_windows->settings().studioDetails().Name;
    const QString number = m_windows->settings().studioDetails().InvoiceNumberPrefix + u"2"_s;
    // Five arguments: --subject, the subject, --attach, the PDF path and the customer's e-mail
    // address.
    QCOMPARE(given.size(), 5);
    QCOMPARE(given.at(0), u"--subject"_s);
    // The prefixed invoice number, followed by an en dash and the studio name when one is set.
    QCOMPARE(given.at(1), studio.isEmpty() ? number : number + u" \u2013 "_s + studio);
    QCOMPARE(given.at(2), u"--attach"_s);
    QCOMPARE(QFileInfo(given.at(3)).fileName(), u"Storno invoice "_s + number + u".pdf"_s);
    // The attached PDF must exist when it is checked.
    QVERIFY(QFileInfo(given.at(3)).isFile());
    QCOMPARE(given.at(4), m_records.frame.Email);
    // No fourth invoice exists, so e-mailing issued nothing new.
    QVERIFY(!InvoicesStore(m_settings).DatabaseGetInvoice(4));
}

KALVORA_TEST_MAIN(ListExportTest)
#include "tst_ListExport.moc"
