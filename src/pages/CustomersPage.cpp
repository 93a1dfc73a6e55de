/*
 * Runs the Customers page: a list view of text rows, edit boxes for one customer, and a
 * CustomersStore that does the database work and fills the list through CustomerListFill.
 * Selecting a row copies its cells into the boxes, records them in PendingEdits as unchanged and
 * emits the customer to the Orders page; a deselection clears the boxes. Search either filters the
 * rows already listed or, with "Display only customers matching" ticked, empties the list for the
 * store to fill with matches. Add, Update and Delete write through the store, then bring the list
 * in line row by row rather than reloading it.
 */
#include "CustomersPage.h"

#include "CustomerLinks.h"
#include "CustomerListFill.h"
#include "config/ProgramSettings.h"
#include "db/ui/MultipleCustomerMatch.h"
#include "shell/DesktopServices.h"
#include "shell/DialogError.h"
#include "shell/DialogSuccess.h"
#include "shell/ListExport.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"
#include "shell/ModalDialogs.h"
#include "shell/PendingEdits.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace Column = CustomerListColumn;

namespace {

// A whole number typed into a box; 0 when the text is empty or none.
qint32 wholeNumberOrZero(const QString &text)
{
    bool ok = false;
    const qint32 number = text.trimmed().toInt(&ok);
    // toInt fails on empty text, on other characters and beyond the qint32 range, so "", "12a" and
    // "99999999999" all give 0, the value listCriteria treats as no ID.
    return ok ? number : 0;
}

// The text without leading and trailing blanks and control characters.
QString withoutOuterBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to the space counts as blank, so control characters such as U+0001 go as
    // well, while a no-break space (U+00A0) stays; a name of only tabs becomes empty.
    while (begin < end && text.at(begin) <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1) <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// One criterion of the list search: a given text must be contained in the
// row's cell (both upper-cased in the user's locale), a given number must
// equal the number in the cell (-1 when the cell holds none).
struct ListCriterion {
    int column;
    QString text;
    qint32 number = 0;
    bool isNumber = false;
};

// Only filled boxes become criteria (text not empty, ID not 0), so an empty box matches every row;
// with all boxes empty the list is empty and std::all_of in matchingRows accepts every row. The
// registration date is never a criterion.
QList<ListCriterion> listCriteria(const TCustomerInfo &c, const QLocale &locale)
{
    QList<ListCriterion> criteria;
    // The box's text is upper-cased once here, so meets upper-cases only the cell; it is not
    // trimmed, so a box holding one space is a criterion.
    auto text = [&](int column, const QString &value) {
        if (!value.isEmpty())
            criteria.append({column, locale.toUpper(value)});
    };
    auto number = [&](int column, qint32 value) {
        if (value != 0)
            criteria.append({column, QString(), value, true});
    };
    number(Column::CustomerID, c.ID);
    text(Column::Name, c.Name);
    text(Column::CompanyName, c.CompanyName);
    text(Column::ContactName, c.ContactName);
    text(Column::Address, c.Address);
    text(Column::City, c.City);
    text(Column::PostalCode, c.PostalCode);
    text(Column::State, c.State);
    text(Column::ShipAddress, c.ShipAddress);
    text(Column::ShipCity, c.ShipCity);
    text(Column::ShipPostalCode, c.ShipPostalCode);
    text(Column::ShipState, c.ShipState);
    text(Column::Telephone, c.Telephone);
    text(Column::Mobile, c.Mobile);
    text(Column::Fax, c.Fax);
    text(Column::Email, c.Email);
    text(Column::HomePage, c.HomePage);
    text(Column::Comments, c.Comments);
    text(Column::VATNumber, c.VATNumber);
    text(Column::EUVATNumber, c.EUVATNumber);
    return criteria;
}

bool meets(const ListCriterion &criterion, const QString &cell, const QLocale &locale)
{
    if (criterion.isNumber) {
        bool ok = false;
        // Whole values are compared, so ID 12 does not match a cell "123"; a cell that is not a
        // number counts as -1.
        const qint32 number = cell.trimmed().toInt(&ok);
        return (ok ? number : -1) == criterion.number;
    }
    // Containment after upper-casing: the criterion "SMI" matches the cells "Smith" and
    // "Goldsmith".
    return locale.toUpper(cell).contains(criterion.text);
}

QString couldNotFindCustomer(const QString &idText)
{
    return u"Couldn't find customer with ID: "_s + idText;
}

} // namespace

