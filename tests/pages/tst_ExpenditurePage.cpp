/*
 * Drives the Expenditure page through its real widgets, against an embedded server database and an
 * expenditure item catalogue read back from that database. initTestCase creates the database once
 * and puts three items into the catalogue table. Before every test, init writes the same five
 * expenditures and builds a new page on a fixed clock. Each test then clicks, types or calls page
 * members and checks the list texts, the dialog texts and the stored records. Scripted message
 * boxes and dialogs capture every question and notice and give each question the answer the test
 * sets.
 */
#include "NoPageHost.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/ExpenditureItemCatalogue.h"
#include "db/ExpendituresStore.h"
#include "db/server/ServerInstances.h"
#include "money/NumberFormat.h"
#include "pages/ExpenditurePage.h"
#include "shell/ListerView.h"
#include "shell/ProgressWindowForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Short form for turning a literal amount into Money, used both for stored values and for expected
// ones.
Money M(double amount)
{
    return Money::fromDouble(amount);
}

// The day the page's clock shows: a Wednesday.
const QDate ClockDay(2024, 5, 15);

// A moment on the clock's day at the given wall-clock time; most test data and expected dates are
// built with it.
QDateTime Today(int hour, int minute = 0)
{
    return WallClockDateTime(ClockDay, QTime(hour, minute));
}

// The texts of one column in model row order, so a QStringList compare checks both which rows are
// listed and their order.
QStringList Column(const ListerView *list, int column)
{
    return list->listerModel()->columnTexts(column);
}

} // namespace

// The Expenditure page on the real widgets, the embedded server and the
// expenditure item catalogue read from its table.
class TestExpenditurePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs initTestCase once, then init, the test slot and cleanup around every test and
    // every data row.
    void initTestCase();
    void init();
    void cleanup();

    void startsWithTheFilterAndAnEmptyList();
    void display_data();
    void display();
    void listingEverythingAsksFirst();
    void addRecordsThePickedItemAndThePickersDate();
    void untouchedDatePickerMeansTheMomentOfAdd();
    void pickedDateIsKeptUntilClearOrAdd();
    void addNeedsAnItemAndAPrice();
    void selectingARowFillsTheDetails();
    void updateKeepsThePriceAndTheRowsOwnItem();
    void updatePickingAnotherItemTakesItsValues();
    void itemChosenWithTheKeyboard_data();
    void itemChosenWithTheKeyboard();
    void updateOfAMissingExpenditureSaysSo();
    void deleteAsksAndRemovesTheRow();
    void search_data();
    void search();
    void searchWithoutCriterionSaysWhatToEnter();
    void longListShowsProgress();
    void reloadingTheCatalogueClearsTheItemChoice();

private:
    qint32 record(qint32 itemId, const QString &description, qint32 quantity, double price, double vat,
                  const QDateTime &date, const QString &comments = QString())
    {
        // Adds one expenditure straight to the store, without the page, and returns the number the
        // store assigned to it.
        return m_store->DatabaseAddExpenditure({itemId, description, quantity, M(price), vat, date, comments});
    }
    void addCatalogueItem(qint32 itemNo, qint32 itemId, const QString &name, double price, double vat)
    {
        // Writes a catalogue row by SQL because the page only reads the catalogue; the price goes
        // in as a currency parameter holding Money's ten-thousandths count.
        ExecuteStatement(m_store->holder(),
                         {u"INSERT INTO ExpenditureItems"_s,
                          u"(ItemNo, ItemID, Description, Price, VAT) VALUES (:ItemNo, :ItemID, :Description, "
                          u":Price, :VAT)"_s},
                         {Parameter::integer(u"ItemNo"_s, itemNo), Parameter::integer(u"ItemID"_s, itemId),
                          Parameter::wideString(u"Description"_s, name),
                          Parameter::currency(u"Price"_s, M(price).tenThousandths()),
                          Parameter::floating(u"VAT"_s, vat)});
    }
    void displayAll()
    {
        // The boxes object lives only for this call, so its Yes answers the "list all" question
        // that Refresh asks on the All filter.
        ScriptedMessageBoxes boxes;
        boxes.setNextAnswer(MessageButton::Yes);
        m_page->ComboBoxExpenditureFilterBy->setCurrentIndex(ExpenditurePage::AllExpenditures);
        m_page->ButtonExpenditureRefresh->click();
    }
    void showPage()
    {
        // Shows the page only once, because mouse clicks on list items need visible item
        // rectangles.
        if (m_page->isVisible())
            return;
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    // A click on the item's line in the item list, as the user makes it.
    void clickItem(int entry)
    {
        // Mouse clicks go to the list viewport at the centre of the item's visual rectangle, so
        // the page must be shown and exposed first.
        showPage();
        QListWidget *list = m_page->ListBoxExpenditureItemTypes;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(entry)).center());
    }
    // The expenditure with the highest number.
    ExpenditureRecord lastAdded() const
    {
        // Picks the record with the highest ItemNo, which is the newest record; init leaves five
        // records, so the list here is never empty.
        const QList<ExpenditureRecord> all = m_store->DatabaseListAllExpenditures();
        return *std::max_element(all.cbegin(), all.cend(), [](const ExpenditureRecord &a, const ExpenditureRecord &b) {
            return a.ItemNo < b.ItemNo;
        });
    }
    int rowOf(qint32 number) const
    {
        // Finds the model row by the text of column 0, the expenditure number; -1 means the number
        // is not listed.
        return m_page->ListViewExpenditures->listerModel()->findRow(0, QString::number(number));
    }

    // Settings are built once; initTestCase later points them at the test data folder and
    // database.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    NoPageHost m_host;
    // The page reads time only from this clock, so tests set it to decide the moment that an
    // untouched date picker records.
    kalvora::test::FixedClock m_clock{Today(10)};
    std::unique_ptr<ExpendituresStore> m_store;
    std::unique_ptr<DatabaseHolder> m_catalogueHolder;
    std::unique_ptr<ExpenditureItemCatalogue> m_catalogue;
    std::unique_ptr<ExpenditurePage> m_page;
    // The numbers the store gave the five init expenditures, in insertion order; data rows refer
    // to them by position.
    QList<qint32> m_numbers;
};

