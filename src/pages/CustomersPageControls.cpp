// The controls of the Customers page and their layout.

#include "CustomersPage.h"

#include "shell/ListExport.h"
#include "shell/ListerView.h"
#include "shell/Named.h"
#include "shell/PageControls.h"
#include "shell/ProgramIcons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the Customers page's widgets: a sortable customer list on the left, and on the right a
// panel with a data group of labelled edits and command buttons above an options group.
// createControls makes the list and its popup menu, then has createDataGroup (through addEdit,
// addWideEdit and createCommandBar) and createOptionsGroup build the side panel. Once every widget
// exists, it sets fonts and the tab order. addEdit and addWideEdit parent their widgets to
// GroupBoxCustomerData, so createDataGroup must assign that member before calling them.
// setTabOrderOfTheData names almost every control, so it can only run after all of them are
// created.
constexpr int editMinimumWidth = 150;
// Minimum height of the comments memo; its grid row also gets stretch, so the memo grows beyond
// this when there is room.
constexpr int commentsHeight = 64;

// Each entry gives a caption, a column kind and a width. ID is the only integer column.
// Registration Date is declared as text and is marked as a date-time column separately in
// createControls.
QList<ListerColumn> customerColumns()
{
    const auto text = ListerColumnKind::Text;
    return {
        {u"Name"_s, text, 170},
        {u"ID"_s, ListerColumnKind::Integer, 50},
        {u"Company Name"_s, text, 130},
        {u"Contact Name"_s, text, 110},
        {u"Address"_s, text, 140},
        {u"City"_s, text, 100},
        {u"Postal Code"_s, text, 80},
        {u"State"_s, text, 80},
        {u"Ship Address"_s, text, 140},
        {u"Ship City"_s, text, 100},
        {u"Ship Postal Code"_s, text, 105},
        {u"Ship State"_s, text, 80},
        {u"Telephone"_s, text, 110},
        {u"Mobile"_s, text, 110},
        {u"Fax"_s, text, 110},
        {u"E-mail"_s, text, 160},
        {u"Home Page"_s, text, 160},
        {u"VAT Number"_s, text, 100},
        {u"EU VAT Number"_s, text, 110},
        {u"Registration Date"_s, text, 140},
        {u"Comments"_s, text, 200},
    };
}

} // namespace

// The list gets stretch 1 and the side panel keeps its size hint, so extra width goes to the list.
// Fonts are applied last because applyFonts walks all existing children. The header font is set
// after applyFonts, which would otherwise reset it along with every other child.
void CustomersPage::createControls()
{
    ListViewCustomers = new ListerView(u"ListViewCustomers"_s, this);
    ListViewCustomers->setColumns(customerColumns());
    ListViewCustomers->setSortable(true);
    ListViewCustomers->setAccessibleName(u"Customers"_s);
    ListViewCustomers->setContextMenuPolicy(Qt::CustomContextMenu);
    SetListerColumnOrder(ListViewCustomers);
    ListViewCustomers->setDateTimeColumns({CustomerListColumn::RegistrationDate});

    PopupMenuCustomers = named(new QMenu(this), u"PopupMenuCustomers"_s);
    DeleteCustomer = PopupMenuCustomers->addAction(u"Delete Customer..."_s);
    DeleteCustomer->setObjectName(u"DeleteCustomer"_s);
    DeleteCustomer->setEnabled(false);
    MenuItemCustomersExportList = AddExportListEntry(*PopupMenuCustomers, *ListViewCustomers);

    auto *side = new QWidget(this);
    side->setObjectName(u"PanelCustomerSide"_s);
    // Maximum horizontally: the panel never grows past its size hint, leaving all spare width to
    // the list.
    side->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the data group all spare height; the options group stays at its preferred
    // height below it.
    sideLayout->addWidget(createDataGroup(), 1);
    sideLayout->addWidget(createOptionsGroup());

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ListViewCustomers, 1);
    layout->addWidget(side);

    applyFonts();
    SetListerHeaderFont(ListViewCustomers, u"Tahoma"_s, 8);
    setTabOrderOfTheData();
}

