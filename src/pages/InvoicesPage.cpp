/*
 * Runs the invoices page: a filter bar over a sortable list of invoices, and a details panel that
 * shows the selected row, builds search criteria and stores only changed comments. The filter and
 * Search fill the list through m_store, which writes rows via m_fill. Selecting a row copies its
 * cells into the details and hands the comments to m_commentEdits as the loaded state. Update
 * writes the comments to the store and copies them back into the row. Customer and order look-up,
 * storno printing and e-mailing go through callbacks set from outside; the constructor must build
 * every widget before m_commentEdits, and create that before ClearInvoiceData runs.
 */
#include "InvoicesPage.h"

#include "ListViewFill.h"

#include "config/ProgramSettings.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shown by Update, E-mail and Print when no row of the list is selected.
const QString PleaseSelectAnInvoice = u"Please select an invoice first!"_s;

// Every look-up button starts disabled, with the magnifier icon; the text-changed handlers enable
// it once its edit holds any text.
QToolButton *LookUpButton(const QString &name, const QString &hint, const QString &accessibleName, QWidget *parent)
{
    auto *button = named(new QToolButton(parent), name);
    button->setToolTip(hint);
    button->setAccessibleName(accessibleName);
    button->setIcon(ProgramIcon(u"23MAGNIFY"_s));
    button->setEnabled(false);
    return button;
}

// A number typed into an edit: 0 when empty or not a whole number.
qint32 IntegerOf(const QString &text)
{
    // QString::toInt gives 0 on failure, so "", "abc" and "1.5" all give 0, while " 42 " gives 42.
    return text.trimmed().toInt();
}

// A positive whole number, or nothing.
std::optional<qint32> PositiveIntegerOf(const QString &text)
{
    bool ok = false;
    // Example: "0" and "-3" give nullopt because they are not positive, "x" because ok stays
    // false, and " 7 " gives 7.
    const qint32 value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

} // namespace

InvoicesPage::InvoicesPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxInvoices"_s, u" Invoices: "_s, context, parent)
    , m_store(context.settings)
{
    // The content widget and everything placed in it use the regular weight of the font it
    // inherits.
    auto *content = new QWidget(this);
    QFont regular = content->font();
    regular.setBold(false);
    content->setFont(regular);

    auto *left = new QWidget(content);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(buildFilterBar());
    // Used only by the Invoice Number column.
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    ListViewInvoices = new ListerView(u"ListViewInvoices"_s, left);
    // The order of these columns must agree with the column constants (InvoicesOrderID,
    // InvoicesNumber and the rest) that later reads and writes of cells use.
    ListViewInvoices->setColumns({
        {u"Order ID"_s, ListerColumnKind::Integer, 100},
        {u"Invoice Number"_s, ListerColumnKind::Integer, 100, right},
        {u"Customer ID"_s, ListerColumnKind::Integer, 100},
        {u"Customer Name"_s, ListerColumnKind::Text, 150},
        {u"Date"_s, ListerColumnKind::Text, 125},
        {u"Type"_s, ListerColumnKind::Text, 125},
        {u"Storno Invoice No."_s, ListerColumnKind::Integer, 125},
        {u"Comments"_s, ListerColumnKind::Text, 150},
    });
    // The invoice number, the identifier, shows leftmost.
    SetListerColumnOrder(ListViewInvoices);
    ListViewInvoices->setSortable(true);
    SetListerHeaderFont(ListViewInvoices, u"Tahoma"_s, 8);
    // The list starts sorted on the invoice number column.
    ListViewInvoices->setSortState({InvoicesNumber, true});
    ListViewInvoices->setAccessibleName(u"Invoices"_s);
    ListViewInvoices->setDateTimeColumns({InvoicesDate});
    // The context menu is opened by the customCustomContextMenuRequested handler in
    // connectControls, which first sets whether the e-mail entry is enabled.
    ListViewInvoices->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuInvoices = named(new QMenu(ListViewInvoices), u"PopupMenuInvoices"_s);
    MenuItemInvoicesEmail = PopupMenuInvoices->addAction(u"E-mail Invoice..."_s);
    MenuItemInvoicesEmail->setObjectName(u"MenuItemInvoicesEmail"_s);
    MenuItemInvoicesExportList = AddExportListEntry(*PopupMenuInvoices, *ListViewInvoices);
    leftLayout->addWidget(ListViewInvoices, 1);
    // Every store call that lists or searches invoices writes its rows through this fill object,
    // which is bound to the list view.
    m_fill = std::make_unique<ListViewFill>(*ListViewInvoices);

    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    layout->addWidget(buildDetails());
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(content);

    // Only the comments memo is watched, since comments are the only field Update stores; the
    // callback runs the same Update handler as the button.
    m_commentEdits = std::make_unique<PendingEdits>(u"invoice"_s, QList<QWidget *>{MemoInvoiceComments},
                                                    [this] { ToolButtonInvoiceUpdateClick(); });
    // Not kept in a member; it is given the list view, the invoice number column and the comment
    // edits.
    new SelectionGuard(ListViewInvoices, InvoicesNumber, {m_commentEdits.get()});
    watchEdits(*m_commentEdits);
    connectControls();
    // ClearInvoiceData calls m_commentEdits->take, so it can run only after m_commentEdits exists.
    ClearInvoiceData();
    // Enables or disables the filter controls to match the combo box's starting index.
    ComboBoxInvoicesFilterBySelect();
}

