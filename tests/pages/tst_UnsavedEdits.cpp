/*
 * Drives the real main window to check that unsaved edits in a page's comments box are caught when
 * the user leaves the row, clears, searches, switches pages or quits. The same steps run for every
 * Record kind because view() maps each kind to its page's list, key column, comments box and
 * Clear/Search buttons. Each test opens a page with openFirstRow, appends text with typeAtTheEnd,
 * queues an answer on the scripted message boxes and then moves. pendingQuestions picks the
 * recorded requests that offer Discard. storedComments reads the database directly and compares it
 * with m_original, which init rebuilds before every test row.
 */
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ExpendituresStore.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "money/OrderLinePricing.h"
#include "pages/CustomerListFill.h"
#include "pages/CustomersPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/InvoicesPage.h"
#include "pages/OrdersPage.h"
#include "shell/ListerView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The kinds of record whose boxes a user edits.
enum class Record { Customer, Order, OrderLine, Expenditure, Invoice };
// How the user leaves the row being edited.
enum class Move { Click, DownKey };

// Entries follow the enum's order, so leavingAnEditedRowAsks can index this list with int(record)
// to get the name the question text must contain; reordering either the list or the enum breaks
// that lookup.
const QList<std::pair<Record, const char *>> allRecords{{Record::Customer, "customer"},
                                                        {Record::Order, "order"},
                                                        {Record::OrderLine, "order line"},
                                                        {Record::Expenditure, "expenditure"},
                                                        {Record::Invoice, "invoice"}};

// Compared exactly against the buttons a question offers, so one extra or one missing button fails
// the check.
const MessageButtons threeWay = MessageButton::Update | MessageButton::Discard | MessageButton::Stay;
const MessageButtons newRecordQuestion = MessageButton::Discard | MessageButton::Stay;

// Made the default locale in init, so text typed and shown by the pages does not depend on the
// machine running the test.
QLocale usLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

// Lets these enums be data-table columns that QFETCH can read back.
Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(Move)
Q_DECLARE_METATYPE(MessageButton)

// Changes typed into a page's boxes and neither added nor updated: moving to
// another row or quitting asks whether to update, discard or stay. The real
// main window with its pages, on the real embedded server; the questions are
// answered through the message box double.
class TestUnsavedEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once and creates the database; init refills it and builds a fresh window
    // before every test row; cleanup tears the window down after each row.
    void initTestCase();
    void init();
    void cleanup();

    void leavingAnEditedRowAsks_data();
    void leavingAnEditedRowAsks();
    void typingAValueBackIsNoChange_data();
    void typingAValueBackIsNoChange();
    void detailsOfANewRecordOfferNoUpdate_data();
    void detailsOfANewRecordOfferNoUpdate();
    void failedUpdateStays_data();
    void failedUpdateStays();
    void clearAndSearchDropTheChanges_data();
    void clearAndSearchDropTheChanges();
    void quittingAsks_data();
    void quittingAsks();
    void quittingAsksForEveryPage();
    void switchingPagesKeepsTheChanges();

private:
    // What the user sees of one kind of record.
    struct View {
        PageId page;
        ListerView *list;
        // Column whose text identifies the record; keyOfRow reads it, and the result keys both
        // m_original and storedComments.
        int keyColumn;
        QPlainTextEdit *comments;
        QToolButton *clear;
        // Null for order lines, which is why clearAndSearchDropTheChanges makes no Search row for
        // them.
        QToolButton *search;
    };
    View view(Record record) const;
    // The page in front, everything listed, the first row selected.
    void openFirstRow(Record record);
    void clickRow(ListerView *list, int row);
    void leaveRow(Record record, Move move);
    QString keyOfRow(Record record, int row) const;
    // The comments stored for the record with this key, and as the fixture
    // stored them.
    QString storedComments(Record record, const QString &key);
    QString originalComments(Record record, const QString &key) const;
    void typeAtTheEnd(QWidget *box, const QString &text);
    // The questions about pending changes asked so far.
    QList<MessageRequest> pendingQuestions() const;

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Connection used to fill and read the database directly, not through the pages.
    std::unique_ptr<DatabaseHolder> m_holder;
    // The order that owns both order lines; storedComments uses it to name the details table, and
    // openFirstRow selects its row.
    qint32 m_firstOrder = 0;
    // For each record kind, key text to the comments as init stored them; every check of stored or
    // shown text compares against this.
    QHash<Record, QHash<QString, QString>> m_original;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TFormMain> m_window;
};