CustomersPage::CustomersPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxCustomers"_s, u" Customers: "_s, context, parent)
    , m_store(std::make_unique<CustomersStore>(context.settings))
{
    // createControls must come first: CustomerListFill keeps a reference to the list view, and the
    // watching and the connections take the widgets it makes.
    createControls();
    m_listFill = std::make_unique<CustomerListFill>(*ListViewCustomers);
    watchCustomerEdits();
    connectControls();
}

void CustomersPage::watchCustomerEdits()
{
    // Twenty widgets are watched, the ID box among them but not the registration date box; the
    // callback handed over runs the Update command.
    m_customerEdits = std::make_unique<PendingEdits>(
        u"customer"_s,
        QList<QWidget *>{EditCustomerID,        EditCustomerName,       EditCustomerCompany,
                         EditCustomerContactName, EditCustomerAddress,  EditCustomerCity,
                         EditCustomerPostalCode, EditCustomerState,     EditCustomerShipAddress,
                         EditCustomerShipCity,   EditCustomerShipPostalCode, EditCustomerShipState,
                         EditCustomerTelephone,  EditCustomerMobile,    EditCustomerFax,
                         EditCustomerEmail,      EditCustomerHomePage,  EditCustomerVATNumber,
                         EditCustomerEUVATNumber, MemoCustomerComments},
        [this] { ToolButtonCustomersUpdateClick(); });
    new SelectionGuard(ListViewCustomers, Column::CustomerID, {m_customerEdits.get()});
    watchEdits(*m_customerEdits);
}

// Defined here, where CustomerListFill and PendingEdits are complete types, so their unique_ptr
// members can be destroyed.
CustomersPage::~CustomersPage() = default;

void CustomersPage::connectControls()
{
    connect(ListViewCustomers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CustomersPage::ListViewCustomersSelectionChanged);
    connect(ListViewCustomers, &QWidget::customContextMenuRequested, this, &CustomersPage::showListContextMenu);
    // The list's delete command and the menu's Delete action both lead to DeleteCustomerClick,
    // which asks before deleting.
    ListViewCustomers->setDeleteCommand([this] { DeleteCustomerClick(); });
    connect(DeleteCustomer, &QAction::triggered, this, &CustomersPage::DeleteCustomerClick);

    connect(ToolButtonCustomersSearch, &QToolButton::clicked, this, &CustomersPage::ToolButtonCustomersSearchClick);
    connect(ToolButtonCustomersClear, &QToolButton::clicked, this, &CustomersPage::ToolButtonCustomersClearClick);
    connect(ToolButtonCustomersUpdate, &QToolButton::clicked, this, &CustomersPage::ToolButtonCustomersUpdateClick);
    connect(ToolButtonCustomersAdd, &QToolButton::clicked, this, &CustomersPage::ToolButtonCustomersAddClick);
    connect(ButtonCustomerWriteEmail, &QPushButton::clicked, this, &CustomersPage::ButtonCustomerWriteEmailClick);
    connect(ButtonCustomerVisitHomePage, &QPushButton::clicked, this,
            &CustomersPage::ButtonCustomerVisitHomePageClick);
    connect(CheckBoxCustomerShipAddressSameAsBilling, &QCheckBox::toggled, this,
            &CustomersPage::CheckBoxCustomerShipAddressSameAsBillingClick);
    // Only the user's click asks; setting the box at start does not.
    connect(CheckBoxCustomersDisplayOnlyMatching, &QCheckBox::clicked, this,
            &CustomersPage::CheckBoxCustomersDisplayOnlyMatchingClick);
    // toggled follows every change of the box, by click or by setChecked, so the placeholder
    // matches the box; the call below sets it for the state at connection time.
    connect(CheckBoxCustomersDisplayOnlyMatching, &QCheckBox::toggled, this, &CustomersPage::sayWhyTheListIsEmpty);
    sayWhyTheListIsEmpty();
}

