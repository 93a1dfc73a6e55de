/*
 * The Orders page: the filter bar fills the upper list through one ListViewFill, and selecting a
 * row copies its cells into the order panel and lists that order's lines in the lower list through
 * a second fill. The panel's buttons add, update, search, clear, print and delete orders against
 * the orders store. Two PendingEdits watchers cover the order panel and the line panel; selection
 * guards and settlePendingEdits ask about their unsaved changes before the shown order or line
 * goes away. PreviousCurrentOrderID holds the order last shown or stored, so that a refilled list
 * can select it again.
 */
#include "OrdersPage.h"

#include "ListViewFill.h"
#include "OrdersPageTexts.h"
#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/ItemTypeCatalogue.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "shell/DialogError.h"
#include "shell/DialogSuccess.h"
#include "shell/ListExport.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"
#include "shell/PendingEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// A whole number typed into a box; 0 when the text is empty or none.
qint32 wholeNumberOrZeroInLocale(const QString &text)
{
    // Text that does not parse as an integer in the current locale, empty text included, gives 0,
    // which the callers read as "no order" or "no customer".
    return qint32(TryParseInteger(text, QLocale()).value_or(0));
}

// A date-time as the order is stored: to the second, as the lists show it.
QDateTime toTheSecond(QDateTime value)
{
    // Rebuilding the time from hour, minute and second drops the milliseconds, so 10:15:30.750
    // becomes 10:15:30 and the stored value equals what the list's text can show.
    value.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
    return value;
}

} // namespace

// The store is built on the holder made just before it; the customers store has its own access
// from the settings.
OrdersPage::OrdersPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxOrders"_s, u" Orders: "_s, context, parent)
    , m_holder(std::make_unique<DatabaseHolder>(context.settings))
    , m_store(std::make_unique<OrdersStore>(*m_holder))
    , m_customers(std::make_unique<CustomersStore>(context.settings))
{
    // The controls must exist before the fills, which keep references to the two list views, and
    // before the watchers and connections that name them.
    createControls();
    m_ordersFill = std::make_unique<ListViewFill>(*ListViewOrders);
    m_linesFill = std::make_unique<ListViewFill>(*ListViewOrderDetails);
    watchOrderAndLineEdits();
    connectControls();
    // Running the filter handler once makes the interval and status controls match the combo box's
    // first choice; the clear then fills the panel with defaults that count as unchanged.
    ComboBoxOrdersFilterByChange();
    ClearCustomersOrdersData();
}

// Defined here, where ListViewFill and PendingEdits are complete types, so the unique_ptr members
// can destroy them.
OrdersPage::~OrdersPage() = default;

// The lines' changes are asked about first: an order's update shows the order
// anew, which lists its lines anew.
void OrdersPage::watchOrderAndLineEdits()
{
    // Each watcher gets the noun for its question, the widgets whose changes it tracks, and the
    // update it runs when the user chooses to store them.
    m_orderEdits = std::make_unique<PendingEdits>(
        u"order"_s,
        QList<QWidget *>{EditCustomerOrderID, EditCustomerOrdersCustomerID, SpinEditCustomerOrderQuantity,
                         DateTimePickerOrderDate, DateTimePickerOrderDueDate, DateTimePickerOrderPromptDate,
                         ComboBoxOrderPaymentMode, CheckBoxOrderCompleted, MemoCustomersOrdersComments},
        [this] { ToolButtonOrdersUpdateClick(); });
    m_lineEdits = std::make_unique<PendingEdits>(
        u"order line"_s,
        QList<QWidget *>{ListBoxOrderDetailsItemType, SpinEditCustomersOrderDetailsQuantity, EditOrderDetailsItemPrice,
                         EditOrderDetailDiscount, ComboBoxOrderDetailsVAT, MemoCustomerOrderDetailsComments},
        [this] { ToolButtonOrderDetailsUpdateClick(); });
    // The order list's guard asks about the lines first and then the order; the lines list's guard
    // asks only about the lines.
    new SelectionGuard(ListViewOrders, OrdersID, {m_lineEdits.get(), m_orderEdits.get()});
    new SelectionGuard(ListViewOrderDetails, OrderDetailsType, {m_lineEdits.get()});
    watchEdits(*m_lineEdits);
    watchEdits(*m_orderEdits);
}