void TestUnsavedEdits::initTestCase()
{
    // The embedded server instance must exist before the database can be created on it.
    QVERIFY(EnsureDefaultInstance());
    // The trailing slash matters because the file path on the next line is built by appending the
    // file name straight to the folder.
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"UnsavedEditsDb"_s);
    m_settings.setPaymentModes({u"Cash"_s, u"Check"_s});
    m_settings.setVatList({u"27"_s, u"5"_s});
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, u"UnsavedEditsDb"_s, m_settings.dataFolder() + u"UnsavedEditsDb.mdf"_s, 5);
}

// Two records of every kind, each with comments of its own.
void TestUnsavedEdits::init()
{
    QLocale::setDefault(usLocale());
    // Emptying these tables leaves exactly the two records per kind added below, which
    // openFirstRow's row count of 2 relies on.
    for (const QString &table : {u"Customers"_s, u"Orders"_s, u"Expenditure"_s, u"Invoices"_s})
        ExecuteStatement(*m_holder, {u"DELETE FROM "_s + table});
    // With success notices off, adding or updating shows no extra message box, so the counts of
    // recorded requests stay exact.
    m_settings.setNoticeEnabled(SuccessNoticeKind::Add, false);
    m_settings.setNoticeEnabled(SuccessNoticeKind::Update, false);
    m_original.clear();

    // The stores write straight to the database, so the fixture does not depend on the pages under
    // test.
    CustomersStore customers(m_settings);
    OrdersStore orders(*m_holder);
    ExpendituresStore expenditures(m_settings);
    InvoicesStore invoices(m_settings);
    TCustomerInfo customer;
    customer.Name = u"Anna"_s;
    customer.Comments = u"Prefers prints"_s;
    const qint32 anna = customers.DatabaseAddCustomer(customer);
    customer.Name = u"Bob"_s;
    customer.Comments = u"Pays late"_s;
    const qint32 bob = customers.DatabaseAddCustomer(customer);
    // Keys are the returned IDs as text, the same form keyOfRow reads from the list.
    m_original[Record::Customer] = {{QString::number(anna), u"Prefers prints"_s}, {QString::number(bob), u"Pays late"_s}};

    const QDateTime monday(QDate(2024, 5, 6), QTime(9, 0));
    // Kept because the order lines below are added to this order and later looked up through it.
    m_firstOrder = orders.DatabaseAddOrder({anna, 1, monday, monday.addDays(7), monday.addDays(14), u"Cash"_s, false,
                                            u"Wedding album"_s});
    const qint32 second = orders.DatabaseAddOrder({bob, 2, monday.addDays(1), monday.addDays(8), monday.addDays(15),
                                                   u"Check"_s, false, u"Passport photos"_s});
    m_original[Record::Order] = {{QString::number(m_firstOrder), u"Wedding album"_s},
                                 {QString::number(second), u"Passport photos"_s}};
    orders.DatabaseAddOrderDetail(m_firstOrder, {5, u"Album"_s, u"piece"_s, 1, Money::fromDouble(14.5), 27, 0,
                                                 u"Blue cover"_s});
    orders.DatabaseAddOrderDetail(m_firstOrder, {6, u"Print"_s, u"sheet"_s, 20, Money::fromDouble(0.2), 5, 0,
                                                 u"Glossy"_s});
    // Order lines are keyed by their Type value (5 and 6), not by a generated ID, matching the
    // OrderLine query in storedComments.
    m_original[Record::OrderLine] = {{u"5"_s, u"Blue cover"_s}, {u"6"_s, u"Glossy"_s}};

    const qint32 paper = expenditures.DatabaseAddExpenditure({1, u"Paper"_s, 3, Money::fromDouble(12.5), 27,
                                                              monday, u"A4 matte"_s});
    const qint32 ink = expenditures.DatabaseAddExpenditure({2, u"Ink"_s, 1, Money::fromDouble(40), 27,
                                                            monday.addDays(1), u"Black"_s});
    m_original[Record::Expenditure] = {{QString::number(paper), u"A4 matte"_s}, {QString::number(ink), u"Black"_s}};

    const qint32 firstInvoice = invoices.DatabaseAddNormalInvoice(m_firstOrder, monday);
    const qint32 secondInvoice = invoices.DatabaseAddNormalInvoice(second, monday.addDays(1));
    invoices.DatabaseUpdateInvoiceComments(firstInvoice, u"Paid in cash"_s);
    invoices.DatabaseUpdateInvoiceComments(secondInvoice, u"Sent by post"_s);
    m_original[Record::Invoice] = {{QString::number(firstInvoice), u"Paid in cash"_s},
                                   {QString::number(secondInvoice), u"Sent by post"_s}};

    // The doubles are made before the window, so any box or dialog the window shows is handled by
    // them.
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_window = std::make_unique<TFormMain>(m_settings);
    m_window->show();
    // Clicks and key presses only reach a window that is actually exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestUnsavedEdits::cleanup()
{
    // Guarded because init may fail before the doubles exist; any dialog no test expected fails
    // the row here.
    if (m_dialogs)
        QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(u", "_s)));
    m_window.reset();
    m_dialogs.reset();
    m_boxes.reset();
}