InvoicesPage::~InvoicesPage() = default;

QWidget *InvoicesPage::buildFilterBar()
{
    // Created without a parent; it gets one when the constructor adds it to the left layout.
    auto *filter = named(new QGroupBox(u" Filter: "_s), u"GroupBoxInvoicesFilter"_s);
    ComboBoxInvoicesFilterBy = named(new QComboBox(filter), u"ComboBoxInvoicesFilterBy"_s);
    ComboBoxInvoicesFilterBy->addItems(
        {u"Today"_s, u"This week"_s, u"This month"_s, u"Specified interval"_s, u"All invoices"_s});
    // Specified interval is the starting choice, the same one setFilterBy falls back to.
    ComboBoxInvoicesFilterBy->setCurrentIndex(SpecifiedInterval);
    ComboBoxInvoicesFilterBy->setToolTip(u"Display list of orders by criteria."_s);
    LabelInvoicesFilterBy = BuddyLabel(u"By:"_s, ComboBoxInvoicesFilterBy, filter, u"LabelInvoicesFilterBy"_s);

    DateTimePickerInvoicesFilterStartDateInterval =
        MakeDatePicker(u"DateTimePickerInvoicesFilterStartDateInterval"_s, u"Interval start date."_s, today(), filter);
    DateTimePickerInvoicesFilterEndDateInterval =
        MakeDatePicker(u"DateTimePickerInvoicesFilterEndDateInterval"_s, u"Interval end date."_s, today(), filter);
    LabelInvoicesFilterInterval = BuddyLabel(u"Interval:"_s, DateTimePickerInvoicesFilterStartDateInterval, filter,
                                             u"LabelInvoicesFilterInterval"_s);
    LabelInvoicesFilterIntervalTo = BuddyLabel(u"to:"_s, DateTimePickerInvoicesFilterEndDateInterval, filter,
                                               u"LabelInvoicesFilterIntervalTo"_s);

    ComboBoxInvoicesFilterType = named(new QComboBox(filter), u"ComboBoxInvoicesFilterType"_s);
    // Editable with NoInsert: the user may type a type that is not listed, and typeFilter uses
    // that text without adding it to the items.
    ComboBoxInvoicesFilterType->setEditable(true);
    ComboBoxInvoicesFilterType->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxInvoicesFilterType->addItems({NormalInvoiceType, StornoInvoiceType, u"All"_s});
    // TypeAll is the index of "All", the third item; typeFilter compares the box's text with that
    // item's text.
    ComboBoxInvoicesFilterType->setCurrentIndex(TypeAll);
    ComboBoxInvoicesFilterType->setToolTip(u"Filter invoices by status."_s);
    LabelInvoicesFilterType = BuddyLabel(u"Type:"_s, ComboBoxInvoicesFilterType, filter, u"LabelInvoicesFilterType"_s);
    LabelInvoicesFilterType->setToolTip(u"Filter invoices by status."_s);

    ButtonInvoicesFilterDisplay = named(new QPushButton(u"Display"_s, filter), u"ButtonInvoicesFilterDisplay"_s);
    ButtonInvoicesFilterDisplay->setToolTip(u"Display invoices matching the filter criteria."_s);
    ButtonInvoicesFilterDisplay->setIcon(ProgramIcon(u"21REFRESH"_s));

    auto *row = new QHBoxLayout(filter);
    row->addWidget(LabelInvoicesFilterBy);
    row->addWidget(ComboBoxInvoicesFilterBy);
    row->addSpacing(12);
    row->addWidget(LabelInvoicesFilterInterval);
    row->addWidget(DateTimePickerInvoicesFilterStartDateInterval);
    row->addWidget(LabelInvoicesFilterIntervalTo);
    row->addWidget(DateTimePickerInvoicesFilterEndDateInterval);
    row->addSpacing(12);
    row->addWidget(LabelInvoicesFilterType);
    row->addWidget(ComboBoxInvoicesFilterType);
    row->addSpacing(12);
    row->addWidget(ButtonInvoicesFilterDisplay);
    row->addStretch(1);
    return filter;
}