void TestExpenditurePage::initTestCase()
{
    // Locale is fixed to US English, so expected texts such as "12.5" and "5/2/2024 9:30:00 AM"
    // match the page's formatting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    // The database file goes in the test server's data folder, and the store opens the same
    // database name as the settings.
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"ExpenditurePageDb"_s);
    m_store = std::make_unique<ExpendituresStore>(m_settings);
    CreateProgramDatabase(m_store->holder(), u"ExpenditurePageDb"_s,
                          m_settings.dataFolder() + u"ExpenditurePageDb.mdf"_s, 5);
    // The catalogue keys differ from the row numbers: rows 1, 2 and 3 hold item IDs 1, 5 and 22.
    // Expenditures therefore match catalogue items by item ID.
    addCatalogueItem(1, 1, u"Paper 10 x 15"_s, 10, 5);
    addCatalogueItem(2, 5, u"Ink cartridge C"_s, 60, 27);
    addCatalogueItem(3, 22, u"CD"_s, 0.5, 0);
    // The catalogue gets its own holder on the same settings, so it reads the table that
    // addCatalogueItem just filled.
    m_catalogueHolder = std::make_unique<DatabaseHolder>(m_settings);
    m_catalogue = std::make_unique<ExpenditureItemCatalogue>(*m_catalogueHolder);
    m_catalogue->ReloadItems();
    // Shows that the reload read exactly the three inserted items before any page uses the
    // catalogue.
    QCOMPARE(m_catalogue->count(), 3);
}

// Today: paper twice at different prices, ink; yesterday a CD; one of an
// item that left the catalogue last month.
void TestExpenditurePage::init()
{
    // Clears every expenditure, including ones added by the previous test, so each test starts
    // from the same five.
    ExecuteStatement(m_store->holder(), {u"DELETE FROM Expenditure"_s});
    // Earlier tests move the clock, so it is set back to 10:00 on the clock day.
    m_clock.set(Today(10));
    const QDate today = ClockDay;
    // Position 2 is at exactly midnight to check that Today starts then. Position 4 uses item ID
    // 9, which the catalogue lacks, and is dated over a month back, outside every date filter used
    // here.
    m_numbers = {record(1, u"Paper 10 x 15"_s, 3, 12.5, 27, Today(9, 30), u"for the Smith wedding"_s),
                 record(1, u"Photo paper"_s, 10, 10, 5, Today(17, 45)),
                 record(5, u"Ink cartridge C"_s, 1, 60, 27, Today(0, 0), u"Wedding album ink"_s),
                 record(22, u"CD"_s, 5, 0.5, 0, WallClockDateTime(today.addDays(-1), QTime(14, 0))),
                 record(9, u"Toner"_s, 2, 80, 27, WallClockDateTime(today.addMonths(-1).addDays(-1), QTime(8, 0)))};
    // A fresh page each test, built after the records exist, so it starts with the default filter
    // and an empty list.
    m_page = std::make_unique<ExpenditurePage>(PageContext{m_settings, m_host, m_clock.source()});
    m_page->resize(1000, 700);
    // Setting the catalogue fills the item list; startsWithTheFilterAndAnEmptyList sees its three
    // entries.
    m_page->setExpenditureItemCatalogue(m_catalogue.get());
}

