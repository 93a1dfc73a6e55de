// The controls of the Orders page and their layout.

#include "OrdersPage.h"

#include "money/NumberFormat.h"
#include "money/OrderLinePricing.h"
#include "shell/ListExport.h"
#include "shell/ListerView.h"
#include "shell/Named.h"
#include "shell/PageControls.h"
#include "shell/ProgramIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound of both quantity spin boxes, the order's and the line's. Their lower bound is 1, so
// neither box can hold zero or a negative quantity.
constexpr int largestQuantity = 1000000;
// Floor for the upper half's minimum height. createControls uses the larger of this and the half's
// own minimum size hint, so a dragged splitter cannot squeeze the filter bar, order list and order
// panel below either value.
constexpr int upperHalfMinimumHeight = 300;
constexpr int lowerHalfMinimumHeight = 200;
// The order comments box has exactly this height; the line comments box has it as its minimum.
constexpr int commentsHeight = 40;
// Widest the order ID and customer ID boxes may be, so that both fit in one row with their labels
// and the lookup button.
constexpr int idBoxWidth = 90;
// Fixed width of the line panel's quantity, price, discount and VAT fields, and the smallest width
// of its comments box. Together these set how narrow the line panel can get.
constexpr int lineFieldWidth = 110;
constexpr int itemListMinimumWidth = 210;

// Each caption is taken from OrdersColumnCaptions by its column constant, so that list must hold
// an entry at every index used here. The IDs and the quantity are whole-number columns and the
// rest are text. The last number in each entry is the column's width.
QList<ListerColumn> orderColumns()
{
    const auto text = ListerColumnKind::Text;
    const auto integer = ListerColumnKind::Integer;
    const QStringList captions = OrdersColumnCaptions();
    return {{captions.at(OrdersCustomerID), integer, 80}, {captions.at(OrdersID), integer, 50},
            {captions.at(OrdersQuantity), integer, 60},   {captions.at(OrdersOrderDate), text, 140},
            {captions.at(OrdersDueDate), text, 140},      {captions.at(OrdersPaymentDate), text, 140},
            {captions.at(OrdersPaymentMode), text, 110},  {captions.at(OrdersCompleted), text, 70},
            {captions.at(OrdersComments), text, 200}};
}

// Description, Unit and Comments as text, Type and Quantity as whole
// numbers, the amounts as decimal numbers.
QList<ListerColumn> orderDetailColumns()
{
    // Builds one column for every index from 0 to OrderDetailsColumnCount - 1, so the captions
    // list must be at least that long.
    const QStringList captions = OrderDetailsColumnCaptions();
    QList<ListerColumn> columns;
    for (int column = 0; column < OrderDetailsColumnCount; ++column) {
        // Columns not caught by either test below are decimal amounts and keep this kind and a
        // width of 90.
        ListerColumnKind kind = ListerColumnKind::Decimal;
        int width = 90;
        if (column == OrderDetailsDescription || column == OrderDetailsUnit || column == OrderDetailsComments) {
            kind = ListerColumnKind::Text;
            // The Unit column is narrower than Description and Comments. For example,
            // OrderDetailsUnit ends up as a Text column 50 wide, while OrderDetailsDescription is
            // Text and 160 wide.
            width = column == OrderDetailsUnit ? 50 : 160;
        } else if (column == OrderDetailsType || column == OrderDetailsQuantity) {
            kind = ListerColumnKind::Integer;
            width = 60;
        }
        // Text columns are left-aligned and both kinds of number column are right-aligned, all
        // centred vertically. A Type column (Integer, width 60), for instance, gets AlignRight |
        // AlignVCenter.
        const Qt::Alignment alignment =
            kind == ListerColumnKind::Text ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
        columns.append({captions.at(column), kind, width, alignment});
    }
    return columns;
}

// Makes the "Today" button placed beside each of the order panel's three date pickers.
QPushButton *makeTodayButton(QWidget *parent, const QString &name)
{
    auto *button = named(new QPushButton(u"Today"_s, parent), name);
    // With auto-default off, the button never becomes the default button, so it does not react to
    // Return pressed in another field.
    button->setAutoDefault(false);
    return button;
}

