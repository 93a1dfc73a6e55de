/*
 * Exercises the Customers page on its real widgets against a database on the embedded server. The
 * tests cover adding, searching the database or the listed rows, updating, deleting, the selection
 * handed to the Orders page, and the mail and home page buttons. initTestCase creates the
 * CustomersPageDb database once. init empties the Customers table, restores the shared settings
 * and creates fresh scripted message boxes and dialogs before each test. cleanup fails the test on
 * any dialog no test expected, then destroys the page before those seams. Each test builds its
 * page through makePage with a fixed clock and reads the list through the lister model.
 */
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "app/Main.h"
#include "config/MainWindowSettings.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"
#include "db/ui/MultipleCustomerMatch.h"
#include "pages/CustomersPage.h"
#include "shell/ListerView.h"
#include "shell/ProgressWindowForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
namespace Column = CustomerListColumn;

namespace {

// The main window's side of the page: records the pages brought to front.
class RecordingHost : public PageHost {
public:
    // Stands in for the main window: it reports no selected customer or order and records every
    // page it is asked to show, which lookUpCustomer checks.
    virtual ~RecordingHost() = default;
    void showPage(PageId page) override { shown.append(page); }
    std::optional<qint32> selectedCustomerId() const override { return std::nullopt; }
    std::optional<qint32> selectedOrderId() const override { return std::nullopt; }
    QList<PageId> shown;
};

// Customers made here carry a fixed registration date of 29 February 2024, 09:30. That date
// differs from the page's clock, so a test can tell a date kept from the database from one stamped
// by the page.
TCustomerInfo customer(const QString &name, const QString &city = QString())
{
    TCustomerInfo c;
    c.Name = name;
    c.City = city;
    c.RegistrationDate = WallClockDateTime(QDate(2024, 2, 29), QTime(9, 30));
    return c;
}

} // namespace

// The Customers page on its real widgets, with the real embedded server; the
// modal windows are answered through the seams.
class TestCustomersPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void controlsAndListColumns();
    void progressWindowOnlyAboveHundredRows();
    void addThenFindByPartOfTheName();
    void postalCodesAreKeptAsTyped_data();
    void postalCodesAreKeptAsTyped();
    void addRefusesAnEmptyName_data();
    void addRefusesAnEmptyName();
    void addWithTooLongNameShowsTheServersMessage();
    void addKeepsTheShownSearchResults();
    void databaseSearchWithoutCriterion();
    void databaseSearchWithPatternCharacters_data();
    void databaseSearchWithPatternCharacters();
    void updateRewritesTheRowAndKeepsTheRegistrationDate();
    void updateWithInvalidId_data();
    void updateWithInvalidId();
    void updateOfMissingCustomerChangesNothing();
    void deleteAsksAndRemovesTheRow();
    void deleteWithoutSelectionOrAlreadyDeleted();
    void listSearchSelectsTheOnlyMatch();
    void listSearchWithSeveralMatchesOffersTheChoice();
    void listSearchWithoutMatch();
    void reSelectionAfterSort();
    void selectionHandsTheCustomerToTheOrdersPage();
    void clearEmptiesEveryBox();
    void sameAsBillingCopiesAndEmpties();
    void listingAllAsksFirst();
    void emptyListSaysWhyAndHowToListAll();
    void lookUpCustomer_data();
    void lookUpCustomer();
    void writeEmailEncodesTheStudioName();
    void visitHomePage_data();
    void visitHomePage();
    void firstShowListsAllCustomersUnlessOnlyMatching_data();
    void firstShowListsAllCustomersUnlessOnlyMatching();

private:
    CustomersPage &makePage();
    qint32 add(const TCustomerInfo &c) { return m_store->DatabaseAddCustomer(c); }
    TCustomerInfo stored(qint32 id);
    void listAll();
    QStringList listed(int column = Column::Name) const;
    int rowOf(qint32 id) const;
    void clickRow(int row);
    QString selectedName() const;

    // Shared by every test and by the page. A test that changes a notice setting is undone in
    // init, and the change also reaches an existing page.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<CustomersStore> m_store;
    RecordingHost m_host;
    // Handed to each page through PageContext, so customers added on the page get 2024-05-15
    // 10:20:30 as their registration date.
    kalvora::test::FixedClock m_clock{WallClockDateTime(QDate(2024, 5, 15), QTime(10, 20, 30))};
    std::unique_ptr<CustomersPage> m_page;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestCustomersPage::initTestCase()
{
    // A failure here stops the whole run, since no test can work without the server instance.
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"CustomersPageDb"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    // Created once for the run; init only empties the Customers table, so tests use the ids that
    // add returns rather than fixed numbers.
    CreateProgramDatabase(*m_holder, u"CustomersPageDb"_s, m_settings.dataFolder() + u"CustomersPageDb.mdf"_s, 5);
    m_store = std::make_unique<CustomersStore>(m_settings);
}

void TestCustomersPage::init()
{
    // Every test starts from the same default locale, whatever an earlier test set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ExecuteStatement(*m_holder, {u"DELETE FROM Customers"_s});
    // Notices go back on here, because some tests switch them off through the shared settings.
    m_settings.setNoticeEnabled(SuccessNoticeKind::Add, true);
    m_settings.setNoticeEnabled(SuccessNoticeKind::Update, true);
    m_host.shown.clear();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    // Fresh seams, so queued answers, recorded texts and expectations never carry over from one
    // test to the next.
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestCustomersPage::cleanup()
{
    // The failure message lists the unexpected dialogs by name.
    if (m_dialogs)
        QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(u", "_s)));
    // The page goes first, while the seams it may still call are alive.
    m_page.reset();
    m_dialogs.reset();
    m_boxes.reset();
}

CustomersPage &TestCustomersPage::makePage()
{
    // Replacing m_page destroys any page an earlier call made.
    m_page = std::make_unique<CustomersPage>(PageContext{m_settings, m_host, m_clock.source()});
    m_page->resize(1000, 700);
    m_page->show();
    // QVERIFY returns from the function it is in, which must return void; the lambda gives it one,
    // so makePage can still return a reference.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_page.get())); }();
    return *m_page;
}

// A missing id leaves the default TCustomerInfo, so its Name is empty; the delete test relies on
// that.
TCustomerInfo TestCustomersPage::stored(qint32 id)
{
    TCustomerInfo c;
    m_store->DatabaseGetCustomer(id, c);
    return c;
}

void TestCustomersPage::listAll()
{
    // Calls the page directly, bypassing the check box and the question it asks before listing
    // everyone.
    m_page->loadAllCustomers();
}

QStringList TestCustomersPage::listed(int column) const
{
    // Texts of one column in the order the rows are shown, so it also reflects sorting.
    return m_page->ListViewCustomers->listerModel()->columnTexts(column);
}

