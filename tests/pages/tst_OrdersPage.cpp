/*
 * Drives the Orders page through its real widgets against a program database created on the
 * embedded server instance, and checks both what the widgets show and what the stores read back.
 * Message boxes and dialogs are answered and recorded by the scripted seams, and a fixed clock
 * sets "today" for the date filters. initTestCase creates the database, the two customers and the
 * price list store once. init empties the Orders table and resets the locale, notices, host and
 * seams before each test, and cleanup checks the dialogs and tears the page down. Each test seeds
 * orders through OrdersStore, then builds the page with makePage and works it with the click
 * helpers, which go through the page's own signal handlers.
 */
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "app/Main.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/ItemTypeCatalogue.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"
#include "pages/CustomersPage.h"
#include "pages/OrdersPage.h"
#include "shell/ListerView.h"
#include "shell/ProgressWindowForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The main window's side of the page: a customer selected on the Customers
// page, and the pages brought to the front.
class RecordingHost : public PageHost {
public:
    virtual ~RecordingHost() = default;
    // Records each page the Orders page asks to bring forward, in call order, so a test can
    // compare the whole sequence (an empty list means nothing was shown).
    void showPage(PageId page) override { shown.append(page); }
    // Whatever the test put in `customer`; init resets it, so each test starts with no customer
    // selected on the Customers page.
    std::optional<qint32> selectedCustomerId() const override { return customer; }
    // The host never reports a selected order; the page's own list selection is what the tests
    // check.
    std::optional<qint32> selectedOrderId() const override { return std::nullopt; }
    // Cleared in init, so it holds only the pages requested during the current test.
    QList<PageId> shown;
    std::optional<qint32> customer;
};

// One line as the user enters it: item, quantity, and the price, VAT and
// discount as numbers (written into the boxes in the user's format).
struct LineInput {
    // A price list item id; clickItem maps it to its row through the catalogue, so it must be one
    // of the ids fillCatalogue adds.
    qint32 item;
    int quantity;
    double price;
    double vat;
    double discount;
};

// The currency setting; the expected totals in these tests carry the "USD" prefix, for example
// "USD 0" for an order without lines.
const QString usd = u"USD America (United States of America), Dollars"_s;

// The locale with a decimal point, the default that init restores before each test.
QLocale usLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The locale with a decimal comma, used to check that numbers are read and shown in the user's
// format.
QLocale huLocale()
{
    return QLocale(QLocale::Hungarian, QLocale::Hungary);
}

} // namespace

// Registers the filter enums with the meta-type system so QTest::addColumn and QFETCH can carry
// them in data rows.
Q_DECLARE_METATYPE(OrdersFilterBy)
Q_DECLARE_METATYPE(OrdersFilterStatus)

// The Orders page on its real widgets, with the real embedded server; the
// modal windows are answered through the seams.
class TestOrdersPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests, while init and cleanup run around each test function; an X_data
    // slot supplies the rows that X runs once per row.
    void initTestCase();
    void init();
    void cleanup();

    // QtTest runs these slots in declaration order, but none depends on an earlier one, since init
    // clears the orders and renews the seams.
    void controlsAndListColumns();
    void filterSelectionEnablesWhatTheCriterionReads_data();
    void filterSelectionEnablesWhatTheCriterionReads();
    void selectedCustomerWithoutCustomer_data();
    void selectedCustomerWithoutCustomer();
    void displayListsByCriterion_data();
    void displayListsByCriterion();
    void listingAllOrdersAsksFirst();

    void addMakesTheOrderOfThePanelsCustomer();
    void addWithoutAKnownCustomer_data();
    void addWithoutAKnownCustomer();
    void updateMovesTheOrderToAnotherCustomer();
    void updateOfAnOrderThatIsGone();
    void orderOfAnHourTheLocalClockSkipsOrRepeats_data();
    void orderOfAnHourTheLocalClockSkipsOrRepeats();
    void searchTakesTheStatusFromTheFilterBar_data();
    void searchTakesTheStatusFromTheFilterBar();
    void searchWithoutCriterionIsRefused();
    void deleteOrderAsksAndDropsItsLines();
    void orderWithoutLinesTable();
    void lookUpOrderListsAndSelectsIt();
    void printNeedsAnOrder();
    void longListsShowProgress_data();
    void longListsShowProgress();

    void totalsFollowAddUpdateAndDeleteOfLines_data();
    void totalsFollowAddUpdateAndDeleteOfLines();
    void itemAlreadyInTheOrderAddsToItsQuantity_data();
    void itemAlreadyInTheOrderAddsToItsQuantity();
    void lineInput_data();
    void lineInput();
    void lineKeepsItsItemType();
    void lineOfAnItemNoLongerInThePriceList();
    void discountIsEmptiedByClearAndDeselection();
    void settingsListsAreCopied();

    void mainWindowWiresTheCustomersPage();

private:
    // Must come after any orders the test seeds and after any locale change, because the page
    // reads the catalogue texts and settings lists only when it is built.
    OrdersPage &makePage();
    void fillCatalogue();
    qint32 addOrder(qint32 customer, const QDateTime &orderDate, bool completed = false,
                    const QDateTime &dueDate = {});
    QStringList listedIds() const;
    void display(OrdersFilterBy criterion, OrdersFilterStatus status = OrdersFilterStatus::All);
    void listAll();
    void clickOrder(qint32 orderId);
    void clickLine(qint32 itemType);
    void clickItem(qint32 itemId);
    void enterLine(const LineInput &line);
    // Reads the stored lines from the database, not from the page, so a test can tell what was
    // really written.
    QList<OrderLineFields> storedLines(qint32 orderId) { return m_orders->DatabaseReadOrderDetails(orderId); }
    QStringList totalsShown() const;

    // One settings object shared by the database holder, the customers store, the page and the
    // main window; tests that change its lists restore them.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Owns the connection used by OrdersStore, the price list store and the raw ExecuteStatement
    // and OpenQuery calls.
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<OrdersStore> m_orders;
    std::unique_ptr<CustomersStore> m_customers;
    std::unique_ptr<ItemTypeCatalogue> m_catalogue;
    // Customer ids created once in initTestCase and kept for the whole run; init deletes only
    // orders, so these ids remain valid.
    qint32 m_anna = 0;
    qint32 m_bob = 0;
    // Handed to every page made by makePage; the main window test uses its own window instead.
    RecordingHost m_host;
    // The page's clock: a Wednesday morning.
    kalvora::test::FixedClock m_clock{WallClockDateTime(QDate(2024, 5, 15), QTime(10, 0))};
    // Destroyed in cleanup before the seams, so each test gets a fresh page.
    std::unique_ptr<OrdersPage> m_page;
    // Recreated in init, so the recorded texts and queued answers start empty for each test.
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

// If the server instance cannot be set up, the QVERIFY ends the whole test case, since every test
// needs the database.
void TestOrdersPage::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    // The trailing slash matters because the database file path below is formed by appending the
    // file name to this folder.
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"OrdersPageDb"_s);
    m_settings.setCurrency(usd);
    // The VAT and payment lists the page copies at creation; settingsListsAreCopied changes them
    // and puts these values back.
    m_settings.setVatList({u"27"_s, u"5"_s, u"0"_s});
    m_settings.setPaymentModes({u"Cash"_s, u"Check"_s});
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    // Builds the program database named in the settings, with its data file in the data folder.
    CreateProgramDatabase(*m_holder, u"OrdersPageDb"_s, m_settings.dataFolder() + u"OrdersPageDb.mdf"_s, 5);
    m_orders = std::make_unique<OrdersStore>(*m_holder);
    m_customers = std::make_unique<CustomersStore>(m_settings);
    // Only the names are set; the two customers give distinct ids for the tests that move an order
    // from one customer to the other.
    TCustomerInfo customer;
    customer.Name = u"Anna"_s;
    m_anna = m_customers->DatabaseAddCustomer(customer);
    customer.Name = u"Bob"_s;
    m_bob = m_customers->DatabaseAddCustomer(customer);
    m_catalogue = std::make_unique<ItemTypeCatalogue>(*m_holder);
}

void TestOrdersPage::init()
{
    // Some tests switch to the Hungarian locale; resetting here keeps the others on the decimal
    // point.
    QLocale::setDefault(usLocale());
    // Every test starts with no orders, so the listed ids are only those it adds itself.
    ExecuteStatement(*m_holder, {u"DELETE FROM Orders"_s});
    // Success notices are switched on so noticeTexts can record the add and update messages the
    // tests compare.
    m_settings.setNoticeEnabled(SuccessNoticeKind::Add, true);
    m_settings.setNoticeEnabled(SuccessNoticeKind::Update, true);
    m_host.shown.clear();
    m_host.customer.reset();
    // Fresh seams per test: the answers queued and the texts recorded by one test cannot reach the
    // next.
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestOrdersPage::cleanup()
{
    // Fails the test when the dialog seam recorded anything it lists as unexpected, naming those
    // texts in the failure message.
    if (m_dialogs)
        QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(u", "_s)));
    // The page goes first, while the seams it was created alongside still exist.
    m_page.reset();
    m_dialogs.reset();
    m_boxes.reset();
}