// The static_casts rely on each PageId belonging to that page class; Order and OrderLine share the
// Orders page and differ only in list, key column and buttons.
TestUnsavedEdits::View TestUnsavedEdits::view(Record record) const
{
    switch (record) {
    case Record::Customer: {
        auto *page = static_cast<CustomersPage *>(m_window->page(PageId::Customers));
        return {PageId::Customers, page->ListViewCustomers, CustomerListColumn::CustomerID,
                page->MemoCustomerComments, page->ToolButtonCustomersClear, page->ToolButtonCustomersSearch};
    }
    case Record::Order: {
        auto *page = static_cast<OrdersPage *>(m_window->page(PageId::Orders));
        return {PageId::Orders,
                page->ListViewOrders,
                OrdersID,
                page->MemoCustomersOrdersComments,
                page->ToolButtonOrdersClear,
                page->ToolButtonOrdersSearch};
    }
    case Record::OrderLine: {
        auto *page = static_cast<OrdersPage *>(m_window->page(PageId::Orders));
        return {PageId::Orders, page->ListViewOrderDetails, OrderDetailsType, page->MemoCustomerOrderDetailsComments,
                page->ToolButton3, nullptr};
    }
    case Record::Expenditure: {
        auto *page = static_cast<ExpenditurePage *>(m_window->page(PageId::Expenditure));
        return {PageId::Expenditure,          page->ListViewExpenditures,   ExpendituresID,
                page->MemoExpenditureComments, page->ButtonExpenditureClear, page->ButtonExpenditureSearch};
    }
    case Record::Invoice: {
        auto *page = static_cast<InvoicesPage *>(m_window->page(PageId::Invoices));
        return {PageId::Invoices,         page->ListViewInvoices,       InvoicesNumber,
                page->MemoInvoiceComments, page->ToolButtonInvoiceClear, page->ToolButtonInvoiceSearch};
    }
    }
    // Every enum value returns above, so control never reaches this point.
    Q_UNREACHABLE();
}