QWidget *InvoicesPage::buildDetails()
{
    auto *details = named(new QGroupBox(u" Invoice: "_s), u"GroupBoxInvoice"_s);
    EditInvoiceID = named(new QLineEdit(details), u"EditInvoiceID"_s);
    EditInvoiceOrderNumber = named(new QLineEdit(details), u"EditInvoiceOrderNumber"_s);
    ToolButtonInvoiceLookUpOrder = LookUpButton(u"ToolButtonInvoiceLookUpOrder"_s, u"Look up order with this ID."_s,
                                                u"Look up order"_s, details);
    EditInvoiceCustomerID = named(new QLineEdit(details), u"EditInvoiceCustomerID"_s);
    ToolButtonInvoiceLookUpCustomer = LookUpButton(
        u"ToolButtonInvoiceLookUpCustomer"_s, u"Look up customer with this ID."_s, u"Look up customer"_s, details);
    EditInvoiceCustomerName = named(new QLineEdit(details), u"EditInvoiceCustomerName"_s);
    // Read-only, filled only from a list row; the search criteria carry no customer name.
    EditInvoiceCustomerName->setReadOnly(true);
    DateTimePickerInvoiceDate = MakeDateTimePicker(u"DateTimePickerInvoiceDate"_s, details);
    ButtonInvoiceDateToday = named(new QPushButton(u"Today"_s, details), u"ButtonInvoiceDateToday"_s);
    CheckBoxInvoiceSearchDate = named(new QCheckBox(u"Include in search"_s, details), u"CheckBoxInvoiceSearchDate"_s);
    CheckBoxInvoiceSearchDate->setAccessibleName(u"Include the invoice date in search"_s);
    ComboBoxInvoiceType = named(new QComboBox(details), u"ComboBoxInvoiceType"_s);
    ComboBoxInvoiceType->setEditable(true);
    ComboBoxInvoiceType->setInsertPolicy(QComboBox::NoInsert);
    // Unlike the filter box, the details' type box has no "All" entry.
    ComboBoxInvoiceType->addItems({NormalInvoiceType, StornoInvoiceType});
    EditInvoiceStornoInvoiceNo = named(new QLineEdit(details), u"EditInvoiceStornoInvoiceNo"_s);
    MemoInvoiceComments = named(new QPlainTextEdit(details), u"MemoInvoiceComments"_s);
    MemoInvoiceComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the field in column 1, spanning column 2 as well unless a
    // widget is given to stand beside it there; each call moves one grid row down.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *beside = nullptr) {
        grid->addWidget(BuddyLabel(caption, field, details), row, 0);
        grid->addWidget(field, row, 1, 1, beside ? 1 : 2);
        if (beside)
            grid->addWidget(beside, row, 2);
        ++row;
    };
    addRow(u"ID:"_s, EditInvoiceID);
    addRow(u"Order Number:"_s, EditInvoiceOrderNumber, ToolButtonInvoiceLookUpOrder);
    addRow(u"Customer ID:"_s, EditInvoiceCustomerID, ToolButtonInvoiceLookUpCustomer);
    addRow(u"Name:"_s, EditInvoiceCustomerName);
    addRow(u"Invoice Date:"_s, DateTimePickerInvoiceDate);
    auto *dateButtons = new QHBoxLayout;
    dateButtons->addWidget(ButtonInvoiceDateToday);
    dateButtons->addWidget(CheckBoxInvoiceSearchDate);
    dateButtons->addStretch(1);
    // The Today button and the search checkbox take their own row under the date picker, with no
    // caption.
    grid->addLayout(dateButtons, row++, 1, 1, 2);
    addRow(u"Type:"_s, ComboBoxInvoiceType);
    addRow(u"Storno Invoice No.:"_s, EditInvoiceStornoInvoiceNo);
    // Aligned to the top because the memo's row takes all extra height.
    grid->addWidget(BuddyLabel(u"Comments:"_s, MemoInvoiceComments, details), row, 0, Qt::AlignTop);
    grid->addWidget(MemoInvoiceComments, row, 1, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    ToolButtonInvoicePrint = CommandButton(u"ToolButtonInvoicePrint"_s, u"Print Storno Invoice"_s, u"19PRINTER"_s,
                                           u"Print a storno invoice for selected invoice..."_s, details);
    ToolButtonInvoiceEmail = CommandButton(u"ToolButtonInvoiceEmail"_s, u"E-mail Invoice..."_s, u"29MAIL"_s,
        u"Write an e-mail to the customer with the selected invoice attached as a PDF file..."_s, details);
    ToolButtonInvoiceSearch = CommandButton(u"ToolButtonInvoiceSearch"_s, u"Search"_s, u"22SEARCH"_s,
                                            u"Search the invoice database with the entered details."_s, details);
    ToolButtonInvoiceClear = CommandButton(u"ToolButtonInvoiceClear"_s, u"Clear"_s, u"08X"_s,
                                           u"Clear all the invoice fields."_s, details);
    ToolButtonInvoiceUpdate =
        CommandButton(u"ToolButtonInvoiceUpdate"_s, u"Update"_s, u"21REFRESH"_s,
                      u"Update selected invoice in the database with the entered details."_s, details);
    // Two rows, so that the panel stays narrow: the print command alone,
    // then the three record commands separated by lines.
    auto *buttons = new QGridLayout;
    // Row 0 holds the two document buttons across five columns; row 1 holds Search, separator,
    // Clear, separator, Update in columns 0 to 4, so column reaches 5 and that empty column takes
    // the stretch.
    buttons->setHorizontalSpacing(2);
    auto *documentButtons = new QHBoxLayout;
    documentButtons->addWidget(ToolButtonInvoicePrint);
    documentButtons->addWidget(ToolButtonInvoiceEmail);
    documentButtons->addStretch(1);
    buttons->addLayout(documentButtons, 0, 0, 1, 5);
    int column = 0;
    for (QToolButton *button : {ToolButtonInvoiceSearch, ToolButtonInvoiceClear, ToolButtonInvoiceUpdate}) {
        if (column > 0) {
            auto *separator = new QFrame(details);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            buttons->addWidget(separator, 1, column++);
        }
        buttons->addWidget(button, 1, column++);
    }
    buttons->setColumnStretch(column, 1);

    auto *layout = new QVBoxLayout(details);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    // Narrow beside the list, yet never narrower than its controls in the
    // desktop's font.
    const int least = layout->totalMinimumSize().width();
    details->setMinimumWidth(qMax(320, least));
    details->setMaximumWidth(qMax(420, least));
    return details;
}