// The price list in the current locale's number texts.
void TestOrdersPage::fillCatalogue()
{
    // Emptied first, since makePage runs once per test and would otherwise add the same items
    // again.
    m_catalogue->setRows({});
    // Arguments are id, name, unit, price and VAT percent; these ids are the item types the order
    // lines use.
    m_catalogue->ListAddItem(5, u"Album 13x18"_s, u"piece"_s, 14.49, 27, QString());
    m_catalogue->ListAddItem(6, u"Print 10x15"_s, u"sheet"_s, 0.2, 5, QString());
    m_catalogue->ListAddItem(7, u"Frame"_s, u"piece"_s, 12.5, 27, QString());
}

OrdersPage &TestOrdersPage::makePage()
{
    // Fill the price list first, because ReloadItemTypes reads it into the item list box.
    fillCatalogue();
    // The page takes the settings, the recording host and the fixed clock, so "today" is the
    // clock's Wednesday.
    m_page = std::make_unique<OrdersPage>(PageContext{m_settings, m_host, m_clock.source()});
    m_page->setItemCatalogue(m_catalogue.get());
    m_page->ReloadItemTypes();
    // Fills the VAT and payment mode combos from the settings.
    m_page->CopySettingsLists();
    // A fixed size keeps the list columns wide enough that the click helpers hit real rows at the
    // centres of their cells.
    m_page->resize(1016, 690);
    m_page->show();
    // The lambda is needed because QVERIFY returns from the function it sits in on failure, and
    // this function returns a reference.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_page.get())); }();
    return *m_page;
}

qint32 TestOrdersPage::addOrder(qint32 customer, const QDateTime &orderDate, bool completed, const QDateTime &dueDate)
{
    // Without a due date the order is due seven days after it was taken, which would put it in the
    // "due in 1 week" window, so displayListsByCriterion passes its own.
    const QDateTime due = dueDate.isValid() ? dueDate : orderDate.addDays(7);
    // Quantity 1, payment "Cash", a third date fourteen days after the order date, and the comment
    // "order"; returns the id the store assigns.
    return m_orders->DatabaseAddOrder(
        {customer, 1, orderDate, due, orderDate.addDays(14), u"Cash"_s, completed, u"order"_s});
}

QStringList TestOrdersPage::listedIds() const
{
    QStringList ids = m_page->ListViewOrders->listerModel()->columnTexts(OrdersID);
    // Sorted so the comparison does not depend on the list's own sort order.
    ids.sort();
    return ids;
}

void TestOrdersPage::display(OrdersFilterBy criterion, OrdersFilterStatus status)
{
    // Sets the criterion by the enum's numeric value used as combo index, so the enum order must
    // match the combo items.
    m_page->ComboBoxOrdersFilterBy->setCurrentIndex(int(criterion));
    m_page->ComboBoxOrdersFilterListStatus->setCurrentIndex(int(status));
    // Only the Refresh button lists; changing the combos alone updates the enabled controls.
    QTest::mouseClick(m_page->ButtonOrdersRefresh, Qt::LeftButton);
}

void TestOrdersPage::listAll()
{
    // Listing all orders asks Yes/Cancel first, so a Yes is queued; each call adds that question
    // to the recorded box texts.
    m_boxes->setNextAnswer(MessageButton::Yes);
    display(OrdersFilterBy::AllOrders);
}

void TestOrdersPage::clickOrder(qint32 orderId)
{
    ListerView *list = m_page->ListViewOrders;
    // Finds the row by the text of the ID column; -1 means the order is not listed.
    const int row = list->listerModel()->findRow(OrdersID, QString::number(orderId));
    QVERIFY2(row >= 0, "the order is not listed");
    const QModelIndex index = list->model()->index(row, OrdersID);
    // Scrolls first so the cell's visual rectangle lies inside the viewport and the click lands on
    // it.
    list->scrollTo(index);
    // A real mouse click, so the selection change goes through the page's handlers that fill the
    // order panel and load the lines.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // A failed check here returns only from this helper; the test is still marked failed.
    QCOMPARE(list->selectedRow(), row);
}

void TestOrdersPage::clickLine(qint32 itemType)
{
    ListerView *list = m_page->ListViewOrderDetails;
    // Lines are found by their item type text, so a test's order must not hold two lines of one
    // type.
    const int row = list->listerModel()->findRow(OrderDetailsType, QString::number(itemType));
    QVERIFY2(row >= 0, "the line is not listed");
    const QModelIndex index = list->model()->index(row, OrderDetailsType);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    QCOMPARE(list->selectedRow(), row);
}

void TestOrdersPage::clickItem(qint32 itemId)
{
    QListWidget *items = m_page->ListBoxOrderDetailsItemType;
    // The catalogue maps the item id to its row; a missing id gives no item, which the QVERIFY
    // catches.
    QListWidgetItem *item = items->item(m_catalogue->ItemsIDToIndex(itemId));
    QVERIFY(item);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(item).center());
    QCOMPARE(items->currentItem(), item);
}

void TestOrdersPage::enterLine(const LineInput &line)
{
    // A default-built QLocale follows QLocale::setDefault, so the numbers are typed in the locale
    // the test chose, with a decimal comma under Hungarian.
    const QLocale locale;
    clickItem(line.item);
    m_page->SpinEditCustomersOrderDetailsQuantity->setValue(line.quantity);
    m_page->EditOrderDetailsItemPrice->setText(FormatFloatGeneral(line.price, locale));
    m_page->ComboBoxOrderDetailsVAT->setCurrentText(FormatFloatGeneral(line.vat, locale));
    m_page->EditOrderDetailDiscount->setText(FormatFloatGeneral(line.discount, locale));
}

QStringList TestOrdersPage::totalsShown() const
{
    // The net total first, then the total with VAT.
    return {m_page->EditOrderDetailsTotalPrice->text(), m_page->EditOrderDetailsTotalPricewVAT->text()};
}

void TestOrdersPage::controlsAndListColumns()
{
    OrdersPage &page = makePage();
    QCOMPARE(page.objectName(), u"GroupBoxOrders"_s);
    QCOMPARE(page.title(), u" Orders: "_s);
    QCOMPARE(page.ListViewOrders->columnCaptions(), OrdersColumnCaptions());
    QCOMPARE(page.ListViewOrderDetails->columnCaptions(), OrderDetailsColumnCaptions());
    // The identifier first on screen, with the sort marker.
    QCOMPARE(page.ListViewOrders->header()->logicalIndex(0), int(OrdersID));
    // The identifier column carries the "+" marker of the column the list is sorted by.
    QCOMPARE(page.ListViewOrders->model()->headerData(OrdersID, Qt::Horizontal).toString(), u"+ ID"_s);
    QCOMPARE(page.ListViewOrderDetails->header()->logicalIndex(0), int(OrderDetailsType));
    QCOMPARE(page.ComboBoxOrdersFilterBy->currentText(), u"Today"_s);
    QCOMPARE(page.ComboBoxOrdersFilterListStatus->currentText(), u"All"_s);
    // The order quantity tops out at 1000000, the same largest quantity named in the error of
    // itemAlreadyInTheOrderAddsToItsQuantity.
    QCOMPARE(page.SpinEditCustomerOrderQuantity->maximum(), 1000000);
    QCOMPARE(page.SpinEditCustomersOrderDetailsQuantity->minimum(), 1);
    // The customer look-up button is enabled only once the customer ID box holds text.
    QVERIFY(!page.ToolButtonOrderLookUpCustomer->isEnabled());
    page.EditCustomerOrdersCustomerID->setText(u"3"_s);
    QVERIFY(page.ToolButtonOrderLookUpCustomer->isEnabled());
    QVERIFY(page.ToolButtonOrdersPrint->isEnabled());
    // Three items from fillCatalogue, in the order added, so Frame is the third row.
    QCOMPARE(page.ListBoxOrderDetailsItemType->count(), 3);
    QCOMPARE(page.ListBoxOrderDetailsItemType->item(2)->text(), u"Frame"_s);
    // Every input has its caption.
    for (QWidget *input : std::initializer_list<QWidget *>{page.EditOrderDetailsItemPrice, page.ComboBoxOrderDetailsVAT,
                                                           page.DateTimePickerOrderPromptDate,
                                                           page.EditOrderDetailsTotalPricewVAT}) {
        // An input counts as captioned if any label on the page names it as its buddy.
        bool captioned = false;
        for (const QLabel *label : page.findChildren<QLabel *>())
            captioned = captioned || label->buddy() == input;
        QVERIFY2(captioned, qPrintable(input->objectName()));
    }
}

