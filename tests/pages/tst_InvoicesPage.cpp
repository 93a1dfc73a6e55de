/*
 * Drives the Invoices page through its real widgets against a new embedded-server database for
 * each test, covering the filter controls, listing, row selection, search, update, look-ups,
 * storno printing, the progress form and field captions. initTestCase runs once: it fixes a US
 * English locale, makes sure the default server instance exists, and creates the database holder,
 * invoice store and progress form. init then creates a uniquely named database with two customers,
 * one order each and four invoices, and builds the page with a clock fixed at 10:00 on ClockDay;
 * cleanup destroys the page. ScriptedDialogs and ScriptedMessageBoxes collect the texts the page
 * shows and supply answers, so tests click buttons and compare those texts and the list's number
 * column. Page hooks for look-ups and storno printing are replaced by lambdas that record what the
 * page hands them.
 */
#include "NoPageHost.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"
#include "pages/InvoicesPage.h"
#include "shell/ListerView.h"
#include "shell/ProgressWindowForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The day the page's clock shows.
const QDate ClockDay(2024, 5, 15);

// Builds a wall-clock time on ClockDay, so Today(11).addDays(-1) is 11:00 on 14 May 2024 and
// Today(11).addDays(-40) is 11:00 on 5 April 2024.
QDateTime Today(int hour, int minute = 0)
{
    return WallClockDateTime(ClockDay, QTime(hour, minute));
}

} // namespace

// The Invoices page on the real widgets and the embedded server.
class TestInvoicesPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filterChoiceEnablesItsControls_data();
    void filterChoiceEnablesItsControls();
    void displayByIntervalAndType_data();
    void displayByIntervalAndType();
    void listingEverythingAsksFirst();
    void selectingARowFillsTheFields();
    void search_data();
    void search();
    void updateStoresOnlyTheComments();
    void updateRefusals_data();
    void updateRefusals();
    void lookUps_data();
    void lookUps();
    void printStornoHandsOnTheSelectedInvoice();
    void longListShowsProgress();
    void everyFieldHasItsCaption();

private:
    void displayAll();
    int rowOf(qint32 number) const
    {
        // Rows are located by the text of the number column rather than by position, so tests keep
        // working after the list is reloaded or re-sorted.
        return m_page->ListViewInvoices->listerModel()->findRow(InvoicesNumber, QString::number(number));
    }
    // Returns the number column in the current row order, so comparing against a list also checks
    // the order in which the page lists invoices.
    QStringList numbers() const { return m_page->ListViewInvoices->listerModel()->columnTexts(InvoicesNumber); }

    // Built with this computer's name and an empty second value; the data folder and database name
    // are filled in later by initTestCase and init.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    NoPageHost m_host;
    // Fixed at 10:00 on ClockDay, so the "Today" filter and the date pickers start on 15 May 2024,
    // and storno invoice 2 carries exactly the clock's time.
    kalvora::test::FixedClock m_clock{Today(10)};
    // The holder and store live for the whole run, while the page is rebuilt for each test.
    // Because members are destroyed in reverse order, the page goes before the store and holder.
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<InvoicesStore> m_store;
    std::unique_ptr<InvoicesPage> m_page;
    // Database-assigned IDs, filled in again by init for each fresh database.
    qint32 m_anna = 0, m_bob = 0, m_annasOrder = 0, m_bobsOrder = 0;
};

void TestInvoicesPage::initTestCase()
{
    // Pins the locale so date and number texts compare equal to the English strings in the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    // The trailing slash is needed because init appends the database name and ".mdf" directly to
    // this folder.
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    m_store = std::make_unique<InvoicesStore>(m_settings);
    // Creates the global FormProgress that longListShowsProgress inspects after loading.
    CreateFormProgress();
}

