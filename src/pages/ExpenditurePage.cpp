/*
 * Shows expenditures in a sortable list next to a details panel, and reads and writes them through
 * m_store. Listing by filter or searching fills the list through showRecords, which also clears
 * the details. Selecting a row copies its texts into the details, and Add and Update read the
 * details back through enteredValues. A PendingEdits tracker watches the details; each take() sets
 * their current contents as the unchanged state, and settle() must succeed before the list is
 * refilled. m_showingDate and m_datePicked decide whether the date keeps following the clock.
 * m_rowItem holds the selected row's recorded item until another catalogue entry is picked.
 */
#include "ExpenditurePage.h"

#include "config/ProgramSettings.h"
#include "db/ExpenditureItemCatalogue.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "shell/BusyCursor.h"
#include "shell/DialogError.h"
#include "shell/DialogSuccess.h"
#include "shell/ListExport.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"
#include "shell/PendingEdits.h"
#include "shell/Named.h"
#include "shell/PageControls.h"
#include "shell/ProgramIcons.h"
#include "shell/ProgressWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Caption of the progress window that showRecords shows while building rows.
const QString LoadingText = u"Loading expenditure list..."_s;
// Right alignment used for the numeric columns of the list.
constexpr Qt::Alignment Numbers = Qt::AlignRight | Qt::AlignVCenter;

// The entry chosen in a list box, -1 for none.
int chosenEntry(const QListWidget *list)
{
    // A current item alone is not enough, because showEntry(-1) clears the selection and leaves
    // the list without a chosen entry. Both the item and its selection state must agree.
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

// Shows an entry as chosen without counting as the user's choice.
void showEntry(QListWidget *list, int entry)
{
    // Blocking signals keeps itemSelectionChanged from reaching ListBoxExpenditureItemTypesClick.
    // That handler would reset m_rowItem and overwrite the price with the catalogue's.
    const QSignalBlocker blocker(list);
    list->setCurrentRow(entry);
    // An explicit clear makes sure chosenEntry reports -1 afterwards.
    if (entry < 0)
        list->clearSelection();
}

} // namespace

// The content widget sets bold off so its children inherit a regular font. The order of the
// closing calls matters: the tracker needs the detail widgets, ClearExpenditureDetails calls the
// tracker's take, and the filter handler sets the initial enabled state of the interval controls.
ExpenditurePage::ExpenditurePage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxExpenditure"_s, u" Expenditure: "_s, context, parent)
    , m_store(context.settings)
{
    auto *content = new QWidget(this);
    QFont regular = content->font();
    regular.setBold(false);
    content->setFont(regular);

    auto *left = new QWidget(content);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(buildFilterBar());
    ListViewExpenditures = new ListerView(u"ListViewExpenditures"_s, left);
    ListViewExpenditures->setColumns({
        {u"ID"_s, ListerColumnKind::Integer, 75},
        {u"Item No.:"_s, ListerColumnKind::Integer, 75},
        {u"Description"_s, ListerColumnKind::Text, 250},
        {u"Quantity"_s, ListerColumnKind::Integer, 75, Numbers},
        {u"Price"_s, ListerColumnKind::Decimal, 75, Numbers},
        {u"Sum Total"_s, ListerColumnKind::Decimal, 75, Numbers},
        {u"VAT %"_s, ListerColumnKind::Decimal, 0, Numbers},
        {u"Subtotal with VAT"_s, ListerColumnKind::Decimal, 100, Numbers},
        {u"Date"_s, ListerColumnKind::Text, 125},
        {u"Comments"_s, ListerColumnKind::Text, 200},
    });
    ListViewExpenditures->setSortable(true);
    // The Date column has text kind, so it is marked as date-time here for sorting and display.
    ListViewExpenditures->setDateTimeColumns({ExpendituresDate});
    SetListerHeaderFont(ListViewExpenditures, u"Tahoma"_s, 8);
    // The list starts sorted on column 1, the item number.
    ListViewExpenditures->setSortState({1, true});
    ListViewExpenditures->setAccessibleName(u"Expenditures"_s);
    ListViewExpenditures->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuExpenditures = named(new QMenu(ListViewExpenditures), u"PopupMenuExpenditures"_s);
    MenuItemExpendituresDelete = PopupMenuExpenditures->addAction(u"Delete Expenditure Item..."_s);
    MenuItemExpendituresDelete->setObjectName(u"MenuItemExpendituresDelete"_s);
    MenuItemExpendituresExportList = AddExportListEntry(*PopupMenuExpenditures, *ListViewExpenditures);
    leftLayout->addWidget(ListViewExpenditures, 1);

    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    layout->addWidget(buildDetails());
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(content);

    watchExpenditureEdits();
    connectControls();
    ClearExpenditureDetails();
    ComboBoxExpenditureFilterBySelect();
}