ListerView *OrdersPage::exportableList() const
{
    // The window's focus widget stays while its menu bar or a popup is open.
    return window()->focusWidget() == ListViewOrderDetails ? ListViewOrderDetails : ListViewOrders;
}

void OrdersPage::connectControls()
{
    connect(ComboBoxOrdersFilterBy, &QComboBox::currentIndexChanged, this, &OrdersPage::ComboBoxOrdersFilterByChange);
    connect(ButtonOrdersRefresh, &QPushButton::clicked, this, &OrdersPage::ButtonOrdersRefreshClick);
    // Only the upper pane's height is kept, the same value that setUpperHalfHeight stores.
    connect(SplitterCustomersOrders, &QSplitter::splitterMoved, this,
            [this](int position) { m_upperHalfHeight = position; });

    connect(ListViewOrders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OrdersPage::ListViewOrdersSelectionChanged);
    // The menus are brought up to date just before the popup opens, so Delete is enabled only when
    // a row is selected at that moment.
    connect(ListViewOrders, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        updateMenus();
        ShowListPopupMenu(*PopupMenuOrders, *ListViewOrders, position);
    });
    // The list's delete command and the popup's Delete action both end in DeleteOrderClick.
    ListViewOrders->setDeleteCommand([this] { DeleteOrderClick(); });
    connect(DeleteOrder, &QAction::triggered, this, &OrdersPage::DeleteOrderClick);

    // The look-up button is usable only while the customer ID box has text.
    connect(EditCustomerOrdersCustomerID, &QLineEdit::textChanged, this,
            [this](const QString &text) { ToolButtonOrderLookUpCustomer->setEnabled(!text.isEmpty()); });
    connect(ToolButtonOrderLookUpCustomer, &QToolButton::clicked, this,
            &OrdersPage::ToolButtonOrderLookUpCustomerClick);
    // One loop wires the three "Today" buttons to their pickers; the picker is the connection's
    // context, so each connection goes with its picker.
    for (const auto &[button, picker] :
         {std::pair{ButtonOrderDateToday, DateTimePickerOrderDate},
          std::pair{ButtonOrderDueDateToday, DateTimePickerOrderDueDate},
          std::pair{ButtonOrderPromptDateToday, DateTimePickerOrderPromptDate}}) {
        // The init-capture copies the picker pointer out of the structured binding for the lambda.
        connect(button, &QPushButton::clicked, picker,
                [this, picker = picker] { picker->setDateTime(now()); });
    }
    connect(ToolButtonOrdersPrint, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrdersPrintClick);
    connect(ToolButtonOrdersSearch, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrdersSearchClick);
    connect(ToolButtonOrdersClear, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrdersClearClick);
    connect(ToolButtonOrdersUpdate, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrdersUpdateClick);
    connect(ToolButtonOrdersAdd, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrdersAddClick);

    connect(ListViewOrderDetails->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OrdersPage::ListViewOrderDetailsSelectionChanged);
    connect(ListViewOrderDetails, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        updateMenus();
        ShowListPopupMenu(*PopupMenuOrderDetails, *ListViewOrderDetails, position);
    });
    ListViewOrderDetails->setDeleteCommand([this] { MenuItemOrdersDetailsDeleteClick(); });
    connect(MenuItemOrdersDetailsDelete, &QAction::triggered, this, &OrdersPage::MenuItemOrdersDetailsDeleteClick);
    // The selection, not the current row: a click makes the row current
    // before it selects it.
    connect(ListBoxOrderDetailsItemType, &QListWidget::itemSelectionChanged, this,
            &OrdersPage::ListBoxOrderDetailsItemTypeClick);
    // These three buttons act on the line panel: clear, update and add.
    connect(ToolButton3, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrderDetailsClearClick);
    connect(ToolButton8, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrderDetailsUpdateClick);
    connect(ToolButton12, &QToolButton::clicked, this, &OrdersPage::ToolButtonOrderDetailsAddClick);
}