void TestOrdersPage::filterSelectionEnablesWhatTheCriterionReads_data()
{
    // For each criterion: whether the interval pickers and their label are enabled, and whether
    // the status list and its label are.
    QTest::addColumn<OrdersFilterBy>("criterion");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<bool>("status");
    QTest::newRow("Selected customer") << OrdersFilterBy::SelectedCustomer << false << true;
    QTest::newRow("Today") << OrdersFilterBy::Today << false << true;
    QTest::newRow("This week") << OrdersFilterBy::ThisWeek << false << true;
    QTest::newRow("This month") << OrdersFilterBy::ThisMonth << false << true;
    // Only the two interval criteria read the pickers.
    QTest::newRow("Specified interval") << OrdersFilterBy::SpecifiedInterval << true << true;
    // The due-date criteria and listing all orders do not read the status list.
    QTest::newRow("Due in 1 week") << OrdersFilterBy::DueInOneWeek << false << false;
    QTest::newRow("Due in interval") << OrdersFilterBy::DueInInterval << true << false;
    QTest::newRow("All orders") << OrdersFilterBy::AllOrders << false << false;
}

void TestOrdersPage::filterSelectionEnablesWhatTheCriterionReads()
{
    QFETCH(OrdersFilterBy, criterion);
    QFETCH(bool, interval);
    QFETCH(bool, status);
    OrdersPage &page = makePage();
    // Setting the index alone, without Refresh, has to update the enabled controls.
    page.ComboBoxOrdersFilterBy->setCurrentIndex(int(criterion));
    QCOMPARE(page.DateTimePickerOrdersIntervalStart->isEnabled(), interval);
    QCOMPARE(page.DateTimePickerOrdersIntervalEnd->isEnabled(), interval);
    QCOMPARE(page.LabelOrdersInterval->isEnabled(), interval);
    QCOMPARE(page.ComboBoxOrdersFilterListStatus->isEnabled(), status);
    QCOMPARE(page.LabelOrdersFilterListStatus->isEnabled(), status);
}

void TestOrdersPage::selectedCustomerWithoutCustomer_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<QList<PageId>>("shown");
    // OK brings the Customers page forward so the user can pick a customer; Cancel leaves the
    // pages as they are.
    QTest::newRow("OK") << MessageButton::OK << QList<PageId>{PageId::Customers};
    QTest::newRow("Cancel") << MessageButton::Cancel << QList<PageId>{};
}

void TestOrdersPage::selectedCustomerWithoutCustomer()
{
    QFETCH(MessageButton, answer);
    QFETCH(QList<PageId>, shown);
    // There is an order to list, so an empty list shows the page refused before any query rather
    // than finding nothing.
    addOrder(m_anna, m_clock.now());
    makePage();
    m_boxes->setNextAnswer(answer);
    display(OrdersFilterBy::SelectedCustomer);
    QCOMPARE(m_boxes->texts(), QStringList{u"Please select a customer first!"_s});
    QCOMPARE(m_boxes->requests().first().buttons, MessageButton::OK | MessageButton::Cancel);
    QCOMPARE(m_host.shown, shown);
    // Empty whichever button answered the message.
    QCOMPARE(m_page->ListViewOrders->model()->rowCount(), 0);
}

void TestOrdersPage::displayListsByCriterion_data()
{
    QTest::addColumn<OrdersFilterBy>("criterion");
    QTest::addColumn<OrdersFilterStatus>("status");
    QTest::addColumn<QString>("expected"); // letters of the orders below

    // This week's Monday 00:00 to Sunday 23:59:59.999; due in one week: from
    // today 00:00 to the same time seven days later, pending only.
    QTest::newRow("Today, pending") << OrdersFilterBy::Today << OrdersFilterStatus::Pending << u"T"_s;
    // Today includes both of today's orders, pending T and completed t, at 00:00 and at
    // 23:59:59.999.
    QTest::newRow("Today, all") << OrdersFilterBy::Today << OrdersFilterStatus::All << u"Tt"_s;
    // The week's bounds include M at Monday 00:00 and S at Sunday 23:59:59.999, but not P on the
    // Sunday before or the order at next Monday 00:00.
    QTest::newRow("This week") << OrdersFilterBy::ThisWeek << OrdersFilterStatus::All << u"MSTt"_s;
    QTest::newRow("This week, completed") << OrdersFilterBy::ThisWeek << OrdersFilterStatus::Completed << u"t"_s;
    // Status Completed is chosen, yet the pending D and E are listed and the completed order due
    // tomorrow is not, so this criterion ignores the status list; both ends of the window are
    // included.
    QTest::newRow("Due in 1 week, whatever the status list says")
        << OrdersFilterBy::DueInOneWeek << OrdersFilterStatus::Completed << u"DE"_s;
    // Anna is the selected customer, and her only order is the completed t.
    QTest::newRow("Selected customer, completed")
        << OrdersFilterBy::SelectedCustomer << OrdersFilterStatus::Completed << u"t"_s;
    // Both pickers are set to the Sunday before this week, and P at 23:59:59.999 of that day is
    // still listed.
    QTest::newRow("Specified interval: the pickers' whole days")
        << OrdersFilterBy::SpecifiedInterval << OrdersFilterStatus::All << u"P"_s;
}

void TestOrdersPage::displayListsByCriterion()
{
    QFETCH(OrdersFilterBy, criterion);
    QFETCH(OrdersFilterStatus, status);
    QFETCH(QString, expected);
    const QDate today = m_clock.now().date();
    // dayOfWeek counts Monday as 1, so with the clock's Wednesday, 2024-05-15 (day 3), this adds
    // -2 and gives Monday 2024-05-13.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QTime last(23, 59, 59, 999);
    // A year back at noon falls outside this week and today, so the due-date orders taken then are
    // seen only by the due criteria.
    const QDateTime longAgo(today.addYears(-1), QTime(12, 0));
    // The orders of this week are due far ahead, the due ones were taken
    // long ago: each criterion sees only its own.
    const QDateTime farAhead = StartOfDay(today.addYears(1));
    std::map<QChar, qint32> ids;
    // The letters key the ids the data rows name; orders without a letter must never be listed.
    ids[u'P'] = addOrder(m_bob, QDateTime(monday.addDays(-1), last), false, farAhead); // Sunday before this week
    ids[u'M'] = addOrder(m_bob, QDateTime(monday, QTime(0, 0)), false, farAhead);     // this week's first moment
    ids[u'S'] = addOrder(m_bob, QDateTime(monday.addDays(6), last), false, farAhead); // this week's last moment
    addOrder(m_bob, QDateTime(monday.addDays(7), QTime(0, 0)), false, farAhead);       // next week
    ids[u'T'] = addOrder(m_bob, QDateTime(today, QTime(0, 0)), false, farAhead);
    ids[u't'] = addOrder(m_anna, QDateTime(today, last), true, farAhead);
    // Due at today's first moment, the start of the one-week window.
    ids[u'D'] = addOrder(m_bob, longAgo, false, StartOfDay(today));            // due today 00:00
    ids[u'E'] = addOrder(m_bob, longAgo, false, StartOfDay(today.addDays(7))); // due in exactly 7 days
    // One millisecond past the window's end, so it falls outside.
    addOrder(m_bob, longAgo, false, StartOfDay(today.addDays(7)).addMSecs(1)); // due just after
    addOrder(m_bob, longAgo, true, StartOfDay(today.addDays(1)));              // completed
    // One millisecond before today starts, so it is already overdue and outside the window.
    addOrder(m_bob, longAgo, false, StartOfDay(today).addMSecs(-1));           // due yesterday
    makePage();
    // Both pickers on the same day; the specified interval reads them as whole days.
    m_page->DateTimePickerOrdersIntervalStart->setDate(monday.addDays(-1));
    m_page->DateTimePickerOrdersIntervalEnd->setDate(monday.addDays(-1));
    // The selected-customer criterion takes the customer from the host.
    m_host.customer = m_anna;
    display(criterion, status);

    QString letters = expected;
    // On a Monday or a Sunday, the week's first or last moment is today's.
    if (criterion == OrdersFilterBy::Today && today == monday)
        letters += u'M';
    if (criterion == OrdersFilterBy::Today && today == monday.addDays(6))
        letters += u'S';
    QStringList wanted;
    // ids.at throws on a letter that has no order, so a wrong data row fails loudly.
    for (const QChar letter : letters)
        wanted.append(QString::number(ids.at(letter)));
    wanted.sort();
    QCOMPARE(listedIds(), wanted);
    // No criterion may raise an error dialog, for example from a malformed date condition.
    QVERIFY(m_dialogs->errorTexts().isEmpty());
}