void InvoicesPage::connectControls()
{
    // activated fires only on a choice by the user, not on setCurrentIndex, which is why
    // setFilterBy calls the select handler itself.
    connect(ComboBoxInvoicesFilterBy, &QComboBox::activated, this, &InvoicesPage::ComboBoxInvoicesFilterBySelect);
    connect(ButtonInvoicesFilterDisplay, &QPushButton::clicked, this, &InvoicesPage::ButtonInvoicesFilterDisplayClick);
    connect(ListViewInvoices->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &InvoicesPage::ListViewInvoicesSelectItem);
    // Each look-up button follows whether its own edit is empty.
    connect(EditInvoiceCustomerID, &QLineEdit::textChanged, this, &InvoicesPage::EditInvoiceCustomerIDChange);
    connect(EditInvoiceStornoInvoiceNo, &QLineEdit::textChanged, this, &InvoicesPage::EditInvoiceCustomerIDChange);
    connect(EditInvoiceOrderNumber, &QLineEdit::textChanged, this, &InvoicesPage::EditInvoiceOrderNumberChange);
    connect(ToolButtonInvoiceLookUpCustomer, &QToolButton::clicked, this,
            &InvoicesPage::ToolButtonInvoiceLookUpCustomerClick);
    connect(ToolButtonInvoiceLookUpOrder, &QToolButton::clicked, this, &InvoicesPage::ToolButtonInvoiceLookUpOrderClick);
    connect(ButtonInvoiceDateToday, &QPushButton::clicked, this, &InvoicesPage::ButtonInvoiceDateTodayClick);
    connect(ToolButtonInvoicePrint, &QToolButton::clicked, this, &InvoicesPage::ToolButtonInvoicePrintClick);
    connect(ToolButtonInvoiceEmail, &QToolButton::clicked, this, &InvoicesPage::ToolButtonInvoiceEmailClick);
    connect(MenuItemInvoicesEmail, &QAction::triggered, this, &InvoicesPage::ToolButtonInvoiceEmailClick);
    // Whether the e-mail entry is enabled is decided each time the menu opens, from whether a row
    // is selected then.
    connect(ListViewInvoices, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        MenuItemInvoicesEmail->setEnabled(ListViewInvoices->selectedRow() >= 0);
        ShowListPopupMenu(*PopupMenuInvoices, *ListViewInvoices, position);
    });
    connect(ToolButtonInvoiceSearch, &QToolButton::clicked, this, &InvoicesPage::ToolButtonInvoiceSearchClick);
    connect(ToolButtonInvoiceClear, &QToolButton::clicked, this, &InvoicesPage::ToolButtonInvoiceClearClick);
    connect(ToolButtonInvoiceUpdate, &QToolButton::clicked, this, &InvoicesPage::ToolButtonInvoiceUpdateClick);
}