// Nothing is returned when no row is selected or when the row's ID cell does not parse as an
// integer.
std::optional<qint32> OrdersPage::selectedOrderId() const
{
    const int row = ListViewOrders->selectedRow();
    if (row < 0)
        return std::nullopt;
    return TryParseInteger(ListViewOrders->text(row, OrdersID), QLocale());
}

// ---- What the main window hands over ----

void OrdersPage::ReloadItemTypes()
{
    // Blocking the list's signals keeps ListBoxOrderDetailsItemTypeClick from running while the
    // list is emptied and refilled.
    const QSignalBlocker blocker(ListBoxOrderDetailsItemType);
    ListBoxOrderDetailsItemType->clear();
    // Without a catalogue the list stays empty; its cleared choice is still taken as settled, so
    // it does not count as a pending line change.
    if (!m_catalogue) {
        m_lineEdits->take(ListBoxOrderDetailsItemType);
        return;
    }
    for (const ItemTypeRow &row : m_catalogue->rows())
        ListBoxOrderDetailsItemType->addItem(row.Name);
    // The new list chooses no item; that is no change of the user's.
    m_lineEdits->take(ListBoxOrderDetailsItemType);
}

void OrdersPage::CopySettingsLists()
{
    const QString vat = ComboBoxOrderDetailsVAT->currentText();
    ComboBoxOrderDetailsVAT->clear();
    ComboBoxOrderDetailsVAT->addItems(settings().vatList());
    ComboBoxOrderDetailsVAT->setCurrentText(vat);

    // The payment mode is found again by exact text; findText gives -1 when the mode is no longer
    // in the settings, and that index leaves no mode chosen.
    const QString mode = ComboBoxOrderPaymentMode->currentText();
    ComboBoxOrderPaymentMode->clear();
    ComboBoxOrderPaymentMode->addItems(settings().paymentModes());
    ComboBoxOrderPaymentMode->setCurrentIndex(ComboBoxOrderPaymentMode->findText(mode, Qt::MatchExactly));
}

int OrdersPage::filterByIndex() const
{
    return ComboBoxOrdersFilterBy->currentIndex();
}

int OrdersPage::filterStatusIndex() const
{
    return ComboBoxOrdersFilterListStatus->currentIndex();
}

// An index outside a combo box's range is ignored and the current choice stays; the handler is
// called directly because setting an unchanged index emits no currentIndexChanged.
void OrdersPage::setFilterCriteria(int filterByIndex, int filterStatusIndex)
{
    if (filterByIndex >= 0 && filterByIndex < ComboBoxOrdersFilterBy->count())
        ComboBoxOrdersFilterBy->setCurrentIndex(filterByIndex);
    if (filterStatusIndex >= 0 && filterStatusIndex < ComboBoxOrdersFilterListStatus->count())
        ComboBoxOrdersFilterListStatus->setCurrentIndex(filterStatusIndex);
    ComboBoxOrdersFilterByChange();
}

// Before the first show the splitter has no height of its own, so the value is only kept.
// Afterwards the lower pane gets the rest, at least 1 pixel: in a 600-pixel splitter, 250 gives
// 250 and 350, while 700 gives 700 and 1.
void OrdersPage::setUpperHalfHeight(int height)
{
    m_upperHalfHeight = height;
    if (m_splitterPlaced)
        SplitterCustomersOrders->setSizes({height, qMax(1, SplitterCustomersOrders->height() - height)});
}

// The splitter takes the kept height once it has a size of its own.
void OrdersPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_splitterPlaced)
        return;
    // The flag is set before the call so that setUpperHalfHeight applies the sizes; later shows
    // leave the splitter as the user placed it.
    m_splitterPlaced = true;
    setUpperHalfHeight(m_upperHalfHeight);
}

void OrdersPage::takeCustomer(qint32 customerId, const QString &customerName)
{
    // The panel is reset first, and the handed-over customer is then taken as part of a fresh
    // panel, not as a pending change of an order.
    ClearCustomersOrdersData();
    EditCustomerOrdersCustomerID->setText(QString::number(customerId));
    EditOrdersCustomerName->setText(customerName);
    m_orderEdits->take(false);
}