void TestExpenditurePage::cleanup()
{
    // Destroys the page before the next init builds a new one, so no widget state carries over
    // between tests.
    m_page.reset();
}

void TestExpenditurePage::startsWithTheFilterAndAnEmptyList()
{
    QCOMPARE(m_page->ComboBoxExpenditureFilterBy->currentText(), u"Today"_s);
    // With the Today filter, the interval pickers are disabled. Choosing SpecifiedInterval enables
    // both of them.
    QVERIFY(!m_page->DateTimePickerExpenditureStartDate->isEnabled());
    QVERIFY(!m_page->LabelExpenditureIntervalTo->isEnabled());
    m_page->setFilterBy(ExpenditurePage::SpecifiedInterval);
    QVERIFY(m_page->DateTimePickerExpenditureStartDate->isEnabled());
    QVERIFY(m_page->DateTimePickerExpenditureEndDate->isEnabled());
    QCOMPARE(m_page->filterBy(), int(ExpenditurePage::SpecifiedInterval));
    // No rows before the first Refresh: building the page does not load the list.
    QCOMPARE(m_page->ListViewExpenditures->listerModel()->rowCount(), 0);
    QCOMPARE(m_page->ListViewExpenditures->columnCaptions(),
             (QStringList{u"ID"_s, u"Item No.:"_s, u"Description"_s, u"Quantity"_s, u"Price"_s, u"Sum Total"_s,
                          u"VAT %"_s, u"Subtotal with VAT"_s, u"Date"_s, u"Comments"_s}));
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->count(), 3);
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->item(1)->text(), u"Ink cartridge C"_s);
    // The quantity spin box starts at 1.
    QCOMPARE(m_page->SpinEditExpenditureQuantity->value(), 1);
}

void TestExpenditurePage::display_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("expected"); // positions in m_numbers
    // Today lists positions 0, 1 and 2, including the ink at 00:00. Position 3 is yesterday's and
    // is left out.
    QTest::newRow("today, from midnight") << int(ExpenditurePage::Today) << QList<int>{0, 1, 2};
    // From yesterday to today adds the CD. The toner, a month back, stays out.
    QTest::newRow("specified interval: yesterday and today") << int(ExpenditurePage::SpecifiedInterval)
                                                             << QList<int>{0, 1, 2, 3};
}

void TestExpenditurePage::display()
{
    QFETCH(int, filter);
    QFETCH(QList<int>, expected);
    m_page->setFilterBy(filter);
    // Both pickers are set on every row. The Today row shows they are ignored unless the interval
    // filter is chosen.
    m_page->DateTimePickerExpenditureStartDate->setDate(ClockDay.addDays(-1));
    m_page->DateTimePickerExpenditureEndDate->setDate(ClockDay);
    m_page->ButtonExpenditureRefresh->click();
    QStringList numbers;
    for (int position : expected)
        numbers.append(QString::number(m_numbers[position]));
    QCOMPARE(Column(m_page->ListViewExpenditures, 0), numbers);
}

void TestExpenditurePage::listingEverythingAsksFirst()
{
    // Lists today's expenditures first, so the list holds something that a cancelled All request
    // must leave as it was.
    m_page->ButtonExpenditureRefresh->click();
    const QStringList today = Column(m_page->ListViewExpenditures, 0);
    m_page->ComboBoxExpenditureFilterBy->setCurrentIndex(ExpenditurePage::AllExpenditures);
    {
        ScriptedMessageBoxes boxes;
        // Cancel on the confirmation must leave the list untouched. The question offers only Yes
        // and Cancel.
        boxes.setNextAnswer(MessageButton::Cancel);
        m_page->ButtonExpenditureRefresh->click();
        QCOMPARE(boxes.lastText(), u"Really list all expenditures?"_s);
        QCOMPARE(boxes.requests().first().buttons, MessageButton::Yes | MessageButton::Cancel);
    }
    QCOMPARE(Column(m_page->ListViewExpenditures, 0), today);
    displayAll();
    // After Yes, all five are listed, including the one whose item left the catalogue.
    QCOMPARE(m_page->ListViewExpenditures->listerModel()->rowCount(), 5);
}