// The callback gets the customer ID text as typed; its bool result is not used by this page.
void InvoicesPage::setCustomerLookUp(std::function<bool(const QString &)> lookUp)
{
    m_customerLookUp = std::move(lookUp);
}

// The callback returns false when the order is not found, which the page reports to the user.
void InvoicesPage::setOrderLookUp(std::function<bool(qint32)> lookUp)
{
    m_orderLookUp = std::move(lookUp);
}

void InvoicesPage::setStornoPrinting(std::function<void(qint32)> print)
{
    m_stornoPrinting = std::move(print);
}

// The index returned is what the settings file keeps; setFilterBy takes it back.
int InvoicesPage::filterBy() const
{
    return ComboBoxInvoicesFilterBy->currentIndex();
}

void InvoicesPage::setFilterBy(int index)
{
    // An index the combo box does not have, such as -1 or 9 read from settings, becomes Specified
    // interval.
    if (index < 0 || index >= ComboBoxInvoicesFilterBy->count())
        index = SpecifiedInterval;
    ComboBoxInvoicesFilterBy->setCurrentIndex(index);
    ComboBoxInvoicesFilterBySelect();
}

void InvoicesPage::ComboBoxInvoicesFilterBySelect()
{
    const int choice = ComboBoxInvoicesFilterBy->currentIndex();
    // The interval pickers apply only to Specified interval, and the type filter applies to every
    // choice except All invoices, since listing all invoices takes no type.
    const bool interval = choice == SpecifiedInterval;
    const bool type = choice != AllInvoices;
    for (QWidget *control : std::initializer_list<QWidget *>{
             LabelInvoicesFilterInterval, DateTimePickerInvoicesFilterStartDateInterval, LabelInvoicesFilterIntervalTo,
             DateTimePickerInvoicesFilterEndDateInterval})
        control->setEnabled(interval);
    LabelInvoicesFilterType->setEnabled(type);
    ComboBoxInvoicesFilterType->setEnabled(type);
}