// Anna's order: invoice 1 today 09:00 (comments "paid"), its storno 2 today
// 10:00; Bob's order: invoice 3 yesterday, invoice 4 forty days ago.
void TestInvoicesPage::init()
{
    // A new name per test, so no test sees rows added or changed by an earlier one.
    const QString name = ServerTestDatabase::uniqueName(u"InvoicesPageDb"_s);
    m_settings.setDatabaseName(name);
    CreateProgramDatabase(*m_holder, name, m_settings.dataFolder() + name + u".mdf"_s, 5);
    CustomersStore customers(m_settings);
    TCustomerInfo customer;
    customer.Name = u"Anna"_s;
    m_anna = customers.DatabaseAddCustomer(customer);
    customer.Name = u"Bob"_s;
    m_bob = customers.DatabaseAddCustomer(customer);
    OrdersStore orders(*m_holder);
    m_annasOrder = orders.DatabaseAddOrder({m_anna, 1, Today(8), Today(8), Today(8), u"Cash"_s, false, QString()});
    m_bobsOrder = orders.DatabaseAddOrder({m_bob, 1, Today(8), Today(8), Today(8), u"Cash"_s, false, QString()});
    // Invoice numbers 1 to 4 follow the order of these calls, and the tests rely on them.
    m_store->DatabaseAddNormalInvoice(m_annasOrder, Today(9));
    // The first argument is the invoice being reversed, which is why the page later shows 1 as
    // invoice 2's storno invoice number.
    m_store->DatabaseAddStornoInvoice(1, Today(10));
    m_store->DatabaseAddNormalInvoice(m_bobsOrder, Today(11).addDays(-1));
    m_store->DatabaseAddNormalInvoice(m_bobsOrder, Today(11).addDays(-40));
    // The "paid" comment is the text that the search and updateRefusals tests rely on.
    m_store->DatabaseUpdateInvoiceComments(1, u"paid"_s);
    // Enables update notices so updateStoresOnlyTheComments can see the success notice.
    m_settings.setNoticeEnabled(SuccessNoticeKind::Update, true);
    // The page is built only after the data exists, and it reads its time from m_clock.
    m_page = std::make_unique<InvoicesPage>(PageContext{m_settings, m_host, m_clock.source()});
}

void TestInvoicesPage::cleanup()
{
    // Dropping the page here lets the next init build a new one on its own database.
    m_page.reset();
}

void TestInvoicesPage::displayAll()
{
    // Answers Yes to the confirmation that listing all invoices asks for. The scripted boxes end
    // with this function, so the answer applies only to this click.
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Yes);
    m_page->ComboBoxInvoicesFilterBy->setCurrentIndex(InvoicesPage::AllInvoices);
    m_page->ButtonInvoicesFilterDisplay->click();
}

void TestInvoicesPage::filterChoiceEnablesItsControls_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<bool>("type");
    // The interval pickers are enabled only for a specified interval, and the type combo box is
    // disabled only when all invoices are listed.
    QTest::newRow("today") << int(InvoicesPage::Today) << false << true;
    QTest::newRow("this week") << int(InvoicesPage::ThisWeek) << false << true;
    QTest::newRow("this month") << int(InvoicesPage::ThisMonth) << false << true;
    QTest::newRow("specified interval") << int(InvoicesPage::SpecifiedInterval) << true << true;
    QTest::newRow("all invoices") << int(InvoicesPage::AllInvoices) << false << false;
}

void TestInvoicesPage::filterChoiceEnablesItsControls()
{
    QFETCH(int, choice);
    QFETCH(bool, interval);
    QFETCH(bool, type);
    // The page starts on "Specified interval", the pickers on today.
    QCOMPARE(m_page->ComboBoxInvoicesFilterBy->currentText(), u"Specified interval"_s);
    QCOMPARE(m_page->DateTimePickerInvoicesFilterStartDateInterval->date(), ClockDay);
    QCOMPARE(m_page->ComboBoxInvoicesFilterType->currentText(), u"All"_s);

    // The default state is checked first so each row starts from the same page before switching.
    m_page->setFilterBy(choice);
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_page->LabelInvoicesFilterInterval, m_page->DateTimePickerInvoicesFilterStartDateInterval,
             m_page->LabelInvoicesFilterIntervalTo, m_page->DateTimePickerInvoicesFilterEndDateInterval})
        QCOMPARE(control->isEnabled(), interval);
    QCOMPARE(m_page->LabelInvoicesFilterType->isEnabled(), type);
    QCOMPARE(m_page->ComboBoxInvoicesFilterType->isEnabled(), type);
    // filterBy must return the same choice that setFilterBy was given.
    QCOMPARE(m_page->filterBy(), choice);
}

void TestInvoicesPage::displayByIntervalAndType_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("startDaysAgo");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QStringList>("expected");

    // Invoices 1 and 2 are the only ones dated on ClockDay.
    QTest::newRow("today, both types") << int(InvoicesPage::Today) << 0 << u"All"_s
                                       << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("typed storno") << int(InvoicesPage::Today) << 0 << u"Storno"_s << QStringList{u"2"_s};
    // Starting one day back while the end picker stays on today covers 14 to 15 May, which adds
    // Bob's invoice 3.
    QTest::newRow("interval of two days") << int(InvoicesPage::SpecifiedInterval) << 1 << u"All"_s
                                          << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // Starting fifty days back also reaches invoice 4 from forty days ago; "Normal" then drops
    // storno invoice 2.
    QTest::newRow("interval, normal only") << int(InvoicesPage::SpecifiedInterval) << 50 << u"Normal"_s
                                           << QStringList{u"1"_s, u"3"_s, u"4"_s};
}