// Down the billing column, then down the shipping column, then the rest.
void CustomersPage::setTabOrderOfTheData()
{
    // setTabOrder(a, b) puts b right after a, so chaining neighbours yields exactly this sequence.
    // The read-only registration date edit is left out of the chain.
    const QList<QWidget *> order{
        ListViewCustomers,        EditCustomerID,          EditCustomerName,
        EditCustomerCompany,      EditCustomerContactName, EditCustomerTelephone,
        EditCustomerMobile,       EditCustomerFax,         EditCustomerAddress,
        EditCustomerCity,         EditCustomerPostalCode,  EditCustomerState,
        CheckBoxCustomerShipAddressSameAsBilling,          EditCustomerShipAddress,
        EditCustomerShipCity,     EditCustomerShipPostalCode, EditCustomerShipState,
        EditCustomerEmail,        ButtonCustomerWriteEmail, EditCustomerHomePage,
        ButtonCustomerVisitHomePage, EditCustomerVATNumber, EditCustomerEUVATNumber,
        MemoCustomerComments,     ToolButtonCustomersSearch, ToolButtonCustomersClear,
        ToolButtonCustomersUpdate, ToolButtonCustomersAdd, CheckBoxCustomersDisplayOnlyMatching,
    };
    // Starting at 1 links each widget to the one before it: 29 widgets give 28 calls, from (list,
    // ID) to (Add, Display only matching).
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Puts the label at column and the edit at column + 1. Passing 0 or 2 therefore yields two
// label/edit pairs per row, with edits in columns 1 and 3, the columns createDataGroup stretches.
// GroupBoxCustomerData must already exist, since both widgets are parented to it.
QLineEdit *CustomersPage::addEdit(QGridLayout *grid, int row, int column, const QString &name,
                                  const QString &caption)
{
    auto *edit = named(new QLineEdit(GroupBoxCustomerData), name);
    edit->setMinimumWidth(editMinimumWidth);
    auto *label = new QLabel(caption, GroupBoxCustomerData);
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

// The label goes in column 0, and the edit plus the optional button span columns 1 to 3. With a
// null besideEdit the edit fills the span alone. Unlike addEdit, no minimum width is set here; the
// span already makes the edit wide.
QLineEdit *CustomersPage::addWideEdit(QGridLayout *grid, int row, const QString &name, const QString &caption,
                                      QWidget *besideEdit)
{
    auto *edit = named(new QLineEdit(GroupBoxCustomerData), name);
    auto *label = new QLabel(caption, GroupBoxCustomerData);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    // The edit and its button share the rest of the row.
    auto *rest = new QHBoxLayout;
    rest->addWidget(edit, 1);
    if (besideEdit)
        rest->addWidget(besideEdit);
    // The nested layout is added to the grid, which owns it from then on.
    grid->addLayout(rest, row, 1, 1, 3);
    return edit;
}

// Columns 1 and 3 hold the edits and share spare width equally, while label columns 0 and 2 keep
// their natural width. Rows run 0 to 12, with the comments memo last. The grid is created without
// a parent and is owned by the group's vertical layout once added at the end.
QWidget *CustomersPage::createDataGroup()
{
    GroupBoxCustomerData = named(new QGroupBox(u" Customer Data: "_s, this), u"GroupBoxCustomerData"_s);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(8);

    EditCustomerID = addEdit(grid, 0, 0, u"EditCustomerID"_s, u"ID:"_s);
    EditCustomerRegistrationDate =
        addEdit(grid, 0, 2, u"EditCustomerRegistrationDate"_s, u"Registration Date:"_s);
    // Read-only, and also absent from the tab chain, so Tab skips it.
    EditCustomerRegistrationDate->setReadOnly(true);
    // The name, the one field every customer has, gets the whole width.
    EditCustomerName = addWideEdit(grid, 1, u"EditCustomerName"_s, u"Name:"_s);
    EditCustomerCompany = addEdit(grid, 2, 0, u"EditCustomerCompany"_s, u"Company:"_s);
    EditCustomerContactName = addEdit(grid, 2, 2, u"EditCustomerContactName"_s, u"Contact Name:"_s);
    EditCustomerTelephone = addEdit(grid, 3, 0, u"EditCustomerTelephone"_s, u"Telephone:"_s);
    EditCustomerMobile = addEdit(grid, 3, 2, u"EditCustomerMobile"_s, u"Mobile phone:"_s);
    EditCustomerFax = addEdit(grid, 4, 0, u"EditCustomerFax"_s, u"Fax:"_s);

    // Billing on the left, shipping on the right.
    CheckBoxCustomerShipAddressSameAsBilling = named(new QCheckBox(u"Same as billing"_s, GroupBoxCustomerData),
                                                     u"CheckBoxCustomerShipAddressSameAsBilling"_s);
    // Row 4, column 3 sits at the top of the shipping column, opposite the Fax edit in the billing
    // column.
    grid->addWidget(CheckBoxCustomerShipAddressSameAsBilling, 4, 3);
    EditCustomerAddress = addEdit(grid, 5, 0, u"EditCustomerAddress"_s, u"Address:"_s);
    EditCustomerShipAddress = addEdit(grid, 5, 2, u"EditCustomerShipAddress"_s, u"Ship. Address:"_s);
    EditCustomerCity = addEdit(grid, 6, 0, u"EditCustomerCity"_s, u"City:"_s);
    EditCustomerShipCity = addEdit(grid, 6, 2, u"EditCustomerShipCity"_s, u"Ship. City:"_s);
    EditCustomerPostalCode = addEdit(grid, 7, 0, u"EditCustomerPostalCode"_s, u"Postal code:"_s);
    EditCustomerShipPostalCode = addEdit(grid, 7, 2, u"EditCustomerShipPostalCode"_s, u"Ship. Postal code:"_s);
    EditCustomerState = addEdit(grid, 8, 0, u"EditCustomerState"_s, u"State:"_s);
    EditCustomerShipState = addEdit(grid, 8, 2, u"EditCustomerShipState"_s, u"Ship. State:"_s);

    ButtonCustomerWriteEmail = named(new QPushButton(u"Write..."_s, GroupBoxCustomerData),
                                     u"ButtonCustomerWriteEmail"_s);
    ButtonCustomerWriteEmail->setToolTip(u"Open e-mail client and write an e-mail to the customer..."_s);
    EditCustomerEmail = addWideEdit(grid, 9, u"EditCustomerEmail"_s, u"E-mail:"_s, ButtonCustomerWriteEmail);
    ButtonCustomerVisitHomePage = named(new QPushButton(u"Visit..."_s, GroupBoxCustomerData),
                                        u"ButtonCustomerVisitHomePage"_s);
    ButtonCustomerVisitHomePage->setToolTip(u"Open customer's web page..."_s);
    EditCustomerHomePage =
        addWideEdit(grid, 10, u"EditCustomerHomePage"_s, u"Home page:"_s, ButtonCustomerVisitHomePage);

    EditCustomerVATNumber = addEdit(grid, 11, 0, u"EditCustomerVATNumber"_s, u"VAT Number:"_s);
    EditCustomerEUVATNumber = addEdit(grid, 11, 2, u"EditCustomerEUVATNumber"_s, u"EU VAT Number:"_s);

    MemoCustomerComments = named(new QPlainTextEdit(GroupBoxCustomerData), u"MemoCustomerComments"_s);
    MemoCustomerComments->setMinimumHeight(commentsHeight);
    // Tab moves focus on to the next control in the chain instead of inserting a tab character
    // into the comments.
    MemoCustomerComments->setTabChangesFocus(true);
    auto *commentsLabel = new QLabel(u"Comments:"_s, GroupBoxCustomerData);
    commentsLabel->setBuddy(MemoCustomerComments);
    // Top alignment keeps the label level with the memo's first line when the row grows taller.
    grid->addWidget(commentsLabel, 12, 0, Qt::AlignTop);
    grid->addWidget(MemoCustomerComments, 12, 1, 1, 3);
    // Row 12 takes all spare height, so the memo grows and the edit rows keep their size.
    grid->setRowStretch(12, 1);

    auto *layout = new QVBoxLayout(GroupBoxCustomerData);
    // The grid takes the spare height, and the command bar stays at its natural height beneath it.
    layout->addLayout(grid, 1);
    layout->addWidget(createCommandBar());
    return GroupBoxCustomerData;
}

// The trailing stretch keeps the four buttons packed at the left. The top margin of 4 separates
// the bar from the grid above.
QWidget *CustomersPage::createCommandBar()
{
    auto *bar = new QWidget(GroupBoxCustomerData);
    bar->setObjectName(u"ToolBarCustomers"_s);
    ToolButtonCustomersSearch = CommandButton(u"ToolButtonCustomersSearch"_s, u"Search"_s, u"22SEARCH"_s,
        u"Search the database for customers matching the entered details."_s, bar, 24);
    ToolButtonCustomersClear
        = CommandButton(u"ToolButtonCustomersClear"_s, u"Clear"_s, u"08X"_s, u"Clear all the details."_s, bar, 24);
    ToolButtonCustomersUpdate = CommandButton(u"ToolButtonCustomersUpdate"_s, u"Update"_s, u"21REFRESH"_s,
        u"Update customer's details in the database."_s, bar, 24);
    ToolButtonCustomersAdd = CommandButton(u"ToolButtonCustomersAdd"_s, u"Add"_s, u"20ADD"_s,
        u"Add a new customer to the database with the entered details."_s, bar, 24);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 4, 0, 0);
    for (QToolButton *button :
         {ToolButtonCustomersSearch, ToolButtonCustomersClear, ToolButtonCustomersUpdate, ToolButtonCustomersAdd})
        layout->addWidget(button);
    layout->addStretch(1);
    return bar;
}

// The check box starts checked.
QWidget *CustomersPage::createOptionsGroup()
{
    GroupBoxCustomersOptions = named(new QGroupBox(u" Options: "_s, this), u"GroupBoxCustomersOptions"_s);
    CheckBoxCustomersDisplayOnlyMatching =
        named(new QCheckBox(u"Display only customers matching"_s, GroupBoxCustomersOptions),
              u"CheckBoxCustomersDisplayOnlyMatching"_s);
    CheckBoxCustomersDisplayOnlyMatching->setToolTip(
        u"When searching display only customers matching the search details."_s);
    CheckBoxCustomersDisplayOnlyMatching->setChecked(true);
    auto *layout = new QVBoxLayout(GroupBoxCustomersOptions);
    layout->addWidget(CheckBoxCustomersDisplayOnlyMatching);
    return GroupBoxCustomersOptions;
}

// Frames in bold, every other control in the regular weight; the list's
// header gets its own bold font afterwards.
void CustomersPage::applyFonts()
{
    // findChildren searches recursively by default, so nested widgets such as the list's header
    // are included. Each widget gets an explicit font with bold off unless it is a group box.
    // Because of that, a child does not inherit bold from the group box frame it sits in.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QFont font = widget->font();
        font.setBold(qobject_cast<QGroupBox *>(widget) != nullptr);
        widget->setFont(font);
    }
}