void TestExpenditurePage::addRecordsThePickedItemAndThePickersDate()
{
    m_page->ButtonExpenditureRefresh->click();
    ListerModel *model = m_page->ListViewExpenditures->listerModel();
    const int before = model->rowCount();
    // Clicking the paper item puts its catalogue price of 10 into the price edit, which the test
    // then overrides.
    clickItem(0);
    QCOMPARE(m_page->EditExpenditureItemPrice->text(), u"10"_s);
    m_page->EditExpenditureItemPrice->setText(u"12.5"_s);
    m_page->SpinEditExpenditureQuantity->setValue(3);
    // A date picked explicitly must be stored as it is, rather than the clock's moment.
    const QDateTime when = WallClockDateTime(QDate(2024, 5, 2), QTime(9, 30));
    m_page->DateTimePickerExpenditureDate->setDateTime(when);
    m_page->MemoExpenditureComments->setPlainText(u"new paper"_s);
    ScriptedDialogs dialogs;
    m_page->ButtonExpenditureAdd->click();
    // A successful add shows no dialog; it only appends a row.
    QVERIFY(dialogs.shown().isEmpty()); // no notice after an add

    QCOMPARE(model->rowCount(), before + 1);
    const QStringList row = model->row(before);
    // Columns from Item No. on: item ID 1, quantity 3, price 12.5, sum 3 × 12.5 = 37.5, VAT 5 %
    // from the catalogue, and with VAT 37.5 × 1.05 = 39.375.
    QCOMPARE(row.mid(1), (QStringList{u"1"_s, u"Paper 10 x 15"_s, u"3"_s, u"12.5"_s, u"37.5"_s, u"5"_s, u"39.375"_s,
                                      u"5/2/2024 9:30:00 AM"_s, u"new paper"_s}));
    // Searches the store by the new number from column 0, to show that the stored values match
    // what the row shows.
    const QList<ExpenditureRecord> stored = m_store->DatabaseSearchExpenditures({row.first().toInt(), 0, {}, 0, {},
                                                                                 std::nullopt, {}});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().values,
             (ExpenditureValues{1, u"Paper 10 x 15"_s, 3, M(12.5), 5, when, u"new paper"_s}));
}

// Until the user picks a date, an expenditure is of the moment it is added,
// however long the page was open; the picker shows the clock again when the
// page comes to the front.
void TestExpenditurePage::untouchedDatePickerMeansTheMomentOfAdd()
{
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QListWidget *items = m_page->ListBoxExpenditureItemTypes;
    // Clicking the CD item, catalogue row 2, sets the price to 0.5.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(2)).center());
    QCOMPARE(m_page->EditExpenditureItemPrice->text(), u"0.5"_s);

    // Two adds at later moments, the second on the next day. Each record takes the clock's moment
    // at Add, not the moment the page opened.
    for (const QDateTime &moment : {Today(19, 5), WallClockDateTime(ClockDay.addDays(1), QTime(8, 15))}) {
        m_clock.set(moment);
        QTest::mouseClick(m_page->ButtonExpenditureAdd, Qt::LeftButton);
        const ExpenditureRecord added = lastAdded();
        QCOMPARE(added.values.Description, u"CD"_s);
        QCOMPARE(added.values.ExpenditureDate, moment);
    }

    // bringToFront must reset the picker to the clock's current moment.
    m_clock.set(WallClockDateTime(ClockDay.addDays(1), QTime(9, 40)));
    m_page->bringToFront();
    QCOMPARE(m_page->DateTimePickerExpenditureDate->dateTime(), m_clock.now());
}

// A date the user picks is recorded however late Add is pressed; after Add
// or Clear the picker follows the clock again.
void TestExpenditurePage::pickedDateIsKeptUntilClearOrAdd()
{
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QListWidget *items = m_page->ListBoxExpenditureItemTypes;
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(2)).center());
    QDateTimeEdit *picker = m_page->DateTimePickerExpenditureDate;
    // One month back: the month comes first in "5/15/2024 10:00:00 AM".
    const auto pickAMonthEarlier = [picker] {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Home);
        QTest::keyClick(picker, Qt::Key_Down);
    };
    const auto lastAdded = [this] { return this->lastAdded().values.ExpenditureDate; };

    pickAMonthEarlier();
    QCOMPARE(picker->text(), u"4/15/2024 10:00:00 AM"_s);
    // The clock moves to 18:00 before Add, yet the record keeps the picked month-earlier 10:00.
    m_clock.set(Today(18));
    QTest::mouseClick(m_page->ButtonExpenditureAdd, Qt::LeftButton);
    QCOMPARE(lastAdded(), WallClockDateTime(QDate(2024, 4, 15), QTime(10, 0)));

    // After that add, the picker follows the clock again, so the next add records 18:30.
    m_clock.set(Today(18, 30));
    QTest::mouseClick(m_page->ButtonExpenditureAdd, Qt::LeftButton);
    QCOMPARE(lastAdded(), Today(18, 30));

    pickAMonthEarlier();
    // A date picked and then cleared is dropped; the item is clicked again before the next add,
    // which records the clock's 19:00.
    QTest::mouseClick(m_page->ButtonExpenditureClear, Qt::LeftButton);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(2)).center());
    m_clock.set(Today(19));
    QTest::mouseClick(m_page->ButtonExpenditureAdd, Qt::LeftButton);
    QCOMPARE(lastAdded(), Today(19));
}