// One of these check boxes sits beside each field that a search can use: the quantity, the three
// dates and the payment mode. A new QCheckBox starts unchecked.
QCheckBox *makeIncludeInSearch(QWidget *parent, const QString &name)
{
    return named(new QCheckBox(u"Include in search"_s, parent), name);
}

// The totals box starts at "0" and is read-only, so only code writes the totals into it.
QLineEdit *makeTotalBox(QWidget *parent, const QString &name)
{
    auto *box = named(new QLineEdit(u"0"_s, parent), name);
    box->setReadOnly(true);
    box->setMinimumWidth(140);
    return box;
}

} // namespace

void OrdersPage::createControls()
{
    // The upper half holds the filter bar above a row with the order list and the order panel. The
    // order list has stretch 1, so it takes all the width the panel does not claim.
    auto *upper = named(new QWidget(this), u"PanelCustomersOrdersContainer"_s);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(createFilterBar());
    auto *ordersRow = new QHBoxLayout;
    ListViewOrders = new ListerView(u"ListViewOrders"_s, upper);
    ListViewOrders->setColumns(orderColumns());
    ListViewOrders->setSortable(true);
    ListViewOrders->setAccessibleName(u"Orders"_s);
    ListViewOrders->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both list views go through the same column-order and header-font helpers after their columns
    // are set.
    SetListerColumnOrder(ListViewOrders);
    // Tells the list which columns hold date-times, by their constants: the order date, the due
    // date and the payment date.
    ListViewOrders->setDateTimeColumns({OrdersOrderDate, OrdersDueDate, OrdersPaymentDate});
    SetListerHeaderFont(ListViewOrders, u"Tahoma"_s, 8);
    ordersRow->addWidget(ListViewOrders, 1);
    ordersRow->addWidget(createOrderPanel());
    upperLayout->addLayout(ordersRow, 1);
    // Takes whichever is larger, the fixed floor or what the half's contents need. A size hint of
    // 340 gives 340; a hint of 250 gives 300.
    upper->setMinimumHeight(qMax(upperHalfMinimumHeight, upper->minimumSizeHint().height()));

    PopupMenuOrders = named(new QMenu(this), u"PopupMenuOrders"_s);
    // Delete starts disabled because no order is selected when the page is built.
    DeleteOrder = PopupMenuOrders->addAction(u"Delete Order..."_s);
    DeleteOrder->setObjectName(u"DeleteOrder"_s);
    DeleteOrder->setEnabled(false);
    // Uses ListViewOrders, so this must come after the order list is created.
    MenuItemOrdersExportList = AddExportListEntry(*PopupMenuOrders, *ListViewOrders);

    SplitterCustomersOrders = named(new QSplitter(Qt::Vertical, this), u"SplitterCustomersOrders"_s);
    // With collapsing off, neither half can be dragged down to nothing. Each stops at its minimum
    // height instead.
    SplitterCustomersOrders->setChildrenCollapsible(false);
    SplitterCustomersOrders->addWidget(upper);
    SplitterCustomersOrders->addWidget(createLinesHalf());
    // With stretch 0 and 1, a change in the page's height goes to the lines half. The upper half
    // keeps the height the user dragged it to, which is the value upperHalfHeight keeps.
    SplitterCustomersOrders->setStretchFactor(0, 0);
    SplitterCustomersOrders->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SplitterCustomersOrders);
}