// No type filter while the box says "All" (or nothing); else its text,
// typed or chosen.
std::optional<QString> InvoicesPage::typeFilter() const
{
    // currentText of an editable box is its edit text, so a typed type counts as well as a chosen
    // one.
    const QString text = ComboBoxInvoicesFilterType->currentText();
    if (text.isEmpty() || text == ComboBoxInvoicesFilterType->itemText(TypeAll))
        return std::nullopt;
    return text;
}

void InvoicesPage::ButtonInvoicesFilterDisplayClick()
{
    const int choice = ComboBoxInvoicesFilterBy->currentIndex();
    // Only listing every invoice asks for confirmation; any answer other than Yes leaves the list
    // as it is.
    if (choice == AllInvoices
        && MessageBox::show(this, u"Really list all invoices?"_s, MessageKind::Confirmation,
                            MessageButton::Yes | MessageButton::Cancel)
               != MessageButton::Yes)
        return;
    // Read once, so the week and month intervals are computed from the same date.
    const QDate today = Page::today();
    try {
        // The busy cursor lasts until the try block is left, including by the early return after
        // listing all invoices or by an exception.
        BusyCursor busy;
        if (choice == AllInvoices) {
            m_store.DatabaseListAllInvoices(*m_fill);
            return;
        }
        // Today is the default, so the Today choice needs no branch of its own; for example
        // ThisMonth replaces it with ThisMonthInterval(today).
        DayInterval interval = TodayInterval(today);
        if (choice == ThisWeek)
            interval = ThisWeekInterval(today);
        else if (choice == ThisMonth)
            interval = ThisMonthInterval(today);
        else if (choice == SpecifiedInterval)
            interval = DaysInterval(DateTimePickerInvoicesFilterStartDateInterval->date(),
                                    DateTimePickerInvoicesFilterEndDateInterval->date());
        // typeFilter gives nullopt for "All" or an empty box, which lists invoices of every type.
        m_store.DatabaseListInvoicesInterval(interval.start, interval.end, typeFilter(), *m_fill);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
    }
}

void InvoicesPage::ListViewInvoicesSelectItem()
{
    // No selected row, for example after Search clears the selection, empties the details.
    const int row = ListViewInvoices->selectedRow();
    if (row < 0) {
        ClearInvoiceData();
        return;
    }
    const ListerModel *model = ListViewInvoices->listerModel();
    ListViewInvoices->scrollTo(model->index(row, 0));
    EditInvoiceOrderNumber->setText(model->text(row, InvoicesOrderID));
    EditInvoiceID->setText(model->text(row, InvoicesNumber));
    EditInvoiceCustomerID->setText(model->text(row, InvoicesCustomerID));
    EditInvoiceCustomerName->setText(model->text(row, InvoicesCustomerName));
    // The list holds the date as short date-time text in the current locale; text that does not
    // parse leaves the picker showing its previous value.
    if (const std::optional<QDateTime> date = TryParseDateTimeShort(model->text(row, InvoicesDate), QLocale()))
        DateTimePickerInvoiceDate->setDateTime(*date);
    // On an editable box this sets the edit text, so a type not among the items still shows.
    ComboBoxInvoiceType->setCurrentText(model->text(row, InvoicesType));
    EditInvoiceStornoInvoiceNo->setText(model->text(row, InvoicesStornoInvoiceNo));
    MemoInvoiceComments->setPlainText(model->text(row, InvoicesComments));
    // The comments just loaded become the unchanged state, bound to a shown invoice (true); Clear
    // and Search pass false instead.
    m_commentEdits->take(true);
}