void TestExpenditurePage::addNeedsAnItemAndAPrice()
{
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    // A price alone is not enough: with no item chosen, Add asks for one through a message box.
    m_page->EditExpenditureItemPrice->setText(u"3"_s);
    m_page->ButtonExpenditureAdd->click();
    QCOMPARE(boxes.lastText(), u"Please choose the item of the expenditure from the item list."_s);
    m_page->ListBoxExpenditureItemTypes->setCurrentRow(2);
    m_page->EditExpenditureItemPrice->setText(u"abc"_s);
    m_page->ButtonExpenditureAdd->click();
    // With an item chosen, an unparsable price gives an error dialog instead. The store still has
    // five records, so neither add wrote anything.
    QCOMPARE(dialogs.errorTexts(), QStringList{u"'abc' is not a valid floating point value"_s});
    QCOMPARE(m_store->DatabaseListAllExpenditures().size(), 5);
}

void TestExpenditurePage::selectingARowFillsTheDetails()
{
    displayAll();
    ListerView *list = m_page->ListViewExpenditures;
    // Selecting the paper row chooses catalogue row 0 by the row's item ID. It shows the row's own
    // price, 12.5, not the catalogue's 10.
    list->selectRow(rowOf(m_numbers[0]));
    QCOMPARE(m_page->EditExpenditureID->text(), QString::number(m_numbers[0]));
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->currentRow(), 0);
    QCOMPARE(m_page->EditExpenditureItemPrice->text(), u"12.5"_s);
    QCOMPARE(m_page->SpinEditExpenditureQuantity->value(), 3);
    QCOMPARE(m_page->DateTimePickerExpenditureDate->dateTime(), Today(9, 30));
    QCOMPARE(m_page->MemoExpenditureComments->toPlainText(), u"for the Smith wedding"_s);

    // An item the catalogue no longer has: no item chosen, the row's price.
    list->selectRow(rowOf(m_numbers[4]));
    // Item ID 9 matches no catalogue entry, so no item is chosen, but the row's price still fills
    // the edit.
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->currentRow(), -1);
    QCOMPARE(m_page->EditExpenditureItemPrice->text(), u"80"_s);

    // Deselecting clears the details.
    list->clearSelection();
    QVERIFY(m_page->EditExpenditureID->text().isEmpty());
    QVERIFY(m_page->EditExpenditureItemPrice->text().isEmpty());
}

void TestExpenditurePage::updateKeepsThePriceAndTheRowsOwnItem()
{
    displayAll();
    // Recorded at 12.5 with 27 % as "Paper 10 x 15"; the catalogue now says
    // 10 and 5 %. Only the comment is changed.
    m_page->ListViewExpenditures->selectRow(rowOf(m_numbers[0]));
    // Only the comment changes; price 12.5 and VAT 27 must not be replaced by the catalogue's 10
    // and 5 %.
    m_page->MemoExpenditureComments->setPlainText(u"for the Smith wedding, paid"_s);
    ScriptedDialogs dialogs;
    m_page->ButtonExpenditureUpdate->click();
    QCOMPARE(dialogs.noticeTexts(),
             QStringList{u"Successfully updated expenditure number: "_s + QString::number(m_numbers[0]) + u"."_s});
    // The page remembers the updated number as the previous current ID.
    QCOMPARE(m_page->previousCurrentExpenditureID(), QString::number(m_numbers[0]));
    const ExpenditureValues stored =
        m_store->DatabaseSearchExpenditures({m_numbers[0], 0, {}, 0, {}, std::nullopt, {}}).first().values;
    QCOMPARE(stored, (ExpenditureValues{1, u"Paper 10 x 15"_s, 3, M(12.5), 27, Today(9, 30),
                                        u"for the Smith wedding, paid"_s}));
    // The row shows what was stored, and stays selected.
    const int row = rowOf(m_numbers[0]);
    QCOMPARE(m_page->ListViewExpenditures->selectedRow(), row);
    // Price, sum, VAT and with-VAT columns: 12.5, 3 × 12.5 = 37.5, 27, and 37.5 × 1.27 = 47.625.
    QCOMPARE(m_page->ListViewExpenditures->listerModel()->row(row).mid(4, 4),
             (QStringList{u"12.5"_s, u"37.5"_s, u"27"_s, u"47.625"_s}));

    // The row of an item the catalogue lost is updated as well.
    m_page->ListViewExpenditures->selectRow(rowOf(m_numbers[4]));
    // Updating the toner row, with no item chosen, keeps its own item ID 9, description and 27 %
    // VAT.
    m_page->SpinEditExpenditureQuantity->setValue(4);
    m_page->ButtonExpenditureUpdate->click();
    const ExpenditureValues toner =
        m_store->DatabaseSearchExpenditures({m_numbers[4], 0, {}, 0, {}, std::nullopt, {}}).first().values;
    QCOMPARE(toner.ItemID, 9);
    QCOMPARE(toner.Description, u"Toner"_s);
    QCOMPARE(toner.Quantity, 4);
    QCOMPARE(toner.VAT, 27.0);
}