QWidget *OrdersPage::createFilterBar()
{
    // The filter bar is one row, with labels before their fields and the Display button last.
    auto *group = named(new QGroupBox(u" Filter: "_s, this), u"GroupBoxOrdersFilter"_s);
    ComboBoxOrdersFilterBy = named(new QComboBox(group), u"ComboBoxOrdersFilterBy"_s);
    // Entries are added in the order of OrdersFilterBy, so entry i is the enum value i, and
    // int(OrdersFilterBy::Today) picks "Today". A new entry needs the enum changed at the same
    // position.
    ComboBoxOrdersFilterBy->addItems({u"Selected customer"_s, u"Today"_s, u"This week"_s, u"This month"_s,
                                      u"Specified interval"_s, u"Due in 1 week"_s, u"Due in interval"_s,
                                      u"All orders"_s});
    ComboBoxOrdersFilterBy->setToolTip(u"Display list of orders by criteria."_s);
    ComboBoxOrdersFilterBy->setCurrentIndex(int(OrdersFilterBy::Today));
    // The interval starts with the current month up to today.
    const QDate day = today();
    // The interval starts on the 1st of the current month and ends today. On the 17th of a month,
    // for example, it covers the 1st to the 17th.
    DateTimePickerOrdersIntervalStart = MakeDatePicker(u"DateTimePickerOrdersIntervalStart"_s,
                                                       u"Interval start date."_s, QDate(day.year(), day.month(), 1), group);
    DateTimePickerOrdersIntervalEnd =
        MakeDatePicker(u"DateTimePickerOrdersIntervalEnd"_s, u"Interval end date."_s, day, group);
    ComboBoxOrdersFilterListStatus = named(new QComboBox(group), u"ComboBoxOrdersFilterListStatus"_s);
    // These entries follow the order of OrdersFilterStatus, so the index of "All" is
    // int(OrdersFilterStatus::All).
    ComboBoxOrdersFilterListStatus->addItems({u"Completed"_s, u"Pending"_s, u"All"_s});
    ComboBoxOrdersFilterListStatus->setToolTip(u"Filter orders by status (completed/due)."_s);
    ComboBoxOrdersFilterListStatus->setCurrentIndex(int(OrdersFilterStatus::All));
    ButtonOrdersRefresh = named(new QPushButton(u"Display"_s, group), u"ButtonOrdersRefresh"_s);
    ButtonOrdersRefresh->setToolTip(u"Display orders matching the filter criteria."_s);
    ButtonOrdersRefresh->setIcon(ProgramIcon(u"21REFRESH"_s));

    // The labels are made without a parent. Adding them to the group's layout below makes the
    // group their parent.
    LabelOrdersFilterBy = BuddyLabel(u"By:"_s, ComboBoxOrdersFilterBy, nullptr, u"LabelOrdersFilterBy"_s);
    LabelOrdersInterval
        = BuddyLabel(u"Interval:"_s, DateTimePickerOrdersIntervalStart, nullptr, u"LabelOrdersInterval"_s);
    LabelOrdersIntervalTo = BuddyLabel(u"to:"_s, DateTimePickerOrdersIntervalEnd, nullptr, u"LabelOrdersIntervalTo"_s);
    LabelOrdersFilterListStatus
        = BuddyLabel(u"Status:"_s, ComboBoxOrdersFilterListStatus, nullptr, u"LabelOrdersFilterListStatus"_s);

    auto *layout = new QHBoxLayout(group);
    // Widgets are laid out left to right in this order. The stretch after them keeps them packed
    // against the left edge.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             LabelOrdersFilterBy, ComboBoxOrdersFilterBy, LabelOrdersInterval, DateTimePickerOrdersIntervalStart,
             LabelOrdersIntervalTo, DateTimePickerOrdersIntervalEnd, LabelOrdersFilterListStatus,
             ComboBoxOrdersFilterListStatus, ButtonOrdersRefresh})
        layout->addWidget(widget);
    layout->addStretch(1);
    return group;
}