// Only the detail widgets that make up an expenditure are watched; the two include-in-search check
// boxes are not. The callback given to the tracker runs the Update handler. The guard on the list
// works with the ID column and this tracker.
void ExpenditurePage::watchExpenditureEdits()
{
    m_expenditureEdits = std::make_unique<PendingEdits>(
        u"expenditure"_s,
        QList<QWidget *>{EditExpenditureID, ListBoxExpenditureItemTypes, EditExpenditureItemPrice,
                         SpinEditExpenditureQuantity, DateTimePickerExpenditureDate, MemoExpenditureComments},
        [this] { ButtonExpenditureUpdateClick(); });
    new SelectionGuard(ListViewExpenditures, ExpendituresID, {m_expenditureEdits.get()});
    watchEdits(*m_expenditureEdits);
}

// Defined here rather than in the header, so std::unique_ptr<PendingEdits> is destroyed where
// PendingEdits is a complete type.
ExpenditurePage::~ExpenditurePage() = default;

// The group box is created without a parent and is reparented when the caller adds it to a layout.
// The combo's entries are in the order of Today, ThisWeek, ThisMonth, SpecifiedInterval and
// AllExpenditures. Those are the values the handlers compare the current index against, so the two
// orders must match.
QWidget *ExpenditurePage::buildFilterBar()
{
    auto *filter = named(new QGroupBox(u" Filter: "_s), u"GroupBoxExpenditureFilter"_s);
    ComboBoxExpenditureFilterBy = named(new QComboBox(filter), u"ComboBoxExpenditureFilterBy"_s);
    ComboBoxExpenditureFilterBy->addItems(
        {u"Today"_s, u"This week"_s, u"This month"_s, u"Specified interval"_s, u"All expenditures"_s});
    ComboBoxExpenditureFilterBy->setToolTip(u"Display list of expenditures by criteria."_s);
    ComboBoxExpenditureFilterBy->setMaxVisibleItems(32);
    LabelExpenditureFilterBy = BuddyLabel(u"By:"_s, ComboBoxExpenditureFilterBy, filter, u"LabelExpenditureFilterBy"_s);

    DateTimePickerExpenditureStartDate =
        MakeDatePicker(u"DateTimePickerExpenditureStartDate"_s, u"Interval start date."_s, today(), filter);
    DateTimePickerExpenditureEndDate =
        MakeDatePicker(u"DateTimePickerExpenditureEndDate"_s, u"Interval end date."_s, today(), filter);
    LabelExpenditureInterval = BuddyLabel(u"Interval:"_s, DateTimePickerExpenditureStartDate, filter,
                                          u"LabelExpenditureInterval"_s);
    LabelExpenditureIntervalTo =
        BuddyLabel(u"to:"_s, DateTimePickerExpenditureEndDate, filter, u"LabelExpenditureIntervalTo"_s);
    ButtonExpenditureRefresh = named(new QPushButton(u"Display"_s, filter), u"ButtonExpenditureRefresh"_s);
    ButtonExpenditureRefresh->setToolTip(u"Display expenditures matching the filter criteria."_s);
    ButtonExpenditureRefresh->setIcon(ProgramIcon(u"21REFRESH"_s));

    auto *row = new QHBoxLayout(filter);
    row->addWidget(LabelExpenditureFilterBy);
    row->addWidget(ComboBoxExpenditureFilterBy);
    row->addSpacing(12);
    row->addWidget(LabelExpenditureInterval);
    row->addWidget(DateTimePickerExpenditureStartDate);
    row->addWidget(LabelExpenditureIntervalTo);
    row->addWidget(DateTimePickerExpenditureEndDate);
    row->addSpacing(12);
    row->addWidget(ButtonExpenditureRefresh);
    row->addStretch(1);
    return filter;
}