void TestExpenditurePage::updatePickingAnotherItemTakesItsValues()
{
    displayAll();
    m_page->ListViewExpenditures->selectRow(rowOf(m_numbers[0]));
    // Picking the ink item on a selected row shows its catalogue price of 60. The update then
    // stores the ink's ID, name and 27 % VAT with the typed price of 55.
    clickItem(1);
    QCOMPARE(m_page->EditExpenditureItemPrice->text(), u"60"_s);
    m_page->EditExpenditureItemPrice->setText(u"55"_s);
    ScriptedDialogs dialogs;
    m_page->ButtonExpenditureUpdate->click();
    const ExpenditureValues stored =
        m_store->DatabaseSearchExpenditures({m_numbers[0], 0, {}, 0, {}, std::nullopt, {}}).first().values;
    QCOMPARE(stored.ItemID, 5);
    QCOMPARE(stored.Description, u"Ink cartridge C"_s);
    QCOMPARE(stored.Price, M(55));
    QCOMPARE(stored.VAT, 27.0);
}

void TestExpenditurePage::itemChosenWithTheKeyboard_data()
{
    QTest::addColumn<int>("selected"); // position in m_numbers of the selected row, -1 for none
    QTest::addColumn<int>("clicked");  // item clicked first, -1 for none
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("price");
    QTest::addColumn<ExpenditureValues>("stored"); // item, description, price and VAT; the rest as entered

    // Catalogue: "Paper 10 x 15" 10 at 5 %, "Ink cartridge C" 60 at 27 %, "CD" 0.5 at 0 %.
    // Expenditure 0: "Paper 10 x 15" at 12.5 with 27 %.
    QTest::newRow("add: from the paper down to the ink")
        << -1 << 0 << QList<int>{Qt::Key_Down} << 1 << u"60"_s
        << ExpenditureValues{5, u"Ink cartridge C"_s, 0, M(60), 27, {}, {}};
    QTest::newRow("add: from the paper to the last item")
        << -1 << 0 << QList<int>{Qt::Key_End} << 2 << u"0.5"_s << ExpenditureValues{22, u"CD"_s, 0, M(0.5), 0, {}, {}};
    // With no current item, Home alone does not choose one; Space then selects the first item and
    // loads its price of 10.
    QTest::newRow("add: nothing chosen, Home and Space choose the first item")
        << -1 << -1 << QList<int>{Qt::Key_Home, Qt::Key_Space} << 0 << u"10"_s
        << ExpenditureValues{1, u"Paper 10 x 15"_s, 0, M(10), 5, {}, {}};
    QTest::newRow("update: from the row's own item down to the ink")
        << 0 << -1 << QList<int>{Qt::Key_Down} << 1 << u"60"_s
        << ExpenditureValues{5, u"Ink cartridge C"_s, 0, M(60), 27, {}, {}};
    // Up on the first entry does not move, so no item change happens and the row's own 12.5 and 27
    // % stay.
    QTest::newRow("update: up at the row's own item changes nothing")
        << 0 << -1 << QList<int>{Qt::Key_Up} << 0 << u"12.5"_s
        << ExpenditureValues{1, u"Paper 10 x 15"_s, 0, M(12.5), 27, {}, {}};
    // Down then Up comes back to the paper item through a real change, so the catalogue's 10 and 5
    // % replace the row's values.
    QTest::newRow("update: away and back picks the item from the catalogue")
        << 0 << -1 << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0 << u"10"_s
        << ExpenditureValues{1, u"Paper 10 x 15"_s, 0, M(10), 5, {}, {}};
}