// An empty list after a start looks like lost data; the list says that
// searching fills it, and how to list everyone.
void CustomersPage::sayWhyTheListIsEmpty()
{
    ListViewCustomers->setPlaceholderText(
        CheckBoxCustomersDisplayOnlyMatching->isChecked()
            ? u"No customers are listed: with \"Display only customers matching\" ticked, the list shows the "
              "customers a search finds. Fill in a detail and press Search, or untick \"Display only customers "
              "matching\" to list all customers."_s
            : u"No customers yet: fill in a customer's details and press Add."_s);
}

std::optional<qint32> CustomersPage::selectedCustomerId() const
{
    const int row = ListViewCustomers->selectedRow();
    if (row < 0)
        return std::nullopt;
    bool ok = false;
    const qint32 id = ListViewCustomers->text(row, Column::CustomerID).toInt(&ok);
    // A selected row whose ID cell is not a whole number gives no ID, just as no selection does.
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

bool CustomersPage::displayOnlyMatching() const
{
    return CheckBoxCustomersDisplayOnlyMatching->isChecked();
}

void CustomersPage::setDisplayOnlyMatching(bool only)
{
    CheckBoxCustomersDisplayOnlyMatching->setChecked(only);
}

void CustomersPage::loadAllCustomers()
{
    m_store->DatabaseLoadCustomers(*m_listFill);
}

// ---- Selection ----

void CustomersPage::ListViewCustomersSelectionChanged(const QItemSelection &selected,
                                                      const QItemSelection &deselected)
{
    // The deselection is handled before the selection: moving from one row to another first clears
    // the boxes and withdraws the old customer from the Orders page, then fills them with the new
    // one; the other way round, the clearing would wipe the new customer's data.
    if (!deselected.isEmpty()) {
        ClearCustomerData();
        Q_EMIT customerWithdrawnFromOrders();
    }
    const int row = ListViewCustomers->selectedRow();
    if (!selected.isEmpty() && row >= 0)
        showCustomerOfRow(row);
    updateDeleteCommand();
}

void CustomersPage::showCustomerOfRow(int row)
{
    ListViewCustomers->scrollTo(ListViewCustomers->model()->index(row, 0));
    const auto cell = [this, row](int column) { return ListViewCustomers->text(row, column); };
    EditCustomerID->setText(cell(Column::CustomerID));
    EditCustomerName->setText(cell(Column::Name));
    EditCustomerCompany->setText(cell(Column::CompanyName));
    EditCustomerContactName->setText(cell(Column::ContactName));
    EditCustomerAddress->setText(cell(Column::Address));
    EditCustomerCity->setText(cell(Column::City));
    EditCustomerPostalCode->setText(cell(Column::PostalCode));
    EditCustomerState->setText(cell(Column::State));
    EditCustomerShipAddress->setText(cell(Column::ShipAddress));
    EditCustomerShipCity->setText(cell(Column::ShipCity));
    EditCustomerShipPostalCode->setText(cell(Column::ShipPostalCode));
    EditCustomerShipState->setText(cell(Column::ShipState));
    EditCustomerTelephone->setText(cell(Column::Telephone));
    EditCustomerMobile->setText(cell(Column::Mobile));
    EditCustomerFax->setText(cell(Column::Fax));
    EditCustomerEmail->setText(cell(Column::Email));
    EditCustomerHomePage->setText(cell(Column::HomePage));
    EditCustomerVATNumber->setText(cell(Column::VATNumber));
    EditCustomerEUVATNumber->setText(cell(Column::EUVATNumber));
    // The registration date is shown, but customerFromEditBoxes never reads it back and it is not
    // watched.
    EditCustomerRegistrationDate->setText(cell(Column::RegistrationDate));
    MemoCustomerComments->setPlainText(cell(Column::Comments));
    // Long texts show their beginning.
    for (QLineEdit *edit : GroupBoxCustomerData->findChildren<QLineEdit *>())
        edit->setCursorPosition(0);
    // The boxes as just filled become the state PendingEdits compares against, so loading a
    // customer counts as no change.
    m_customerEdits->take(true);

    // Kept as the cell's text, since ReSelectLastUser looks for this exact text in the ID column.
    PreviousCurrentUserID = cell(Column::CustomerID);
    bool ok = false;
    const qint32 id = cell(Column::CustomerID).toInt(&ok);
    if (ok)
        Q_EMIT customerHandedToOrders(id, cell(Column::Name));
}

void CustomersPage::updateDeleteCommand()
{
    DeleteCustomer->setEnabled(ListViewCustomers->selectedRow() >= 0);
}

void CustomersPage::showListContextMenu(const QPoint &position)
{
    updateDeleteCommand();
    ShowListPopupMenu(*PopupMenuCustomers, *ListViewCustomers, position);
}

void CustomersPage::selectListRow(int row)
{
    // Clearing first means even the row already selected is deselected and selected again, which
    // refills its boxes and emits customerHandedToOrders anew.
    ListViewCustomers->clearSelection();
    ListViewCustomers->selectRow(row);
}

void CustomersPage::removeListRow(int row)
{
    // Without a current row the view selects no neighbour in its place.
    if (row == ListViewCustomers->selectedRow())
        ListViewCustomers->selectionModel()->clear();
    ListViewCustomers->listerModel()->removeRowAt(row);
    updateDeleteCommand();
}

void CustomersPage::ReSelectLastUser()
{
    if (PreviousCurrentUserID.isEmpty())
        return;
    // findRow compares the ID cell's text exactly, so "7" does not find "07"; when no row is found
    // the selection stays as it is.
    const int row = ListViewCustomers->listerModel()->findRow(Column::CustomerID, PreviousCurrentUserID);
    if (row >= 0)
        selectListRow(row);
}

// ---- The edit boxes ----

TCustomerInfo CustomersPage::customerFromEditBoxes() const
{
    TCustomerInfo c;
    // Only the ID is converted (0 when empty or unreadable); the texts go as typed, untrimmed, and
    // RegistrationDate stays unset.
    c.ID = wholeNumberOrZero(EditCustomerID->text());
    c.Name = EditCustomerName->text();
    c.CompanyName = EditCustomerCompany->text();
    c.ContactName = EditCustomerContactName->text();
    c.Address = EditCustomerAddress->text();
    c.City = EditCustomerCity->text();
    c.PostalCode = EditCustomerPostalCode->text();
    c.State = EditCustomerState->text();
    c.ShipAddress = EditCustomerShipAddress->text();
    c.ShipCity = EditCustomerShipCity->text();
    c.ShipPostalCode = EditCustomerShipPostalCode->text();
    c.ShipState = EditCustomerShipState->text();
    c.Telephone = EditCustomerTelephone->text();
    c.Mobile = EditCustomerMobile->text();
    c.Fax = EditCustomerFax->text();
    c.Email = EditCustomerEmail->text();
    c.HomePage = EditCustomerHomePage->text();
    c.VATNumber = EditCustomerVATNumber->text();
    c.EUVATNumber = EditCustomerEUVATNumber->text();
    c.Comments = MemoCustomerComments->toPlainText();
    return c;
}

// The row as the database now holds the customer, the ID in decimal.
QStringList CustomersPage::listRowFromEditBoxes(qint32 customerId, const QString &registrationDate) const
{
    const TCustomerInfo c = customerFromEditBoxes();
    QStringList row(Column::Count);
    row[Column::Name] = c.Name;
    // Taken from customerId, not from the ID box, and written as QString::number writes it: a
    // typed " 07" becomes "7".
    row[Column::CustomerID] = QString::number(customerId);
    row[Column::CompanyName] = c.CompanyName;
    row[Column::ContactName] = c.ContactName;
    row[Column::Address] = c.Address;
    row[Column::City] = c.City;
    row[Column::PostalCode] = c.PostalCode;
    row[Column::State] = c.State;
    row[Column::ShipAddress] = c.ShipAddress;
    row[Column::ShipCity] = c.ShipCity;
    row[Column::ShipPostalCode] = c.ShipPostalCode;
    row[Column::ShipState] = c.ShipState;
    row[Column::Telephone] = c.Telephone;
    row[Column::Mobile] = c.Mobile;
    row[Column::Fax] = c.Fax;
    row[Column::Email] = c.Email;
    row[Column::HomePage] = c.HomePage;
    row[Column::VATNumber] = c.VATNumber;
    row[Column::EUVATNumber] = c.EUVATNumber;
    row[Column::RegistrationDate] = registrationDate;
    row[Column::Comments] = c.Comments;
    return row;
}

void CustomersPage::ClearCustomerData()
{
    // The registration date box is cleared too, though only showCustomerOfRow fills it; the list's
    // selection is left as it is.
    for (QLineEdit *edit :
         {EditCustomerID, EditCustomerName, EditCustomerCompany, EditCustomerContactName, EditCustomerAddress,
          EditCustomerCity, EditCustomerPostalCode, EditCustomerState, EditCustomerShipAddress, EditCustomerShipCity,
          EditCustomerShipPostalCode, EditCustomerShipState, EditCustomerTelephone, EditCustomerMobile,
          EditCustomerFax, EditCustomerEmail, EditCustomerHomePage, EditCustomerVATNumber, EditCustomerEUVATNumber,
          EditCustomerRegistrationDate})
        edit->clear();
    MemoCustomerComments->clear();
    // Recorded after clearing, so the empty boxes count as no change.
    m_customerEdits->take(false);
    Q_EMIT ordersCustomerNameCleared();
}

void CustomersPage::CustomerCurrentUpdateToList(qint32 customerId)
{
    ListerModel *model = ListViewCustomers->listerModel();
    // Found by QString::number of the ID, so only a row whose ID cell has that exact form is
    // rewritten.
    const int row = model->findRow(Column::CustomerID, QString::number(customerId));
    if (row < 0)
        return;
    // The registration date is carried over from the old row, since the boxes do not supply it.
    const QStringList cells = listRowFromEditBoxes(customerId, model->text(row, Column::RegistrationDate));
    for (int column = 0; column < cells.size(); ++column)
        model->setText(row, column, cells.at(column));
    // Selecting again reloads the boxes from the rewritten row and hands the customer to the
    // Orders page again.
    selectListRow(row);
}

void CustomersPage::CheckBoxCustomerShipAddressSameAsBillingClick(bool checked)
{
    // Ticking copies the billing boxes' current texts once, and later billing edits are not
    // followed; unticking empties the four shipping boxes, whatever was typed there.
    EditCustomerShipAddress->setText(checked ? EditCustomerAddress->text() : QString());
    EditCustomerShipCity->setText(checked ? EditCustomerCity->text() : QString());
    EditCustomerShipPostalCode->setText(checked ? EditCustomerPostalCode->text() : QString());
    EditCustomerShipState->setText(checked ? EditCustomerState->text() : QString());
}

// ---- Searching ----

QList<int> CustomersPage::matchingRows(const TCustomerInfo &criteria) const
{
    // The default QLocale, the same one listCriteria upper-cases with, so both sides fold case
    // alike.
    const QLocale locale;
    const QList<ListCriterion> given = listCriteria(criteria, locale);
    const ListerModel *model = ListViewCustomers->listerModel();
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool matches = std::all_of(given.begin(), given.end(), [&](const ListCriterion &criterion) {
            return meets(criterion, model->text(row, criterion.column), locale);
        });
        if (matches)
            rows.append(row);
    }
    return rows;
}