void TestOrdersPage::listingAllOrdersAsksFirst()
{
    addOrder(m_anna, m_clock.now());
    // Two years old, so only the all-orders listing would show it.
    addOrder(m_bob, m_clock.now().addYears(-2));
    makePage();
    m_boxes->setNextAnswer(MessageButton::Cancel);
    display(OrdersFilterBy::AllOrders);
    QCOMPARE(m_boxes->texts(), QStringList{u"Really list all orders?"_s});
    QCOMPARE(m_boxes->requests().first().buttons, MessageButton::Yes | MessageButton::Cancel);
    // Cancel lists nothing at all, not even the current order.
    QCOMPARE(m_page->ListViewOrders->model()->rowCount(), 0);
    listAll();
    QCOMPARE(m_page->ListViewOrders->model()->rowCount(), 2);
}

// The customer handed over from the Customers page gets the order; with an
// order selected, the panel shows that order's customer, who gets the next
// one, whatever is selected on the Customers page.
void TestOrdersPage::addMakesTheOrderOfThePanelsCustomer()
{
    OrdersPage &page = makePage();
    m_host.customer = m_anna;
    // Fills the panel's customer ID and name as the Customers page would hand them over.
    page.takeCustomer(m_anna, u"Anna"_s);
    QCOMPARE(page.EditOrdersCustomerName->text(), u"Anna"_s);
    page.SpinEditCustomerOrderQuantity->setValue(3);
    // Index 1 is "Check" in the payment modes set in initTestCase.
    page.ComboBoxOrderPaymentMode->setCurrentIndex(1);
    page.MemoCustomersOrdersComments->setPlainText(u"two albums"_s);
    // The time has milliseconds, but the stored date is compared exactly with 10:20:30, so the
    // milliseconds are not kept.
    page.DateTimePickerOrderDate->setDateTime(WallClockDateTime(QDate(2024, 5, 6), QTime(10, 20, 30, 400)));
    QTest::mouseClick(page.ToolButtonOrdersAdd, Qt::LeftButton);

    QCOMPARE(page.ListViewOrders->model()->rowCount(), 1);
    // value_or(0) turns a missing selection into a value the next check rejects.
    const qint32 first = page.selectedOrderId().value_or(0);
    QVERIFY(first > 0);
    QCOMPARE(m_dialogs->noticeTexts(),
             QStringList{u"Successfully added new order number: "_s + QString::number(first) + u"."_s});
    const std::optional<OrderValues> stored = m_orders->DatabaseGetOrder(first);
    QVERIFY(stored);
    QCOMPARE(stored->CustomerID, m_anna);
    QCOMPARE(stored->Quantity, 3);
    QCOMPARE(stored->PaymentMode, u"Check"_s);
    QCOMPARE(stored->Comments, u"two albums"_s);
    QCOMPARE(stored->OrderDate, WallClockDateTime(QDate(2024, 5, 6), QTime(10, 20, 30)));
    // The new row is the stored order, selected, with its (empty) lines.
    ListRows rows;
    // Searching by the new id yields the row texts the store produces, which must equal the row
    // the page added after Add.
    m_orders->DatabaseSearchOrders({.OrderID = first}, rows);
    QCOMPARE(page.ListViewOrders->listerModel()->row(0), rows.rows().first());
    QCOMPARE(page.EditCustomerOrderID->text(), QString::number(first));
    QCOMPARE(page.EditOrdersCustomerName->text(), u"Anna"_s);
    QCOMPARE(totalsShown(), (QStringList{u"USD 0"_s, u"USD 0"_s}));

    // Bob's order selected, Anna still selected on the Customers page.
    const qint32 bobs = addOrder(m_bob, QDateTime(QDate(2024, 5, 6), QTime(11, 0)));
    // Lists again so Bob's order, added behind the page's back, can be clicked.
    listAll();
    clickOrder(bobs);
    QCOMPARE(page.EditOrdersCustomerName->text(), u"Bob"_s);
    // With Bob's order selected the panel holds Bob, and the new order is his although the host
    // still reports Anna.
    QTest::mouseClick(page.ToolButtonOrdersAdd, Qt::LeftButton);
    const qint32 added = page.selectedOrderId().value_or(0);
    QCOMPARE(m_orders->DatabaseGetOrderCustomerID(added), m_bob);
    QCOMPARE(page.ListViewOrders->text(page.ListViewOrders->selectedRow(), OrdersCustomerID),
             QString::number(m_bob));
}

void TestOrdersPage::addWithoutAKnownCustomer_data()
{
    QTest::addColumn<QString>("customerBox");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("errorText");
    // An empty customer box is answered with a message box and no error dialog.
    QTest::newRow("none at all") << QString() << u"Please select a customer first from the \"Customers\" page!"_s
                                 << QString();
    // An unknown id is answered with an error dialog and no message box.
    QTest::newRow("an ID nobody has") << u"999"_s << QString() << u"Couldn't find customer with ID: 999"_s;
}

void TestOrdersPage::addWithoutAKnownCustomer()
{
    QFETCH(QString, customerBox);
    QFETCH(QString, boxText);
    QFETCH(QString, errorText);
    OrdersPage &page = makePage();
    page.EditCustomerOrdersCustomerID->setText(customerBox);
    QTest::mouseClick(page.ToolButtonOrdersAdd, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), boxText.isEmpty() ? QStringList() : QStringList{boxText});
    QCOMPARE(m_dialogs->errorTexts(), errorText.isEmpty() ? QStringList() : QStringList{errorText});
    // Either way nothing reaches the Orders table.
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Orders"_s}).rowCount(), 0);
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
}

void TestOrdersPage::updateMovesTheOrderToAnotherCustomer()
{
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    QCOMPARE(page.EditOrdersCustomerName->text(), u"Anna"_s);
    // Typing another customer's id moves the order; the quantity and the Completed tick change in
    // the same update.
    page.EditCustomerOrdersCustomerID->setText(QString::number(m_bob));
    page.SpinEditCustomerOrderQuantity->setValue(4);
    page.CheckBoxOrderCompleted->setChecked(true);
    QTest::mouseClick(page.ToolButtonOrdersUpdate, Qt::LeftButton);

    QCOMPARE(m_dialogs->noticeTexts(),
             QStringList{u"Successfully updated order number: "_s + QString::number(id) + u"."_s});
    const OrderValues stored = *m_orders->DatabaseGetOrder(id);
    QCOMPARE(stored.CustomerID, m_bob);
    QCOMPARE(stored.Quantity, 4);
    QVERIFY(stored.Completed);
    // The updated order stays selected, and its row shows the new values without a fresh listing.
    const int row = page.ListViewOrders->selectedRow();
    QCOMPARE(page.ListViewOrders->text(row, OrdersCustomerID), QString::number(m_bob));
    QCOMPARE(page.ListViewOrders->text(row, OrdersCompleted), u"Yes"_s);
    QCOMPARE(page.EditOrdersCustomerName->text(), u"Bob"_s);

    // To a customer nobody has: refused, nothing changed.
    m_dialogs.reset();
    // New seams, so the checks below see only the texts of the refused update.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    page.EditCustomerOrdersCustomerID->setText(u"999"_s);
    QTest::mouseClick(page.ToolButtonOrdersUpdate, Qt::LeftButton);
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"Couldn't find customer with ID: 999"_s});
    // The refused update leaves the stored order and its row on Bob.
    QCOMPARE(m_orders->DatabaseGetOrderCustomerID(id), m_bob);
    QCOMPARE(page.ListViewOrders->text(row, OrdersCustomerID), QString::number(m_bob));
}

void TestOrdersPage::orderOfAnHourTheLocalClockSkipsOrRepeats_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    // Whether the zone's clock skips that date and time or shows it twice; the test checks this
    // before using the row.
    QTest::addColumn<bool>("skipped"); // else shown twice
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("picked");

    // Each row's list text and picker text are in the en_US formats that init sets.
    QTest::newRow("Budapest, the hour skipped in spring")
        << "Europe/Budapest"_ba << QDate(2025, 3, 30) << QTime(2, 30) << true << u"3/30/2025 2:30:00 AM"_s
        << u"3/30/2025 2:30:00 AM"_s;
    QTest::newRow("Budapest, the hour repeated in autumn")
        << "Europe/Budapest"_ba << QDate(2025, 10, 26) << QTime(2, 30, 45) << false << u"10/26/2025 2:30:45 AM"_s
        << u"10/26/2025 2:30:45 AM"_s;
    // At a skipped midnight the list shows only the date, while the picker still shows 12:00:00
    // AM.
    QTest::newRow("Santiago, the midnight skipped")
        << "America/Santiago"_ba << QDate(2024, 9, 8) << QTime(0, 0) << true << u"9/8/2024"_s
        << u"9/8/2024 12:00:00 AM"_s;
    QTest::newRow("Santiago, the hour repeated before midnight")
        << "America/Santiago"_ba << QDate(2025, 4, 5) << QTime(23, 30) << false << u"4/5/2025 11:30:00 PM"_s
        << u"4/5/2025 11:30:00 PM"_s;
}

