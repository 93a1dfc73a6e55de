/*
 * Drives the lister list views through their own calls, real header clicks, key presses and
 * synthetic drag events, then checks what they show. The checks cover sort markers in the
 * captions, sort order for each column kind and locale, selection that follows its row, shared
 * texts made only on demand, column order, fonts, reselection, the Delete hook, clipboard copying
 * and drag auto-scroll. Most tests build a four-column list with makeList and fill it with
 * rowsWithValues, so column 1 holds each row's ID and column 2 the value under test. columnOf and
 * shownCaptions read back what the model and header hold. cleanup undoes locale changes after
 * every test function.
 */
#include "shell/ListerAutoScroll.h"
#include "shell/ListerView.h"

#include "TestEnvironment.h"

#include <QAction>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Lets QTest::addColumn<ListerColumnKind> and QFETCH store and read the enum in data rows.
Q_DECLARE_METATYPE(ListerColumnKind)

namespace {

// Reads each literal as UTF-8, so accented test data such as umlauts and Hungarian letters arrives
// intact as QString.
QStringList texts(std::initializer_list<const char *> utf8Texts)
{
    QStringList list;
    for (const char *text : utf8Texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Captions without sort markers. markersFollowHeaderClicks compares columnCaptions() against these
// to show that the "+ " and "- " markers appear only in the displayed header.
const QStringList plainCaptions{QStringLiteral("Name"), QStringLiteral("ID"),
                                QStringLiteral("Value"), QStringLiteral("City")};

// A sortable list of four columns: Name (text), ID (integer), Value (of the
// given kind) and City (text), with the identifier shown first.
std::unique_ptr<ListerView> makeList(ListerColumnKind valueKind = ListerColumnKind::Text)
{
    // The name passed here becomes the object name, which listIsReadOnlyReportStyle checks.
    auto list = std::make_unique<ListerView>(QStringLiteral("ListViewTest"));
    list->setColumns({{plainCaptions[0], ListerColumnKind::Text},
                      {plainCaptions[1], ListerColumnKind::Integer},
                      {plainCaptions[2], valueKind},
                      {plainCaptions[3], ListerColumnKind::Text}});
    list->setSortable(true);
    // Moves the ID column to the left; identifierColumnShownFirst checks the visual order this
    // gives.
    SetListerColumnOrder(list.get());
    return list;
}

// Rows whose ID is their position and whose Value is the given text.
QList<QStringList> rowsWithValues(const QStringList &values, int firstId = 0)
{
    // Example: three values with firstId 7 give IDs "7", "8" and "9", names "Name 7" to "Name 9",
    // and "Town" in every City cell.
    QList<QStringList> rows;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString id = QString::number(firstId + i);
        rows.append({QStringLiteral("Name ") + id, id, values.at(i), QStringLiteral("Town")});
    }
    return rows;
}

QStringList columnOf(const ListerView &list, int column)
{
    // The sort tests compare this against expected orders, so it must return the texts in the
    // order the model holds them after sorting.
    return list.listerModel()->columnTexts(column);
}

QStringList shownCaptions(const ListerView &list)
{
    QStringList captions;
    // The count comes from the lister model, but the captions come through the view's model()
    // headerData. These are the displayed texts, which carry the sort markers.
    for (int column = 0; column < list.listerModel()->columnCount(); ++column)
        captions.append(list.model()->headerData(column, Qt::Horizontal).toString());
    return captions;
}

// Whole-row selection gives one index per selected row. Comparing the result with a one-element
// list therefore also proves that only one row is selected.
QList<int> selectedRows(const QAbstractItemView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : view.selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

// Rows of shared texts (Name i, i, the value, Town) that count the texts
// they were asked for.
class CountingTexts : public RowTexts {
public:
    // One row per value, and a fixed four columns matching the columns makeList sets.
    explicit CountingTexts(QStringList values) : m_values(std::move(values)) {}
    int rowCount() const override { return int(m_values.size()); }
    int columnCount() const override { return 4; }
    QString text(int row, int column) const override
    {
        // Counts every call, including repeated calls for the same cell. It is mutable because
        // text() is const. sharedRowsMakeOnlyTheShownTexts bounds this count.
        ++made;
        switch (column) {
        case 0:
            // Name and ID come from the row index, so these rows equal rowsWithValues with firstId
            // 0.
            return QStringLiteral("Name ") + QString::number(row);
        case 1:
            return QString::number(row);
        case 2:
            return m_values.at(row);
        default:
            return QStringLiteral("Town");
        }
    }
    // Public so that tests can read it after the view has asked for texts.
    mutable qint64 made = 0;

private:
    QStringList m_values;
};

void clickHeaderOf(ListerView &list, int logical)
{
    // Takes a logical index. sectionViewportPosition finds where that section sits on screen, so
    // the click lands on the right caption even after SetListerColumnOrder has moved the columns.
    QHeaderView *header = list.header();
    const QPoint centre(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// Stands in for the page that takes drops on the list: accepts every drag
// that enters, so that the drag's further events reach the list's area.
class AcceptDrags : public QObject {
public:
    // Parented to the view, so it is destroyed with it; the tests create it with new and never
    // delete it.
    explicit AcceptDrags(QAbstractItemView *view)
        : QObject(view)
    {
        // Both the view and its viewport are set to accept drops, so that Qt delivers drag events
        // to the viewport.
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only DragEnter is taken and accepted here. DragMove, DragLeave and Drop go on to the
        // viewport unchanged, so the auto-scroller under test still sees them.
        if (event->type() == QEvent::DragEnter) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Builds one event of the given type at x 10 and the given y, and delivers it at once with
// sendEvent. A check made right after the call therefore sees its effect. Any type other than
// enter, leave or drop is sent as a DragMove. The mime data lives only for the call.
void sendDrag(QWidget *viewport, QEvent::Type type, int y)
{
    QMimeData mime;
    mime.setText(QStringLiteral("file"));
    const QPoint position(10, y);
    if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
    } else if (type == QEvent::DragLeave) {
        // A leave event carries no position, so y is unused for it.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
    } else if (type == QEvent::Drop) {
        QDropEvent drop(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
    } else {
        QDragMoveEvent move(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
}

} // namespace

// Each *_data slot supplies the rows for the test of the same name; QtTest calls cleanup after
// every test function.
class TestListViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void markersFollowHeaderClicks_data();
    void markersFollowHeaderClicks();
    void mouseClickOnHeaderUsesLogicalColumn();
    void rowsStayInInsertionOrderUntilAClick();

    void sortsByColumnKind_data();
    void sortsByColumnKind();
    void sortsManyEqualIntegers_data();
    void sortsManyEqualIntegers();
    void selectionFollowsItsRowWhenSorted();
    void sharedRowsMakeOnlyTheShownTexts();
    void sharedRowsSortAndKeepAnEditedCell();

    void identifierColumnShownFirst();
    void headerFontIsTheInterfacesInBold();
    void listIsReadOnlyReportStyle();
    void rowsHoldTheAccentsOfCapitals();

    void reSelectsRememberedRow_data();
    void reSelectsRememberedRow();
    void reSelectionDoesNotScroll();

    void deleteKeyRunsCommand_data();
    void deleteKeyRunsCommand();

    void copiesValueToClipboard_data();
    void copiesValueToClipboard();

    void autoScrollDirectionByDragHeight_data();
    void autoScrollDirectionByDragHeight();
    void autoScrollScrollsUntilDragLeavesOrDrops_data();
    void autoScrollScrollsUntilDragLeavesOrDrops();
};

void TestListViews::cleanup()
{
    // sortsByColumnKind changes the default locale. Returning to C after each test keeps later
    // number and text comparisons from depending on earlier rows.
    QLocale::setDefault(QLocale::c());
}

void TestListViews::markersFollowHeaderClicks_data()
{
    // Clicks are logical column indexes passed to columnClick; captions are the header texts
    // expected after them.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("captions");

    // Before any click the ID column already carries "+ ", so a new list is marked ascending by
    // ID.
    QTest::newRow("start: identifier ascending") << QList<int>{}
                                                 << texts({"Name", "+ ID", "Value", "City"});
    // ID is already the sort column, so one click on it turns the order to descending.
    QTest::newRow("sort column once: descending") << QList<int>{1}
                                                  << texts({"Name", "- ID", "Value", "City"});
    QTest::newRow("sort column twice: ascending again")
        << QList<int>{1, 1} << texts({"Name", "+ ID", "Value", "City"});
    // A click on a different column starts it ascending and removes the marker from the former
    // sort column.
    QTest::newRow("other column: ascending, old marker gone")
        << QList<int>{3} << texts({"Name", "ID", "Value", "+ City"});
    QTest::newRow("descending, then other column: ascending")
        << QList<int>{1, 0} << texts({"+ Name", "ID", "Value", "City"});
    QTest::newRow("other column twice: descending")
        << QList<int>{2, 2} << texts({"Name", "ID", "- Value", "City"});
    // Trace of 2, 2, 1: Value goes ascending, then descending, then ID starts ascending, whatever
    // direction the previous column had.
    QTest::newRow("back to an earlier column: ascending")
        << QList<int>{2, 2, 1} << texts({"Name", "+ ID", "Value", "City"});
}

void TestListViews::markersFollowHeaderClicks()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, captions);

    auto list = makeList();
    // Two rows so that there is something to sort; the order of the values does not affect the
    // markers.
    list->listerModel()->setRows(rowsWithValues(texts({"b", "a"})));
    for (const int column : clicks)
        list->columnClick(column);

    QCOMPARE(shownCaptions(*list), captions);
    // The stored captions stay plain whatever the header shows.
    QCOMPARE(list->columnCaptions(), plainCaptions);
}

void TestListViews::mouseClickOnHeaderUsesLogicalColumn()
{
    auto list = makeList();
    list->resize(600, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->listerModel()->setRows(rowsWithValues(
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));

    QHeaderView *header = list->header();
    // Maps a visual position to its logical column through the header before clicking, as a user
    // clicking the n-th shown caption would.
    const auto clickVisual = [header](int visual) {
        const int logical = header->logicalIndex(visual);
        const QPoint centre(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };

    // Visual 0 is logical 1, the ID column and the current sort column, so the click turns it
    // descending: IDs 0, 1, 2 become 2, 1, 0. The sort state reads column 1, not ascending.
    clickVisual(0); // the identifier, shown leftmost: turns round
    QCOMPARE(list->sortState(), (ListerSortState{1, false}));
    QCOMPARE(columnOf(*list, 1), (texts({"2", "1", "0"})));

    // Visual 1 is logical 0, Name, which as a new sort column starts ascending.
    clickVisual(1); // the caption column, shown second
    QCOMPARE(list->sortState(), (ListerSortState{0, true}));
    QCOMPARE(shownCaptions(*list), (texts({"+ Name", "ID", "Value", "City"})));
}

void TestListViews::rowsStayInInsertionOrderUntilAClick()
{
    auto list = makeList(ListerColumnKind::Integer);
    // IDs 7, 8, 9 in insertion order, with integer values 3, 1, 2 not yet sorted.
    list->listerModel()->setRows(rowsWithValues(texts({"3", "1", "2"}), 7));
    QCOMPARE(columnOf(*list, 1), (texts({"7", "8", "9"})));
    QCOMPARE(shownCaptions(*list).at(1), QStringLiteral("+ ID"));

    // A click on Value sorts it ascending: 3, 1, 2 become 1, 2, 3.
    list->columnClick(2);
    QCOMPARE(columnOf(*list, 2), (texts({"1", "2", "3"})));

    // Rows added after a sort stay at the end in the order they were added, giving 1, 2, 3, 0, 5,
    // -4, until the next header click.
    list->listerModel()->appendRows(rowsWithValues(texts({"0", "5"}), 20));
    list->listerModel()->appendRow(rowsWithValues(texts({"-4"}), 30).first());
    QCOMPARE(columnOf(*list, 2), (texts({"1", "2", "3", "0", "5", "-4"})));
}

void TestListViews::sortsByColumnKind_data()
{
    QTest::addColumn<ListerColumnKind>("kind");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sorted");

    // These locales differ in text collation and in decimal and group separators.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    using K = ListerColumnKind;

    // Letter case does not decide the order: "apple" comes before "Avocado", which comes before
    // "banana".
    QTest::newRow("text ignores letter case")
        << K::Text << english << true << texts({"banana", "apple", "Cherry", "Avocado"})
        << texts({"apple", "Avocado", "banana", "Cherry"});
    QTest::newRow("text descending")
        << K::Text << english << false << texts({"banana", "apple", "Cherry", "Avocado"})
        << texts({"Cherry", "banana", "Avocado", "apple"});
    QTest::newRow("text in German: umlaut beside its letter")
        << K::Text << german << true << texts({"Zebra", "Äpfel", "Birne"})
        << texts({"Äpfel", "Birne", "Zebra"});
    // In Hungarian "cs" is a letter of its own after "c", so "cukor" comes before "csók". The
    // English row below expects the opposite order for the same words.
    QTest::newRow("text in Hungarian: cs after c")
        << K::Text << hungarian << true << texts({"csók", "cukor", "dió"})
        << texts({"cukor", "csók", "dió"});
    QTest::newRow("text in English: cs before cu")
        << K::Text << english << true << texts({"cukor", "csók", "dió"})
        << texts({"csók", "cukor", "dió"});
    // A Text column compares the shown characters, so "15.12.2022" sorts last although it is the
    // earliest day.
    QTest::newRow("date by display text, not by day")
        << K::Text << german << true << texts({"02.01.2024", "01.02.2023", "15.12.2022"})
        << texts({"01.02.2023", "02.01.2024", "15.12.2022"});

    QTest::newRow("integer by value")
        << K::Integer << english << true << texts({"10", "9", "100", "-3"})
        << texts({"-3", "9", "10", "100"});
    QTest::newRow("integer descending")
        << K::Integer << english << false << texts({"10", "9", "100", "-3"})
        << texts({"100", "10", "9", "-3"});
    QTest::newRow("integer with equal values")
        << K::Integer << english << true << texts({"5", "3", "5", "1", "3", "5"})
        << texts({"1", "3", "3", "5", "5", "5"});
    QTest::newRow("integer with equal values descending")
        << K::Integer << english << false << texts({"5", "3", "5", "1", "3", "5"})
        << texts({"5", "5", "5", "3", "3", "1"});
    // "n/a" counts as 0, so it lands between -2 and 1.
    QTest::newRow("integer: unreadable text counts as 0")
        << K::Integer << english << true << texts({"7", "n/a", "-2", "1"})
        << texts({"-2", "n/a", "1", "7"});
    // "+5" reads as 5 and "007" as 7. A lone "-" counts as 0, so it falls between -10 and +5.
    QTest::newRow("integer: sign and leading zeros")
        << K::Integer << english << true << texts({"+5", "007", "-10", "-"})
        << texts({"-10", "-", "+5", "007"});
    // The twenty nines are too large to read and count as 0, placing them between -1 and 3.
    QTest::newRow("integer: too large to read counts as 0")
        << K::Integer << english << true << texts({"3", "99999999999999999999", "-1"})
        << texts({"-1", "99999999999999999999", "3"});
    // Blanks before or after the digits still read as 12 and 3, so "3 " comes first.
    QTest::newRow("integer: blanks around the digits")
        << K::Integer << english << true << texts({" 12", "3 "}) << texts({"3 ", " 12"});

    // In German the comma marks decimals and the point groups thousands, so "1.000,5" is 1000.5,
    // the largest.
    QTest::newRow("decimal with comma in German")
        << K::Decimal << german << true << texts({"10,25", "2,75", "1,5", "1.000,5", "-0,5"})
        << texts({"-0,5", "1,5", "2,75", "10,25", "1.000,5"});
    QTest::newRow("decimal with comma in German descending")
        << K::Decimal << german << false << texts({"10,25", "2,75", "1,5"})
        << texts({"10,25", "2,75", "1,5"});
    QTest::newRow("decimal with comma in Hungarian")
        << K::Decimal << hungarian << true << texts({"12,5", "3,25", "3,3"})
        << texts({"3,25", "3,3", "12,5"});
    // In English "1,234.5" is 1234.5, so it sorts after 100.
    QTest::newRow("decimal with point in English")
        << K::Decimal << english << true << texts({"1,234.5", "99.9", "100"})
        << texts({"99.9", "100", "1,234.5"});
    // Equal values keep their input order: "1" came before "1,0" and "2,5" before "2,50", and the
    // result keeps both pairs in that order.
    QTest::newRow("decimal with equal values")
        << K::Decimal << german << true << texts({"2,5", "1", "2,50", "1,0"})
        << texts({"1", "1,0", "2,5", "2,50"});
    // "abc" and "nan" both count as 0 and keep their input order between -1,25 and 2,5; "nan" is
    // not read as a number.
    QTest::newRow("decimal: unreadable text counts as 0")
        << K::Decimal << german << true << texts({"2,5", "abc", "-1,25", "nan"})
        << texts({"-1,25", "abc", "nan", "2,5"});
}

void TestListViews::sortsByColumnKind()
{
    QFETCH(ListerColumnKind, kind);
    QFETCH(QLocale, locale);
    QFETCH(bool, ascending);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, sorted);

    // Set before the list and its rows are built; cleanup restores C afterwards.
    QLocale::setDefault(locale);
    auto list = makeList(kind);
    list->listerModel()->setRows(rowsWithValues(texts));
    // The first click on Value sorts it ascending; the second click turns it descending.
    list->columnClick(2);
    if (!ascending)
        list->columnClick(2);

    QCOMPARE(list->sortState(), (ListerSortState{2, ascending}));
    QCOMPARE(columnOf(*list, 2), sorted);
}

void TestListViews::sortsManyEqualIntegers_data()
{
    QTest::addColumn<int>("distinctValues");
    QTest::addColumn<bool>("ascending");

    QTest::newRow("all equal") << 1 << true;
    QTest::newRow("all equal descending") << 1 << false;
    QTest::newRow("three values") << 3 << true;
    QTest::newRow("three values descending") << 3 << false;
}

void TestListViews::sortsManyEqualIntegers()
{
    QFETCH(int, distinctValues);
    QFETCH(bool, ascending);

    // Values (i * 7) % distinctValues: with 1 every value is 0; with 3 they cycle 0, 1, 2, because
    // 7 leaves remainder 1 when divided by 3. These give thousands of equal keys.
    constexpr int rowCount = 20000;
    QStringList values;
    for (int i = 0; i < rowCount; ++i)
        values.append(QString::number((i * 7) % distinctValues));
    auto list = makeList(ListerColumnKind::Integer);
    list->listerModel()->setRows(rowsWithValues(values));

    list->columnClick(2);
    if (!ascending)
        list->columnClick(2);

    const QStringList sorted = columnOf(*list, 2);
    QCOMPARE(sorted.size(), rowCount);
    // Checks each neighbouring pair and reports the failing index.
    for (int i = 1; i < rowCount; ++i) {
        const int before = sorted.at(i - 1).toInt();
        const int after = sorted.at(i).toInt();
        QVERIFY2(ascending ? before <= after : before >= after, qPrintable(QString::number(i)));
    }
    // Every ID is still present exactly once, so the sort neither lost nor duplicated any row.
    const QStringList ids = columnOf(*list, 1);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), rowCount);
}

void TestListViews::selectionFollowsItsRowWhenSorted()
{
    auto list = makeList(ListerColumnKind::Integer);
    list->listerModel()->setRows(rowsWithValues(texts({"30", "10", "20", "40"})));
    // Row 2 holds ID 2 and value 20.
    list->selectRow(2); // ID 2, value 20

    // Ascending values are 10, 20, 30, 40, so the selected row moves to row 1. The current index
    // moves with it.
    list->columnClick(2);
    QCOMPARE(list->selectedRow(), 1);
    QCOMPARE(list->text(list->selectedRow(), 1), QStringLiteral("2"));
    QCOMPARE(list->currentIndex().row(), 1);

    // Descending values are 40, 30, 20, 10, so the row with ID 2 is now row 2. The test finds it
    // through its ID.
    list->columnClick(2);
    QCOMPARE(list->text(list->selectedRow(), 1), QStringLiteral("2"));
    // The sort leaves exactly one row selected.
    QCOMPARE(selectedRows(*list).size(), 1);
}

// A list of 20,000 shared rows shows a few dozen of them: only their texts
// are made (four columns of at most the rows that fit 300 pixels).
void TestListViews::sharedRowsMakeOnlyTheShownTexts()
{
    // With a height of 300 pixels and rows at least one pixel tall, at most 300 rows fit, which
    // gives the bound of four columns times 300 texts.
    auto list = makeList();
    list->resize(600, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QStringList values;
    for (int i = 0; i < 20000; ++i)
        values.append(QString::number(i % 7));
    // Only the shared object holds the texts; the list asks it for each cell it needs.
    const auto shared = std::make_shared<CountingTexts>(values);
    list->listerModel()->setRows(SharedRowTexts(shared));
    // Lets the view lay out and paint, which is when it asks for the visible texts.
    QCoreApplication::processEvents();

    QCOMPARE(list->listerModel()->rowCount(), 20000);
    // Asks for a row far off screen; its text is made on request, and that one call is included in
    // the count checked next.
    QCOMPARE(list->text(19999, 0), QStringLiteral("Name 19999"));
    QVERIFY2(shared->made > 0 && shared->made < 4 * 300, qPrintable(QString::number(shared->made)));
}

// Shared rows and rows of their own in one list, sorted by header clicks; a
// cell edited in a shared row keeps its new text through the sorts.
void TestListViews::sharedRowsSortAndKeepAnEditedCell()
{
    // Three shared rows with values 30, 10 and 20, plus one row of its own with ID 3 and value 15.
    // The shared row with ID 2 is then edited from 20 to 5.
    auto list = makeList(ListerColumnKind::Integer);
    list->resize(600, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->listerModel()->setRows(SharedRowTexts(std::make_shared<CountingTexts>(texts({"30", "10", "20"}))));
    list->listerModel()->appendRows(QList<QStringList>{{QStringLiteral("Own"), QStringLiteral("3"),
                                                        QStringLiteral("15"), QStringLiteral("Pápa")}});
    list->listerModel()->setText(2, 2, QStringLiteral("5")); // Name 2: 20 becomes 5

    // A real mouse click on the Value caption, found by its logical index.
    clickHeaderOf(*list, 2);
    QCOMPARE(list->sortState(), (ListerSortState{2, true}));
    // Ascending: 5 (Name 2), 10 (Name 1), 15 (Own), 30 (Name 0). The edited text is the one that
    // is sorted and shown.
    QCOMPARE(columnOf(*list, 2), (texts({"5", "10", "15", "30"})));
    QCOMPARE(columnOf(*list, 0), (texts({"Name 2", "Name 1", "Own", "Name 0"})));
    // The whole row read back also holds the edited cell.
    QCOMPARE(list->listerModel()->row(0), (texts({"Name 2", "2", "5", "Town"})));
    // findRow searches column 3 for "Pápa", which is in the own row, now row 2.
    QCOMPARE(list->listerModel()->findRow(3, QStringLiteral("Pápa")), 2);

    clickHeaderOf(*list, 2);
    QCOMPARE(columnOf(*list, 2), (texts({"30", "15", "10", "5"})));
    // After the descending sort, the shared row with ID "2" is last, at row 3.
    QCOMPARE(list->listerModel()->findRow(1, QStringLiteral("2")), 3);
}

void TestListViews::identifierColumnShownFirst()
{
    auto list = makeList(ListerColumnKind::Integer);
    QHeaderView *header = list->header();
    // Visual 0 shows logical 1 (ID) and visual 1 shows logical 0 (Name); Value and City keep their
    // places.
    const auto expectOrder = [header]() {
        QCOMPARE(header->logicalIndex(0), 1);
        QCOMPARE(header->logicalIndex(1), 0);
        QCOMPARE(header->logicalIndex(2), 2);
        QCOMPARE(header->logicalIndex(3), 3);
    };
    expectOrder();

    SetListerColumnOrder(list.get()); // a second call keeps the order
    expectOrder();

    // Sorting, clearing, appending and setting the captions again all leave the column order
    // unchanged.
    list->listerModel()->setRows(rowsWithValues(texts({"2", "1"})));
    list->columnClick(2);
    list->listerModel()->clear();
    list->listerModel()->appendRows(rowsWithValues(texts({"5"})));
    list->setColumnCaptions(plainCaptions);
    expectOrder();
    QCOMPARE(list->text(0, 1), QStringLiteral("0"));
    // The ID caption has no marker, because the sort moved to Value.
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
}

void TestListViews::headerFontIsTheInterfacesInBold()
{
    auto list = makeList();
    const QFont before = list->header()->font();

    // Asks for Tahoma at 20 points and gets back the font that was applied.
    const QFont font = SetListerHeaderFont(list.get(), QStringLiteral("Tahoma"), 20);

    const QFont after = list->header()->font();
    QCOMPARE(after, font);
    QVERIFY(after.bold());
    // The printed lists' face and size stay off the screen: the header
    // keeps the interface's own.
    QCOMPARE(after.pointSizeF(), before.pointSizeF());
    QCOMPARE(after.family(), before.family());
    // Only the header turns bold; the list's own font does not.
    QVERIFY(!list->font().bold());
}

void TestListViews::listIsReadOnlyReportStyle()
{
    auto list = makeList();
    list->listerModel()->setRows(rowsWithValues(texts({"a", "b"})));

    QCOMPARE(list->objectName(), QStringLiteral("ListViewTest"));
    QVERIFY(!list->rootIsDecorated());
    // Neither the view starts editing nor does the model mark cells editable.
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(list->model()->flags(list->model()->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // The inactive highlight equals the active one, so the selection looks the same when the list
    // loses focus.
    QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
             list->palette().color(QPalette::Active, QPalette::Highlight));
    // The list body uses the desktop's general font in family and size.
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QCOMPARE(list->font().family(), desktop.family());
    QCOMPARE(list->font().pointSizeF(), desktop.pointSizeF());
}

void TestListViews::rowsHoldTheAccentsOfCapitals()
{
    auto list = makeList();
    // Names with accented capitals such as Á, Ő and É, whose accents reach highest above the
    // baseline.
    const QString accented = QStringLiteral("\u00C1d\u00E1m \u0150r\u00E9di \u00C9va");
    // Rows of two cells in a four-column list; the other cells are left empty.
    list->listerModel()->setRows({{accented, QStringLiteral("1")}, {accented, QStringLiteral("2")}});
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));

    // The text is centred in its row; the accents reach above the ascent.
    const QFontMetrics metrics(list->font());
    // Any row's height serves; the second row is measured.
    const int rowHeight = list->visualRect(list->model()->index(1, 0)).height();
    const int textTop = (rowHeight - metrics.height()) / 2;
    // Example: a 20-pixel row, font height 16, ascent 13 and bounding top -15 give textTop 2 and
    // accentTop 2 + 13 - 15 = 0. The accents just fit; any higher and they would be cut.
    const int accentTop = textTop + metrics.ascent() + metrics.boundingRect(accented).top();
    QVERIFY2(accentTop >= 0, qPrintable(QStringLiteral("row %1 px, accents begin at %2").arg(rowHeight).arg(accentTop)));
}

void TestListViews::reSelectsRememberedRow_data()
{
    // The identifier is matched against the ID cells; selected is the row expected to be selected
    // afterwards.
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("selected");

    // Matching is case-sensitive: "ABC" finds row 3 and "abc" finds row 2.
    QTest::newRow("upper case") << QStringLiteral("ABC") << 3;
    QTest::newRow("lower case") << QStringLiteral("abc") << 2;
    // "2" is in rows 1 and 4, and the first one wins.
    QTest::newRow("first of two equal") << QStringLiteral("2") << 1;
    // "1" matches only a whole ID, not the start of "10", so row 0 stays selected.
    QTest::newRow("prefix of another is no match") << QStringLiteral("1") << 0;
    QTest::newRow("absent keeps the selection") << QStringLiteral("20") << 0;
    QTest::newRow("empty keeps the selection") << QString() << 0;
}

void TestListViews::reSelectsRememberedRow()
{
    QFETCH(QString, identifier);
    QFETCH(int, selected);

    auto list = makeList();
    QList<QStringList> rows;
    // IDs "10", "2", "abc", "ABC", "2" fill rows 0 to 4, each with a caption in column 0.
    for (const char *id : {"10", "2", "abc", "ABC", "2"})
        rows.append({QStringLiteral("caption"), QString::fromLatin1(id)});
    list->listerModel()->setRows(rows);
    list->selectRow(0);

    const bool found = ReSelectListerRow(list.get(), identifier);

    // No row expects a match at row 0, so selected != 0 tells which rows find their identifier.
    QCOMPARE(found, selected != 0);
    QCOMPARE(selectedRows(*list), QList<int>{selected});
    QCOMPARE(list->currentIndex().row(), selected);
}

void TestListViews::reSelectionDoesNotScroll()
{
    auto list = makeList();
    QStringList values;
    for (int i = 0; i < 2000; ++i)
        values.append(QStringLiteral("v"));
    list->listerModel()->setRows(rowsWithValues(values));
    list->resize(400, 200);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QScrollBar *bar = list->verticalScrollBar();
    // The view is scrolled a little, far above row 1500.
    bar->setValue(10);

    QVERIFY(ReSelectListerRow(list.get(), QStringLiteral("1500")));
    QCoreApplication::processEvents();

    QCOMPARE(list->selectedRow(), 1500);
    // Reselecting row 1500 moves the selection without scrolling to it: the bar stays at 10.
    QCOMPARE(bar->value(), 10);
    // The view's auto-scroll is on again after the call.
    QVERIFY(list->hasAutoScroll());
}

void TestListViews::deleteKeyRunsCommand_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("windowHasDeleteShortcut");
    QTest::addColumn<bool>("hookRemoved");
    QTest::addColumn<int>("commandRuns");

    // Delete runs the command, even when the window has an action with Delete as its shortcut.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << false << false << 1;
    QTest::newRow("Delete beside a window shortcut") << int(Qt::Key_Delete) << true << false << 1;
    // Only Delete runs the command; Backspace and letters do not.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false << false << 0;
    QTest::newRow("letter") << int(Qt::Key_D) << false << false << 0;
    // Setting an empty function removes the hook, so Delete does nothing.
    QTest::newRow("hook removed") << int(Qt::Key_Delete) << false << true << 0;
}

void TestListViews::deleteKeyRunsCommand()
{
    QFETCH(int, key);
    QFETCH(bool, windowHasDeleteShortcut);
    QFETCH(bool, hookRemoved);
    QFETCH(int, commandRuns);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new ListerView(QStringLiteral("ListViewTest"), &window);
    layout->addWidget(list);
    list->setColumns({{QStringLiteral("Name")}, {QStringLiteral("ID")}});
    list->listerModel()->setRows({{QStringLiteral("a"), QStringLiteral("1")}});
    list->selectRow(0);

    auto *windowAction = new QAction(&window);
    // The spy watches the window action in every row. The action gets the Delete shortcut only
    // when the flag is set, and in no row may it fire.
    QSignalSpy windowActionSpy(windowAction, &QAction::triggered);
    if (windowHasDeleteShortcut) {
        windowAction->setShortcut(QKeySequence(Qt::Key_Delete));
        window.addAction(windowAction);
    }

    int runs = 0;
    list->setDeleteCommand([&runs] { ++runs; });
    if (hookRemoved)
        list->setDeleteCommand({});

    window.show();
    window.activateWindow();
    // The window must be active for the key click to reach the focused list.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    QTest::keyClick(list, Qt::Key(key));

    QCOMPARE(runs, commandRuns);
    QCOMPARE(windowActionSpy.count(), 0);
}

void TestListViews::copiesValueToClipboard_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("clipboard");

    const QString before = QStringLiteral("before");
    // The text copied is the Value cell (column 1) of the selected row.
    QTest::newRow("value of the selected row") << 0 << QStringLiteral("1/250 s");
    QTest::newRow("value of another row") << 2 << QStringLiteral("Canon");
    // An empty value, a row with only a Name cell, and no selection all leave the clipboard as it
    // was, and the call returns false.
    QTest::newRow("empty value") << 1 << before;
    QTest::newRow("row without a value cell") << 3 << before;
    QTest::newRow("no row selected") << -1 << before;
}

void TestListViews::copiesValueToClipboard()
{
    QFETCH(int, row);
    QFETCH(QString, clipboard);

    // The object name differs from the other tests, and the column names here are Name and Value.
    ListerView list(QStringLiteral("ListViewContentInformation"));
    list.setColumns({{QStringLiteral("Name")}, {QStringLiteral("Value")}});
    list.listerModel()->setRows({{QStringLiteral("Exposure"), QStringLiteral("1/250 s")},
                                 {QStringLiteral("Artist"), QString()},
                                 {QStringLiteral("Make"), QStringLiteral("Canon")},
                                 {QStringLiteral("Section")}});
    if (row >= 0)
        list.selectRow(row);
    // A known text, so that cases which copy nothing can be told apart.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    const bool copied = CopyListerValueToClipboard(&list);

    QCOMPARE(copied, clipboard != QStringLiteral("before"));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestListViews::autoScrollDirectionByDragHeight_data()
{
    // The offset is counted down from the top, or up from the bottom when fromBottom is set, where
    // y = height - offset.
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("fromBottom");
    QTest::addColumn<int>("direction");

    using D = ListerAutoScroller::Direction;
    QTest::newRow("top pixel row") << 0 << false << int(D::Up);
    // The scroll band is 15 pixels high. From the top, y 0 to 14 scrolls up and y 15 does not.
    // With a height of 200, y 186 to 199 scrolls down and y 185 does not.
    QTest::newRow("last row of the top band") << 14 << false << int(D::Up);
    QTest::newRow("below the top band") << 15 << false << int(D::None);
    QTest::newRow("middle") << 100 << false << int(D::None);
    QTest::newRow("above the bottom band") << 15 << true << int(D::None);
    QTest::newRow("first row of the bottom band") << 14 << true << int(D::Down);
    QTest::newRow("bottom pixel row") << 1 << true << int(D::Down);
}

void TestListViews::autoScrollDirectionByDragHeight()
{
    QFETCH(int, offset);
    QFETCH(bool, fromBottom);
    QFETCH(int, direction);

    ListerView list(QStringLiteral("ListViewOrderContent"));
    list.resize(300, 240);
    new AcceptDrags(&list);
    auto *scroller = new ListerAutoScroller(&list);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int height = list.viewport()->height();
    const int y = fromBottom ? height - offset : offset;

    // The drag first enters in the middle; AcceptDrags accepts it, so the following moves reach
    // the list.
    sendDrag(list.viewport(), QEvent::DragEnter, height / 2);
    sendDrag(list.viewport(), QEvent::DragMove, y);
    // Direction and scrolling are read while the drag is inside the band, before it leaves.
    const ListerAutoScroller::Direction shown = scroller->direction();
    const bool scrolling = scroller->isScrolling();
    sendDrag(list.viewport(), QEvent::DragLeave, y);

    QCOMPARE(int(shown), direction);
    QCOMPARE(scrolling, direction != int(ListerAutoScroller::Direction::None));
    // Leaving stops the scrolling in every row.
    QVERIFY(!scroller->isScrolling());
}

void TestListViews::autoScrollScrollsUntilDragLeavesOrDrops_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("endEvent");

    QTest::newRow("down, leave") << true << int(QEvent::DragLeave);
    QTest::newRow("down, drop") << true << int(QEvent::Drop);
    QTest::newRow("up, leave") << false << int(QEvent::DragLeave);
    QTest::newRow("down, back to the middle") << true << int(QEvent::DragMove);
}

void TestListViews::autoScrollScrollsUntilDragLeavesOrDrops()
{
    QFETCH(bool, down);
    QFETCH(int, endEvent);

    ListerView list(QStringLiteral("ListViewOrderContent"));
    list.setColumns({{QStringLiteral("Name")}, {QStringLiteral("ID")}});
    QStringList values;
    // 500 rows are enough for the list to scroll either way from its middle.
    for (int i = 0; i < 500; ++i)
        values.append(QString());
    list.listerModel()->setRows(rowsWithValues(values));
    list.resize(300, 200);
    new AcceptDrags(&list);
    auto *scroller = new ListerAutoScroller(&list);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *bar = list.verticalScrollBar();
    // Starts halfway down, so scrolling up or down has room.
    bar->setValue(bar->maximum() / 2);
    const int start = bar->value();
    const int height = list.viewport()->height();

    sendDrag(list.viewport(), QEvent::DragEnter, height / 2);
    QVERIFY(!scroller->isScrolling());
    // Five pixels from an edge is inside the 15-pixel band.
    sendDrag(list.viewport(), QEvent::DragMove, down ? height - 5 : 5);
    QVERIFY(scroller->isScrolling());
    // Waits until at least three lines have scrolled in the chosen direction.
    QTRY_VERIFY(down ? bar->value() >= start + 3 : bar->value() <= start - 3);
    // One line per tick: never faster than the timer.
    QVERIFY(std::abs(bar->value() - start) <= 1 + 40);

    // Leaving, dropping, or moving back to the middle, outside both bands, must each stop the
    // scrolling.
    sendDrag(list.viewport(), QEvent::Type(endEvent), height / 2);
    QVERIFY(!scroller->isScrolling());
    const int stopped = bar->value();
    // Waiting three timer intervals shows that the timer has stopped and the bar no longer moves.
    QTest::qWait(3 * ListerAutoScroller::intervalMs);
    QCOMPARE(bar->value(), stopped);
    // In the move-to-middle row the drag is still inside, so a leave ends it.
    if (endEvent == QEvent::DragMove)
        sendDrag(list.viewport(), QEvent::DragLeave, height / 2);
}

// TestListViews is declared in this source file, so its meta-object code comes from the generated
// tst_ListViews.moc included after it.
KALVORA_TEST_MAIN(TestListViews)
#include "tst_ListViews.moc"