void InvoicesPage::EditInvoiceCustomerIDChange()
{
    ToolButtonInvoiceLookUpCustomer->setEnabled(!EditInvoiceCustomerID->text().isEmpty());
}

void InvoicesPage::EditInvoiceOrderNumberChange()
{
    ToolButtonInvoiceLookUpOrder->setEnabled(!EditInvoiceOrderNumber->text().isEmpty());
}

void InvoicesPage::ToolButtonInvoiceLookUpCustomerClick()
{
    // Only this text is checked; the name box plays no part in the look-up.
    const QString text = EditInvoiceCustomerID->text();
    // Without a positive ID a look-up would have no criterion and match
    // every customer.
    if (!PositiveIntegerOf(text)) {
        MessageBox::show(this, u"Couldn't find customer with ID: "_s + text, MessageKind::Error, MessageButton::OK);
        return;
    }
    if (m_customerLookUp)
        m_customerLookUp(text);
}

void InvoicesPage::ToolButtonInvoiceLookUpOrderClick()
{
    const QString text = EditInvoiceOrderNumber->text();
    const std::optional<qint32> orderId = PositiveIntegerOf(text);
    // Any of three cases gives the same message: no positive ID, no look-up callback set, or a
    // callback that reports no such order.
    if (!orderId || !m_orderLookUp || !m_orderLookUp(*orderId))
        MessageBox::show(this, u"Couldn't find order with ID: "_s + text, MessageKind::Error, MessageButton::OK);
}

void InvoicesPage::ButtonInvoiceDateTodayClick()
{
    DateTimePickerInvoiceDate->setDateTime(now());
}

void InvoicesPage::ToolButtonInvoiceClearClick()
{
    ClearInvoiceData();
}

void InvoicesPage::ClearInvoiceData()
{
    for (QLineEdit *edit : {EditInvoiceID, EditInvoiceOrderNumber, EditInvoiceCustomerID, EditInvoiceCustomerName,
                            EditInvoiceStornoInvoiceNo})
        edit->clear();
    // Both lines together leave no item chosen and an empty edit text, so a search made afterwards
    // carries an empty type.
    ComboBoxInvoiceType->setCurrentIndex(-1);
    ComboBoxInvoiceType->setEditText(QString());
    MemoInvoiceComments->clear();
    // The date is reset to the clock, though a search uses it only while the checkbox is ticked.
    DateTimePickerInvoiceDate->setDateTime(now());
    m_commentEdits->take(false);
}

void InvoicesPage::ToolButtonInvoiceSearchClick()
{
    // The comments typed are a search now, not a change of the invoice shown.
    m_commentEdits->take(false);
    InvoiceSearchCriteria criteria;
    // Empty or non-numeric boxes give 0 here.
    criteria.Number = IntegerOf(EditInvoiceID->text());
    criteria.OrderID = IntegerOf(EditInvoiceOrderNumber->text());
    criteria.CustomerID = IntegerOf(EditInvoiceCustomerID->text());
    // When unticked, criteria.Date keeps its default value.
    if (CheckBoxInvoiceSearchDate->isChecked())
        criteria.Date = DateTimePickerInvoiceDate->date();
    // The type's edit text, typed or chosen; empty after Clear.
    criteria.Type = ComboBoxInvoiceType->currentText();
    criteria.StornoInvoiceNo = IntegerOf(EditInvoiceStornoInvoiceNo->text());
    criteria.Comments = MemoInvoiceComments->toPlainText();
    bool found = false;
    try {
        BusyCursor busy;
        // The list is emptied first: a search that finds nothing leaves it empty.
        ListViewInvoices->selectionModel()->clear();
        ListViewInvoices->listerModel()->clear();
        // The store's result says whether any invoice matched; it stays false only on this path,
        // since an error returns first.
        found = m_store.DatabaseSearchInvoices(criteria, *m_fill);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
        return;
    }
    if (!found)
        MessageBox::show(this, u"No invoice matches found!"_s, MessageKind::Information, MessageButton::OK);
}