// An order written elsewhere at an hour the local clock skips or repeats is
// listed and picked with its own date and time, and an update that changes
// nothing stores it unchanged.
void TestOrdersPage::orderOfAnHourTheLocalClockSkipsOrRepeats()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(bool, skipped);
    QFETCH(QString, listed);
    QFETCH(QString, picked);
    // The order and due date are written before the zone changes, so they are stored with these
    // date and time fields.
    const QDateTime ordered = WallClockDateTime(date, time);
    const qint32 id = addOrder(m_anna, ordered, false, ordered);

    // From here on the local zone is the row's zone, and the page is built under it.
    const kalvora::test::ScopedTimeZone local(zone);
    // Without this check a zone that failed to apply would let the test pass on an ordinary hour.
    QVERIFY2(skipped ? kalvora::test::LocalClockSkips(date, time) : kalvora::test::LocalClockRepeats(date, time),
             "the local time zone did not take effect");
    // Built after the zone switch, so its list texts and pickers work in the new zone.
    OrdersPage &page = makePage();
    listAll();
    const int row = page.ListViewOrders->listerModel()->findRow(OrdersID, QString::number(id));
    QCOMPARE(page.ListViewOrders->text(row, OrdersOrderDate), listed);
    QCOMPARE(page.ListViewOrders->text(row, OrdersDueDate), listed);
    clickOrder(id);
    QCOMPARE(page.DateTimePickerOrderDate->text(), picked);
    QCOMPARE(page.DateTimePickerOrderDueDate->text(), picked);

    // An update with nothing changed must write back the same date and time fields, not a shifted
    // hour.
    QTest::mouseClick(page.ToolButtonOrdersUpdate, Qt::LeftButton);
    QCOMPARE(m_dialogs->noticeTexts(), QStringList{u"Successfully updated order number: "_s + QString::number(id) + u"."_s});
    const OrderValues stored = *m_orders->DatabaseGetOrder(id);
    for (const QDateTime &value : {stored.OrderDate, stored.DueDate}) {
        QCOMPARE(value.date(), date);
        QCOMPARE(value.time(), time);
    }
    QCOMPARE(page.ListViewOrders->text(page.ListViewOrders->selectedRow(), OrdersOrderDate), listed);
}

void TestOrdersPage::updateOfAnOrderThatIsGone()
{
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    OrdersPage &page = makePage();
    QTest::mouseClick(page.ToolButtonOrdersUpdate, Qt::LeftButton);
    // Without a selected order the update is refused with an information box, before any store
    // call.
    QCOMPARE(m_boxes->texts(), QStringList{u"Please select an order first!"_s});
    QCOMPARE(m_boxes->requests().first().kind, MessageKind::Information);

    listAll();
    clickOrder(id);
    // Row 0 is the only listed order, kept to show the failed update leaves it untouched.
    const QStringList rowBefore = page.ListViewOrders->listerModel()->row(0);
    // Another copy of the program deleted it meanwhile.
    m_orders->DatabaseDeleteOrder(id);
    page.SpinEditCustomerOrderQuantity->setValue(9);
    QTest::mouseClick(page.ToolButtonOrdersUpdate, Qt::LeftButton);
    // The update finds the order gone and reports it by id; no success notice follows.
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"Couldn't find order with ID: "_s + QString::number(id)});
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
    QCOMPARE(page.ListViewOrders->listerModel()->row(0), rowBefore);
    // The failed update did not write the order back.
    QVERIFY(!m_orders->DatabaseGetOrder(id));
}

void TestOrdersPage::searchTakesTheStatusFromTheFilterBar_data()
{
    QTest::addColumn<OrdersFilterStatus>("status");
    QTest::addColumn<bool>("byId");
    // Each row lists the orders expected after Search; an empty string means none.
    QTest::addColumn<QString>("expected"); // c: the completed order, p: the pending one
    // The status All with an id finds the completed order although the panel's Completed box is
    // unticked.
    QTest::newRow("All, the completed order's ID") << OrdersFilterStatus::All << true << u"c"_s;
    QTest::newRow("Pending and nothing else") << OrdersFilterStatus::Pending << false << u"p"_s;
    QTest::newRow("Completed and nothing else") << OrdersFilterStatus::Completed << false << u"c"_s;
    // The filter bar status and the id combine, so the pending filter hides the completed order
    // found by id.
    QTest::newRow("Pending, the completed order's ID") << OrdersFilterStatus::Pending << true << QString();
}

void TestOrdersPage::searchTakesTheStatusFromTheFilterBar()
{
    QFETCH(OrdersFilterStatus, status);
    QFETCH(bool, byId);
    QFETCH(QString, expected);
    const qint32 completed = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)), true);
    const qint32 pending = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)), false);
    OrdersPage &page = makePage();
    // The status is set on the filter bar, not on the order panel.
    page.ComboBoxOrdersFilterListStatus->setCurrentIndex(int(status));
    // The defaults of the panel: "Completed" unticked.
    QVERIFY(!page.CheckBoxOrderCompleted->isChecked());
    if (byId)
        page.EditCustomerOrderID->setText(QString::number(completed));
    // Search reads the panel's fields together with the filter bar's status.
    QTest::mouseClick(page.ToolButtonOrdersSearch, Qt::LeftButton);
    QStringList wanted;
    if (expected.contains(u'c'))
        wanted.append(QString::number(completed));
    if (expected.contains(u'p'))
        wanted.append(QString::number(pending));
    QCOMPARE(listedIds(), wanted);
    // No message box: the status or the id is enough to search by.
    QVERIFY(m_boxes->texts().isEmpty());
}

void TestOrdersPage::searchWithoutCriterionIsRefused()
{
    const qint32 found = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    addOrder(m_bob, QDateTime(QDate(2024, 5, 7), QTime(9, 0)));
    OrdersPage &page = makePage();
    // A search by ID lists one of the two orders.
    page.EditCustomerOrderID->setText(QString::number(found));
    QTest::mouseClick(page.ToolButtonOrdersSearch, Qt::LeftButton);
    QCOMPARE(listedIds(), QStringList{QString::number(found)});

    // Nothing left to search by, the status list at "All": refused before
    // any query, so the list keeps its one order (a query without a
    // condition would list both, or fail).
    QTest::mouseClick(page.ToolButtonOrdersClear, Qt::LeftButton);
    QCOMPARE(page.ComboBoxOrdersFilterListStatus->currentText(), u"All"_s);
    // Clears the texts recorded so far, so the refusal is the only one.
    m_boxes->clear();
    QTest::mouseClick(page.ToolButtonOrdersSearch, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{u"Please fill in at least one field!"_s});
    // The refusal is an error box with OK only.
    QCOMPARE(m_boxes->requests().first().kind, MessageKind::Error);
    QCOMPARE(m_boxes->requests().first().buttons, MessageButtons(MessageButton::OK));
    QCOMPARE(listedIds(), QStringList{QString::number(found)});
    // Refused without a query, so no error dialog from the server either.
    QVERIFY(m_dialogs->errorTexts().isEmpty());
}

void TestOrdersPage::deleteOrderAsksAndDropsItsLines()
{
    const qint32 kept = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    const qint32 id = addOrder(m_bob, QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    // One line, so deleting the order has a lines table to drop.
    m_orders->DatabaseAddOrderDetail(id, {5, u"Album"_s, u"piece"_s, 1, Money::fromDouble(14.49), 27, 0, {}});
    OrdersPage &page = makePage();
    listAll();
    // The Delete key without a selection does nothing.
    QTest::keyClick(page.ListViewOrders, Qt::Key_Delete);
    // The single box is the all-orders question from listAll, so Delete without a selection asked
    // nothing.
    QCOMPARE(m_boxes->texts().size(), 1);
    clickOrder(id);
    // The Delete action becomes enabled once an order is selected.
    QVERIFY(page.DeleteOrder->isEnabled());

    // Answering No leaves the order stored.
    m_boxes->setNextAnswer(MessageButton::No);
    QTest::keyClick(page.ListViewOrders, Qt::Key_Delete);
    QCOMPARE(m_boxes->lastText(), u"Really delete order number: "_s + QString::number(id) + u"?"_s);
    QVERIFY(m_orders->DatabaseGetOrder(id));

    m_boxes->setNextAnswer(MessageButton::Yes);
    // Triggering the action takes the same route as the Delete key.
    page.DeleteOrder->trigger();
    // The success notice of a delete comes as an information message box, not through the dialog
    // notices used by add and update.
    QCOMPARE(m_boxes->lastText(), u"Successfully deleted order number: "_s + QString::number(id));
    QCOMPARE(m_boxes->requests().last().kind, MessageKind::Information);
    QVERIFY(!m_orders->DatabaseGetOrder(id));
    // Only the other order stays in the list.
    QCOMPARE(page.ListViewOrders->listerModel()->columnTexts(OrdersID), QStringList{QString::number(kept)});
    // The panel is emptied, and the lines list with it.
    QVERIFY(page.EditCustomerOrderID->text().isEmpty());
    QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), 0);
    QVERIFY(!page.DeleteOrder->isEnabled());
    // Reading the deleted order's lines must throw DatabaseError, showing its lines table went
    // with it.
    try {
        m_orders->DatabaseReadOrderDetails(id);
        QFAIL("the lines table is still there");
    } catch (const DatabaseError &) {
    }
}