int TestCustomersPage::rowOf(qint32 id) const
{
    // Finds the row by the text of the CustomerID column, wherever sorting has moved it.
    return m_page->ListViewCustomers->listerModel()->findRow(Column::CustomerID, QString::number(id));
}

void TestCustomersPage::clickRow(int row)
{
    ListerView *list = m_page->ListViewCustomers;
    // Scrolling first keeps the cell's rectangle inside the viewport. The real mouse click then
    // runs the same selection path as a user's.
    const QModelIndex index = list->model()->index(row, Column::Name);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

QString TestCustomersPage::selectedName() const
{
    // Gives an empty string when no row is selected.
    const int row = m_page->ListViewCustomers->selectedRow();
    return row < 0 ? QString() : m_page->ListViewCustomers->text(row, Column::Name);
}

void TestCustomersPage::controlsAndListColumns()
{
    CustomersPage &page = makePage();
    QCOMPARE(page.objectName(), u"GroupBoxCustomers"_s);
    QCOMPARE(page.ListViewCustomers->columnCaptions(),
             (QStringList{u"Name"_s, u"ID"_s, u"Company Name"_s, u"Contact Name"_s, u"Address"_s, u"City"_s,
                          u"Postal Code"_s, u"State"_s, u"Ship Address"_s, u"Ship City"_s, u"Ship Postal Code"_s,
                          u"Ship State"_s, u"Telephone"_s, u"Mobile"_s, u"Fax"_s, u"E-mail"_s, u"Home Page"_s,
                          u"VAT Number"_s, u"EU VAT Number"_s, u"Registration Date"_s, u"Comments"_s}));
    // The "+ " before a caption marks the column the list is sorted on; after a click on Name it
    // moves there.
    QCOMPARE(page.ListViewCustomers->model()->headerData(1, Qt::Horizontal).toString(), u"+ ID"_s);
    // The model keeps ID as column 1, but the header shows it first on screen.
    QCOMPARE(page.ListViewCustomers->header()->logicalIndexAt(1), 1);
    QCOMPARE(page.ListViewCustomers->header()->visualIndex(1), 0);
    QVERIFY(page.ListViewCustomers->header()->font().bold());
    QVERIFY(!page.EditCustomerName->font().bold());
    QVERIFY(page.GroupBoxCustomerData->font().bold());
    // Only matching customers are shown until the user unticks this, so a new page lists nobody.
    QVERIFY(page.CheckBoxCustomersDisplayOnlyMatching->isChecked());
    QVERIFY(page.EditCustomerRegistrationDate->isReadOnly());
    // Delete stays disabled until a row is selected.
    QVERIFY(!page.DeleteCustomer->isEnabled());
    QCOMPARE(page.ToolButtonCustomersSearch->toolTip(),
             u"Search the database for customers matching the entered details."_s);
    // Tab goes down the billing column, then down the shipping column.
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    const QList<QWidget *> tabbing{page.EditCustomerFax, page.EditCustomerAddress, page.EditCustomerCity,
                                   page.EditCustomerPostalCode, page.EditCustomerState,
                                   page.CheckBoxCustomerShipAddressSameAsBilling, page.EditCustomerShipAddress};
    // From Fax, each Tab must land on the next widget of the chain, ending in the shipping
    // address.
    tabbing.first()->setFocus();
    for (qsizetype i = 1; i < tabbing.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tabbing.at(i));
    }

    // Every line edit in the data group must have a label whose buddy it is; a failure names the
    // edit.
    for (QLineEdit *edit : page.GroupBoxCustomerData->findChildren<QLineEdit *>()) {
        const auto labels = page.findChildren<QLabel *>();
        QVERIFY2(std::any_of(labels.begin(), labels.end(), [edit](QLabel *l) { return l->buddy() == edit; }),
                 qPrintable(edit->objectName()));
    }
}

void TestCustomersPage::progressWindowOnlyAboveHundredRows()
{
    CustomersPage &page = makePage();
    for (int i = 0; i < 100; ++i)
        add(customer(u"Customer "_s + QString::number(i)));
    // FormProgress may remain from an earlier test, so its maximum is set to -1 as a marker that
    // loading 100 rows must not overwrite.
    if (FormProgress)
        FormProgress->ProgressBar->setMaximum(-1);
    listAll();
    QCOMPARE(page.ListViewCustomers->model()->rowCount(), 100);
    // Either no progress window exists or the marker is untouched: exactly 100 rows load without
    // one.
    QVERIFY(!FormProgress || FormProgress->ProgressBar->maximum() == -1);

    add(customer(u"Customer 100"_s));
    listAll();
    QCOMPARE(page.ListViewCustomers->model()->rowCount(), 101);
    QVERIFY(FormProgress);
    // At 101 rows the window is used: maximum and value both reach 101, and it is hidden again
    // once loading ends.
    QCOMPARE(FormProgress->ProgressBar->maximum(), 101);
    QCOMPARE(FormProgress->ProgressBar->value(), 101);
    QCOMPARE(FormProgress->LabelProgressCurrent->text(), u"Loading customer list..."_s);
    QVERIFY(!FormProgress->isVisible());
}

void TestCustomersPage::addThenFindByPartOfTheName()
{
    // Added straight to the store before the page exists; the page shows nothing until a search.
    add(customer(u"Anna Kovács"_s, u"Győr"_s));
    add(customer(u"Bob"_s));
    CustomersPage &page = makePage();
    QSignalSpy handedOver(&page, &CustomersPage::customerHandedToOrders);

    page.EditCustomerName->setText(u"Joanna Smith"_s);
    page.EditCustomerCity->setText(u"Pécs"_s);
    page.EditCustomerPostalCode->setText(u"7621"_s);
    QTest::mouseClick(page.ToolButtonCustomersAdd, Qt::LeftButton);

    // The success notice names the customer just added.
    QCOMPARE(m_dialogs->noticeTexts(), QStringList{u"Successfully added new customer: Joanna Smith."_s});
    // The list was empty in only-matching mode, so after adding it shows just the new customer.
    QCOMPARE(listed(), QStringList{u"Joanna Smith"_s});
    const qint32 id = listed(Column::CustomerID).first().toInt();
    QCOMPARE(stored(id).City, u"Pécs"_s);
    QCOMPARE(stored(id).PostalCode, u"7621"_s);
    // The registration date comes from the page's fixed clock, not from the date the customer
    // helper sets.
    QCOMPARE(stored(id).RegistrationDate, m_clock.now());
    // The page remembers the last selected customer as id text, used again when it reselects after
    // a sort.
    QCOMPARE(page.PreviousCurrentUserID, QString::number(id));
    QCOMPARE(page.selectedCustomerId(), std::optional<qint32>(id));
    QCOMPARE(page.EditCustomerID->text(), QString::number(id));
    QVERIFY(!page.EditCustomerRegistrationDate->text().isEmpty());
    QCOMPARE(handedOver.size(), 1);
    // The signal carries the id and the name, in that order.
    QCOMPARE(handedOver.first(), (QList<QVariant>{id, u"Joanna Smith"_s}));

    // In the database: only the matches are shown, none selected.
    QTest::mouseClick(page.ToolButtonCustomersClear, Qt::LeftButton);
    // A database search for "ANN" lists Anna Kovács and Joanna Smith regardless of case, but
    // selects neither.
    page.EditCustomerName->setText(u"ANN"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{u"Anna Kovács"_s, u"Joanna Smith"_s}));
    QCOMPARE(page.selectedCustomerId(), std::nullopt);

    // In the list: all customers listed, then the list searched.
    m_boxes->setNextAnswer(MessageButton::Yes);
    page.CheckBoxCustomersDisplayOnlyMatching->click();
    QCOMPARE(listed().size(), 3);
    // In list mode the search selects the match among all rows instead of filtering them, here for
    // a lower case part of the name.
    page.EditCustomerName->setText(u"joann"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QCOMPARE(selectedName(), u"Joanna Smith"_s);
    QCOMPARE(m_boxes->texts(), QStringList{u"Are you sure you want to list all customers?"_s});
}