void TestInvoicesPage::displayByIntervalAndType()
{
    QFETCH(int, choice);
    QFETCH(int, startDaysAgo);
    QFETCH(QString, typeText);
    QFETCH(QStringList, expected);
    m_page->setFilterBy(choice);
    m_page->DateTimePickerInvoicesFilterStartDateInterval->setDate(ClockDay.addDays(-startDaysAgo));
    // The type is chosen by setting the combo box's edit text, not by index.
    m_page->ComboBoxInvoicesFilterType->setEditText(typeText);

    ScriptedDialogs dialogs;
    m_page->ButtonInvoicesFilterDisplay->click();
    // A display must not raise an error dialog; only then are the listed numbers compared.
    QCOMPARE(dialogs.errorTexts(), QStringList{});
    QCOMPARE(numbers(), expected);
}

void TestInvoicesPage::listingEverythingAsksFirst()
{
    m_page->ComboBoxInvoicesFilterBy->setCurrentIndex(InvoicesPage::AllInvoices);
    {
        ScriptedMessageBoxes boxes;
        boxes.setNextAnswer(MessageButton::Cancel);
        m_page->ButtonInvoicesFilterDisplay->click();
        QCOMPARE(boxes.texts(), QStringList{u"Really list all invoices?"_s});
    }
    QCOMPARE(numbers(), QStringList{});
    displayAll();
    QCOMPARE(numbers(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}

void TestInvoicesPage::selectingARowFillsTheFields()
{
    displayAll();
    // Selects the storno invoice so that both its link to invoice 1 and Anna's customer details
    // show in the fields.
    m_page->ListViewInvoices->selectRow(rowOf(2));
    QCOMPARE(m_page->EditInvoiceID->text(), u"2"_s);
    QCOMPARE(m_page->EditInvoiceOrderNumber->text(), QString::number(m_annasOrder));
    QCOMPARE(m_page->EditInvoiceCustomerID->text(), QString::number(m_anna));
    QCOMPARE(m_page->EditInvoiceCustomerName->text(), u"Anna"_s);
    QCOMPARE(m_page->DateTimePickerInvoiceDate->dateTime(), Today(10));
    QCOMPARE(m_page->ComboBoxInvoiceType->currentText(), u"Storno"_s);
    QCOMPARE(m_page->EditInvoiceStornoInvoiceNo->text(), u"1"_s);
    QVERIFY(m_page->ToolButtonInvoiceLookUpCustomer->isEnabled());
    QVERIFY(m_page->ToolButtonInvoiceLookUpOrder->isEnabled());

    // Clearing the selection must empty the fields and disable both look-up buttons.
    m_page->ListViewInvoices->selectionModel()->clear();
    QCOMPARE(m_page->EditInvoiceID->text(), QString());
    QCOMPARE(m_page->ComboBoxInvoiceType->currentText(), QString());
    QVERIFY(!m_page->ToolButtonInvoiceLookUpCustomer->isEnabled());
    QVERIFY(!m_page->ToolButtonInvoiceLookUpOrder->isEnabled());
}

void TestInvoicesPage::search_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");

    // With the selection cleared and every field empty, a search matches all four invoices.
    QTest::newRow("nothing given lists all") << QString() << QString()
                                             << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // Customer ID "2" picks out Bob's invoices 3 and 4.
    QTest::newRow("customer alone") << u"customer"_s << u"2"_s << QStringList{u"3"_s, u"4"_s};
    // Ticking the date check box adds the date picker's day to the search, which here yields both
    // invoices of ClockDay whatever their time.
    QTest::newRow("the date's whole day") << u"date"_s << QString() << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("type") << u"type"_s << u"Storno"_s << QStringList{u"2"_s};
    // "ai" matches part of invoice 1's "paid" comment.
    QTest::newRow("comments") << u"comments"_s << u"ai"_s << QStringList{u"1"_s};
    QTest::newRow("no match") << u"id"_s << u"99"_s << QStringList{};
}

void TestInvoicesPage::search()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    displayAll();
    m_page->ListViewInvoices->selectionModel()->clear();
    // Only the field named by the row is filled; every other field stays empty after the cleared
    // selection.
    if (field == u"customer"_s)
        m_page->EditInvoiceCustomerID->setText(value);
    else if (field == u"date"_s)
        m_page->CheckBoxInvoiceSearchDate->setChecked(true);
    else if (field == u"type"_s)
        m_page->ComboBoxInvoiceType->setEditText(value);
    else if (field == u"comments"_s)
        m_page->MemoInvoiceComments->setPlainText(value);
    else if (field == u"id"_s)
        m_page->EditInvoiceID->setText(value);

    ScriptedMessageBoxes boxes;
    m_page->ToolButtonInvoiceSearch->click();
    QCOMPARE(numbers(), expected);
    // The "no matches" box appears only when the result is empty.
    QCOMPARE(boxes.texts(), expected.isEmpty() ? QStringList{u"No invoice matches found!"_s} : QStringList{});
}