bool CustomersPage::SearchCustomer(const TCustomerInfo &criteria)
{
    // An empty list returns false without a message, so LookUpCustomer goes on to the database.
    if (ListViewCustomers->listerModel()->rowCount() == 0)
        return false;
    const QList<int> rows = matchingRows(criteria);
    if (rows.isEmpty()) {
        MessageBox::show(this, u"No match found."_s, MessageKind::Error, MessageButton::OK);
        return false;
    }
    if (rows.size() == 1) {
        selectListRow(rows.first());
        return true;
    }
    showMultipleMatches(rows);
    return false;
}

void CustomersPage::showMultipleMatches(const QList<int> &rows)
{
    if (!m_multipleMatch)
        m_multipleMatch = new TFormMultipleCustomerMatch(this);
    QList<QStringList> customers;
    for (const int row : rows)
        customers.append(ListViewCustomers->listerModel()->row(row));
    m_multipleMatch->setCustomers(customers);
    // Both the dialog's exec result and its ModlResult must say OK; otherwise nothing is selected.
    if (ModalDialogs::exec(*m_multipleMatch) != QDialog::Accepted
        || m_multipleMatch->ModlResult != TFormMultipleCustomerMatch::ResultOK)
        return;
    const int chosen =
        ListViewCustomers->listerModel()->findRow(Column::CustomerID, m_multipleMatch->selectedCustomerId());
    if (chosen >= 0)
        selectListRow(chosen);
}