void TestCustomersPage::postalCodesAreKeptAsTyped_data()
{
    QTest::addColumn<QString>("billing");
    QTest::addColumn<QString>("shipping");
    QTest::addColumn<QString>("billingCriterion");
    QTest::addColumn<QString>("shippingCriterion");
    QTest::addColumn<bool>("searchTheDatabase");
    QTest::newRow("British, database") << u"BS1 4RN"_s << u"SW1A 1AA"_s << u"bs1 4"_s << u"1A 1"_s << true;
    QTest::newRow("German, database") << u"01067"_s << u"01069"_s << u"0106"_s << u"01069"_s << true;
    QTest::newRow("British, list") << u"BS1 4RN"_s << u"SW1A 1AA"_s << u"bs1 4"_s << u"1A 1"_s << false;
    QTest::newRow("German, list") << u"01067"_s << u"01069"_s << u"0106"_s << u"01069"_s << false;
}

// Typed into the boxes, added, listed, found and read back exactly: a
// postal code is text, with its letters, blanks and leading zeros.
void TestCustomersPage::postalCodesAreKeptAsTyped()
{
    QFETCH(QString, billing);
    QFETCH(QString, shipping);
    QFETCH(QString, billingCriterion);
    QFETCH(QString, shippingCriterion);
    QFETCH(bool, searchTheDatabase);
    // A neighbour whose codes hold the same digits as whole numbers.
    TCustomerInfo neighbour = customer(u"Neighbour"_s);
    // Were codes compared as numbers, "01067" and 1067 would be equal, and the criterion "0106"
    // would find this neighbour too.
    neighbour.PostalCode = u"1067"_s;
    neighbour.ShipPostalCode = u"1069"_s;
    add(neighbour);
    CustomersPage &page = makePage();
    // The row's flag picks the database search (box ticked) or the search of the listed rows
    // (unticked).
    page.setDisplayOnlyMatching(searchTheDatabase);

    // Typed key by key, as a user would, so anything the boxes do on each key runs.
    QTest::keyClicks(page.EditCustomerName, u"Ada Lovelace"_s);
    QTest::keyClicks(page.EditCustomerPostalCode, billing);
    QTest::keyClicks(page.EditCustomerShipPostalCode, shipping);
    QTest::mouseClick(page.ToolButtonCustomersAdd, Qt::LeftButton);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));

    // value_or(0) makes a missing selection fail the check below instead of throwing.
    const qint32 id = page.selectedCustomerId().value_or(0);
    QVERIFY(id > 0);
    QCOMPARE(stored(id).PostalCode, billing);
    QCOMPARE(stored(id).ShipPostalCode, shipping);
    const QStringList cells = page.ListViewCustomers->listerModel()->row(rowOf(id));
    QCOMPARE(cells.at(Column::PostalCode), billing);
    QCOMPARE(cells.at(Column::ShipPostalCode), shipping);

    // A list search only looks at the rows shown, so everyone is listed first.
    if (!searchTheDatabase)
        listAll();
    for (QLineEdit *box : {page.EditCustomerPostalCode, page.EditCustomerShipPostalCode}) {
        QTest::mouseClick(page.ToolButtonCustomersClear, Qt::LeftButton);
        // The criteria are parts of the codes in another case: "bs1 4" must find "BS1 4RN" and "1A
        // 1" must find "SW1A 1AA".
        QTest::keyClicks(box, box == page.EditCustomerPostalCode ? billingCriterion : shippingCriterion);
        QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
        if (searchTheDatabase)
            QCOMPARE(listed(), QStringList{u"Ada Lovelace"_s});
        // A database search lists the match without selecting it; a list search selects it.
        QCOMPARE(selectedName(), searchTheDatabase ? QString() : u"Ada Lovelace"_s);
    }
    // Selecting the row gives the boxes the codes back as they were typed.
    clickRow(rowOf(id));
    QCOMPARE(page.EditCustomerPostalCode->text(), billing);
    QCOMPARE(page.EditCustomerShipPostalCode->text(), shipping);
}

void TestCustomersPage::addRefusesAnEmptyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << u"   "_s;
    // A name of only blanks, a tab, a control character and a carriage return counts as empty too.
    QTest::newRow("tab and control characters") << u"\t \u0001\r"_s;
}

void TestCustomersPage::addRefusesAnEmptyName()
{
    QFETCH(QString, name);
    CustomersPage &page = makePage();
    page.EditCustomerName->setText(name);
    page.EditCustomerCity->setText(u"Pécs"_s);
    QTest::mouseClick(page.ToolButtonCustomersAdd, Qt::LeftButton);
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"Please fill in at least the \"name\" field!"_s});
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
    // Nothing reaches the table, and the other boxes keep what was typed.
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers"_s}).rowCount(), 0);
    QCOMPARE(page.EditCustomerCity->text(), u"Pécs"_s);
}

void TestCustomersPage::addWithTooLongNameShowsTheServersMessage()
{
    add(customer(u"Listed"_s));
    CustomersPage &page = makePage();
    listAll();
    // The server refuses this name, and its own message is shown as the error.
    page.EditCustomerName->setText(QString(256, u'x'));
    QTest::mouseClick(page.ToolButtonCustomersAdd, Qt::LeftButton);
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"String or binary data would be truncated."_s});
    // This error dialog shows its check box, unlike the missing-customer error checked later.
    QCOMPARE(m_dialogs->errorCheckBoxShown(), QList<bool>{true});
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
    // A refused add leaves the table, the list and the typed name as they were.
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers"_s}).rowCount(), 1);
    QCOMPARE(listed(), QStringList{u"Listed"_s});
    QCOMPARE(page.EditCustomerName->text().size(), 256);
}