// Scrolling first puts the cell inside the viewport, so its visualRect centre is a real click
// point on column 0.
void TestUnsavedEdits::clickRow(ListerView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void TestUnsavedEdits::openFirstRow(Record record)
{
    const View shown = view(record);
    // Clicking the page button is how a user brings the page to the front; the check confirms it
    // actually switched.
    QTest::mouseClick(m_window->pageButton(shown.page), Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), shown.page);
    switch (record) {
    case Record::Customer: {
        auto *page = static_cast<CustomersPage *>(m_window->page(PageId::Customers));
        // Starting from checked makes the Space press below uncheck the box, which lists all
        // customers after the queued Yes answers the confirmation.
        page->setDisplayOnlyMatching(true);
        m_boxes->setNextAnswer(MessageButton::Yes); // "Are you sure you want to list all customers?"
        page->CheckBoxCustomersDisplayOnlyMatching->setFocus();
        QTest::keyClick(page->CheckBoxCustomersDisplayOnlyMatching, Qt::Key_Space);
        break;
    }
    case Record::Order:
    case Record::OrderLine: {
        auto *page = static_cast<OrdersPage *>(m_window->page(PageId::Orders));
        // The filter is set to all orders first; Yes is queued for any confirmation the refresh
        // asks for.
        page->ComboBoxOrdersFilterBy->setCurrentIndex(int(OrdersFilterBy::AllOrders));
        m_boxes->setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(page->ButtonOrdersRefresh, Qt::LeftButton);
        if (record == Record::OrderLine) {
            // Order lines appear only after their order is selected; its row is found by key
            // because the listing order is not assumed.
            clickRow(page->ListViewOrders,
                     page->ListViewOrders->listerModel()->findRow(OrdersID, QString::number(m_firstOrder)));
        }
        break;
    }
    case Record::Expenditure: {
        auto *page = static_cast<ExpenditurePage *>(m_window->page(PageId::Expenditure));
        page->ComboBoxExpenditureFilterBy->setCurrentIndex(ExpenditurePage::AllExpenditures);
        m_boxes->setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(page->ButtonExpenditureRefresh, Qt::LeftButton);
        break;
    }
    case Record::Invoice: {
        auto *page = static_cast<InvoicesPage *>(m_window->page(PageId::Invoices));
        page->ComboBoxInvoicesFilterBy->setCurrentIndex(InvoicesPage::AllInvoices);
        m_boxes->setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(page->ButtonInvoicesFilterDisplay, Qt::LeftButton);
        break;
    }
    }
    // Both fixture records must be listed, or rows 0 and 1 would not be the two records the tests
    // compare.
    QCOMPARE(shown.list->listerModel()->rowCount(), 2);
    clickRow(shown.list, 0);
    QCOMPARE(shown.list->selectedRow(), 0);
    // Confirms the box starts with the fixture text, so any later difference comes from the test's
    // own typing.
    QCOMPARE(shown.comments->toPlainText(), originalComments(record, keyOfRow(record, 0)));
    // Forgets the requests made during setup, so pendingQuestions sees only what the test body
    // triggers.
    m_boxes->clear();
}

void TestUnsavedEdits::leaveRow(Record record, Move move)
{
    // Both moves aim at row 1: Click selects it directly, and Down moves there from row 0.
    ListerView *list = view(record).list;
    if (move == Move::Click) {
        clickRow(list, 1);
        return;
    }
    // The list needs focus, or the Down key would go to the comments box that was just typed into.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
}

QString TestUnsavedEdits::keyOfRow(Record record, int row) const
{
    const View shown = view(record);
    // Reads the text the list shows, not the database value.
    return shown.list->text(row, shown.keyColumn);
}

QString TestUnsavedEdits::storedComments(Record record, const QString &key)
{
    // Most keys are integer IDs; a key that is not a number becomes 0 through toInt.
    QString statement;
    Parameter parameter = Parameter::integer(u"Key"_s, key.toInt());
    switch (record) {
    case Record::Customer:
        statement = u"SELECT Comments FROM Customers WHERE CustomerID = :Key"_s;
        break;
    case Record::Order:
        statement = u"SELECT Comments FROM Orders WHERE OrderID = :Key"_s;
        break;
    case Record::OrderLine:
        // Each order has its own details table, e.g. order 12 gives "OrderDetails12"; Type is
        // matched as text, so the parameter is replaced with a wide string.
        statement = u"SELECT Comments FROM \"OrderDetails"_s + QString::number(m_firstOrder) + u"\" WHERE Type = :Key"_s;
        parameter = Parameter::wideString(u"Key"_s, key);
        break;
    case Record::Expenditure:
        statement = u"SELECT Comments FROM Expenditure WHERE ItemNo = :Key"_s;
        break;
    case Record::Invoice:
        statement = u"SELECT Comments FROM Invoices WHERE Number = :Key"_s;
        break;
    }
    QueryResult result = OpenQuery(*m_holder, {statement}, {parameter});
    // A missing row yields a marker no real comment equals, so the comparison fails with a
    // readable value.
    if (result.rowCount() != 1)
        return u"(not stored)"_s;
    result.first();
    return result.field(u"Comments"_s).asText();
}