bool CustomersPage::searchDatabase(const TCustomerInfo &criteria)
{
    try {
        // Unlike the Search command, this does not empty the list first, so the store's rows are
        // added after those already listed; only Found counts, and a DatabaseError is reported and
        // counts as not found.
        return m_store->DatabaseSearchCustomers(criteria, *m_listFill) == CustomerSearchResult::Found;
    } catch (const DatabaseError &error) {
        ReportUncaughtError(this, error.message());
    }
    return false;
}

void CustomersPage::ToolButtonCustomersSearchClick()
{
    const TCustomerInfo criteria = customerFromEditBoxes();
    // What was typed is a search now, not a change of the customer shown.
    m_customerEdits->take(false);
    // Unticked, Search only looks through the listed rows; the database is not asked.
    if (!CheckBoxCustomersDisplayOnlyMatching->isChecked()) {
        SearchCustomer(criteria);
        return;
    }
    // Ticked, the list is emptied before the store searches, so it then shows only what the store
    // adds.
    m_listFill->clearCustomers();
    try {
        if (m_store->DatabaseSearchCustomers(criteria, *m_listFill) == CustomerSearchResult::NoCriterion)
            MessageBox::show(this, u"Please fill in at least one field!"_s, MessageKind::Error, MessageButton::OK);
    } catch (const DatabaseError &error) {
        ReportUncaughtError(this, error.message());
    }
}