void TestCustomersPage::addKeepsTheShownSearchResults()
{
    add(customer(u"Anna"_s));
    add(customer(u"Dana"_s));
    add(customer(u"Bob"_s));
    CustomersPage &page = makePage();
    // Switched off after the page exists, which shows the page reads the setting when it adds.
    m_settings.setNoticeEnabled(SuccessNoticeKind::Add, false);
    page.EditCustomerName->setText(u"an"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{u"Anna"_s, u"Dana"_s}));

    page.EditCustomerName->setText(u"Zoe"_s);
    QTest::mouseClick(page.ToolButtonCustomersAdd, Qt::LeftButton);
    // The new customer joins the shown results even though "Zoe" does not contain "an", and it is
    // selected.
    QCOMPARE(listed(), (QStringList{u"Anna"_s, u"Dana"_s, u"Zoe"_s}));
    QCOMPARE(selectedName(), u"Zoe"_s);
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
}

void TestCustomersPage::databaseSearchWithoutCriterion()
{
    add(customer(u"Anna"_s));
    CustomersPage &page = makePage();
    // The comment box alone does not count as a search criterion.
    page.MemoCustomerComments->setPlainText(u"only a comment"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{u"Please fill in at least one field!"_s});
    QCOMPARE(m_boxes->requests().first().kind, MessageKind::Error);
    // After the refusal the list stays empty.
    QVERIFY(listed().isEmpty());
}

void TestCustomersPage::databaseSearchWithPatternCharacters_data()
{
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QStringList>("names");
    // "%" and "_" act as pattern characters: "5%" finds names with a 5 followed by anything, and
    // "o_b" matches the quote in O'Brien. "[x" and "o'b" are matched as plain text, and statement
    // text matches nobody.
    QTest::newRow("percent") << u"5%"_s << QStringList{u"Studio 54"_s, u"50% Off"_s};
    QTest::newRow("underscore") << u"o_b"_s << QStringList{u"O'Brien"_s};
    QTest::newRow("open bracket") << u"[x"_s << QStringList{u"[x] Design"_s};
    QTest::newRow("quote") << u"o'b"_s << QStringList{u"O'Brien"_s};
    QTest::newRow("statement text") << u"'; DELETE FROM Customers --"_s << QStringList{};
}

void TestCustomersPage::databaseSearchWithPatternCharacters()
{
    QFETCH(QString, criterion);
    QFETCH(QStringList, names);
    for (const QString &name : {u"Studio 54"_s, u"50% Off"_s, u"O'Brien"_s, u"[x] Design"_s})
        add(customer(name));
    CustomersPage &page = makePage();
    page.EditCustomerName->setText(criterion);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QCOMPARE(listed(), names);
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(m_dialogs->errorTexts().isEmpty());
    // All four customers are still in the table afterwards.
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers"_s}).rowCount(), 4);
}

void TestCustomersPage::updateRewritesTheRowAndKeepsTheRegistrationDate()
{
    add(customer(u"Other"_s));
    const qint32 id = add(customer(u"Before"_s, u"Győr"_s));
    CustomersPage &page = makePage();
    listAll();
    clickRow(rowOf(id));
    // The date text shown after selecting, compared later with the rewritten row.
    const QString registration = page.EditCustomerRegistrationDate->text();
    QVERIFY(!registration.isEmpty());

    page.EditCustomerName->setText(u"After"_s);
    page.EditCustomerAddress->setText(u"Fő utca 1."_s);
    page.EditCustomerPostalCode->setText(u"12a"_s);
    page.EditCustomerTelephone->setText(u"+36 1 234"_s);
    page.MemoCustomerComments->setPlainText(u"two\nlines"_s);
    QTest::mouseClick(page.ToolButtonCustomersUpdate, Qt::LeftButton);

    QCOMPARE(m_dialogs->noticeTexts(), QStringList{u"Successfully updated customer information for: After."_s});
    const TCustomerInfo after = stored(id);
    QCOMPARE(after.Name, u"After"_s);
    QCOMPARE(after.Address, u"Fő utca 1."_s);
    // The city was not edited, so it keeps its stored value.
    QCOMPARE(after.City, u"Győr"_s);
    QCOMPARE(after.PostalCode, u"12a"_s);
    QCOMPARE(after.Comments, u"two\nlines"_s);
    // The update keeps the original registration date rather than stamping the clock's time.
    QCOMPARE(after.RegistrationDate, customer(QString()).RegistrationDate);

    const int row = rowOf(id);
    const QStringList cells = page.ListViewCustomers->listerModel()->row(row);
    QCOMPARE(cells.at(Column::Name), u"After"_s);
    QCOMPARE(cells.at(Column::PostalCode), u"12a"_s);
    QCOMPARE(cells.at(Column::Telephone), u"+36 1 234"_s);
    // The row is rewritten in place: it keeps the registration text and its position after Other,
    // and stays selected.
    QCOMPARE(cells.at(Column::RegistrationDate), registration);
    QCOMPARE(page.ListViewCustomers->selectedRow(), row);
    QCOMPARE(listed(), (QStringList{u"Other"_s, u"After"_s}));
}

void TestCustomersPage::updateWithInvalidId_data()
{
    QTest::addColumn<QString>("idText");
    QTest::newRow("letters") << u"12x"_s;
    QTest::newRow("empty, nothing selected") << QString();
}

void TestCustomersPage::updateWithInvalidId()
{
    QFETCH(QString, idText);
    const qint32 id = add(customer(u"Kept"_s));
    CustomersPage &page = makePage();
    // The ID box is set directly with no row selected; text that is not a number is refused before
    // the database is touched.
    page.EditCustomerID->setText(idText);
    page.EditCustomerName->setText(u"Changed"_s);
    QTest::mouseClick(page.ToolButtonCustomersUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{u"Customer ID: \""_s + idText + u"\" is not valid!"_s});
    // The refusal offers only Cancel.
    QCOMPARE(m_boxes->requests().first().buttons, MessageButtons(MessageButton::Cancel));
    QCOMPARE(stored(id).Name, u"Kept"_s);
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
}