void TestInvoicesPage::updateStoresOnlyTheComments()
{
    displayAll();
    m_page->ListViewInvoices->selectRow(rowOf(3));
    m_page->ComboBoxInvoiceType->setEditText(u"Storno"_s);
    m_page->MemoInvoiceComments->setPlainText(u"sent by post"_s);

    ScriptedDialogs dialogs;
    m_page->ToolButtonInvoiceUpdate->click();

    QCOMPARE(dialogs.noticeTexts(), QStringList{u"Successfully updated invoice number: 3."_s});
    const int row = rowOf(3);
    QCOMPARE(m_page->ListViewInvoices->text(row, InvoicesComments), u"sent by post"_s);
    QCOMPARE(m_page->ListViewInvoices->text(row, InvoicesType), u"Normal"_s);
    // The updated row stays selected after the list is refreshed.
    QCOMPARE(m_page->ListViewInvoices->selectedRow(), row);
    const std::optional<InvoiceRecord> stored = m_store->DatabaseGetInvoice(3);
    QCOMPARE(stored->Comments, u"sent by post"_s);
    QCOMPARE(stored->Type, NormalInvoiceType);
}

void TestInvoicesPage::updateRefusals_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");

    // Without a selection the page stops with a message box; the other two cases fail later, with
    // error dialogs.
    QTest::newRow("no row selected") << false << QString() << u"Please select an invoice first!"_s << QString();
    QTest::newRow("unknown number") << true << u"77"_s << QString()
                                    << u"Couldn't find invoice with number: 77; nothing was updated."_s;
    QTest::newRow("not a number") << true << u"abc"_s << QString() << u"'abc' is not a valid invoice number."_s;
}

void TestInvoicesPage::updateRefusals()
{
    QFETCH(bool, select);
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QString, error);
    displayAll();
    if (select)
        m_page->ListViewInvoices->selectRow(rowOf(1));
    // The ID field is overwritten after selecting invoice 1, so its text, not the selected row,
    // decides which invoice the update targets.
    m_page->EditInvoiceID->setText(id);
    m_page->MemoInvoiceComments->setPlainText(u"changed"_s);

    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    m_page->ToolButtonInvoiceUpdate->click();

    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(dialogs.errorTexts(), error.isEmpty() ? QStringList{} : QStringList{error});
    QCOMPARE(dialogs.noticeTexts(), QStringList{});
    // After every refusal, invoice 1 keeps "paid" both in the list and in the database.
    QCOMPARE(m_page->ListViewInvoices->text(rowOf(1), InvoicesComments), u"paid"_s);
    QCOMPARE(m_store->DatabaseGetInvoice(1)->Comments, u"paid"_s);
}

void TestInvoicesPage::lookUps_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("handedOn");

    // The customer look-up receives the raw text, while the order look-up receives the parsed
    // number. Non-numeric text and customer "0" are refused before any hook is called.
    QTest::newRow("customer") << true << u"2"_s << true << QStringList{} << QStringList{u"2"_s};
    QTest::newRow("customer not a number") << true << u"abc"_s << true
                                           << QStringList{u"Couldn't find customer with ID: abc"_s} << QStringList{};
    QTest::newRow("customer 0") << true << u"0"_s << true << QStringList{u"Couldn't find customer with ID: 0"_s}
                                << QStringList{};
    QTest::newRow("order") << false << u"5"_s << true << QStringList{} << QStringList{u"5"_s};
    // The order hook is called with 5 but returns false, and the page then shows the "couldn't
    // find" message itself.
    QTest::newRow("order not found") << false << u"5"_s << false
                                     << QStringList{u"Couldn't find order with ID: 5"_s} << QStringList{u"5"_s};
    QTest::newRow("order not a number") << false << u"x5"_s << true
                                        << QStringList{u"Couldn't find order with ID: x5"_s} << QStringList{};
}