QString TestUnsavedEdits::originalComments(Record record, const QString &key) const
{
    // Unknown keys give a marker text, so a wrong key shows up as a plain mismatch.
    return m_original.value(record).value(key, u"(unknown key)"_s);
}

// Moves the cursor to the end so text is appended, e.g. "Blue cover" becomes "Blue cover, ask
// again"; other widget kinds take keys at their current cursor.
void TestUnsavedEdits::typeAtTheEnd(QWidget *box, const QString &text)
{
    box->setFocus();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        memo->moveCursor(QTextCursor::End);
    else if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->end(false);
    QTest::keyClicks(box, text);
}

QList<MessageRequest> TestUnsavedEdits::pendingQuestions() const
{
    QList<MessageRequest> questions;
    // Both question sets defined above include Discard, so this keeps questions about pending
    // changes and skips Yes confirmations.
    for (const MessageRequest &request : m_boxes->requests()) {
        if (request.buttons.testFlag(MessageButton::Discard))
            questions.append(request);
    }
    return questions;
}

// ---- Leaving a row ----

void TestUnsavedEdits::leavingAnEditedRowAsks_data()
{
    // Five kinds by two moves by three answers give thirty rows.
    QTest::addColumn<Record>("record");
    QTest::addColumn<Move>("move");
    QTest::addColumn<MessageButton>("answer");
    for (const auto &[record, name] : allRecords) {
        for (const auto &[move, moveName] : {std::pair{Move::Click, "click"}, std::pair{Move::DownKey, "Down"}}) {
            for (const auto &[answer, answerName] :
                 {std::pair{MessageButton::Update, "Update"}, std::pair{MessageButton::Discard, "Discard"},
                  std::pair{MessageButton::Stay, "Stay"}}) {
                QTest::addRow("%s, %s, %s", name, moveName, answerName) << record << move << answer;
            }
        }
    }
}

void TestUnsavedEdits::leavingAnEditedRowAsks()
{
    QFETCH(Record, record);
    QFETCH(Move, move);
    QFETCH(MessageButton, answer);
    openFirstRow(record);
    // A failed QCOMPARE inside openFirstRow returns only from that helper, so the test must stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    const View shown = view(record);
    const QString edited = keyOfRow(record, 0);
    const QString other = keyOfRow(record, 1);
    // For the customer fixture this is "Prefers prints, ask again".
    const QString typed = originalComments(record, edited) + u", ask again"_s;
    typeAtTheEnd(shown.comments, u", ask again"_s);

    // The answer must be queued before the move, because the question is asked during the click or
    // key press.
    m_boxes->setNextAnswer(answer);
    leaveRow(record, move);

    const QList<MessageRequest> questions = pendingQuestions();
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.first().buttons, threeWay);
    // The question must name the kind of record, e.g. "order line" for Record::OrderLine.
    QVERIFY2(questions.first().text.contains(QLatin1String(allRecords.at(int(record)).second)),
             qPrintable(questions.first().text));
    switch (answer) {
    case MessageButton::Update:
        // Update stores the typed text and then lets the selection move to row 1.
        QCOMPARE(storedComments(record, edited), typed);
        QCOMPARE(shown.list->selectedRow(), 1);
        QCOMPARE(shown.comments->toPlainText(), originalComments(record, other));
        // The list shows what was stored.
        QCOMPARE(keyOfRow(record, 0), edited);
        break;
    case MessageButton::Discard:
        // Discard stores nothing but still lets the move go ahead.
        QCOMPARE(storedComments(record, edited), originalComments(record, edited));
        QCOMPARE(shown.list->selectedRow(), 1);
        QCOMPARE(shown.comments->toPlainText(), originalComments(record, other));
        break;
    // Stay is the only other answer: nothing is stored and both the selection and the current
    // index stay on row 0 with the typed text kept.
    default:
        QCOMPARE(storedComments(record, edited), originalComments(record, edited));
        QCOMPARE(shown.list->selectedRow(), 0);
        QCOMPARE(shown.list->currentIndex().row(), 0);
        QCOMPARE(shown.comments->toPlainText(), typed);
        break;
    }
    // Whatever the answer, the record being moved to is never changed.
    QCOMPARE(storedComments(record, other), originalComments(record, other));

    // What the answer left is no pending change: the next move asks nothing.
    if (answer != MessageButton::Stay) {
        // Going back to row 0 after Update or Discard must ask nothing, since what the box shows
        // now matches what is stored.
        m_boxes->clear();
        clickRow(shown.list, 0);
        QCOMPARE(shown.list->selectedRow(), 0);
        QVERIFY(pendingQuestions().isEmpty());
    }
}