void TestCustomersPage::updateOfMissingCustomerChangesNothing()
{
    const qint32 kept = add(customer(u"Kept"_s));
    const qint32 goneMeanwhile = add(customer(u"Gone"_s));
    CustomersPage &page = makePage();
    listAll();

    // An id 1000 above an existing one belongs to nobody, so the update finds no customer.
    page.EditCustomerID->setText(QString::number(kept + 1000));
    page.EditCustomerName->setText(u"Nobody"_s);
    QTest::mouseClick(page.ToolButtonCustomersUpdate, Qt::LeftButton);
    QCOMPARE(m_dialogs->errorTexts(),
             QStringList{u"Couldn't find customer with ID: "_s + QString::number(kept + 1000)
                         + u". Nothing was updated."_s});
    // The missing-customer error shows no check box.
    QCOMPARE(m_dialogs->errorCheckBoxShown(), QList<bool>{false});

    // Deleted by another copy of the program while it was listed here.
    clickRow(rowOf(goneMeanwhile));
    // A separate store deletes the row behind the page's back.
    CustomersStore(m_settings).DatabaseDeleteCustomer(goneMeanwhile);
    page.EditCustomerName->setText(u"Renamed"_s);
    QTest::mouseClick(page.ToolButtonCustomersUpdate, Qt::LeftButton);
    QCOMPARE(m_dialogs->errorTexts().size(), 2);
    QVERIFY(m_dialogs->noticeTexts().isEmpty());
    // A failed update keeps the stale row in the list; only a delete removes it, as the delete
    // test shows.
    QCOMPARE(listed(), (QStringList{u"Kept"_s, u"Gone"_s}));
    QCOMPARE(stored(kept).Name, u"Kept"_s);
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers"_s}).rowCount(), 1);
}

void TestCustomersPage::deleteAsksAndRemovesTheRow()
{
    const qint32 kept = add(customer(u"Kept"_s));
    const qint32 gone = add(customer(u"Gone"_s));
    CustomersPage &page = makePage();
    listAll();
    // The spy is attached before the row is selected, so only the delete can emit it.
    QSignalSpy withdrawn(&page, &CustomersPage::customerWithdrawnFromOrders);
    clickRow(rowOf(gone));
    QVERIFY(page.DeleteCustomer->isEnabled());

    // The Delete key asks first; No leaves both the database and the list alone.
    m_boxes->setNextAnswer(MessageButton::No);
    QTest::keyClick(page.ListViewCustomers, Qt::Key_Delete);
    QCOMPARE(m_boxes->texts(), QStringList{u"Really delete customer: Gone?"_s});
    QCOMPARE(m_boxes->requests().last().buttons, MessageButton::Yes | MessageButton::No);
    QCOMPARE(stored(gone).Name, u"Gone"_s);
    QCOMPARE(listed().size(), 2);

    m_boxes->setNextAnswer(MessageButton::Yes);
    // The action goes through the same path as the key, this time answered Yes.
    page.DeleteCustomer->trigger();
    QCOMPARE(m_boxes->texts().last(), u"Successfully deleted customer: Gone"_s);
    QCOMPARE(m_boxes->requests().last().kind, MessageKind::Information);
    // The deleted customer reads back with an empty name.
    QCOMPARE(stored(gone).Name, QString());
    QCOMPARE(stored(kept).Name, u"Kept"_s);
    QCOMPARE(listed(), QStringList{u"Kept"_s});
    // After deleting, the boxes are emptied, the customer is withdrawn from Orders once, and
    // Delete is disabled again.
    QCOMPARE(page.EditCustomerName->text(), QString());
    QCOMPARE(withdrawn.size(), 1);
    QVERIFY(!page.DeleteCustomer->isEnabled());
}

void TestCustomersPage::deleteWithoutSelectionOrAlreadyDeleted()
{
    const qint32 kept = add(customer(u"Kept"_s));
    const qint32 gone = add(customer(u"Gone"_s));
    CustomersPage &page = makePage();
    listAll();

    // With focus on the list but nothing selected, Delete only asks for a selection and deletes
    // nothing.
    page.ListViewCustomers->setFocus();
    QTest::keyClick(page.ListViewCustomers, Qt::Key_Delete);
    QCOMPARE(m_boxes->texts(), QStringList{u"Please select the customer to delete!"_s});
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers"_s}).rowCount(), 2);

    clickRow(rowOf(gone));
    // Deleted elsewhere while still selected here: the page's delete finds no row, reports it and
    // drops the stale row.
    CustomersStore(m_settings).DatabaseDeleteCustomer(gone);
    m_boxes->setNextAnswer(MessageButton::Yes);
    QTest::keyClick(page.ListViewCustomers, Qt::Key_Delete);
    QCOMPARE(m_dialogs->errorTexts(),
             QStringList{u"Couldn't find customer with ID: "_s + QString::number(gone)
                         + u". It was deleted meanwhile; its row is removed from the list."_s});
    QCOMPARE(listed(), QStringList{u"Kept"_s});
    QCOMPARE(stored(kept).Name, u"Kept"_s);
}

