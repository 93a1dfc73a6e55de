/*
 * Lets the user pick one customer out of several shown in a ListerView whose columns come from
 * matchColumns. The caller fills the list with setCustomers, which also clears the selection and
 * sets ModlResult back to ResultCancel, so a reused dialog never reports an earlier pick. OK is
 * enabled only while a row is selected; the button state is refreshed on selection changes and
 * model resets. OK or a double-click on a row sets ResultOK and accepts. Cancel, Esc and closing
 * the window all pass through the reject override, which sets ResultCancel. After OK,
 * selectedCustomerId gives the picked ID.
 */
#include "MultipleCustomerMatch.h"

#include "db/CustomersStore.h"
#include "shell/ListerView.h"
#include "shell/Named.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The dialog's columns: which cell of a customer list row each one shows.
struct MatchColumn {
    // The header text of the dialog's column.
    QString caption;
    // Index of the cell in a customer list row that fills this column.
    int listColumn;
    // The column's starting width, handed on to the ListerColumn.
    int width;
};

// Built once and shared by the constructor and setCustomers, so the headers and the cells always
// line up. The order here is the dialog's column order; ID must stay second, because
// selectedCustomerId reads column 1.
const QList<MatchColumn> &matchColumns()
{
    namespace C = CustomerListColumn;
    static const QList<MatchColumn> columns{
        {u"Name"_s, C::Name, 170},          {u"ID"_s, C::CustomerID, 50},
        {u"Address"_s, C::Address, 150},    {u"City"_s, C::City, 100},
        {u"Postal Code"_s, C::PostalCode, 80}, {u"Telephone"_s, C::Telephone, 100},
        {u"E-mail"_s, C::Email, 140},       {u"Home Page"_s, C::HomePage, 140},
        {u"Registration Date"_s, C::RegistrationDate, 140}, {u"Comments"_s, C::Comments, 200},
    };
    return columns;
}

} // namespace

TFormMultipleCustomerMatch::TFormMultipleCustomerMatch(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FormMultipleCustomerMatch"_s);
    setWindowTitle(u"Multiple Customers Match"_s);
    resize(720, 360);

    GroupBoxMultipleCustomersMatch =
        named(new QGroupBox(u" Multiple Customers Match, please select a customer : "_s, this),
              u"GroupBoxMultipleCustomersMatch"_s);
    QFont frameFont = GroupBoxMultipleCustomersMatch->font();
    frameFont.setBold(true);
    GroupBoxMultipleCustomersMatch->setFont(frameFont);

    ListViewCustomers = new ListerView(u"ListViewCustomers"_s, GroupBoxMultipleCustomersMatch);
    // The frame's caption is bold, its rows are not.
    QFont rowFont = ListViewCustomers->font();
    rowFont.setBold(false);
    ListViewCustomers->setFont(rowFont);
    // Every column is a text column, including the ID and the registration date.
    QList<ListerColumn> columns;
    for (const MatchColumn &column : matchColumns())
        columns.append({column.caption, ListerColumnKind::Text, column.width});
    ListViewCustomers->setColumns(columns);
    // Trimmed because the group box title is padded with blanks and ends in " : ".
    ListViewCustomers->setAccessibleName(GroupBoxMultipleCustomersMatch->title().trimmed());
    SetListerColumnOrder(ListViewCustomers);
    SetListerHeaderFont(ListViewCustomers, u"Tahoma"_s, 8);
    auto *groupLayout = new QVBoxLayout(GroupBoxMultipleCustomersMatch);
    groupLayout->addWidget(ListViewCustomers);

    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the list all the extra height when the dialog grows; the buttons keep
    // their size.
    layout->addWidget(GroupBoxMultipleCustomersMatch, 1);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormMultipleCustomerMatch::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormMultipleCustomerMatch::ButtonCancelClick);
    connect(ListViewCustomers, &QAbstractItemView::doubleClicked, this,
            &TFormMultipleCustomerMatch::ListViewCustomersDblClick);
    // The OK button follows the selection; modelReset is connected as well, so the button is
    // refreshed when setRows replaces the rows.
    connect(ListViewCustomers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMultipleCustomerMatch::updateOkButton);
    connect(ListViewCustomers->model(), &QAbstractItemModel::modelReset, this,
            &TFormMultipleCustomerMatch::updateOkButton);
    // No rows exist yet, so OK starts disabled.
    updateOkButton();
}

// Each row is rebuilt in the dialog's column order. value() gives an empty string for a missing
// cell: a customer row with only three cells leaves Postal Code and every later column blank.
void TFormMultipleCustomerMatch::setCustomers(const QList<QStringList> &customerRows)
{
    QList<QStringList> rows;
    rows.reserve(customerRows.size());
    for (const QStringList &customer : customerRows) {
        QStringList cells;
        for (const MatchColumn &column : matchColumns())
            cells.append(customer.value(column.listColumn));
        rows.append(cells);
    }
    // The old selection is cleared before the rows are replaced, so no pick from an earlier
    // showing survives.
    ListViewCustomers->clearSelection();
    ListViewCustomers->listerModel()->setRows(std::move(rows));
    // Set back so that closing without OK reports Cancel even if the last showing ended with OK.
    ModlResult = ResultCancel;
    updateOkButton();
}

QString TFormMultipleCustomerMatch::selectedCustomerId() const
{
    const int row = ListViewCustomers->selectedRow();
    // Column 1 is the ID column, the second entry of matchColumns. A negative row means nothing is
    // selected.
    return row < 0 ? QString() : ListViewCustomers->text(row, 1);
}

void TFormMultipleCustomerMatch::updateOkButton()
{
    ButtonOK->setEnabled(ListViewCustomers->selectedRow() >= 0);
}

void TFormMultipleCustomerMatch::ButtonOKClick()
{
    // Even with a row selected, an empty ID cell keeps the dialog open and ModlResult unchanged.
    if (selectedCustomerId().isEmpty())
        return;
    ModlResult = ResultOK;
    accept();
}

void TFormMultipleCustomerMatch::ButtonCancelClick()
{
    reject();
}

void TFormMultipleCustomerMatch::ListViewCustomersDblClick()
{
    // A double-click outside any row does not select one, so it does nothing.
    if (ListViewCustomers->selectedRow() >= 0)
        ButtonOKClick();
}

// Esc, the window's close button and Cancel all end up here, so each of them leaves ModlResult at
// ResultCancel.
void TFormMultipleCustomerMatch::reject()
{
    ModlResult = ResultCancel;
    QDialog::reject();
}