void TestUnsavedEdits::typingAValueBackIsNoChange_data()
{
    QTest::addColumn<Record>("record");
    for (const auto &[record, name] : allRecords)
        QTest::newRow(name) << record;
}

void TestUnsavedEdits::typingAValueBackIsNoChange()
{
    QFETCH(Record, record);
    openFirstRow(record);
    if (QTest::currentTestFailed())
        return;
    const View shown = view(record);
    // Typing two characters and deleting both restores the original text, so a change is judged by
    // content, not by keystrokes.
    typeAtTheEnd(shown.comments, u"xy"_s);
    QTest::keyClick(shown.comments, Qt::Key_Backspace);
    QTest::keyClick(shown.comments, Qt::Key_Backspace);
    QCOMPARE(shown.comments->toPlainText(), originalComments(record, keyOfRow(record, 0)));

    leaveRow(record, Move::DownKey);
    QVERIFY(pendingQuestions().isEmpty());
    QCOMPARE(shown.list->selectedRow(), 1);
    // close returns true only when nothing blocks it, and no question may be asked.
    QVERIFY(m_window->close());
    QVERIFY(pendingQuestions().isEmpty());
}

// After Clear the boxes describe a record not yet added: there is nothing to
// update, so only Discard and Stay are offered.
void TestUnsavedEdits::detailsOfANewRecordOfferNoUpdate_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<MessageButton>("answer");
    for (const auto &[record, name] : allRecords) {
        QTest::addRow("%s, Discard", name) << record << MessageButton::Discard;
        QTest::addRow("%s, Stay", name) << record << MessageButton::Stay;
    }
}

void TestUnsavedEdits::detailsOfANewRecordOfferNoUpdate()
{
    QFETCH(Record, record);
    QFETCH(MessageButton, answer);
    openFirstRow(record);
    if (QTest::currentTestFailed())
        return;
    const View shown = view(record);
    // Clear must empty the comments box, so the typed text describes only the new record.
    QTest::mouseClick(shown.clear, Qt::LeftButton);
    QVERIFY(shown.comments->toPlainText().isEmpty());
    typeAtTheEnd(shown.comments, u"Not added yet"_s);
    // The selection left on the list is not the record being typed.
    const int selectedBefore = shown.list->selectedRow();

    m_boxes->setNextAnswer(answer);
    clickRow(shown.list, 1);

    const QList<MessageRequest> questions = pendingQuestions();
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.first().buttons, newRecordQuestion);
    if (answer == MessageButton::Stay) {
        QCOMPARE(shown.list->selectedRow(), selectedBefore);
        QCOMPARE(shown.comments->toPlainText(), u"Not added yet"_s);
    } else {
        QCOMPARE(shown.list->selectedRow(), 1);
        QCOMPARE(shown.comments->toPlainText(), originalComments(record, keyOfRow(record, 1)));
    }
    // Neither answer may store anything, because a record not yet added has nothing to update.
    for (int row = 0; row < 2; ++row)
        QCOMPARE(storedComments(record, keyOfRow(record, row)), originalComments(record, keyOfRow(record, row)));
}