bool CustomersPage::LookUpCustomer(const QString &customerIdText)
{
    bool ok = false;
    const qint32 id = customerIdText.trimmed().toInt(&ok);
    // Without a positive ID the search would have no criterion and match
    // every listed customer.
    if (!ok || id <= 0) {
        MessageBox::show(this, couldNotFindCustomer(customerIdText), MessageKind::Error, MessageButton::OK);
        return false;
    }
    // Changes of the customer shown are settled before another is selected.
    if (!m_customerEdits->settle(this)) {
        // If the changes are not settled, the customer stays in the boxes and this page comes to
        // the front; true is returned though nothing was sought.
        host().showPage(PageId::Customers);
        return true;
    }
    TCustomerInfo byId;
    byId.ID = id;
    // The listed rows are tried first; the database is asked only when they do not give exactly
    // one match.
    if (!SearchCustomer(byId) && !searchDatabase(byId)) {
        MessageBox::show(this, couldNotFindCustomer(customerIdText), MessageKind::Error, MessageButton::OK);
        return false;
    }
    host().showPage(PageId::Customers);
    // Set to the normalized ID after the search, so "007" selects the row "7", including a row the
    // database search just added.
    PreviousCurrentUserID = QString::number(id);
    ReSelectLastUser();
    return true;
}

void CustomersPage::CheckBoxCustomersDisplayOnlyMatchingClick(bool checked)
{
    // Ticking asks nothing and keeps the list; only unticking offers to load everyone.
    if (checked)
        return;
    const MessageButton answer = MessageBox::show(this, u"Are you sure you want to list all customers?"_s,
                                                  MessageKind::Information, MessageButton::Yes | MessageButton::Cancel);
    if (answer != MessageButton::Yes) {
        // Reverting with setChecked emits toggled but not clicked, so this handler does not run
        // again.
        CheckBoxCustomersDisplayOnlyMatching->setChecked(true);
        return;
    }
    try {
        loadAllCustomers();
    } catch (const DatabaseError &error) {
        ReportUncaughtError(this, error.message());
    }
}

// ---- Clear, Add, Update, Delete ----

void CustomersPage::ToolButtonCustomersClearClick()
{
    ClearCustomerData();
}