void OrdersPage::withdrawCustomer()
{
    EditCustomerOrdersCustomerID->clear();
    // Only the ID box is settled, as emptied; any other pending change of the order stays pending.
    m_orderEdits->take(EditCustomerOrdersCustomerID);
}

void OrdersPage::clearCustomerName()
{
    EditOrdersCustomerName->clear();
}

// ---- The filter bar ----

void OrdersPage::ComboBoxOrdersFilterByChange()
{
    const auto criterion = OrdersFilterBy(ComboBoxOrdersFilterBy->currentIndex());
    // A control is enabled exactly when the criterion reads it: the status
    // also for the selected customer's orders; not for the due orders,
    // which are always the pending ones.
    const bool interval = criterion == OrdersFilterBy::SpecifiedInterval || criterion == OrdersFilterBy::DueInInterval;
    const bool status = criterion == OrdersFilterBy::SelectedCustomer || criterion == OrdersFilterBy::Today
        || criterion == OrdersFilterBy::ThisWeek || criterion == OrdersFilterBy::ThisMonth
        || criterion == OrdersFilterBy::SpecifiedInterval;
    // Worked through: SpecifiedInterval enables both groups, DueInInterval only the interval,
    // SelectedCustomer, Today, ThisWeek and ThisMonth only the status, and DueInOneWeek and
    // AllOrders neither.
    for (QWidget *control : std::initializer_list<QWidget *>{LabelOrdersInterval, DateTimePickerOrdersIntervalStart,
                                                             LabelOrdersIntervalTo, DateTimePickerOrdersIntervalEnd})
        control->setEnabled(interval);
    for (QWidget *control : std::initializer_list<QWidget *>{LabelOrdersFilterListStatus,
                                                             ComboBoxOrdersFilterListStatus})
        control->setEnabled(status);
}

std::optional<bool> OrdersPage::statusFilter() const
{
    // Completed gives true and Pending false; All, or an index outside the enum, gives no status
    // condition at all.
    switch (OrdersFilterStatus(ComboBoxOrdersFilterListStatus->currentIndex())) {
    case OrdersFilterStatus::Completed:
        return true;
    case OrdersFilterStatus::Pending:
        return false;
    case OrdersFilterStatus::All:
        break;
    }
    return std::nullopt;
}