// An Update that fails (its own checks refuse it) stays on the row, with the
// boxes as typed.
void TestUnsavedEdits::failedUpdateStays_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("idBox");
    QTest::addColumn<QString>("idText");
    // Each row makes the Update fail through a different ID box: a non-numeric customer ID, or an
    // order or expenditure ID with no record behind it.
    QTest::newRow("customer ID not a number") << Record::Customer << u"EditCustomerID"_s << u"12x"_s;
    QTest::newRow("order that does not exist") << Record::Order << u"EditCustomerOrderID"_s << u"9999"_s;
    QTest::newRow("expenditure that does not exist") << Record::Expenditure << u"EditExpenditureID"_s << u"9999"_s;
}

void TestUnsavedEdits::failedUpdateStays()
{
    QFETCH(Record, record);
    QFETCH(QString, idBox);
    QFETCH(QString, idText);
    openFirstRow(record);
    if (QTest::currentTestFailed())
        return;
    const View shown = view(record);
    const QString edited = keyOfRow(record, 0);
    // The ID box is found by object name, so the data row's name must match the widget exactly.
    auto *id = m_window->page(shown.page)->findChild<QLineEdit *>(idBox);
    QVERIFY(id);
    id->setFocus();
    // Selecting all first makes the typed text replace the ID instead of extending it.
    id->selectAll();
    QTest::keyClicks(id, idText);
    typeAtTheEnd(shown.comments, u" and more"_s);

    m_boxes->setNextAnswer(MessageButton::Update);
    clickRow(shown.list, 1);

    QCOMPARE(pendingQuestions().size(), 1);
    // The Update said why it stored nothing, in a message box or the error dialog.
    QCOMPARE(m_boxes->requests().size() + m_dialogs->errorTexts().size(), 2);
    QCOMPARE(shown.list->selectedRow(), 0);
    QCOMPARE(id->text(), idText);
    // Both the bad ID and the comments are kept as typed.
    QCOMPARE(shown.comments->toPlainText(), originalComments(record, edited) + u" and more"_s);
    QCOMPARE(storedComments(record, edited), originalComments(record, edited));
}

// Clear and a new search reset what counts as a change.
void TestUnsavedEdits::clearAndSearchDropTheChanges_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<bool>("search");
    for (const auto &[record, name] : allRecords) {
        QTest::addRow("%s, Clear", name) << record << false;
        // Order lines have no Search button, so only Clear is tested for them.
        if (record != Record::OrderLine)
            QTest::addRow("%s, Search", name) << record << true;
    }
}

void TestUnsavedEdits::clearAndSearchDropTheChanges()
{
    QFETCH(Record, record);
    QFETCH(bool, search);
    openFirstRow(record);
    if (QTest::currentTestFailed())
        return;
    const View shown = view(record);
    typeAtTheEnd(shown.comments, u"!"_s);
    QTest::mouseClick(search ? shown.search : shown.clear, Qt::LeftButton);
    // The search's own requests are forgotten, so only questions asked afterwards count.
    m_boxes->clear();

    // A search that finds nothing empties the list; otherwise another row
    // is chosen.
    if (shown.list->listerModel()->rowCount() > 1) {
        clickRow(shown.list, 1);
        QCOMPARE(shown.list->selectedRow(), 1);
    }
    QVERIFY(pendingQuestions().isEmpty());
    QVERIFY(m_window->close());
    QVERIFY(pendingQuestions().isEmpty());
}

// ---- Quitting ----

void TestUnsavedEdits::quittingAsks_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<MessageButton>("answer");
    for (const auto &[record, name] : allRecords) {
        // Five kinds by three answers give fifteen rows.
        QTest::addRow("%s, Update", name) << record << MessageButton::Update;
        QTest::addRow("%s, Discard", name) << record << MessageButton::Discard;
        QTest::addRow("%s, Stay", name) << record << MessageButton::Stay;
    }
}