void TestCustomersPage::listSearchSelectsTheOnlyMatch()
{
    add(customer(u"Bob"_s, u"Pécs"_s));
    const qint32 joanna = add(customer(u"Joanna"_s, u"Győr"_s));
    add(customer(u"Anna"_s, u"Pécs"_s));
    CustomersPage &page = makePage();
    page.setDisplayOnlyMatching(false);
    listAll();

    // Every filled box must match: Anna contains "ann" but is in Pécs, so Joanna in Győr is the
    // only match for "GYŐ".
    page.EditCustomerName->setText(u"ann"_s);
    page.EditCustomerCity->setText(u"GYŐ"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QCOMPARE(page.selectedCustomerId(), std::optional<qint32>(joanna));
    // Selecting the match loads the stored city back into the box, in its stored case.
    QCOMPARE(page.EditCustomerCity->text(), u"Győr"_s);
    QVERIFY(m_boxes->texts().isEmpty());
    // A list search selects; it does not filter the rows.
    QCOMPARE(listed().size(), 3);
}

void TestCustomersPage::listSearchWithSeveralMatchesOffersTheChoice()
{
    add(customer(u"Bob"_s));
    add(customer(u"Joanna"_s, u"Győr"_s));
    const qint32 anna = add(customer(u"Anna"_s, u"Pécs"_s));
    CustomersPage &page = makePage();
    page.setDisplayOnlyMatching(false);
    listAll();

    QStringList offered;
    bool okEnabledBeforeChoice = true;
    // Runs when the choice dialog opens. It records the offered names and whether OK starts
    // enabled, picks row 1 (Anna) and confirms.
    m_dialogs->expect<TFormMultipleCustomerMatch>([&](TFormMultipleCustomerMatch &dialog) {
        offered = dialog.ListViewCustomers->listerModel()->columnTexts(0);
        okEnabledBeforeChoice = dialog.ButtonOK->isEnabled();
        dialog.ListViewCustomers->selectRow(1);
        QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        return dialog.result();
    });
    TCustomerInfo byName;
    byName.Name = u"ANN"_s;
    // SearchCustomer returns false when several rows matched, even though the user then chose one.
    QVERIFY(!page.SearchCustomer(byName));
    // The offered rows follow the list order and leave out Bob, who does not contain "ann".
    QCOMPARE(offered, (QStringList{u"Joanna"_s, u"Anna"_s}));
    QVERIFY(!okEnabledBeforeChoice);
    QCOMPARE(page.selectedCustomerId(), std::optional<qint32>(anna));

    // Cancel changes nothing; with all boxes empty every row matches.
    QString idCaption;
    // Filled in by the second dialog, for the ID column's caption and on-screen position.
    int idPosition = -1;
    int resultAfterEsc = 0;
    // Escape closes the dialog with ResultCancel.
    m_dialogs->expect<TFormMultipleCustomerMatch>([&](TFormMultipleCustomerMatch &dialog) {
        offered = dialog.ListViewCustomers->listerModel()->columnTexts(0);
        idCaption = dialog.ListViewCustomers->model()->headerData(1, Qt::Horizontal).toString();
        idPosition = dialog.ListViewCustomers->header()->visualIndex(1);
        dialog.ListViewCustomers->selectRow(0);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        resultAfterEsc = dialog.ModlResult;
        return dialog.result();
    });
    // With every box empty, each listed customer matches, so all three are offered.
    QVERIFY(!page.SearchCustomer(TCustomerInfo{}));
    QCOMPARE(offered, (QStringList{u"Bob"_s, u"Joanna"_s, u"Anna"_s}));
    // The dialog's ID column has no "+ " sort mark but is still shown first.
    QCOMPARE(idCaption, u"ID"_s);
    QCOMPARE(idPosition, 0);
    QCOMPARE(resultAfterEsc, TFormMultipleCustomerMatch::ResultCancel);
    // Cancelling keeps the earlier selection.
    QCOMPARE(page.selectedCustomerId(), std::optional<qint32>(anna));
    // Both queued dialog handlers were used.
    QCOMPARE(m_dialogs->pending(), 0);
}

void TestCustomersPage::listSearchWithoutMatch()
{
    // With nothing listed, a list search ends silently.
    CustomersPage &page = makePage();
    page.setDisplayOnlyMatching(false);
    page.EditCustomerName->setText(u"Zelda"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    QVERIFY(m_boxes->texts().isEmpty()); // an empty list: nothing happens

    add(customer(u"Anna"_s));
    listAll();
    page.EditCustomerName->setText(u"Zelda"_s);
    QTest::mouseClick(page.ToolButtonCustomersSearch, Qt::LeftButton);
    // With rows listed but none matching, the user is told and nothing is selected.
    QCOMPARE(m_boxes->texts(), QStringList{u"No match found."_s});
    QCOMPARE(page.selectedCustomerId(), std::nullopt);
}

void TestCustomersPage::reSelectionAfterSort()
{
    const qint32 cecil = add(customer(u"Cecil"_s));
    // Lower case "anna" shows that sorting ignores case: it comes before Bob and Cecil.
    const qint32 anna = add(customer(u"anna"_s));
    add(customer(u"Bob"_s));
    CustomersPage &page = makePage();
    listAll();
    clickRow(rowOf(anna));
    QCOMPARE(page.PreviousCurrentUserID, QString::number(anna));

    QHeaderView *header = page.ListViewCustomers->header();
    // A real click on the Name header sorts ascending, and the selected row follows its customer.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(Column::Name) + 5, header->height() / 2));
    QCOMPARE(listed(), (QStringList{u"anna"_s, u"Bob"_s, u"Cecil"_s}));
    QCOMPARE(page.ListViewCustomers->model()->headerData(0, Qt::Horizontal).toString(), u"+ Name"_s);
    QCOMPARE(selectedName(), u"anna"_s);

    // A second click sorts descending; the selection is cleared first, and ReSelectLastUser finds
    // the remembered id in the new order.
    page.ListViewCustomers->clearSelection();
    page.ListViewCustomers->columnClick(Column::Name);
    QCOMPARE(listed(), (QStringList{u"Cecil"_s, u"Bob"_s, u"anna"_s}));
    page.PreviousCurrentUserID = QString::number(anna);
    page.ReSelectLastUser();
    QCOMPARE(selectedName(), u"anna"_s);

    // An update after the sort rewrites the customer's row, wherever it is now.
    page.EditCustomerID->setText(QString::number(cecil));
    page.EditCustomerName->setText(u"Cecilia"_s);
    QTest::mouseClick(page.ToolButtonCustomersUpdate, Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{u"Cecilia"_s, u"Bob"_s, u"anna"_s}));
    QCOMPARE(selectedName(), u"Cecilia"_s);
    QCOMPARE(stored(anna).Name, u"anna"_s);
}

void TestCustomersPage::selectionHandsTheCustomerToTheOrdersPage()
{
    const qint32 anna = add(customer(u"Anna"_s));
    const qint32 bob = add(customer(u"Bob"_s));
    CustomersPage &page = makePage();
    listAll();
    QSignalSpy handedOver(&page, &CustomersPage::customerHandedToOrders);
    QSignalSpy withdrawn(&page, &CustomersPage::customerWithdrawnFromOrders);
    QSignalSpy nameCleared(&page, &CustomersPage::ordersCustomerNameCleared);

    // Clicking a second customer withdraws the first and clears the name on the Orders page once
    // each; the first click does neither.
    clickRow(rowOf(anna));
    clickRow(rowOf(bob));
    QCOMPARE(handedOver.size(), 2);
    QCOMPARE(handedOver.at(0), (QList<QVariant>{anna, u"Anna"_s}));
    QCOMPARE(handedOver.at(1), (QList<QVariant>{bob, u"Bob"_s}));
    QCOMPARE(withdrawn.size(), 1);
    QCOMPARE(nameCleared.size(), 1);
    QCOMPARE(page.EditCustomerName->text(), u"Bob"_s);

    // Clear empties the Orders page's customer name but withdraws nobody.
    QTest::mouseClick(page.ToolButtonCustomersClear, Qt::LeftButton);
    QCOMPARE(nameCleared.size(), 2);
    QCOMPARE(withdrawn.size(), 1);
}

void TestCustomersPage::clearEmptiesEveryBox()
{
    TCustomerInfo a = customer(u"Customer A"_s, u"Győr"_s);
    a.VATNumber = u"11111111-1-11"_s;
    a.EUVATNumber = u"HU11111111"_s;
    a.Comments = u"note"_s;
    const qint32 aId = add(a);
    CustomersPage &page = makePage();
    listAll();
    clickRow(rowOf(aId));

    QTest::mouseClick(page.ToolButtonCustomersClear, Qt::LeftButton);
    // This covers every line edit of the group, including the read-only ID and registration date.
    for (QLineEdit *edit : page.GroupBoxCustomerData->findChildren<QLineEdit *>())
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QVERIFY(page.MemoCustomerComments->toPlainText().isEmpty());

    // The next customer added does not inherit A's tax numbers.
    m_settings.setNoticeEnabled(SuccessNoticeKind::Add, false);
    page.EditCustomerName->setText(u"Customer B"_s);
    QTest::mouseClick(page.ToolButtonCustomersAdd, Qt::LeftButton);
    const TCustomerInfo b = stored(page.selectedCustomerId().value_or(0));
    QCOMPARE(b.Name, u"Customer B"_s);
    QCOMPARE(b.VATNumber, QString());
    QCOMPARE(b.EUVATNumber, QString());
}

void TestCustomersPage::sameAsBillingCopiesAndEmpties()
{
    CustomersPage &page = makePage();
    page.EditCustomerAddress->setText(u"Fő utca 1."_s);
    page.EditCustomerCity->setText(u"Győr"_s);
    page.EditCustomerPostalCode->setText(u"9021"_s);
    page.EditCustomerState->setText(u"GyMS"_s);
    // Ticking the box copies the four billing fields into the shipping ones.
    QTest::mouseClick(page.CheckBoxCustomerShipAddressSameAsBilling, Qt::LeftButton);
    QCOMPARE(page.EditCustomerShipAddress->text(), u"Fő utca 1."_s);
    QCOMPARE(page.EditCustomerShipCity->text(), u"Győr"_s);
    QCOMPARE(page.EditCustomerShipPostalCode->text(), u"9021"_s);
    QCOMPARE(page.EditCustomerShipState->text(), u"GyMS"_s);

    // Not kept in step afterwards.
    page.EditCustomerCity->setText(u"Pápa"_s);
    QCOMPARE(page.EditCustomerShipCity->text(), u"Győr"_s);

    // Unticking empties only the shipping boxes.
    QTest::mouseClick(page.CheckBoxCustomerShipAddressSameAsBilling, Qt::LeftButton);
    for (QLineEdit *edit : {page.EditCustomerShipAddress, page.EditCustomerShipCity, page.EditCustomerShipPostalCode,
                            page.EditCustomerShipState})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QCOMPARE(page.EditCustomerAddress->text(), u"Fő utca 1."_s);
}

void TestCustomersPage::listingAllAsksFirst()
{
    add(customer(u"Anna"_s));
    add(customer(u"Bob"_s));
    CustomersPage &page = makePage();

    // Cancel leaves the box ticked and the list empty; the question offers Yes and Cancel.
    m_boxes->setNextAnswer(MessageButton::Cancel);
    page.CheckBoxCustomersDisplayOnlyMatching->click();
    QCOMPARE(m_boxes->requests().size(), 1);
    QCOMPARE(m_boxes->requests().first().kind, MessageKind::Information);
    QCOMPARE(m_boxes->requests().first().buttons, MessageButton::Yes | MessageButton::Cancel);
    QVERIFY(page.displayOnlyMatching());
    QVERIFY(listed().isEmpty());

    m_boxes->setNextAnswer(MessageButton::Yes);
    // Yes unticks the box and lists every customer.
    page.CheckBoxCustomersDisplayOnlyMatching->click();
    QVERIFY(!page.displayOnlyMatching());
    QCOMPARE(listed(), (QStringList{u"Anna"_s, u"Bob"_s}));

    // Ticking it again changes nothing at once.
    page.CheckBoxCustomersDisplayOnlyMatching->click();
    QVERIFY(page.displayOnlyMatching());
    QCOMPARE(listed().size(), 2);
    QCOMPARE(m_boxes->requests().size(), 2);
}

namespace {

// The pixels of the list drawn in red: only the placeholder
// text is red here (the rows are drawn in the text colour).
int placeholderPixels(ListerView *list)
{
    // Converted to RGB32 so every pixel is read the same way. The bounds count strongly red pixels
    // while tolerating some blending at glyph edges.
    const QImage picture = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The comparison adds 1 for a red pixel and 0 otherwise.
            count += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110;
        }
    }
    return count;
}

} // namespace