void OrdersPage::ButtonOrdersRefreshClick()
{
    const auto criterion = OrdersFilterBy(ComboBoxOrdersFilterBy->currentIndex());
    // Only listing all orders asks first; any answer but Yes leaves the list as it was.
    if (criterion == OrdersFilterBy::AllOrders
        && MessageBox::show(this, u"Really list all orders?"_s, MessageKind::Confirmation,
                            MessageButton::Yes | MessageButton::Cancel)
            != MessageButton::Yes)
        return;
    // With no customer selected nothing is listed; OK also switches to the Customers page so the
    // user can pick one.
    if (criterion == OrdersFilterBy::SelectedCustomer && !host().selectedCustomerId()) {
        if (MessageBox::show(this, u"Please select a customer first!"_s, MessageKind::Error,
                             MessageButton::OK | MessageButton::Cancel)
            == MessageButton::OK)
            host().showPage(PageId::Customers);
        return;
    }
    try {
        listOrders(criterion);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

void OrdersPage::listOrders(OrdersFilterBy criterion)
{
    const QDate today = Page::today();
    const std::optional<bool> status = statusFilter();
    // The pickers are read for every criterion, but only SpecifiedInterval and DueInInterval use
    // the result.
    const DayInterval picked =
        DaysInterval(DateTimePickerOrdersIntervalStart->date(), DateTimePickerOrdersIntervalEnd->date());
    const auto byOrderDate = [&](const DayInterval &interval) {
        m_store->DatabaseLoadOrdersByOrderDate(interval.start, interval.end, status, *m_ordersFill);
    };
    switch (criterion) {
    case OrdersFilterBy::SelectedCustomer:
        // The refresh handler has already checked for a selected customer, so the fallback 0 is
        // reached only when no customer is selected.
        m_store->DatabaseLoadCustomerOrders(host().selectedCustomerId().value_or(0), status, *m_ordersFill);
        break;
    case OrdersFilterBy::Today:
        byOrderDate(TodayInterval(today));
        break;
    case OrdersFilterBy::ThisWeek:
        byOrderDate(ThisWeekInterval(today));
        break;
    case OrdersFilterBy::ThisMonth:
        byOrderDate(ThisMonthInterval(today));
        break;
    case OrdersFilterBy::SpecifiedInterval:
        byOrderDate(picked);
        break;
    case OrdersFilterBy::DueInOneWeek:
        // From the start of today to the start of the day seven days later, e.g. from Monday 00:00
        // to the next Monday 00:00; false asks for the pending orders only.
        m_store->DatabaseLoadOrdersByDueDate(StartOfDay(today), StartOfDay(today.addDays(7)), false,
                                             *m_ordersFill);
        break;
    case OrdersFilterBy::DueInInterval:
        m_store->DatabaseLoadOrdersByDueDate(picked.start, picked.end, false, *m_ordersFill);
        break;
    case OrdersFilterBy::AllOrders:
        m_store->DatabaseLoadAllOrders(*m_ordersFill);
        break;
    }
}

// ---- The order list ----

void OrdersPage::ListViewOrdersSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Any deselection empties the panel and the lines: an empty fill replaces the lines list, 0
    // marks that no order's lines are shown, the totals are recomputed for no lines and the line
    // panel is cleared.
    if (!deselected.isEmpty()) {
        ClearCustomersOrdersData();
        m_linesFill->begin(0, QString());
        m_linesFill->end(true);
        m_linesOrderId = 0;
        CalculateAndDisplayOrderDetailTotalPrice();
        ClearCustomersOrderDetailsData(true);
    }
    const int row = ListViewOrders->selectedRow();
    // A change that only deselects shows nothing; the new row is shown only when the change
    // selected something and a row is selected.
    if (!selected.isEmpty() && row >= 0)
        showOrderOfRow(row);
    updateMenus();
}

void OrdersPage::showOrderOfRow(int row)
{
    // The selected row is scrolled into view before its cells are copied into the panel.
    ListViewOrders->scrollTo(ListViewOrders->model()->index(row, 0));
    const auto cell = [this, row](int column) { return ListViewOrders->text(row, column); };
    const QLocale locale;
    EditCustomerOrderID->setText(cell(OrdersID));
    EditCustomerOrdersCustomerID->setText(cell(OrdersCustomerID));
    SpinEditCustomerOrderQuantity->setValue(wholeNumberOrZeroInLocale(cell(OrdersQuantity)));
    for (const auto &[picker, column] : {std::pair{DateTimePickerOrderDate, OrdersOrderDate},
                                         std::pair{DateTimePickerOrderDueDate, OrdersDueDate},
                                         std::pair{DateTimePickerOrderPromptDate, OrdersPaymentDate}}) {
        // A date cell that does not parse leaves its picker as it was, which after a deselection
        // is the cleared default of now.
        if (const std::optional<QDateTime> value = TryParseDateTimeShort(cell(column), locale))
            picker->setDateTime(*value);
    }
    // A mode that is not in the payment-mode list gives -1, so no mode is chosen.
    ComboBoxOrderPaymentMode->setCurrentIndex(
        ComboBoxOrderPaymentMode->findText(cell(OrdersPaymentMode), Qt::MatchExactly));
    // Only the exact text "Yes" checks the box.
    CheckBoxOrderCompleted->setChecked(cell(OrdersCompleted) == u"Yes"_s);
    MemoCustomersOrdersComments->setPlainText(cell(OrdersComments));
    // The values just loaded are taken as settled, after every setter, so that they do not count
    // as the user's changes.
    m_orderEdits->take(true);
    PreviousCurrentOrderID = cell(OrdersID);

    // The lines are listed before the customer's name is read, so a failure to read the name
    // leaves the panel and the lines shown.
    const qint32 orderId = wholeNumberOrZeroInLocale(cell(OrdersID));
    loadOrderDetails(orderId);
    try {
        EditOrdersCustomerName->setText(m_customers->DatabaseGetCustomerName(wholeNumberOrZeroInLocale(cell(OrdersCustomerID))));
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// The order's lines and its totals. An order whose lines cannot be read
// shows none; the error is reported.
void OrdersPage::loadOrderDetails(qint32 orderId)
{
    // The ID is set before the read, so it names the order even when its lines could not be read;
    // the order update compares against it.
    m_linesOrderId = orderId;
    try {
        m_store->DatabaseLoadOrderDetails(orderId, *m_linesFill);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
    CalculateAndDisplayOrderDetailTotalPrice();
}

void OrdersPage::selectOrderRow(int row)
{
    // Selecting the selected row again changes no selection: it is shown anew.
    if (ListViewOrders->selectedRow() == row) {
        showOrderOfRow(row);
        return;
    }
    // Clearing first makes the selection change carry a deselection, so the panel and lines are
    // cleared before the new row is shown.
    ListViewOrders->clearSelection();
    ListViewOrders->selectRow(row);
}

void OrdersPage::ReSelectLastOrder()
{
    // Nothing happens when no order is remembered or when the filled list no longer holds it.
    if (PreviousCurrentOrderID.isEmpty())
        return;
    const int row = ListViewOrders->listerModel()->findRow(OrdersID, PreviousCurrentOrderID);
    if (row >= 0)
        selectOrderRow(row);
}

bool OrdersPage::lookUpOrder(qint32 orderId)
{
    // Changes of the order shown are settled before another is listed.
    if (!settlePendingEdits()) {
        // The user kept the unsaved changes, so the Orders page is shown with them, and true
        // spares the caller a "not found" report.
        host().showPage(PageId::Orders);
        return true;
    }
    OrderSearchCriteria criteria;
    criteria.OrderID = orderId;
    try {
        // ID 0 names no order and is not searched; a search that finds nothing returns false.
        if (orderId == 0 || !m_store->DatabaseSearchOrders(criteria, *m_ordersFill))
            return false;
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
        return false;
    }
    PreviousCurrentOrderID = QString::number(orderId);
    ReSelectLastOrder();
    return true;
}

void OrdersPage::updateMenus()
{
    // Each Delete is enabled only while its own list has a selected row.
    DeleteOrder->setEnabled(ListViewOrders->selectedRow() >= 0);
    MenuItemOrdersDetailsDelete->setEnabled(ListViewOrderDetails->selectedRow() >= 0);
}

// ---- The order panel ----

void OrdersPage::ClearCustomersOrdersData()
{
    EditCustomerOrderID->clear();
    EditCustomerOrdersCustomerID->clear();
    EditOrdersCustomerName->clear();
    // The panel's defaults: quantity 1, order and payment dates now, the due date from the
    // settings' default for now, and no payment mode.
    SpinEditCustomerOrderQuantity->setValue(1);
    const QDateTime current = now();
    DateTimePickerOrderDate->setDateTime(current);
    DateTimePickerOrderPromptDate->setDateTime(current);
    DateTimePickerOrderDueDate->setDateTime(settings().defaultDueDate(current));
    ComboBoxOrderPaymentMode->setCurrentIndex(-1);
    CheckBoxOrderCompleted->setChecked(false);
    MemoCustomersOrdersComments->clear();
    // The payment date's box keeps its state.
    for (QCheckBox *box : {CheckBoxOrderIncludeQuantityInSearch, CheckBoxOrderDateIncludeInSearch,
                           CheckBoxOrderIncludeDueDateInSearch, CheckBoxOrderSearchPaymentMode})
        box->setChecked(false);
    // The cleared panel is taken as settled, so nothing in it counts as a pending change.
    m_orderEdits->take(false);
}

OrderValues OrdersPage::orderFromPanel(qint32 customerId) const
{
    // The customer comes from the caller; each of the three dates is cut to the second.
    OrderValues order;
    order.CustomerID = customerId;
    order.Quantity = SpinEditCustomerOrderQuantity->value();
    order.OrderDate = toTheSecond(DateTimePickerOrderDate->dateTime());
    order.DueDate = toTheSecond(DateTimePickerOrderDueDate->dateTime());
    order.PaymentDate = toTheSecond(DateTimePickerOrderPromptDate->dateTime());
    order.PaymentMode = ComboBoxOrderPaymentMode->currentText();
    order.Completed = CheckBoxOrderCompleted->isChecked();
    order.Comments = MemoCustomersOrdersComments->toPlainText();
    return order;
}

QStringList OrdersPage::orderRowFromPanel(qint32 orderId, const QString &customerIdText) const
{
    // The customer 0 is a placeholder, since the customer cell is then overwritten with the text
    // as given.
    QStringList row = OrderListRow(orderId, orderFromPanel(0), QLocale());
    row[OrdersCustomerID] = customerIdText;
    return row;
}

// The customer of a new order: the one the order panel shows, else the one
// selected on the Customers page.
std::optional<qint32> OrdersPage::customerForNewOrder()
{
    // A shown ID of 0, or text that does not parse, falls back to the customer selected on the
    // Customers page, which may also be none.
    const qint32 shown = wholeNumberOrZeroInLocale(EditCustomerOrdersCustomerID->text());
    if (shown > 0)
        return shown;
    return host().selectedCustomerId();
}

bool OrdersPage::customerExists(qint32 customerId)
{
    TCustomerInfo customer;
    // An ID of 0 or less is reported as not found without asking the database; database errors
    // reach the callers' catch blocks.
    if (customerId > 0 && m_customers->DatabaseGetCustomer(customerId, customer))
        return true;
    ShowErrorDialog(OrdersPageTexts::couldNotFindCustomer(QString::number(customerId)), false);
    return false;
}

void OrdersPage::ToolButtonOrdersAddClick()
{
    const std::optional<qint32> customerId = customerForNewOrder();
    if (!customerId) {
        MessageBox::show(this, u"Please select a customer first from the \"Customers\" page!"_s, MessageKind::Error,
                         MessageButton::OK);
        return;
    }
    try {
        if (!customerExists(*customerId))
            return;
        const qint32 orderId = m_store->DatabaseAddOrder(orderFromPanel(*customerId));
        // The panel now matches the stored order, so its values are settled.
        m_orderEdits->take(true);
        PreviousCurrentOrderID = QString::number(orderId);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Add,
                          u"Successfully added new order number: "_s + PreviousCurrentOrderID + u"."_s);
        // The new row is appended to the list instead of listing anew, and selecting it shows the
        // order and its lines, which are none yet.
        ListViewOrders->listerModel()->appendRow(orderRowFromPanel(orderId, QString::number(*customerId)));
        selectOrderRow(ListViewOrders->listerModel()->rowCount() - 1);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

void OrdersPage::ToolButtonOrdersUpdateClick()
{
    // An order must be selected, yet the stored order is the one whose ID is in the panel's box,
    // which the user may have changed.
    if (ListViewOrders->selectedRow() < 0) {
        MessageBox::information(this, OrdersPageTexts::pleaseSelectAnOrder());
        return;
    }
    PreviousCurrentOrderID = EditCustomerOrderID->text();
    // Either failure below is reported with its message, and nothing after it is stored or shown.
    try {
        const QLocale locale;
        const qint32 orderId = qint32(ParseInteger(EditCustomerOrderID->text(), locale));
        const qint32 customerId = qint32(ParseInteger(EditCustomerOrdersCustomerID->text(), locale));
        if (!customerExists(customerId))
            return;
        const OrderValues order = orderFromPanel(customerId);
        // Only when the lines shown belong to this order are their totals checked against the new
        // quantity.
        if (orderId == m_linesOrderId)
            checkTotalsFit({}, -1, order.Quantity);
        if (!m_store->DatabaseUpdateOrder(orderId, order)) {
            ShowErrorDialog(OrdersPageTexts::couldNotFindOrder(EditCustomerOrderID->text()), false);
            return;
        }
        m_orderEdits->take(true);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Update,
                          u"Successfully updated order number: "_s + PreviousCurrentOrderID + u"."_s);
        // The row is found by ID rather than by the selection, since the box may name another
        // order; an order not in the list ends here.
        const int row = ListViewOrders->listerModel()->findRow(OrdersID, QString::number(orderId));
        if (row < 0)
            return;
        const QStringList texts = orderRowFromPanel(orderId, EditCustomerOrdersCustomerID->text());
        for (int column = 0; column < OrdersColumnCount; ++column)
            ListViewOrders->listerModel()->setText(row, column, texts.at(column));
        // Selecting the same row shows the order anew, which lists its lines again.
        selectOrderRow(row);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

void OrdersPage::ToolButtonOrdersSearchClick()
{
    // What was typed is a search now, not a change of the order shown.
    m_orderEdits->take(false);
    OrderSearchCriteria criteria;
    // The order and customer IDs come from their boxes as they stand; each other field joins only
    // with its box ticked, and the comments always join as typed.
    criteria.OrderID = wholeNumberOrZeroInLocale(EditCustomerOrderID->text());
    criteria.CustomerID = wholeNumberOrZeroInLocale(EditCustomerOrdersCustomerID->text());
    if (CheckBoxOrderIncludeQuantityInSearch->isChecked())
        criteria.Quantity = SpinEditCustomerOrderQuantity->value();
    if (CheckBoxOrderDateIncludeInSearch->isChecked())
        criteria.OrderDate = DateTimePickerOrderDate->dateTime();
    if (CheckBoxOrderIncludeDueDateInSearch->isChecked())
        criteria.DueDate = DateTimePickerOrderDueDate->dateTime();
    if (CheckBoxOrderPromptDateIncludeInSearch->isChecked())
        criteria.PaymentDate = DateTimePickerOrderPromptDate->dateTime();
    if (CheckBoxOrderSearchPaymentMode->isChecked())
        criteria.PaymentMode = ComboBoxOrderPaymentMode->currentText();
    // The status is the filter bar's, as "Display" reads it.
    criteria.Completed = statusFilter();
    criteria.Comments = MemoCustomersOrdersComments->toPlainText();
    // Whether any of this counts as a condition is decided by HasOrderSearchCriterion.
    if (!HasOrderSearchCriterion(criteria)) {
        MessageBox::show(this, u"Please fill in at least one field!"_s, MessageKind::Error, MessageButton::OK);
        return;
    }
    try {
        m_store->DatabaseSearchOrders(criteria, *m_ordersFill);
    } catch (const DatabaseError &error) {
        // A failed search is reported through ReportUncaughtError rather than the error dialog.
        ReportUncaughtError(this, error.message());
    }
}

void OrdersPage::ToolButtonOrdersClearClick()
{
    ClearCustomersOrdersData();
}

void OrdersPage::ToolButtonOrdersPrintClick()
{
    // Printing uses the selected row's order, not the ID in the panel's box; the page only emits
    // the request.
    const std::optional<qint32> orderId = selectedOrderId();
    if (!orderId) {
        MessageBox::show(this, OrdersPageTexts::pleaseSelectAnOrder(), MessageKind::Error, MessageButton::OK);
        return;
    }
    Q_EMIT printInvoiceRequested(*orderId);
}

void OrdersPage::DeleteOrderClick()
{
    const int row = ListViewOrders->selectedRow();
    if (row < 0)
        return;
    // The ID is read before asking, so the question and the notice name the row that is deleted.
    const QString idText = ListViewOrders->text(row, OrdersID);
    if (!MessageBox::confirm(this, u"Really delete order number: "_s + idText + u"?"_s))
        return;
    try {
        m_store->DatabaseDeleteOrder(qint32(ParseInteger(idText, QLocale())));
        // The changes of a deleted order and its lines have nowhere to go.
        m_orderEdits->take(false);
        m_lineEdits->take(false);
        MessageBox::information(this, u"Successfully deleted order number: "_s + idText);
        // The selection is cleared while the row still exists, so the panel and the lines are
        // emptied before the row is removed.
        ListViewOrders->selectionModel()->clear();
        ListViewOrders->listerModel()->removeRowAt(row);
        updateMenus();
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), true);
    }
}

void OrdersPage::ToolButtonOrderLookUpCustomerClick()
{
    // The box's text is emitted as it stands, unparsed; whoever receives the signal deals with it.
    Q_EMIT customerLookUpRequested(EditCustomerOrdersCustomerID->text());
}