// A lines table deleted by hand: the server's message, and the page goes on.
void TestOrdersPage::orderWithoutLinesTable()
{
    const qint32 damaged = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    const qint32 sound = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    // The sound order keeps one line, so its lines list shows the page still loads after the
    // failure.
    m_orders->DatabaseAddOrderDetail(sound, {6, u"Print"_s, u"sheet"_s, 10, Money::fromDouble(0.2), 5, 0, {}});
    // Each order has its own lines table, named by OrderDetailsTableName; dropping it leaves the
    // order row in place.
    ExecuteStatement(*m_holder, {u"DROP TABLE \""_s + OrderDetailsTableName(damaged) + u"\""_s});
    OrdersPage &page = makePage();
    listAll();
    clickOrder(damaged);
    // The server's own message reaches the error dialog.
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"Invalid object name '"_s + OrderDetailsTableName(damaged) + u"'."_s});
    QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), 0);
    // The totals fall back to zero instead of keeping the previous order's figures.
    QCOMPARE(totalsShown(), (QStringList{u"USD 0"_s, u"USD 0"_s}));

    clickOrder(sound);
    QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), 1);
    // Selected again so it can be deleted though its lines table is missing.
    clickOrder(damaged);
    m_boxes->setNextAnswer(MessageButton::Yes);
    page.DeleteOrder->trigger();
    QVERIFY(!m_orders->DatabaseGetOrder(damaged));
    QCOMPARE(page.ListViewOrders->listerModel()->columnTexts(OrdersID), QStringList{QString::number(sound)});
}

void TestOrdersPage::lookUpOrderListsAndSelectsIt()
{
    addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    const qint32 id = addOrder(m_bob, QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    OrdersPage &page = makePage();
    // Finding the order lists only it, selects it and fills the panel with its customer.
    QVERIFY(page.lookUpOrder(id));
    QCOMPARE(page.ListViewOrders->listerModel()->columnTexts(OrdersID), QStringList{QString::number(id)});
    QCOMPARE(page.selectedOrderId(), std::optional<qint32>(id));
    QCOMPARE(page.EditOrdersCustomerName->text(), u"Bob"_s);
    // An id no order has and the id 0 both give false without an error dialog.
    QVERIFY(!page.lookUpOrder(id + 100));
    QVERIFY(!page.lookUpOrder(0));
    QVERIFY(m_dialogs->errorTexts().isEmpty());
}

void TestOrdersPage::printNeedsAnOrder()
{
    const qint32 id = addOrder(m_bob, QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    OrdersPage &page = makePage();
    // Records each printInvoiceRequested emission with its arguments.
    QSignalSpy print(&page, &OrdersPage::printInvoiceRequested);
    QTest::mouseClick(page.ToolButtonOrdersPrint, Qt::LeftButton);
    // Without a selected order the page shows an error box and emits nothing.
    QCOMPARE(m_boxes->texts(), QStringList{u"Please select an order first!"_s});
    QCOMPARE(m_boxes->requests().first().kind, MessageKind::Error);
    QCOMPARE(print.size(), 0);
    listAll();
    clickOrder(id);
    QTest::mouseClick(page.ToolButtonOrdersPrint, Qt::LeftButton);
    QCOMPARE(print.size(), 1);
    // The signal's first argument is the selected order's id.
    QCOMPARE(print.first().first().toInt(), id);
}

void TestOrdersPage::longListsShowProgress_data()
{
    QTest::addColumn<int>("orders");
    QTest::addColumn<int>("lines"); // of the last order, which is selected
    QTest::addColumn<QString>("progressText");
    // Each row makes one list long, either the orders list or the lines list of the last order,
    // and gives the progress label it should leave behind.
    QTest::newRow("101 orders") << 101 << 1 << u"Loading orders list..."_s;
    QTest::newRow("an order of 101 lines") << 2 << 101 << u"Loading order's details list..."_s;
}

void TestOrdersPage::longListsShowProgress()
{
    QFETCH(int, orders);
    QFETCH(int, lines);
    QFETCH(QString, progressText);
    qint32 last = 0;
    // One second apart, so every order has its own order date.
    for (int n = 0; n < orders; ++n)
        last = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)).addSecs(n));
    // Item ids 1 to lines, all distinct, so each becomes its own line rather than adding to one.
    for (int line = 1; line <= lines; ++line)
        m_orders->DatabaseAddOrderDetail(last, {line, u"Item"_s, u"piece"_s, 1, Money::fromDouble(1), 27, 0, {}});
    // The progress window may remain from an earlier test; clearing its label makes the checked
    // text come from this test.
    if (FormProgress)
        FormProgress->LabelProgressCurrent->clear();
    OrdersPage &page = makePage();
    listAll();
    clickOrder(last);
    QCOMPARE(page.ListViewOrders->model()->rowCount(), orders);
    QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), lines);
    // The progress window must exist by now, created by the long listing.
    QVERIFY(FormProgress);
    QCOMPARE(FormProgress->LabelProgressCurrent->text(), progressText);
    // The bar's maximum equals the length of the longer list, so that listing drove the progress.
    QCOMPARE(FormProgress->ProgressBar->maximum(), qMax(orders, lines));
    // Hidden again once loading ends.
    QVERIFY(!FormProgress->isVisible());
}

void TestOrdersPage::totalsFollowAddUpdateAndDeleteOfLines_data()
{
    // The order (quantity 2) gets, one after the other:
    //   item 5: 3 x 14.49 at 27 %, 10 % off: net 434700 - 43470 = 391230 ten-thousandths,
    //           gross 391230 x 1.27 = 496862.1, rounded 496862 (the worked example of the pricing rules);
    //   item 6: 40 x 0.20 at 5 %: net 80000, gross 84000;
    //   item 7: 1 x 12.50 at 27 %, 15 % off: net 125000 - 18750 = 106250, gross 134937.5.
    // The gross total rounds its running sum after each line, halves to even:
    //   three lines: 496862 + 84000 + 134937.5 = 715799.5 -> 715800; net 577480;
    //   item 6 becomes 55 x 0.25: net 137500, gross 144375;
    //     496862 + 144375 + 134937.5 = 776174.5 -> 776174; net 634980;
    //   item 5 deleted: 144375 + 134937.5 = 279312.5 -> 279312; net 243750.
    // Each total is then doubled for the order quantity.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("firstLine");
    QTest::addColumn<QStringList>("threeLines");
    QTest::addColumn<QStringList>("updated");
    QTest::addColumn<QStringList>("deleted");
    QTest::newRow("en_US") << usLocale() << QStringList{u"USD 78.246"_s, u"USD 99.3724"_s}
                           << QStringList{u"USD 115.496"_s, u"USD 143.16"_s}
                           << QStringList{u"USD 126.996"_s, u"USD 155.2348"_s}
                           << QStringList{u"USD 48.75"_s, u"USD 55.8624"_s};
    // The same figures with a decimal comma.
    QTest::newRow("hu_HU") << huLocale() << QStringList{u"USD 78,246"_s, u"USD 99,3724"_s}
                           << QStringList{u"USD 115,496"_s, u"USD 143,16"_s}
                           << QStringList{u"USD 126,996"_s, u"USD 155,2348"_s}
                           << QStringList{u"USD 48,75"_s, u"USD 55,8624"_s};
}