void TestExpenditurePage::itemChosenWithTheKeyboard()
{
    QFETCH(int, selected);
    QFETCH(int, clicked);
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);
    QFETCH(QString, price);
    QFETCH(ExpenditureValues, stored);
    displayAll();
    // The page must be shown, because clickItem and key presses need an exposed list.
    showPage();
    if (selected >= 0)
        m_page->ListViewExpenditures->selectRow(rowOf(m_numbers[selected]));
    if (clicked >= 0)
        clickItem(clicked);
    QListWidget *list = m_page->ListBoxExpenditureItemTypes;
    // Key presses go to the focused item list, as a keyboard user's would.
    list->setFocus();
    for (const int key : keys)
        QTest::keyClick(list, Qt::Key(key));
    QCOMPARE(list->currentRow(), chosen);
    QCOMPARE(m_page->EditExpenditureItemPrice->text(), price);

    ScriptedDialogs dialogs;
    qint32 number = 0;
    // Update writes to the selected row's number. Add appends one row, and its number is read from
    // column 0 of that new row.
    if (selected >= 0) {
        number = m_numbers[selected];
        m_page->ButtonExpenditureUpdate->click();
    } else {
        const int before = m_page->ListViewExpenditures->listerModel()->rowCount();
        m_page->ButtonExpenditureAdd->click();
        QCOMPARE(m_page->ListViewExpenditures->listerModel()->rowCount(), before + 1);
        number = m_page->ListViewExpenditures->listerModel()->text(before, 0).toInt();
    }
    // Neither path may show an error dialog before the stored values are compared.
    QVERIFY(dialogs.errorTexts().isEmpty());
    const QList<ExpenditureRecord> found = m_store->DatabaseSearchExpenditures({number, 0, {}, 0, {}, std::nullopt, {}});
    QCOMPARE(found.size(), 1);
    const ExpenditureValues &values = found.first().values;
    QCOMPARE(values.ItemID, stored.ItemID);
    QCOMPARE(values.Description, stored.Description);
    QCOMPARE(values.Price, stored.Price);
    QCOMPARE(values.VAT, stored.VAT);
}

void TestExpenditurePage::updateOfAMissingExpenditureSaysSo()
{
    displayAll();
    const int row = rowOf(m_numbers[1]);
    m_page->ListViewExpenditures->selectRow(row);
    const QStringList before = m_page->ListViewExpenditures->listerModel()->row(row);
    // The record is deleted behind the page's back while its row stays selected.
    m_store->DatabaseDeleteExpenditure(m_numbers[1]); // deleted meanwhile
    m_page->SpinEditExpenditureQuantity->setValue(99);
    ScriptedDialogs dialogs;
    m_page->ButtonExpenditureUpdate->click();
    QVERIFY(dialogs.noticeTexts().isEmpty());
    // The update reports the missing number as an error and shows no success notice. The row keeps
    // its old texts and the store still holds the other four.
    QCOMPARE(dialogs.errorTexts(), QStringList{u"There is no expenditure with the number "_s
                                               + QString::number(m_numbers[1]) + u"; nothing was updated."_s});
    QCOMPARE(m_page->ListViewExpenditures->listerModel()->row(row), before);
    QCOMPARE(m_store->DatabaseListAllExpenditures().size(), 4);

    // A typed ID that is not a number.
    m_page->EditExpenditureID->setText(u"abc"_s);
    m_page->ButtonExpenditureUpdate->click();
    QCOMPARE(dialogs.errorTexts().last(), u"'abc' is not a valid integer value"_s);
}

void TestExpenditurePage::deleteAsksAndRemovesTheRow()
{
    displayAll();
    ListerView *list = m_page->ListViewExpenditures;
    // Without a selection the menu entry is off and the key does nothing.
    m_page->PopupMenuExpendituresPopup();
    QVERIFY(!m_page->MenuItemExpendituresDelete->isEnabled());
    {
        ScriptedMessageBoxes boxes;
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(boxes.requests().isEmpty());
    }
    list->selectRow(rowOf(m_numbers[2]));
    m_page->PopupMenuExpendituresPopup();
    QVERIFY(m_page->MenuItemExpendituresDelete->isEnabled());
    const QString question = u"Really delete expenditure number: "_s + QString::number(m_numbers[2])
        + u" (Ink cartridge C)?"_s;
    {
        ScriptedMessageBoxes boxes;
        // Answering No leaves both the list and the store at five.
        boxes.setNextAnswer(MessageButton::No);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(boxes.lastText(), question);
    }
    QCOMPARE(list->listerModel()->rowCount(), 5);
    QCOMPARE(m_store->DatabaseListAllExpenditures().size(), 5);

    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Yes);
    // The menu entry asks the same question. After Yes, a second box confirms, the row leaves the
    // list and the store, and the ID edit is cleared.
    m_page->MenuItemExpendituresDelete->trigger();
    QCOMPARE(boxes.texts(), (QStringList{question, u"Successfully deleted expenditure number: "_s
                                                       + QString::number(m_numbers[2]) + u"."_s}));
    QCOMPARE(rowOf(m_numbers[2]), -1);
    QCOMPARE(list->listerModel()->rowCount(), 4);
    QCOMPARE(m_store->DatabaseListAllExpenditures().size(), 4);
    QVERIFY(m_page->EditExpenditureID->text().isEmpty());
}