// The panel is held between 300 and 380 wide. The item list row gets twice the spare height of the
// comments row.
QWidget *ExpenditurePage::buildDetails()
{
    auto *details = named(new QGroupBox(u" Details: "_s), u"GroupBoxExpenditureDetails"_s);
    details->setMinimumWidth(300);
    details->setMaximumWidth(380);
    EditExpenditureID = named(new QLineEdit(details), u"EditExpenditureID"_s);
    ListBoxExpenditureItemTypes = named(new QListWidget(details), u"ListBoxExpenditureItemTypes"_s);
    ListBoxExpenditureItemTypes->setFont(ListerFont());
    EditExpenditureItemPrice = named(new QLineEdit(details), u"EditExpenditureItemPrice"_s);
    SpinEditExpenditureQuantity = named(new QSpinBox(details), u"SpinEditExpenditureQuantity"_s);
    // Upper bound is the largest qint32, so any quantity the spin box holds fits the record.
    SpinEditExpenditureQuantity->setRange(0, 2147483647);
    CheckBoxExpenditureQuantityIncludeInSearch =
        named(new QCheckBox(u"Include in search"_s, details), u"CheckBoxExpenditureQuantityIncludeInSearch"_s);
    CheckBoxExpenditureQuantityIncludeInSearch->setAccessibleName(u"Include the quantity in search"_s);
    DateTimePickerExpenditureDate = MakeDateTimePicker(u"DateTimePickerExpenditureDate"_s, details);
    ButtonExpenditureToday = named(new QPushButton(u"Today"_s, details), u"ButtonExpenditureToday"_s);
    CheckBoxExpenditureDateIncludeInSearch =
        named(new QCheckBox(u"Include in search"_s, details), u"CheckBoxExpenditureDateIncludeInSearch"_s);
    CheckBoxExpenditureDateIncludeInSearch->setAccessibleName(u"Include the date in search"_s);
    MemoExpenditureComments = named(new QPlainTextEdit(details), u"MemoExpenditureComments"_s);

    auto *grid = new QGridLayout;
    grid->addWidget(BuddyLabel(u"ID:"_s, EditExpenditureID, details), 0, 0);
    grid->addWidget(EditExpenditureID, 0, 1, 1, 2);
    grid->addWidget(BuddyLabel(u"Item:"_s, ListBoxExpenditureItemTypes, details), 1, 0, Qt::AlignTop);
    grid->addWidget(ListBoxExpenditureItemTypes, 1, 1, 1, 2);
    grid->addWidget(BuddyLabel(u"Price:"_s, EditExpenditureItemPrice, details), 2, 0);
    grid->addWidget(EditExpenditureItemPrice, 2, 1, 1, 2);
    grid->addWidget(BuddyLabel(u"Quantity:"_s, SpinEditExpenditureQuantity, details), 3, 0);
    grid->addWidget(SpinEditExpenditureQuantity, 3, 1);
    grid->addWidget(CheckBoxExpenditureQuantityIncludeInSearch, 3, 2);
    grid->addWidget(BuddyLabel(u"Date:"_s, DateTimePickerExpenditureDate, details), 4, 0);
    grid->addWidget(DateTimePickerExpenditureDate, 4, 1, 1, 2);
    grid->addWidget(ButtonExpenditureToday, 5, 1);
    grid->addWidget(CheckBoxExpenditureDateIncludeInSearch, 5, 2);
    grid->addWidget(BuddyLabel(u"Comments:"_s, MemoExpenditureComments, details), 6, 0, Qt::AlignTop);
    grid->addWidget(MemoExpenditureComments, 6, 1, 1, 2);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(6, 1);

    ButtonExpenditureSearch = CommandButton(u"ButtonExpenditureSearch"_s, u"Search"_s, u"22SEARCH"_s,
        u"Search the database for expenditures with the entered details."_s, details, 20, false);
    ButtonExpenditureClear = CommandButton(
        u"ButtonExpenditureClear"_s, u"Clear"_s, u"08X"_s, u"Clear all the expenditure fields."_s, details, 20, false);
    ButtonExpenditureUpdate = CommandButton(u"ButtonExpenditureUpdate"_s, u"Update"_s, u"21REFRESH"_s,
        u"Update selected expenditure in the database with the entered details."_s, details, 20, false);
    ButtonExpenditureAdd = CommandButton(u"ButtonExpenditureAdd"_s, u"Add"_s, u"20ADD"_s,
        u"Add a new expenditure to the database with the entered details."_s, details, 20, false);
    // The four buttons in a row, separated by lines.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // A separator goes in only before the second and later buttons, giving three lines between
    // four buttons.
    bool first = true;
    for (QToolButton *button : {ButtonExpenditureSearch, ButtonExpenditureClear, ButtonExpenditureUpdate,
                                ButtonExpenditureAdd}) {
        if (!first) {
            auto *separator = new QFrame(details);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            buttons->addWidget(separator);
        }
        first = false;
        button->setAutoRaise(true);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(details);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    return details;
}

void ExpenditurePage::connectControls()
{
    // activated fires only on a user's choice, not on setCurrentIndex, so code that changes the
    // index calls the handler itself.
    connect(ComboBoxExpenditureFilterBy, &QComboBox::activated, this,
            &ExpenditurePage::ComboBoxExpenditureFilterBySelect);
    connect(ButtonExpenditureRefresh, &QPushButton::clicked, this, &ExpenditurePage::ButtonExpenditureRefreshClick);
    connect(ListViewExpenditures->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExpenditurePage::ListViewExpendituresSelectItem);
    // A click, the arrow keys or a typed initial: every change of the chosen
    // item counts.
    connect(ListBoxExpenditureItemTypes, &QListWidget::itemSelectionChanged, this,
            &ExpenditurePage::ListBoxExpenditureItemTypesClick);
    connect(ButtonExpenditureToday, &QPushButton::clicked, this, &ExpenditurePage::ButtonExpenditureTodayClick);
    // dateTimeChanged also fires for programmatic changes. m_showingDate is true only inside
    // showExpenditureDate, so only the user's own edits mark the date as picked.
    connect(DateTimePickerExpenditureDate, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_showingDate)
            m_datePicked = true;
    });
    connect(ButtonExpenditureSearch, &QToolButton::clicked, this, &ExpenditurePage::ButtonExpenditureSearchClick);
    connect(ButtonExpenditureClear, &QToolButton::clicked, this, &ExpenditurePage::ButtonExpenditureClearClick);
    connect(ButtonExpenditureUpdate, &QToolButton::clicked, this, &ExpenditurePage::ButtonExpenditureUpdateClick);
    connect(ButtonExpenditureAdd, &QToolButton::clicked, this, &ExpenditurePage::ButtonExpenditureAddClick);
    // The menu's entries are enabled to match the selection before it is shown.
    connect(ListViewExpenditures, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        PopupMenuExpendituresPopup();
        ShowListPopupMenu(*PopupMenuExpenditures, *ListViewExpenditures, position);
    });
    connect(MenuItemExpendituresDelete, &QAction::triggered, this, &ExpenditurePage::MenuItemExpendituresDeleteClick);
    // The delete key does nothing without a selected row.
    ListViewExpenditures->setDeleteCommand([this] {
        if (ListViewExpenditures->selectedRow() >= 0)
            MenuItemExpendituresDeleteClick();
    });
}