void TestCustomersPage::emptyListSaysWhyAndHowToListAll()
{
    add(customer(u"Anna"_s));
    add(customer(u"Bob"_s));
    CustomersPage &page = makePage(); // as after a start: only matching customers, none searched yet
    ListerView *list = page.ListViewCustomers;
    // The placeholder colour is set to red so its pixels can be told apart from everything else
    // drawn in the list.
    QPalette placeholderRed = list->palette();
    placeholderRed.setColor(QPalette::PlaceholderText, Qt::red);
    list->setPalette(placeholderRed);
    QVERIFY(listed().isEmpty());
    // More than 50 red pixels means some placeholder text was actually drawn.
    QVERIFY2(placeholderPixels(list) > 50, "no text drawn in the empty list");
    // The text names the box that keeps the list empty and the way to fill it.
    const QString why = list->placeholderText();
    // The text quotes the check box's own caption, so it stays right if the caption changes.
    QVERIFY2(why.contains(page.CheckBoxCustomersDisplayOnlyMatching->text()), qPrintable(why));
    QVERIFY2(why.contains(u"Search"_s) && why.contains(u"untick"_s), qPrintable(why));

    // Unticked by the user and confirmed: everyone is listed, the text goes.
    m_boxes->setNextAnswer(MessageButton::Yes);
    QCheckBox *onlyMatching = page.CheckBoxCustomersDisplayOnlyMatching;
    // Clicks near the left end of the box, inside a square as tall as the box, where the indicator
    // sits.
    QTest::mouseClick(onlyMatching, Qt::LeftButton, {}, QPoint(onlyMatching->height() / 2, onlyMatching->height() / 2));
    QCOMPARE(m_boxes->requests().size(), 1);
    QCOMPARE(listed(), (QStringList{u"Anna"_s, u"Bob"_s}));
    // Once rows are shown, the placeholder is no longer drawn.
    QCOMPARE(placeholderPixels(list), 0);

    // An empty database with every customer listed says how to add one.
    ExecuteStatement(*m_holder, {u"DELETE FROM Customers"_s});
    listAll();
    QVERIFY(listed().isEmpty());
    QVERIFY2(placeholderPixels(list) > 50, "no text drawn in the empty list");
    QVERIFY2(list->placeholderText().contains(u"Add"_s), qPrintable(list->placeholderText()));
}