QWidget *OrdersPage::createOrderPanel()
{
    auto *group = named(new QGroupBox(u" Order: "_s, this), u"GroupBoxOrder"_s);
    // The Maximum horizontal policy stops the panel from growing beyond its size hint, so extra
    // width goes to the order list.
    group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The grid has four columns: the label, the field, a Today button or the Completed box, and
    // the "Include in search" box. Rows 0 to 8 are filled in order, and row 9 takes the spare
    // height.
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(3);

    EditCustomerOrderID = named(new QLineEdit(group), u"EditCustomerOrderID"_s);
    EditCustomerOrdersCustomerID = named(new QLineEdit(group), u"EditCustomerOrdersCustomerID"_s);
    ToolButtonOrderLookUpCustomer = named(new QToolButton(group), u"ToolButtonOrderLookUpCustomer"_s);
    ToolButtonOrderLookUpCustomer->setText(u"Look up customer"_s);
    ToolButtonOrderLookUpCustomer->setToolTip(u"Look up customer with this ID."_s);
    ToolButtonOrderLookUpCustomer->setIcon(ProgramIcon(u"23MAGNIFY"_s));
    ToolButtonOrderLookUpCustomer->setIconSize(QSize(16, 16));
    ToolButtonOrderLookUpCustomer->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The lookup button starts disabled.
    ToolButtonOrderLookUpCustomer->setEnabled(false);
    EditCustomerOrderID->setMaximumWidth(idBoxWidth);
    EditCustomerOrdersCustomerID->setMaximumWidth(idBoxWidth);
    // The order ID, customer ID and lookup button share one nested row that spans grid columns 1
    // to 3.
    auto *ids = new QHBoxLayout;
    ids->addWidget(EditCustomerOrderID);
    ids->addSpacing(12);
    ids->addWidget(BuddyLabel(u"Customer ID:"_s, EditCustomerOrdersCustomerID));
    ids->addWidget(EditCustomerOrdersCustomerID);
    ids->addWidget(ToolButtonOrderLookUpCustomer);
    ids->addStretch(1);
    grid->addWidget(BuddyLabel(u"ID:"_s, EditCustomerOrderID), 0, 0);
    grid->addLayout(ids, 0, 1, 1, 3);

    EditOrdersCustomerName = named(new QLineEdit(group), u"EditOrdersCustomerName"_s);
    // The name can only be read, never typed.
    EditOrdersCustomerName->setReadOnly(true);
    grid->addWidget(BuddyLabel(u"Name:"_s, EditOrdersCustomerName), 1, 0);
    grid->addWidget(EditOrdersCustomerName, 1, 1, 1, 3);

    SpinEditCustomerOrderQuantity = named(new QSpinBox(group), u"SpinEditCustomerOrderQuantity"_s);
    SpinEditCustomerOrderQuantity->setRange(1, largestQuantity);
    CheckBoxOrderIncludeQuantityInSearch = makeIncludeInSearch(group, u"CheckBoxOrderIncludeQuantityInSearch"_s);
    grid->addWidget(BuddyLabel(u"Quantity:"_s, SpinEditCustomerOrderQuantity), 2, 0);
    grid->addWidget(SpinEditCustomerOrderQuantity, 2, 1);
    grid->addWidget(CheckBoxOrderIncludeQuantityInSearch, 2, 3);

    // The lambda takes the member pointers by reference, so the pickers, Today buttons and check
    // boxes it creates are stored in the page's own fields. Each call fills one grid row in the
    // column order above. Rows 3, 4 and 5 hold the order date, due date and payment-due date.
    const auto dateRow = [&](int row, QDateTimeEdit *&picker, const QString &pickerName, const QString &caption,
                             QPushButton *&today, const QString &todayName, QCheckBox *&include,
                             const QString &includeName) {
        picker = MakeDateTimePicker(pickerName, group);
        today = makeTodayButton(group, todayName);
        include = makeIncludeInSearch(group, includeName);
        // The picker's parent is the group, so the label is made as the group's child.
        grid->addWidget(BuddyLabel(caption, picker, picker->parentWidget()), row, 0);
        grid->addWidget(picker, row, 1);
        grid->addWidget(today, row, 2);
        grid->addWidget(include, row, 3);
    };
    dateRow(3, DateTimePickerOrderDate, u"DateTimePickerOrderDate"_s, u"Order Date:"_s, ButtonOrderDateToday,
            u"ButtonOrderDateToday"_s, CheckBoxOrderDateIncludeInSearch, u"CheckBoxOrderDateIncludeInSearch"_s);
    dateRow(4, DateTimePickerOrderDueDate, u"DateTimePickerOrderDueDate"_s, u"Due Date:"_s, ButtonOrderDueDateToday,
            u"ButtonOrderDueDateToday"_s, CheckBoxOrderIncludeDueDateInSearch,
            u"CheckBoxOrderIncludeDueDateInSearch"_s);
    dateRow(5, DateTimePickerOrderPromptDate, u"DateTimePickerOrderPromptDate"_s, u"Payment Due:"_s,
            ButtonOrderPromptDateToday, u"ButtonOrderPromptDateToday"_s, CheckBoxOrderPromptDateIncludeInSearch,
            u"CheckBoxOrderPromptDateIncludeInSearch"_s);

    ComboBoxOrderPaymentMode = named(new QComboBox(group), u"ComboBoxOrderPaymentMode"_s);
    CheckBoxOrderCompleted = named(new QCheckBox(u"Completed"_s, group), u"CheckBoxOrderCompleted"_s);
    CheckBoxOrderSearchPaymentMode = makeIncludeInSearch(group, u"CheckBoxOrderSearchPaymentMode"_s);
    grid->addWidget(BuddyLabel(u"Payment Mode:"_s, ComboBoxOrderPaymentMode), 6, 0);
    grid->addWidget(ComboBoxOrderPaymentMode, 6, 1);
    // Row 6 has no Today button, so the Completed box takes its column 2.
    grid->addWidget(CheckBoxOrderCompleted, 6, 2);
    grid->addWidget(CheckBoxOrderSearchPaymentMode, 6, 3);

    MemoCustomersOrdersComments = named(new QPlainTextEdit(group), u"MemoCustomersOrdersComments"_s);
    // Tab moves focus to the next field instead of typing a tab character into the comments.
    MemoCustomersOrdersComments->setTabChangesFocus(true);
    MemoCustomersOrdersComments->setFixedHeight(commentsHeight);
    grid->addWidget(BuddyLabel(u"Comments:"_s, MemoCustomersOrdersComments), 7, 0, Qt::AlignTop);
    grid->addWidget(MemoCustomersOrdersComments, 7, 1, 1, 3);

    ToolButtonOrdersPrint = CommandButton(
        u"ToolButtonOrdersPrint"_s, u"Print"_s, u"19PRINTER"_s, u"Print invoice for selected order..."_s, group, 24);
    ToolButtonOrdersSearch = CommandButton(u"ToolButtonOrdersSearch"_s, u"Search"_s, u"22SEARCH"_s,
        u"Search the order database with the entered details."_s, group, 24);
    ToolButtonOrdersClear
        = CommandButton(u"ToolButtonOrdersClear"_s, u"Clear"_s, u"08X"_s, u"Clear all the order fields."_s, group, 24);
    ToolButtonOrdersUpdate = CommandButton(u"ToolButtonOrdersUpdate"_s, u"Update"_s, u"21REFRESH"_s,
        u"Update selected order in the database with the entered details."_s, group, 24);
    ToolButtonOrdersAdd = CommandButton(u"ToolButtonOrdersAdd"_s, u"Add"_s, u"20ADD"_s,
        u"Add new order with the entered details to the database."_s, group, 24);
    // Print sits alone on the left. The stretch pushes Search, Clear, Update and Add to the right,
    // in that order, and the row spans all four grid columns.
    auto *commands = new QHBoxLayout;
    commands->addWidget(ToolButtonOrdersPrint);
    commands->addStretch(1);
    for (QToolButton *button :
         {ToolButtonOrdersSearch, ToolButtonOrdersClear, ToolButtonOrdersUpdate, ToolButtonOrdersAdd})
        commands->addWidget(button);
    grid->addLayout(commands, 8, 0, 1, 4);
    // The rows stay together at the top when the upper half is tall.
    grid->setRowStretch(9, 1);
    return group;
}