void TestOrdersPage::totalsFollowAddUpdateAndDeleteOfLines()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, firstLine);
    QFETCH(QStringList, threeLines);
    QFETCH(QStringList, updated);
    QFETCH(QStringList, deleted);
    // Set before makePage so the catalogue texts, the typed numbers and the shown totals all use
    // this locale.
    QLocale::setDefault(locale);
    const QDateTime taken(QDate(2024, 5, 6), QTime(9, 0));
    // Quantity 2, which doubles every total; added directly because addOrder always uses quantity
    // 1.
    const qint32 id =
        m_orders->DatabaseAddOrder({m_anna, 2, taken, taken.addDays(7), taken.addDays(14), u"Cash"_s, false, {}});
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    QCOMPARE(totalsShown(), (QStringList{u"USD 0"_s, u"USD 0"_s}));

    enterLine({5, 3, 14.49, 27, 10});
    // This button adds the entered line to the selected order.
    QTest::mouseClick(page.ToolButton12, Qt::LeftButton);
    QCOMPARE(totalsShown(), firstLine);

    enterLine({6, 40, 0.2, 5, 0});
    QTest::mouseClick(page.ToolButton12, Qt::LeftButton);
    enterLine({7, 1, 12.5, 27, 15});
    QTest::mouseClick(page.ToolButton12, Qt::LeftButton);
    QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), 3);
    QCOMPARE(totalsShown(), threeLines);
    // After adding, no line is selected, so the next add is not taken as an update.
    QCOMPARE(page.ListViewOrderDetails->selectedRow(), -1);

    // Update: the print line gets 55 sheets at 0.25.
    clickLine(6);
    page.SpinEditCustomersOrderDetailsQuantity->setValue(55);
    page.EditOrderDetailsItemPrice->setText(FormatFloatGeneral(0.25, locale));
    // This button updates the selected line, here the print line, to 55 at 0.25.
    QTest::mouseClick(page.ToolButton8, Qt::LeftButton);
    QCOMPARE(m_dialogs->noticeTexts().last(), u"Successfully updated order detail: Print 10x15."_s);
    QCOMPARE(totalsShown(), updated);
    QCOMPARE(page.ListViewOrderDetails->text(page.ListViewOrderDetails->selectedRow(), OrderDetailsType), u"6"_s);

    // Delete: the totals follow at once.
    clickLine(5);
    m_boxes->setNextAnswer(MessageButton::Yes);
    page.MenuItemOrdersDetailsDelete->trigger();
    // Three boxes in order: listAll's question, the delete question answered Yes, and the
    // information notice.
    QCOMPARE(m_boxes->texts(), (QStringList{u"Really list all orders?"_s, u"Really delete order item: Album 13x18?"_s,
                                            u"Successfully deleted order item: Album 13x18"_s}));
    QCOMPARE(totalsShown(), deleted);
    // Storage and list both drop to the two lines left.
    QCOMPARE(storedLines(id).size(), 2);
    QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), 2);
    QVERIFY(m_dialogs->errorTexts().isEmpty());
}

void TestOrdersPage::itemAlreadyInTheOrderAddsToItsQuantity_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<int>("added");
    QTest::addColumn<qint64>("quantity"); // of the line afterwards, which had 2
    QTest::addColumn<QString>("error");
    // Yes adds the entered 3 to the stored 2, giving 5.
    QTest::newRow("Yes") << MessageButton::Yes << 3 << qint64(5) << QString();
    // Cancel stores nothing, so the line keeps 2.
    QTest::newRow("Cancel") << MessageButton::Cancel << 3 << qint64(2) << QString();
    // 999999 plus the stored 2 is 1000001, past the largest quantity of 1000000, so nothing
    // changes and an error is shown.
    QTest::newRow("Yes, beyond the largest quantity")
        << MessageButton::Yes << 999999 << qint64(2)
        << u"The order item's quantity would be 1000001, more than the largest quantity of 1000000.\r\n"
           "Nothing was stored."_s;
}

void TestOrdersPage::itemAlreadyInTheOrderAddsToItsQuantity()
{
    QFETCH(MessageButton, answer);
    QFETCH(int, added);
    QFETCH(qint64, quantity);
    QFETCH(QString, error);
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    // The existing line: 2 at 11.5, 27 % VAT, no discount.
    m_orders->DatabaseAddOrderDetail(id, {5, u"Album 13x18"_s, u"piece"_s, 2, Money::fromDouble(11.5), 27, 0, {}});
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    // The same item again but with another price, VAT and discount.
    enterLine({5, added, 14.49, 5, 20});
    m_boxes->setNextAnswer(answer);
    QTest::mouseClick(page.ToolButton12, Qt::LeftButton);
    QCOMPARE(m_boxes->lastText(),
             u"Order item already on the list.\r\nDo you want to increment the item's quantity by the specified "
             "amount?"_s);
    QCOMPARE(m_boxes->requests().last().kind, MessageKind::Warning);
    const QList<OrderLineFields> stored = storedLines(id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().quantity, quantity);
    // Adding to the quantity keeps the line's own price, VAT and discount rather than the entered
    // ones.
    QCOMPARE(stored.first().price, Money::fromDouble(11.5));
    QCOMPARE(stored.first().vatPercent, 27.0);
    QCOMPARE(stored.first().discountPercent, std::optional<double>(0));
    // The list shows the stored quantity, changed or not.
    QCOMPARE(page.ListViewOrderDetails->text(0, OrderDetailsQuantity), QString::number(quantity));
    QCOMPARE(m_dialogs->errorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
}

void TestOrdersPage::lineInput_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("error"); // empty: stored
    QTest::addColumn<double>("storedDiscount");

    // Each row types a price and discount in the row's locale; an empty error text means the line
    // must be stored.
    QTest::newRow("empty discount, stored as 0") << usLocale() << u"14.49"_s << QString() << 1 << QString() << 0.0;
    QTest::newRow("blank discount, stored as 0") << huLocale() << u"14,49"_s << u"  "_s << 1 << QString() << 0.0;
    QTest::newRow("discount in the locale") << huLocale() << u"14,49"_s << u"12,5"_s << 1 << QString() << 12.5;
    // A comma is refused where the locale uses a decimal point, and the reverse in the next row.
    QTest::newRow("comma under a decimal point")
        << usLocale() << u"14,49"_s << QString() << 1 << u"'14,49' is not a valid floating point value"_s << 0.0;
    QTest::newRow("point under a decimal comma")
        << huLocale() << u"14.49"_s << QString() << 1 << u"'14.49' is not a valid floating point value"_s << 0.0;
    // The discount holds the letter O, not a zero.
    QTest::newRow("a discount that is no number")
        << usLocale() << u"14.49"_s << u"1O"_s << 1 << u"'1O' is not a valid floating point value"_s << 0.0;
    QTest::newRow("a price beyond money")
        << usLocale() << u"1e16"_s << QString() << 1 << u"The amount is out of the range of money values."_s << 0.0;
    // The price alone is accepted, but a quantity of 1000000 pushes the order totals past the
    // money range, and nothing is stored.
    QTest::newRow("totals beyond money")
        << usLocale() << u"900000000000"_s << QString() << 1000000
        << u"The order's totals would be out of the range of money values; nothing was stored."_s << 0.0;
}

void TestOrdersPage::lineInput()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(int, quantity);
    QFETCH(QString, error);
    QFETCH(double, storedDiscount);
    // Set before makePage so the page reads the typed texts in this locale.
    QLocale::setDefault(locale);
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    // Choosing the item fills its price and VAT; the price is then overwritten with the row's text
    // and the VAT stays at the item's 27.
    clickItem(5);
    page.SpinEditCustomersOrderDetailsQuantity->setValue(quantity);
    page.EditOrderDetailsItemPrice->setText(price);
    page.EditOrderDetailDiscount->setText(discount);
    QTest::mouseClick(page.ToolButton12, Qt::LeftButton);
    const QList<OrderLineFields> stored = storedLines(id);
    // On a refusal: one error dialog, no stored line, and no row in the lines list.
    if (!error.isEmpty()) {
        QCOMPARE(m_dialogs->errorTexts(), QStringList{error});
        QVERIFY(stored.isEmpty());
        QCOMPARE(page.ListViewOrderDetails->model()->rowCount(), 0);
        return;
    }
    QVERIFY(m_dialogs->errorTexts().isEmpty());
    QCOMPARE(stored.size(), 1);
    // Each accepted row's price text is 14.49 in its own locale.
    QCOMPARE(stored.first().price, Money::fromDouble(14.49));
    QCOMPARE(stored.first().discountPercent, std::optional<double>(storedDiscount));
    // The description, unit and type come from price list item 5, with the type stored as the text
    // "5".
    QCOMPARE(stored.first().description, u"Album 13x18"_s);
    QCOMPARE(stored.first().unit, u"piece"_s);
    QCOMPARE(stored.first().type, u"5"_s);
}