// Only the pointer is kept. A null catalogue leaves the item list empty, and catalogueItem then
// yields no item.
void ExpenditurePage::setExpenditureItemCatalogue(const ExpenditureItemCatalogue *catalogue)
{
    m_catalogue = catalogue;
    ReloadExpenditureItemTypes();
}

int ExpenditurePage::filterBy() const
{
    return ComboBoxExpenditureFilterBy->currentIndex();
}

// An index outside the combo's entries falls back to Today. With five entries, 7 or -1 both give
// Today. The handler is called directly because setCurrentIndex does not emit activated.
void ExpenditurePage::setFilterBy(int index)
{
    if (index < 0 || index >= ComboBoxExpenditureFilterBy->count())
        index = Today;
    ComboBoxExpenditureFilterBy->setCurrentIndex(index);
    ComboBoxExpenditureFilterBySelect();
}

void ExpenditurePage::ComboBoxExpenditureFilterBySelect()
{
    // The interval pickers and their labels are usable only for the Specified interval choice.
    const bool interval = ComboBoxExpenditureFilterBy->currentIndex() == SpecifiedInterval;
    for (QWidget *control : std::initializer_list<QWidget *>{LabelExpenditureInterval, DateTimePickerExpenditureStartDate,
                                                             LabelExpenditureIntervalTo, DateTimePickerExpenditureEndDate})
        control->setEnabled(interval);
}