QWidget *OrdersPage::createLinesHalf()
{
    // The lower half has the lines list, with the totals under it, on the left and the line panel
    // on the right. Only the list and totals column stretches.
    auto *lower = named(new QWidget(this), u"PanelOrderDetailsContainer"_s);
    ListViewOrderDetails = new ListerView(u"ListViewOrderDetails"_s, lower);
    ListViewOrderDetails->setColumns(orderDetailColumns());
    ListViewOrderDetails->setSortable(true);
    ListViewOrderDetails->setAccessibleName(u"Order Details"_s);
    ListViewOrderDetails->setContextMenuPolicy(Qt::CustomContextMenu);
    SetListerColumnOrder(ListViewOrderDetails);
    SetListerHeaderFont(ListViewOrderDetails, u"Tahoma"_s, 8);

    PopupMenuOrderDetails = named(new QMenu(this), u"PopupMenuOrderDetails"_s);
    MenuItemOrdersDetailsDelete = PopupMenuOrderDetails->addAction(u"Delete Order Item..."_s);
    MenuItemOrdersDetailsDelete->setObjectName(u"MenuItemOrdersDetailsDelete"_s);
    // Deleting a line starts disabled, since no line is selected yet.
    MenuItemOrdersDetailsDelete->setEnabled(false);
    MenuItemOrderDetailsExportList = AddExportListEntry(*PopupMenuOrderDetails, *ListViewOrderDetails);

    // Both totals boxes are read-only and sit side by side. The second one is the total including
    // VAT.
    auto *totals = named(new QGroupBox(u" Order Details Info: "_s, lower), u"GroupBoxOrderDetailsInfo"_s);
    EditOrderDetailsTotalPrice = makeTotalBox(totals, u"EditOrderDetailsTotalPrice"_s);
    EditOrderDetailsTotalPricewVAT = makeTotalBox(totals, u"EditOrderDetailsTotalPricewVAT"_s);
    auto *totalsLayout = new QHBoxLayout(totals);
    totalsLayout->addWidget(BuddyLabel(u"Total Price:"_s, EditOrderDetailsTotalPrice));
    totalsLayout->addWidget(EditOrderDetailsTotalPrice);
    totalsLayout->addSpacing(16);
    totalsLayout->addWidget(BuddyLabel(u"Total Price with VAT:"_s, EditOrderDetailsTotalPricewVAT));
    totalsLayout->addWidget(EditOrderDetailsTotalPricewVAT);
    totalsLayout->addStretch(1);

    auto *listAndTotals = new QVBoxLayout;
    listAndTotals->addWidget(ListViewOrderDetails, 1);
    listAndTotals->addWidget(totals);

    auto *layout = new QHBoxLayout(lower);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(listAndTotals, 1);
    layout->addWidget(createLinePanel());
    // Room for about six lines, whatever height the upper half was left at.
    lower->setMinimumHeight(lowerHalfMinimumHeight);
    return lower;
}