// Selecting a line selects its own item in the list, also when its name
// differs; another item cannot be given to it by Update.
void TestOrdersPage::lineKeepsItsItemType()
{
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    // The line's description differs from the price list's current name for item 5.
    m_orders->DatabaseAddOrderDetail(id, {5, u"Album (old name)"_s, u"piece"_s, 2, Money::fromDouble(11.5), 27, 0, {}});
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    clickLine(5);
    QCOMPARE(page.ListBoxOrderDetailsItemType->currentRow(), m_catalogue->ItemsIDToIndex(5));
    // The panel shows the line's own price 11.5, not the price list's 14.49.
    QCOMPARE(page.EditOrderDetailsItemPrice->text(), u"11.5"_s);

    // Choosing another item while the line is selected; the update below must refuse it.
    clickItem(7);
    page.EditOrderDetailsItemPrice->setText(u"3"_s);
    page.ComboBoxOrderDetailsVAT->setCurrentText(u"27"_s);
    QTest::mouseClick(page.ToolButton8, Qt::LeftButton);
    QCOMPARE(m_dialogs->errorTexts().size(), 1);
    QVERIFY(m_dialogs->errorTexts().first().startsWith(u"Another item type is selected in the list."_s));
    // The refused update left the stored line as it was.
    QCOMPARE(storedLines(id).first().description, u"Album (old name)"_s);
    QCOMPARE(storedLines(id).first().price, Money::fromDouble(11.5));

    // Selected again, the line shows its own item; updated, it gets the
    // price list's current name and unit.
    page.ListViewOrderDetails->clearSelection();
    clickLine(5);
    QCOMPARE(page.ListBoxOrderDetailsItemType->currentRow(), m_catalogue->ItemsIDToIndex(5));
    page.SpinEditCustomersOrderDetailsQuantity->setValue(4);
    QTest::mouseClick(page.ToolButton8, Qt::LeftButton);
    // The update takes the price list's current name for the line's item.
    QCOMPARE(storedLines(id).first().description, u"Album 13x18"_s);
    QCOMPARE(storedLines(id).first().quantity, 4);
    QCOMPARE(storedLines(id).first().type, u"5"_s);
}

void TestOrdersPage::lineOfAnItemNoLongerInThePriceList()
{
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    // Item 42 is not in the price list, so no list box row stands for it.
    m_orders->DatabaseAddOrderDetail(id, {42, u"Old frame"_s, u"box"_s, 1, Money::fromDouble(9), 27, 0, {}});
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    clickLine(42);
    // No item is selected for this line.
    QCOMPARE(page.ListBoxOrderDetailsItemType->selectedItems().size(), 0);
    page.SpinEditCustomersOrderDetailsQuantity->setValue(3);
    QTest::mouseClick(page.ToolButton8, Qt::LeftButton);
    // The update works without a selected item and keeps the line's own description and unit.
    QVERIFY(m_dialogs->errorTexts().isEmpty());
    QCOMPARE(m_dialogs->noticeTexts(), QStringList{u"Successfully updated order detail: Old frame."_s});
    const OrderLineFields stored = storedLines(id).first();
    QCOMPARE(stored.description, u"Old frame"_s);
    QCOMPARE(stored.unit, u"box"_s);
    QCOMPARE(stored.quantity, 3);
}

void TestOrdersPage::discountIsEmptiedByClearAndDeselection()
{
    const qint32 id = addOrder(m_anna, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    // The stored line has a 10 % discount, which selecting it shows.
    m_orders->DatabaseAddOrderDetail(id, {5, u"Album 13x18"_s, u"piece"_s, 2, Money::fromDouble(11.5), 27, 10, {}});
    OrdersPage &page = makePage();
    listAll();
    clickOrder(id);
    clickLine(5);
    QCOMPARE(page.EditOrderDetailDiscount->text(), u"10"_s);
    // Choosing an item keeps the discount typed for the next line.
    clickItem(6);
    QCOMPARE(page.EditOrderDetailDiscount->text(), u"10"_s);
    // The price and VAT come from item 6 in the price list: 0.2 and 5.
    QCOMPARE(page.EditOrderDetailsItemPrice->text(), u"0.2"_s);
    QCOMPARE(page.ComboBoxOrderDetailsVAT->currentText(), u"5"_s);
    // This button empties the discount and the price and deselects the item.
    QTest::mouseClick(page.ToolButton3, Qt::LeftButton);
    QVERIFY(page.EditOrderDetailDiscount->text().isEmpty());
    QVERIFY(page.EditOrderDetailsItemPrice->text().isEmpty());
    QCOMPARE(page.ListBoxOrderDetailsItemType->selectedItems().size(), 0);

    clickLine(5);
    // Deselecting a line empties the discount it showed.
    page.ListViewOrderDetails->clearSelection();
    QVERIFY(page.EditOrderDetailDiscount->text().isEmpty());

    // The next line added gets no discount unseen.
    enterLine({6, 10, 0.2, 5, 0});
    // enterLine typed "0"; clearing it checks that an empty discount is stored as 0.
    page.EditOrderDetailDiscount->clear();
    QTest::mouseClick(page.ToolButton12, Qt::LeftButton);
    QCOMPARE(storedLines(id).last().discountPercent, std::optional<double>(0));
}

void TestOrdersPage::settingsListsAreCopied()
{
    OrdersPage &page = makePage();
    QCOMPARE(page.ComboBoxOrderPaymentMode->count(), 2);
    // After the lists are copied no payment mode is chosen.
    QCOMPARE(page.ComboBoxOrderPaymentMode->currentIndex(), -1);
    m_settings.setVatList({u"20"_s, u"10"_s});
    m_settings.setPaymentModes({u"Cash"_s, u"Check"_s, u"PayPal"_s});
    // Check is chosen before the copy so the test can see the choice survive it.
    page.ComboBoxOrderPaymentMode->setCurrentIndex(1);
    page.CopySettingsLists();
    QCOMPARE(page.ComboBoxOrderPaymentMode->count(), 3);
    QCOMPARE(page.ComboBoxOrderPaymentMode->itemText(2), u"PayPal"_s);
    // After the copy the same text stays chosen in the longer list.
    QCOMPARE(page.ComboBoxOrderPaymentMode->currentText(), u"Check"_s);
    // The VAT list is replaced, not extended.
    QCOMPARE(page.ComboBoxOrderDetailsVAT->count(), 2);
    QCOMPARE(page.ComboBoxOrderDetailsVAT->itemText(0), u"20"_s);
    // Restores the lists of initTestCase, since init does not reset them and later tests share
    // these settings.
    m_settings.setVatList({u"27"_s, u"5"_s, u"0"_s});
    m_settings.setPaymentModes({u"Cash"_s, u"Check"_s});
}

// The main window hands the customer selected on the Customers page to the
// order panel, and the order panel's "Look up customer" to the Customers page.
void TestOrdersPage::mainWindowWiresTheCustomersPage()
{
    // A whole main window with its own pages on the shared settings; its message boxes reach the
    // same seams, as lastText below shows.
    TFormMain window(m_settings);
    // The window returns its pages as generic pages; the casts rely on these ids giving these page
    // types.
    auto *customers = static_cast<CustomersPage *>(window.page(PageId::Customers));
    auto *orders = static_cast<OrdersPage *>(window.page(PageId::Orders));
    // Loads every customer so Bob has a row to select.
    customers->loadAllCustomers();
    const int bobRow =
        customers->ListViewCustomers->listerModel()->findRow(CustomerListColumn::CustomerID, QString::number(m_bob));
    // Selecting the row hands Bob's id and name to the order panel.
    customers->ListViewCustomers->selectRow(bobRow);
    QCOMPARE(window.selectedCustomerId(), std::optional<qint32>(m_bob));
    QCOMPARE(orders->EditCustomerOrdersCustomerID->text(), QString::number(m_bob));
    QCOMPARE(orders->EditOrdersCustomerName->text(), u"Bob"_s);

    // Clearing the selection empties the panel's customer ID box.
    customers->ListViewCustomers->clearSelection();
    QVERIFY(orders->EditCustomerOrdersCustomerID->text().isEmpty());

    window.showPage(PageId::Orders);
    orders->EditCustomerOrdersCustomerID->setText(QString::number(m_anna));
    // The look-up brings the Customers page forward and selects the customer whose id is typed.
    QTest::mouseClick(orders->ToolButtonOrderLookUpCustomer, Qt::LeftButton);
    QCOMPARE(window.currentPage(), PageId::Customers);
    QCOMPARE(window.selectedCustomerId(), std::optional<qint32>(m_anna));

    window.showPage(PageId::Orders);
    // Text that is no id is reported in a box, and the Orders page stays in front.
    orders->EditCustomerOrdersCustomerID->setText(u"abc"_s);
    QTest::mouseClick(orders->ToolButtonOrderLookUpCustomer, Qt::LeftButton);
    QCOMPARE(m_boxes->lastText(), u"Couldn't find customer with ID: abc"_s);
    QCOMPARE(window.currentPage(), PageId::Orders);
}

// Entry point for the test binary; the moc include after it supplies the meta-object code that the
// Q_OBJECT class in this source needs.
KALVORA_TEST_MAIN(TestOrdersPage)
#include "tst_OrdersPage.moc"