void TestCustomersPage::lookUpCustomer_data()
{
    QTest::addColumn<QString>("idText");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("messages");
    // The ids "listed", "unlisted" and "missing" are names replaced by real numbers in the test;
    // the others are used as typed.
    QTest::newRow("listed") << u"listed"_s << true << QStringList{};
    QTest::newRow("only in the database") << u"unlisted"_s << true << QStringList{u"No match found."_s};
    QTest::newRow("nowhere") << u"missing"_s << false
                             << QStringList{u"No match found."_s, u"Couldn't find customer with ID: missing"_s};
    QTest::newRow("not a number") << u"abc"_s << false << QStringList{u"Couldn't find customer with ID: abc"_s};
    QTest::newRow("zero") << u"0"_s << false << QStringList{u"Couldn't find customer with ID: 0"_s};
    QTest::newRow("negative") << u"-4"_s << false << QStringList{u"Couldn't find customer with ID: -4"_s};
}

void TestCustomersPage::lookUpCustomer()
{
    QFETCH(QString, idText);
    QFETCH(bool, found);
    QFETCH(QStringList, messages);
    const qint32 listedId = add(customer(u"Listed"_s));
    CustomersPage &page = makePage();
    listAll();
    // Added after listing, so it is in the database but not in the list.
    const qint32 unlistedId = add(customer(u"Unlisted"_s));
    const QHash<QString, QString> ids{{u"listed"_s, QString::number(listedId)},
                                      {u"unlisted"_s, QString::number(unlistedId)},
                                      {u"missing"_s, QString::number(unlistedId + 100)}};
    // Named ids become numbers; the others keep their text as the lookup input.
    idText = ids.value(idText, idText);
    // Error texts quote the id, so the placeholder in them is replaced by the same number.
    for (QString &message : messages)
        message.replace(u"missing"_s, idText);

    // A listed id is found silently. One only in the database first reports no match in the list
    // and is then found. One found nowhere gives both messages. Text, zero and negative ids give
    // only the second message.
    QCOMPARE(page.LookUpCustomer(idText), found);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(page.selectedCustomerId().has_value(), found);
    if (found) {
        QCOMPARE(QString::number(*page.selectedCustomerId()), idText);
        // A found customer asks the host to bring the Customers page to the front exactly once.
        QCOMPARE(m_host.shown, QList<PageId>{PageId::Customers});
    } else {
        QVERIFY(m_host.shown.isEmpty());
    }
    // Lookups use only message boxes, never the scripted dialogs.
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TestCustomersPage::writeEmailEncodesTheStudioName()
{
    StudioDetails studio;
    // The name holds characters that must be percent-encoded in a mailto subject: &, #, ? and a
    // non-ASCII letter.
    studio.Name = u"Foto & Film #1 ő?"_s;
    m_settings.setStudioDetails(studio);
    CustomersPage &page = makePage();
    ScriptedDesktop desktop;
    page.EditCustomerEmail->setText(u"anna@example.com"_s);
    QTest::mouseClick(page.ButtonCustomerWriteEmail, Qt::LeftButton);
    QCOMPARE(desktop.urls().size(), 1);
    const QUrl url = desktop.urls().first();
    // Spaces become %20, & becomes %26, # becomes %23, ? becomes %3F, and ő is the UTF-8 pair
    // %C5%91.
    QCOMPARE(url.toEncoded(), "mailto:anna@example.com?subject=Foto%20%26%20Film%20%231%20%C5%91%3F");
    QCOMPARE(url.path(), u"anna@example.com"_s);
    QCOMPARE(url.query(QUrl::FullyDecoded), u"subject=Foto & Film #1 ő?"_s);

    // An address cannot add header fields of its own.
    page.EditCustomerEmail->setText(u"anna@example.com?bcc=eve@example.com"_s);
    QTest::mouseClick(page.ButtonCustomerWriteEmail, Qt::LeftButton);
    QCOMPARE(desktop.urls().last().path(), u"anna@example.com?bcc=eve@example.com"_s);
    QVERIFY(desktop.urls().last().query(QUrl::FullyDecoded).startsWith(u"subject="_s));
}

void TestCustomersPage::visitHomePage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("refused");
    QTest::newRow("bare host") << u"www.example.com"_s << u"http://www.example.com"_s << false;
    QTest::newRow("https") << u"https://example.com/studio"_s << u"https://example.com/studio"_s << false;
    // Local paths, file and javascript addresses, and other schemes are refused with one message
    // and nothing is opened.
    QTest::newRow("local file") << u"/home/u/x.desktop"_s << QString() << true;
    QTest::newRow("file address") << u"file:///home/u/x.desktop"_s << QString() << true;
    QTest::newRow("script") << u"javascript:alert(1)"_s << QString() << true;
    QTest::newRow("other scheme") << u"smb://server/share"_s << QString() << true;
    // Only blanks open nothing and show no message.
    QTest::newRow("empty") << u"  "_s << QString() << false;
}

void TestCustomersPage::visitHomePage()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(bool, refused);
    CustomersPage &page = makePage();
    ScriptedDesktop desktop;
    page.EditCustomerHomePage->setText(typed);
    QTest::mouseClick(page.ButtonCustomerVisitHomePage, Qt::LeftButton);
    QCOMPARE(desktop.urls(), opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    QCOMPARE(m_boxes->texts().size(), refused ? 1 : 0);
}

void TestCustomersPage::firstShowListsAllCustomersUnlessOnlyMatching_data()
{
    QTest::addColumn<bool>("onlyMatching");
    QTest::newRow("only matching") << true;
    QTest::newRow("all customers") << false;
}

void TestCustomersPage::firstShowListsAllCustomersUnlessOnlyMatching()
{
    QFETCH(bool, onlyMatching);
    add(customer(u"Anna"_s));
    add(customer(u"Bob"_s));
    // Saved before the main window exists, so the window starts with this option.
    MainWindowSettings saved;
    saved.options.DisplayOnlyMatching = onlyMatching;
    QVERIFY(SaveMainWindowSettings(saved));

    TFormMain window(m_settings);
    auto *page = static_cast<CustomersPage *>(window.page(PageId::Customers));
    // Starting asks no question; on show the page lists everyone only when the option is off.
    QCOMPARE(page->displayOnlyMatching(), onlyMatching);
    QVERIFY(m_boxes->texts().isEmpty());
    window.show();
    QCOMPARE(page->ListViewCustomers->model()->rowCount(), onlyMatching ? 0 : 2);

    // Kept at exit.
    page->setDisplayOnlyMatching(!onlyMatching);
    window.SaveSettings();
    QCOMPARE(LoadMainWindowSettings({}).options.DisplayOnlyMatching, !onlyMatching);
    // The settings file is removed, so this option does not carry into later tests.
    QFile::remove(GetSettingsFileName());
}

KALVORA_TEST_MAIN(TestCustomersPage)
#include "tst_CustomersPage.moc"