QWidget *OrdersPage::createLinePanel()
{
    auto *group = named(new QGroupBox(u" Customer's Order Details: "_s, this), u"GroupBoxCustomersOrderDetails"_s);
    // Like the order panel, this group takes no more width than its size hint.
    group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    ListBoxOrderDetailsItemType = named(new QListWidget(group), u"ListBoxOrderDetailsItemType"_s);
    ListBoxOrderDetailsItemType->setMinimumWidth(itemListMinimumWidth);
    ListBoxOrderDetailsItemType->setMinimumHeight(60);
    // Adds a little space around each item name in the list box.
    ListBoxOrderDetailsItemType->setSpacing(1);
    auto *itemColumn = new QVBoxLayout;
    itemColumn->addWidget(BuddyLabel(u"Item Type:"_s, ListBoxOrderDetailsItemType));
    itemColumn->addWidget(ListBoxOrderDetailsItemType, 1);

    SpinEditCustomersOrderDetailsQuantity = named(new QSpinBox(group), u"SpinEditCustomersOrderDetailsQuantity"_s);
    SpinEditCustomersOrderDetailsQuantity->setRange(1, largestQuantity);
    EditOrderDetailsItemPrice = named(new QLineEdit(group), u"EditOrderDetailsItemPrice"_s);
    EditOrderDetailDiscount = named(new QLineEdit(group), u"EditOrderDetailDiscount"_s);
    ComboBoxOrderDetailsVAT = named(new QComboBox(group), u"ComboBoxOrderDetailsVAT"_s);
    // The VAT box accepts a typed rate as its text, but NoInsert keeps that rate out of the list's
    // own entries.
    ComboBoxOrderDetailsVAT->setEditable(true);
    ComboBoxOrderDetailsVAT->setInsertPolicy(QComboBox::NoInsert);
    MemoCustomerOrderDetailsComments = named(new QPlainTextEdit(group), u"MemoCustomerOrderDetailsComments"_s);
    MemoCustomerOrderDetailsComments->setTabChangesFocus(true);
    MemoCustomerOrderDetailsComments->setMinimumHeight(commentsHeight);
    for (QWidget *field : std::initializer_list<QWidget *>{SpinEditCustomersOrderDetailsQuantity,
                                                           EditOrderDetailsItemPrice, EditOrderDetailDiscount,
                                                           ComboBoxOrderDetailsVAT})
        field->setFixedWidth(lineFieldWidth);
    // The panel is as narrow as its fields, so that the 17 columns of the
    // lines list get the width: the item list and the comments box do not
    // ask for the width of their usual size.
    MemoCustomerOrderDetailsComments->setMinimumWidth(lineFieldWidth);
    // Ignored width means these two widgets take whatever width the fixed fields leave, down to
    // their set minimums. Expanding height lets them grow taller.
    MemoCustomerOrderDetailsComments->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    ListBoxOrderDetailsItemType->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    fields->addWidget(BuddyLabel(u"Quantity:"_s, SpinEditCustomersOrderDetailsQuantity), 0, 0);
    fields->addWidget(SpinEditCustomersOrderDetailsQuantity, 0, 1);
    fields->addWidget(BuddyLabel(u"Price:"_s, EditOrderDetailsItemPrice), 1, 0);
    fields->addWidget(EditOrderDetailsItemPrice, 1, 1);
    fields->addWidget(BuddyLabel(u"Discount:"_s, EditOrderDetailDiscount), 2, 0);
    fields->addWidget(EditOrderDetailDiscount, 2, 1);
    // The "%" labels in column 2 mark the discount and the VAT as percentages.
    fields->addWidget(new QLabel(u"%"_s, group), 2, 2);
    fields->addWidget(BuddyLabel(u"VAT:"_s, ComboBoxOrderDetailsVAT), 3, 0);
    fields->addWidget(ComboBoxOrderDetailsVAT, 3, 1);
    fields->addWidget(new QLabel(u"%"_s, group), 3, 2);
    fields->addWidget(BuddyLabel(u"Comments:"_s, MemoCustomerOrderDetailsComments), 4, 0, Qt::AlignTop);
    fields->addWidget(MemoCustomerOrderDetailsComments, 4, 1, 1, 2);
    // The comments row takes the grid's spare height, so the other fields keep their natural
    // heights.
    fields->setRowStretch(4, 1);

    // The line commands follow the order panel's pattern: Clear, Update, Add from left to right,
    // pushed right by the stretch in front of them.
    ToolButton3
        = CommandButton(u"ToolButton3"_s, u"Clear"_s, u"08X"_s, u"Clear all the order detail fields."_s, group, 24);
    ToolButton8 = CommandButton(u"ToolButton8"_s, u"Update"_s, u"21REFRESH"_s,
        u"Update selected order's details in the database with the entered details."_s, group, 24);
    ToolButton12 = CommandButton(u"ToolButton12"_s, u"Add"_s, u"20ADD"_s,
        u"Add new order detail with the entered details to the database for the selected order."_s, group, 24);
    auto *commands = new QHBoxLayout;
    commands->addStretch(1);
    for (QToolButton *button : {ToolButton3, ToolButton8, ToolButton12})
        commands->addWidget(button);

    auto *columns = new QHBoxLayout;
    // The item list column stretches and the fields column keeps its natural width. The commands
    // row sits under both.
    columns->addLayout(itemColumn, 1);
    columns->addLayout(fields);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(columns, 1);
    layout->addLayout(commands);
    return group;
}