void ExpenditurePage::ButtonExpenditureRefreshClick()
{
    // Listing anew clears the details: their changes are settled first.
    if (!m_expenditureEdits->settle(this))
        return;
    // Listing all expenditures needs the user's confirmation; Cancel or closing the box aborts.
    const int choice = ComboBoxExpenditureFilterBy->currentIndex();
    if (choice == AllExpenditures
        && MessageBox::show(this, u"Really list all expenditures?"_s, MessageKind::Confirmation,
                            MessageButton::Yes | MessageButton::Cancel)
               != MessageButton::Yes)
        return;
    // Today is read once, so every interval below is computed from the same day.
    const QDate today = Page::today();
    try {
        BusyCursor busy;
        QList<ExpenditureRecord> records;
        if (choice == AllExpenditures) {
            records = m_store.DatabaseListAllExpenditures();
        } else {
            // Starts from today's interval and replaces it for week, month or the picked dates.
            // The All choice never reaches here.
            DayInterval interval = TodayInterval(today);
            if (choice == ThisWeek)
                interval = ThisWeekInterval(today);
            else if (choice == ThisMonth)
                interval = ThisMonthInterval(today);
            else if (choice == SpecifiedInterval)
                interval = DaysInterval(DateTimePickerExpenditureStartDate->date(),
                                        DateTimePickerExpenditureEndDate->date());
            records = m_store.DatabaseListExpendituresInterval(interval.start, interval.end);
        }
        showRecords(records);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// Rows are built with progress shown and handed to the model in one call. Clearing the details
// afterwards resets m_rowItem and the tracker, since the old selection is gone.
void ExpenditurePage::showRecords(const QList<ExpenditureRecord> &records)
{
    const ExpenditureRowWriter writer{QLocale()};
    QList<QStringList> rows;
    rows.reserve(records.size());
    ForEachRowWithProgress(int(records.size()), LoadingText, [&](int index) {
        rows.append(writer.row(records[index].ItemNo, records[index].values));
    });
    ListViewExpenditures->listerModel()->setRows(std::move(rows));
    ClearExpenditureDetails();
}

// Yields nothing when there is no catalogue or valuesAt has no entry for the index. A -1 from
// chosenEntry is passed to valuesAt unchanged.
std::optional<ExpenditurePage::ChosenItem> ExpenditurePage::catalogueItem(int index) const
{
    if (!m_catalogue)
        return std::nullopt;
    const std::optional<ExpenditureItemValues> values = m_catalogue->valuesAt(index);
    if (!values)
        return std::nullopt;
    return ChosenItem{values->ItemID, values->Name, values->VAT};
}

std::optional<ExpenditurePage::ChosenItem> ExpenditurePage::chosenItem(bool forSelectedRow) const
{
    // For the selected row, its recorded item wins over the catalogue. An update then keeps the
    // row's description and VAT even if the catalogue has since renamed, repriced or dropped that
    // item.
    if (forSelectedRow && m_rowItem)
        return m_rowItem;
    return catalogueItem(chosenEntry(ListBoxExpenditureItemTypes));
}

// Parses the text with the current locale and converts it to Money. A MoneyError from either step
// is shown to the user and yields no price.
std::optional<Money> ExpenditurePage::enteredPrice()
{
    try {
        return Money::fromDouble(ParseFloat(EditExpenditureItemPrice->text(), QLocale()));
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), false);
    }
    return std::nullopt;
}