void TestExpenditurePage::search_data()
{
    QTest::addColumn<int>("item"); // catalogue row, -1 for none
    QTest::addColumn<int>("quantity"); // 0: not included
    QTest::addColumn<QDate>("date"); // invalid: not included
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QList<int>>("expected");
    const QDate today = ClockDay;
    // Item search matches by item ID: both paper records match although their names and prices
    // differ.
    QTest::newRow("item: every price and name it had") << 0 << 0 << QDate() << QString() << QList<int>{0, 1};
    QTest::newRow("item and quantity") << 0 << 10 << QDate() << QString() << QList<int>{1};
    // The picker is set to 15:16:17, but the search matches the whole day, so all three of today's
    // records are found.
    QTest::newRow("date: the whole day") << -1 << 0 << today << QString() << QList<int>{0, 1, 2};
    QTest::newRow("yesterday") << -1 << 0 << today.addDays(-1) << QString() << QList<int>{3};
    // "wedding" matches both "for the Smith wedding" and "Wedding album ink", so the comment match
    // ignores case.
    QTest::newRow("comments anywhere") << -1 << 0 << QDate() << u"wedding"_s << QList<int>{0, 2};
    QTest::newRow("comments and item") << 1 << 0 << QDate() << u"wedding"_s << QList<int>{2};
    // The CD's only record is from yesterday, so CD and today together find nothing.
    QTest::newRow("nothing matches") << 2 << 0 << today << QString() << QList<int>{};
}

void TestExpenditurePage::search()
{
    QFETCH(int, item);
    QFETCH(int, quantity);
    QFETCH(QDate, date);
    QFETCH(QString, comments);
    QFETCH(QList<int>, expected);
    // Row -1 leaves no item chosen. The quantity counts only when its include box is checked, so 1
    // is a placeholder when it is off.
    m_page->ListBoxExpenditureItemTypes->setCurrentRow(item);
    m_page->CheckBoxExpenditureQuantityIncludeInSearch->setChecked(quantity != 0);
    m_page->SpinEditExpenditureQuantity->setValue(quantity == 0 ? 1 : quantity);
    m_page->CheckBoxExpenditureDateIncludeInSearch->setChecked(date.isValid());
    if (date.isValid())
        m_page->DateTimePickerExpenditureDate->setDateTime(WallClockDateTime(date, QTime(15, 16, 17)));
    m_page->MemoExpenditureComments->setPlainText(comments);
    m_page->ButtonExpenditureSearch->click();
    QStringList numbers;
    for (int position : expected)
        numbers.append(QString::number(m_numbers[position]));
    QCOMPARE(Column(m_page->ListViewExpenditures, 0), numbers);
}

void TestExpenditurePage::searchWithoutCriterionSaysWhatToEnter()
{
    // The listed rows are kept to show that a search with no criterion leaves the list alone.
    m_page->ButtonExpenditureRefresh->click();
    const QStringList listed = Column(m_page->ListViewExpenditures, 0);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    m_page->ButtonExpenditureSearch->click();
    // With no criterion, a message box says what to enter; no error dialog appears.
    QCOMPARE(boxes.lastText(), u"Please enter an ID, choose an item, include the quantity or the date, or type a "
                               u"comment to search for."_s);
    QVERIFY(dialogs.errorTexts().isEmpty());
    QCOMPARE(Column(m_page->ListViewExpenditures, 0), listed);
}

void TestExpenditurePage::longListShowsProgress()
{
    // 120 extra CDs at today's 10:00 plus the three of today's init records make 123 rows.
    for (int i = 0; i < 120; ++i)
        record(22, u"CD"_s, 1, 0.5, 0, Today(10));
    m_page->ButtonExpenditureRefresh->click();
    QCOMPARE(m_page->ListViewExpenditures->listerModel()->rowCount(), 123);
    // Loading this many rows creates the shared progress form with the loading caption. The form
    // is hidden again once loading is done.
    QVERIFY(FormProgress);
    QCOMPARE(FormProgress->LabelProgressCurrent->text(), u"Loading expenditure list..."_s);
    QVERIFY(!FormProgress->isVisible());
}

void TestExpenditurePage::reloadingTheCatalogueClearsTheItemChoice()
{
    displayAll();
    m_page->ListViewExpenditures->selectRow(rowOf(m_numbers[0]));
    // Selecting the paper row chooses catalogue row 0; reloading the item list drops that choice
    // but keeps all three items.
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->currentRow(), 0);
    m_page->ReloadExpenditureItemTypes();
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->currentRow(), -1);
    QCOMPARE(m_page->ListBoxExpenditureItemTypes->count(), 3);
    // Update now needs a new choice.
    ScriptedMessageBoxes boxes;
    // With no item chosen, Update asks for one, as Add does.
    m_page->ButtonExpenditureUpdate->click();
    QCOMPARE(boxes.lastText(), u"Please choose the item of the expenditure from the item list."_s);
}

KALVORA_TEST_MAIN(TestExpenditurePage)
#include "tst_ExpenditurePage.moc"