void CustomersPage::ToolButtonCustomersAddClick()
{
    // withoutOuterBlanks rejects a name made only of spaces, tabs or other control characters.
    if (withoutOuterBlanks(EditCustomerName->text()).isEmpty()) {
        ShowErrorDialog(u"Please fill in at least the \"name\" field!"_s, false);
        return;
    }
    try {
        TCustomerInfo customer = customerFromEditBoxes();
        customer.RegistrationDate = now();
        // The store returns the new customer's ID, which is used below in place of the ID box.
        const qint32 id = m_store->DatabaseAddCustomer(customer);
        // Recorded right after storing and before the list changes, so the boxes count as
        // unchanged.
        m_customerEdits->take(true);
        PreviousCurrentUserID = QString::number(id);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Add,
                          u"Successfully added new customer: "_s + customer.Name + u"."_s);
        TCustomerInfo added;
        added.ID = id;
        // Searching by the new ID adds its row to the list without emptying it; the result is not
        // checked, and ReSelectLastUser then selects the row by its ID text.
        m_store->DatabaseSearchCustomers(added, *m_listFill);
        ReSelectLastUser();
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

void CustomersPage::ToolButtonCustomersUpdateClick()
{
    const QString idText = EditCustomerID->text();
    bool ok = false;
    const qint32 id = idText.trimmed().toInt(&ok);
    // An empty or non-numeric ID box stops here, before the store is asked, with the text quoted
    // as typed.
    if (!ok) {
        MessageBox::show(this, u"Customer ID: \""_s + idText + u"\" is not valid!"_s, MessageKind::Error,
                         MessageButton::Cancel);
        return;
    }
    // Set before storing, so it names this customer even when the update fails.
    PreviousCurrentUserID = QString::number(id);
    try {
        TCustomerInfo customer = customerFromEditBoxes();
        customer.ID = id;
        // false from the store is taken as no customer with this ID; the boxes keep their changes
        // and PendingEdits is not updated.
        if (!m_store->DatabaseUpdateCustomer(customer)) {
            ShowErrorDialog(couldNotFindCustomer(QString::number(id)) + u". Nothing was updated."_s, true);
            return;
        }
        m_customerEdits->take(true);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Update,
                          u"Successfully updated customer information for: "_s + customer.Name + u"."_s);
        CustomerCurrentUpdateToList(id);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
    }
}

void CustomersPage::DeleteCustomerClick()
{
    // The customer of the selected row is deleted, whatever the boxes show.
    const int row = ListViewCustomers->selectedRow();
    if (row < 0) {
        MessageBox::show(this, u"Please select the customer to delete!"_s, MessageKind::Information,
                         MessageButton::OK);
        return;
    }
    const QString name = ListViewCustomers->text(row, Column::Name);
    const QString idText = ListViewCustomers->text(row, Column::CustomerID);
    if (MessageBox::show(this, u"Really delete customer: "_s + name + u"?"_s, MessageKind::Confirmation,
                         MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return;
    try {
        const bool deleted = m_store->DatabaseDeleteCustomer(idText.toInt());
        // The changes of a deleted customer have nowhere to go.
        m_customerEdits->take(false);
        if (deleted) {
            MessageBox::show(this, u"Successfully deleted customer: "_s + name, MessageKind::Information,
                             MessageButton::OK);
        } else {
            ShowErrorDialog(couldNotFindCustomer(idText)
                                + u". It was deleted meanwhile; its row is removed from the list."_s,
                            false);
        }
        // The row is removed in both cases, looked up again by its ID text; as the selected row,
        // its removal clears the selection first, which clears the boxes and withdraws the
        // customer from the Orders page.
        removeListRow(ListViewCustomers->listerModel()->findRow(Column::CustomerID, idText));
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// ---- E-mail and home page ----

void CustomersPage::ButtonCustomerWriteEmailClick()
{
    // The address is not checked here; CustomerMailUrl trims and percent-encodes it, with the
    // studio's name as the subject.
    DesktopServices::openUrl(CustomerMailUrl(EditCustomerEmail->text(), settings().studioDetails().Name));
}

void CustomersPage::ButtonCustomerVisitHomePageClick()
{
    const QString typed = EditCustomerHomePage->text();
    if (typed.trimmed().isEmpty())
        return;
    const std::optional<QUrl> url = CustomerHomePageUrl(typed);
    if (!url) {
        MessageBox::show(this, u"Only web addresses (http:// or https://) can be opened: "_s + typed,
                         MessageKind::Warning, MessageButton::OK);
        return;
    }
    DesktopServices::openUrl(*url);
}