int ExpenditurePage::rowOfNumber(qint32 number) const
{
    return ListViewExpenditures->listerModel()->findRow(ExpendituresID, QString::number(number));
}

// Copies the selected row's texts into the details; with no selection the details are cleared. The
// date picker is set only when the date text parses; otherwise it and m_datePicked keep their
// earlier state. An unparsable VAT text becomes 0.
void ExpenditurePage::ListViewExpendituresSelectItem()
{
    const int row = ListViewExpenditures->selectedRow();
    if (row < 0) {
        ClearExpenditureDetails();
        return;
    }
    const ListerModel *model = ListViewExpenditures->listerModel();
    ListViewExpenditures->scrollTo(model->index(row, 0));
    const QLocale locale;
    EditExpenditureID->setText(model->text(row, ExpendituresID));
    // The row's item as recorded, kept for an update until another item is
    // picked; the list shows it when the catalogue still has its ID.
    const qint32 itemId = model->text(row, ExpendituresItemNo).toInt();
    m_rowItem = ChosenItem{itemId, model->text(row, ExpendituresDescription),
                           TryParseFloat(model->text(row, ExpendituresVAT), locale).value_or(0)};
    // The list shows no entry when there is no catalogue or the item ID no longer maps to an
    // entry. The recorded item in m_rowItem still applies either way.
    showEntry(ListBoxExpenditureItemTypes, m_catalogue ? m_catalogue->ItemsIDToIndex(itemId) : -1);
    EditExpenditureItemPrice->setText(model->text(row, ExpendituresPrice));
    SpinEditExpenditureQuantity->setValue(model->text(row, ExpendituresQuantity).toInt());
    if (const std::optional<QDateTime> date = TryParseDateTimeShort(model->text(row, ExpendituresDate), locale))
        showExpenditureDate(*date, true);
    MemoExpenditureComments->setPlainText(model->text(row, ExpendituresComments));
    // The filled-in values become the unchanged state, so only later edits count as pending.
    m_expenditureEdits->take(true);
}

void ExpenditurePage::ListBoxExpenditureItemTypesClick()
{
    const int index = chosenEntry(ListBoxExpenditureItemTypes);
    // Ignores a cleared selection and indexes beyond the catalogue.
    if (!m_catalogue || index < 0 || index >= m_catalogue->count())
        return;
    // Another item picked: an update records it, with its price and rate.
    m_rowItem.reset();
    // The price field takes the catalogue entry's price, replacing any typed or row price.
    EditExpenditureItemPrice->setText(m_catalogue->row(index).Price);
}

void ExpenditurePage::ButtonExpenditureTodayClick()
{
    // Passing false makes the date follow the clock again rather than fixing it at this moment.
    showExpenditureDate(now(), false);
}

// A date the user picked is kept; otherwise the shown date is brought up to the current time.
void ExpenditurePage::cameToFront()
{
    if (!m_datePicked)
        showExpenditureDate(now(), false);
}

// m_showingDate is set around setDateTime so the connected handler ignores this change, and
// m_datePicked is then set explicitly. A clock-driven date is taken into the tracker's unchanged
// state, for the date picker alone.
void ExpenditurePage::showExpenditureDate(const QDateTime &value, bool picked)
{
    m_showingDate = true;
    DateTimePickerExpenditureDate->setDateTime(value);
    m_showingDate = false;
    m_datePicked = picked;
    // A date that follows the clock is none of the user's changes.
    if (!picked)
        m_expenditureEdits->take(DateTimePickerExpenditureDate);
}

QDateTime ExpenditurePage::expenditureDate() const
{
    // With no picked date, the time of the call is used, not the shown value, which may be stale.
    return m_datePicked ? DateTimePickerExpenditureDate->dateTime() : now();
}