void InvoicesPage::ToolButtonInvoiceUpdateClick()
{
    // A row must be selected, yet the number stored comes from the ID box, which the user may have
    // edited since the row was selected.
    if (ListViewInvoices->selectedRow() < 0) {
        MessageBox::show(this, PleaseSelectAnInvoice, MessageKind::Information, MessageButton::OK);
        return;
    }
    // Kept as typed; the messages and the later row look-up use this text.
    PreviousCurrentInvoiceID = EditInvoiceID->text();
    bool isNumber = false;
    // Example: " 12 " gives 12 with isNumber true; "12a" fails and nothing is sent to the store.
    const qint32 number = PreviousCurrentInvoiceID.trimmed().toInt(&isNumber);
    if (!isNumber) {
        ShowErrorDialog(u"'"_s + PreviousCurrentInvoiceID + u"' is not a valid invoice number."_s, false);
        return;
    }
    try {
        bool updated = false;
        {
            BusyCursor busy;
            updated = m_store.DatabaseUpdateInvoiceComments(number, MemoInvoiceComments->toPlainText());
        }
        // A false result means no invoice with that number was stored, so the list and the comment
        // edits are left unchanged.
        if (!updated) {
            ShowErrorDialog(u"Couldn't find invoice with number: "_s + PreviousCurrentInvoiceID
                                + u"; nothing was updated."_s,
                            false);
            return;
        }
        // The stored comments become the new unchanged state before the row is updated and
        // selected.
        m_commentEdits->take(true);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Update,
                          u"Successfully updated invoice number: "_s + PreviousCurrentInvoiceID + u"."_s);
        InvoiceCurrentUpdateToList(PreviousCurrentInvoiceID);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

void InvoicesPage::InvoiceCurrentUpdateToList(const QString &number)
{
    ListerModel *model = ListViewInvoices->listerModel();
    // The number is trimmed to match the cell; an invoice not in the list, for example one the
    // filter left out, leaves the list untouched.
    const int row = model->findRow(InvoicesNumber, number.trimmed());
    if (row < 0)
        return;
    // Only the comments are stored; the other cells keep what is stored.
    model->setText(row, InvoicesComments, MemoInvoiceComments->toPlainText());
    // Selecting the row reloads the details from it; the comments cell was updated just before, so
    // the memo keeps the text that was stored.
    if (ListViewInvoices->selectedRow() != row)
        ListViewInvoices->selectRow(row);
}

void InvoicesPage::setInvoiceEmailing(std::function<void(qint32)> email)
{
    m_invoiceEmailing = std::move(email);
}

void InvoicesPage::ToolButtonInvoiceEmailClick()
{
    const int row = ListViewInvoices->selectedRow();
    if (row < 0) {
        MessageBox::show(this, PleaseSelectAnInvoice, MessageKind::Error, MessageButton::OK);
        return;
    }
    // The number comes from the selected row's cell, not from the ID box; a cell that is not a
    // whole number gives 0.
    if (m_invoiceEmailing)
        m_invoiceEmailing(IntegerOf(ListViewInvoices->text(row, InvoicesNumber)));
}

void InvoicesPage::ToolButtonInvoicePrintClick()
{
    const int row = ListViewInvoices->selectedRow();
    if (row < 0) {
        MessageBox::show(this, PleaseSelectAnInvoice, MessageKind::Error, MessageButton::OK);
        return;
    }
    // Like e-mailing, the row's invoice number goes to the callback, and nothing happens when no
    // callback is set.
    if (m_stornoPrinting)
        m_stornoPrinting(IntegerOf(ListViewInvoices->text(row, InvoicesNumber)));
}