void TestUnsavedEdits::quittingAsks()
{
    QFETCH(Record, record);
    QFETCH(MessageButton, answer);
    openFirstRow(record);
    if (QTest::currentTestFailed())
        return;
    const View shown = view(record);
    const QString edited = keyOfRow(record, 0);
    typeAtTheEnd(shown.comments, u" (quitting)"_s);
    // Another page in front: quitting brings the page that asks to the front.
    QTest::mouseClick(m_window->pageButton(PageId::Reporting), Qt::LeftButton);

    m_boxes->setNextAnswer(answer);
    // Quitting through the menu action, not by closing the window directly.
    m_window->Exit1->trigger();

    QCOMPARE(pendingQuestions().size(), 1);
    QCOMPARE(pendingQuestions().first().buttons, threeWay);
    QCOMPARE(m_window->currentPage(), shown.page);
    // The window closes after Update or Discard and stays visible only after Stay.
    QCOMPARE(m_window->isVisible(), answer == MessageButton::Stay);
    const QString typed = originalComments(record, edited) + u" (quitting)"_s;
    QCOMPARE(storedComments(record, edited), answer == MessageButton::Update ? typed : originalComments(record, edited));
    if (answer == MessageButton::Stay) {
        QCOMPARE(shown.comments->toPlainText(), typed);
        QCOMPARE(shown.list->selectedRow(), 0);
    }
}

void TestUnsavedEdits::quittingAsksForEveryPage()
{
    openFirstRow(Record::Customer);
    if (QTest::currentTestFailed())
        return;
    typeAtTheEnd(view(Record::Customer).comments, u" (1)"_s);
    openFirstRow(Record::OrderLine);
    if (QTest::currentTestFailed())
        return;
    typeAtTheEnd(view(Record::OrderLine).comments, u" (2)"_s);
    openFirstRow(Record::Expenditure);
    if (QTest::currentTestFailed())
        return;
    typeAtTheEnd(view(Record::Expenditure).comments, u" (3)"_s);
    const QString customer = keyOfRow(Record::Customer, 0);
    const QString line = keyOfRow(Record::OrderLine, 0);
    const QString expenditure = keyOfRow(Record::Expenditure, 0);

    // Answers are used in the order the questions come: the customer is discarded, the order line
    // updated and the expenditure kept.
    m_boxes->setNextAnswer(MessageButton::Discard);
    m_boxes->setNextAnswer(MessageButton::Update);
    m_boxes->setNextAnswer(MessageButton::Stay);
    // close fails because the last answer was Stay.
    QVERIFY(!m_window->close());
    QCOMPARE(pendingQuestions().size(), 3);
    // The page whose question got Stay is left in front.
    QCOMPARE(m_window->currentPage(), PageId::Expenditure);
    // Discard puts the stored text back in the customer box, and nothing changes in the database.
    QCOMPARE(view(Record::Customer).comments->toPlainText(), originalComments(Record::Customer, customer));
    QCOMPARE(storedComments(Record::Customer, customer), originalComments(Record::Customer, customer));
    // The Update before the Stay is still stored even though quitting was refused.
    QCOMPARE(storedComments(Record::OrderLine, line), originalComments(Record::OrderLine, line) + u" (2)"_s);
    QCOMPARE(storedComments(Record::Expenditure, expenditure), originalComments(Record::Expenditure, expenditure));

    // Only what is still pending is asked about again.
    m_boxes->clear();
    // Only the expenditure is still pending, so one question is asked and Update lets the window
    // close.
    m_boxes->setNextAnswer(MessageButton::Update);
    QVERIFY(m_window->close());
    QCOMPARE(pendingQuestions().size(), 1);
    QCOMPARE(storedComments(Record::Expenditure, expenditure),
             originalComments(Record::Expenditure, expenditure) + u" (3)"_s);
}

void TestUnsavedEdits::switchingPagesKeepsTheChanges()
{
    openFirstRow(Record::Order);
    if (QTest::currentTestFailed())
        return;
    const View shown = view(Record::Order);
    typeAtTheEnd(shown.comments, u" kept"_s);
    const QString typed = shown.comments->toPlainText();
    // Going to another page and back is not leaving the row: no question, and the typed text and
    // selection stay as they were.
    QTest::mouseClick(m_window->pageButton(PageId::Customers), Qt::LeftButton);
    QTest::mouseClick(m_window->pageButton(PageId::Orders), Qt::LeftButton);
    QVERIFY(pendingQuestions().isEmpty());
    QCOMPARE(shown.comments->toPlainText(), typed);
    QCOMPARE(shown.list->selectedRow(), 0);
}

KALVORA_TEST_MAIN(TestUnsavedEdits)
#include "tst_UnsavedEdits.moc"