void ExpenditurePage::ButtonExpenditureClearClick()
{
    ClearExpenditureDetails();
}

void ExpenditurePage::ClearExpenditureDetails()
{
    EditExpenditureID->clear();
    showEntry(ListBoxExpenditureItemTypes, -1);
    EditExpenditureItemPrice->clear();
    // Quantity resets to 1, not 0, while the spin box allows 0.
    SpinEditExpenditureQuantity->setValue(1);
    showExpenditureDate(now(), false);
    MemoExpenditureComments->clear();
    m_rowItem.reset();
    // Runs last so every reset above becomes the unchanged state.
    m_expenditureEdits->take(false);
}

void ExpenditurePage::ButtonExpenditureSearchClick()
{
    // What was typed is a search now, not a change of the expenditure shown.
    m_expenditureEdits->take(false);
    ExpenditureSearchCriteria criteria;
    // toInt yields 0 for text that is not a number, so "abc" searches with ID 0.
    criteria.ExpenditureID = EditExpenditureID->text().trimmed().toInt();
    if (const std::optional<ChosenItem> item = catalogueItem(chosenEntry(ListBoxExpenditureItemTypes)))
        criteria.ItemID = item->ItemID;
    if (CheckBoxExpenditureQuantityIncludeInSearch->isChecked())
        criteria.Quantity = SpinEditExpenditureQuantity->value();
    // The date counts only when included. Without a picked date it is today's date, taken from
    // expenditureDate.
    if (CheckBoxExpenditureDateIncludeInSearch->isChecked())
        criteria.ExpenditureDate = expenditureDate().date();
    // Comments are always set, empty when the memo is blank.
    criteria.Comments = MemoExpenditureComments->toPlainText();
    if (criteria.isEmpty()) {
        MessageBox::information(this, u"Please enter an ID, choose an item, include the quantity or the date, or "
                                      u"type a comment to search for."_s);
        return;
    }
    try {
        BusyCursor busy;
        showRecords(m_store.DatabaseSearchExpenditures(criteria));
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// An item must be chosen before the price is checked; each failure shows its own message and
// yields nothing. The date comes from expenditureDate, so an unpicked date is the moment of the
// call.
std::optional<ExpenditureValues> ExpenditurePage::enteredValues(bool forSelectedRow)
{
    const std::optional<ChosenItem> item = chosenItem(forSelectedRow);
    if (!item) {
        MessageBox::information(this, u"Please choose the item of the expenditure from the item list."_s);
        return std::nullopt;
    }
    const std::optional<Money> price = enteredPrice();
    if (!price)
        return std::nullopt;
    return ExpenditureValues{item->ItemID,
                             item->Description,
                             SpinEditExpenditureQuantity->value(),
                             *price,
                             item->VAT,
                             expenditureDate(),
                             MemoExpenditureComments->toPlainText()};
}

void ExpenditurePage::ButtonExpenditureAddClick()
{
    const std::optional<ExpenditureValues> entered = enteredValues(false);
    if (!entered)
        return;
    const ExpenditureValues &values = *entered;
    try {
        BusyCursor busy;
        // The store returns the new expenditure's number, which becomes the new list row's ID.
        const qint32 number = m_store.DatabaseAddExpenditure(values);
        // The new row is appended whatever the current filter is.
        ListViewExpenditures->listerModel()->appendRow(ExpenditureListRow(number, values, QLocale()));
        // The next expenditure is of its own moment again.
        showExpenditureDate(now(), false);
        m_expenditureEdits->take(false);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

void ExpenditurePage::ButtonExpenditureUpdateClick()
{
    // The raw text is kept in PreviousCurrentExpenditureID for the success notice.
    PreviousCurrentExpenditureID = EditExpenditureID->text();
    bool isNumber = false;
    const qint32 number = PreviousCurrentExpenditureID.trimmed().toInt(&isNumber);
    // Surrounding spaces are trimmed, so " 12 " gives 12, while "0", "-3" and "x" are all
    // rejected.
    if (!isNumber || number <= 0) {
        ShowErrorDialog(u"'"_s + PreviousCurrentExpenditureID + u"' is not a valid integer value"_s, false);
        return;
    }
    const int row = ListViewExpenditures->selectedRow();
    // The row's recorded item is used only when the selected row has this ID. If the field says 15
    // while row 12 is selected, the item comes from the list box.
    const bool selectedRow = row >= 0 && ListViewExpenditures->text(row, ExpendituresID) == QString::number(number);
    const std::optional<ExpenditureValues> entered = enteredValues(selectedRow);
    if (!entered)
        return;
    const ExpenditureValues &values = *entered;
    try {
        bool updated = false;
        {
            // The inner scope restores the cursor before any dialog appears.
            BusyCursor busy;
            updated = m_store.DatabaseUpdateExpenditure(number, values);
        }
        // A false result means no expenditure has that number, and the list is left unchanged.
        if (!updated) {
            ShowErrorDialog(u"There is no expenditure with the number "_s + QString::number(number)
                                + u"; nothing was updated."_s,
                            false);
            return;
        }
        // The saved values become the unchanged state before the notice and the list update.
        m_expenditureEdits->take(true);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Update,
                          u"Successfully updated expenditure number: "_s + PreviousCurrentExpenditureID + u"."_s);
        ExpenditureCurrentUpdateToList(number, values);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// Overwrites every row whose ID text matches the new row's first text, then selects the last such
// row. The first text must be the ID, in step with column 0. When no row matches, nothing is
// selected.
void ExpenditurePage::ExpenditureCurrentUpdateToList(qint32 number, const ExpenditureValues &values)
{
    ListerModel *model = ListViewExpenditures->listerModel();
    const QStringList texts = ExpenditureListRow(number, values, QLocale());
    int last = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->text(row, ExpendituresID) != texts.first())
            continue;
        for (int column = 0; column < texts.size(); ++column)
            model->setText(row, column, texts[column]);
        last = row;
    }
    if (last >= 0)
        ListViewExpenditures->selectRow(last);
}

// Delete is offered only when a row is selected.
void ExpenditurePage::PopupMenuExpendituresPopup()
{
    MenuItemExpendituresDelete->setEnabled(ListViewExpenditures->selectedRow() >= 0);
}

void ExpenditurePage::MenuItemExpendituresDeleteClick()
{
    const int row = ListViewExpenditures->selectedRow();
    if (row < 0)
        return;
    // The number and description are read before the confirmation, and the question shows both.
    const QString number = ListViewExpenditures->text(row, ExpendituresID);
    const QString description = ListViewExpenditures->text(row, ExpendituresDescription);
    if (!MessageBox::confirm(this, u"Really delete expenditure number: "_s + number + u" ("_s + description + u")?"_s))
        return;
    try {
        {
            BusyCursor busy;
            m_store.DatabaseDeleteExpenditure(number.toInt());
        }
        // Pending edits are dropped, since the expenditure they belong to no longer exists.
        m_expenditureEdits->take(false);
        // The row is looked up again by its number instead of reusing row; if it is no longer
        // found, nothing is removed.
        const int current = rowOfNumber(number.toInt());
        if (current >= 0)
            ListViewExpenditures->listerModel()->removeRowAt(current);
        ClearExpenditureDetails();
        MessageBox::information(this, u"Successfully deleted expenditure number: "_s + number + u"."_s);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// Signals are blocked so rebuilding the list does not run the item handler. The selected row's
// recorded item is dropped here too. An update after a reload therefore needs an item chosen from
// the new list, unless the row is selected again.
void ExpenditurePage::ReloadExpenditureItemTypes()
{
    const QSignalBlocker blocker(ListBoxExpenditureItemTypes);
    ListBoxExpenditureItemTypes->clear();
    if (m_catalogue) {
        for (const ExpenditureItemRow &row : m_catalogue->rows())
            ListBoxExpenditureItemTypes->addItem(row.Name);
    }
    ListBoxExpenditureItemTypes->setCurrentRow(-1);
    m_rowItem.reset();
    // The new list chooses no item; that is no change of the user's.
    m_expenditureEdits->take(ListBoxExpenditureItemTypes);
}