void TestInvoicesPage::lookUps()
{
    QFETCH(bool, customer);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, handedOn);
    QStringList asked;
    // Replaces both look-up hooks with lambdas that record their argument and return this row's
    // found flag.
    m_page->setCustomerLookUp([&](const QString &idText) {
        asked.append(idText);
        return found;
    });
    m_page->setOrderLookUp([&](qint32 orderId) {
        asked.append(QString::number(orderId));
        return found;
    });
    (customer ? m_page->EditInvoiceCustomerID : m_page->EditInvoiceOrderNumber)->setText(text);
    QToolButton *button = customer ? m_page->ToolButtonInvoiceLookUpCustomer : m_page->ToolButtonInvoiceLookUpOrder;
    // No row is selected here, so typing into the field must be what leaves the button enabled.
    QVERIFY(button->isEnabled());

    ScriptedMessageBoxes boxes;
    button->click();
    QCOMPARE(boxes.texts(), messages);
    QCOMPARE(asked, handedOn);
}

void TestInvoicesPage::printStornoHandsOnTheSelectedInvoice()
{
    QList<qint32> printed;
    // Records every number the page hands to the storno printing hook instead of printing.
    m_page->setStornoPrinting([&](qint32 number) { printed.append(number); });
    {
        ScriptedMessageBoxes boxes;
        // With nothing selected the page shows a message and does not call the hook.
        m_page->ToolButtonInvoicePrint->click();
        QCOMPARE(boxes.texts(), QStringList{u"Please select an invoice first!"_s});
    }
    displayAll();
    m_page->ListViewInvoices->selectRow(rowOf(3));
    m_page->ToolButtonInvoicePrint->click();
    // Only the selected invoice 3 is handed on.
    QCOMPARE(printed, QList<qint32>{3});
}

void TestInvoicesPage::longListShowsProgress()
{
    // 120 more invoices at 12:00 today plus invoices 1 and 2 give the 122 rows expected.
    for (int i = 0; i < 120; ++i)
        m_store->DatabaseAddNormalInvoice(m_bobsOrder, Today(12));
    m_page->setFilterBy(InvoicesPage::Today);
    m_page->ButtonInvoicesFilterDisplay->click();
    QCOMPARE(m_page->ListViewInvoices->listerModel()->rowCount(), 122);
    // The progress form carries the loading caption, which shows it was used, and is hidden again
    // once the list is loaded.
    QVERIFY(FormProgress);
    QCOMPARE(FormProgress->LabelProgressCurrent->text(), u"Loading invoices list..."_s);
    QVERIFY(!FormProgress->isVisible());
}

void TestInvoicesPage::everyFieldHasItsCaption()
{
    // Both type combo boxes are captioned "Type:", so a label matches only when its buddy is also
    // the field itself.
    const QList<QPair<QWidget *, QString>> fields{
        {m_page->ComboBoxInvoicesFilterBy, u"By:"_s},
        {m_page->DateTimePickerInvoicesFilterStartDateInterval, u"Interval:"_s},
        {m_page->DateTimePickerInvoicesFilterEndDateInterval, u"to:"_s},
        {m_page->ComboBoxInvoicesFilterType, u"Type:"_s},
        {m_page->EditInvoiceID, u"ID:"_s},
        {m_page->EditInvoiceOrderNumber, u"Order Number:"_s},
        {m_page->EditInvoiceCustomerID, u"Customer ID:"_s},
        {m_page->EditInvoiceCustomerName, u"Name:"_s},
        {m_page->DateTimePickerInvoiceDate, u"Invoice Date:"_s},
        {m_page->ComboBoxInvoiceType, u"Type:"_s},
        {m_page->EditInvoiceStornoInvoiceNo, u"Storno Invoice No.:"_s},
        {m_page->MemoInvoiceComments, u"Comments:"_s},
    };
    const QList<QLabel *> labels = m_page->findChildren<QLabel *>();
    for (const auto &[field, caption] : fields) {
        const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
            return label->buddy() == field && label->text() == caption;
        });
        // On failure the message names the field whose caption is missing.
        QVERIFY2(labelled, qPrintable(field->objectName()));
    }
    QCOMPARE(m_page->ListViewInvoices->columnCaptions(), InvoicesColumnCaptions());
    // The identifier shows leftmost.
    QCOMPARE(m_page->ListViewInvoices->header()->logicalIndex(0), int(InvoicesNumber));
    // The customer look-up button must carry a non-empty accessible name.
    QVERIFY(!m_page->ToolButtonInvoiceLookUpCustomer->accessibleName().isEmpty());
}

KALVORA_TEST_MAIN(TestInvoicesPage)
#include "tst_InvoicesPage.moc"
