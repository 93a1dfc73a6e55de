#pragma once

#include "db/CustomersStore.h"
#include "shell/Page.h"

#include <QItemSelection>

#include <memory>

class CustomerListFill;
class ListerView;
class PendingEdits;
class QAction;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TFormMultipleCustomerMatch;

// The Customers page: the customer list on the left; on the right the
// edit boxes of one customer with Search, Clear, Update and Add, and the
// option whether a search asks the database or looks through the list.
// Selecting a customer hands it to the Orders page's order panel.
class CustomersPage : public Page {
    Q_OBJECT
public:
    explicit CustomersPage(const PageContext &context, QWidget *parent = nullptr);
    ~CustomersPage() override;

    // The customer selected in the list, if any.
    std::optional<qint32> selectedCustomerId() const;

    // Loads every customer into the list (the list is emptied first).
    // Errors reach the caller.
    void loadAllCustomers();

    // "Display only customers matching", which the main window keeps in its
    // settings; setting it asks nothing and loads nothing.
    bool displayOnlyMatching() const;
    void setDisplayOnlyMatching(bool only);

    // Looks through the listed customers (no database) for the rows that
    // meet every given criterion and selects the match; with several, the
    // user picks one in the multiple-match dialog. Returns true only when
    // exactly one row matched.
    bool SearchCustomer(const TCustomerInfo &criteria);
    // Selects the first row whose ID text is PreviousCurrentUserID.
    void ReSelectLastUser();
    // Rewrites the row of the customer from the edit boxes (the registration
    // date stays) and selects it; nothing when the customer is not listed.
    void CustomerCurrentUpdateToList(qint32 customerId);
    // Empties the customer's edit boxes.
    void ClearCustomerData();
    // "Look up customer" of the other pages: the customer with the ID text
    // is sought in the list, then in the database (its row is appended); when
    // found, this page comes to the front with the customer selected.
    // Returns whether it was found.
    bool LookUpCustomer(const QString &customerIdText);

    // The commands.
    void ToolButtonCustomersSearchClick();
    void ToolButtonCustomersClearClick();
    void ToolButtonCustomersUpdateClick();
    void ToolButtonCustomersAddClick();
    void DeleteCustomerClick();
    void ButtonCustomerWriteEmailClick();
    void ButtonCustomerVisitHomePageClick();
    void CheckBoxCustomerShipAddressSameAsBillingClick(bool checked);
    void CheckBoxCustomersDisplayOnlyMatchingClick(bool checked);

    ListerView *ListViewCustomers = nullptr;
    QMenu *PopupMenuCustomers = nullptr;
    QAction *DeleteCustomer = nullptr;
    QAction *MenuItemCustomersExportList = nullptr;

    ListerView *exportableList() const override { return ListViewCustomers; }

    QGroupBox *GroupBoxCustomerData = nullptr;
    QLineEdit *EditCustomerID = nullptr;
    QLineEdit *EditCustomerName = nullptr;
    QLineEdit *EditCustomerCompany = nullptr;
    QLineEdit *EditCustomerContactName = nullptr;
    QLineEdit *EditCustomerAddress = nullptr;
    QLineEdit *EditCustomerCity = nullptr;
    QLineEdit *EditCustomerPostalCode = nullptr;
    QLineEdit *EditCustomerState = nullptr;
    QLineEdit *EditCustomerShipAddress = nullptr;
    QCheckBox *CheckBoxCustomerShipAddressSameAsBilling = nullptr;
    QLineEdit *EditCustomerShipCity = nullptr;
    QLineEdit *EditCustomerShipPostalCode = nullptr;
    QLineEdit *EditCustomerShipState = nullptr;
    QLineEdit *EditCustomerTelephone = nullptr;
    QLineEdit *EditCustomerMobile = nullptr;
    QLineEdit *EditCustomerFax = nullptr;
    QLineEdit *EditCustomerEmail = nullptr;
    QPushButton *ButtonCustomerWriteEmail = nullptr;
    QLineEdit *EditCustomerHomePage = nullptr;
    QPushButton *ButtonCustomerVisitHomePage = nullptr;
    QLineEdit *EditCustomerVATNumber = nullptr;
    QLineEdit *EditCustomerEUVATNumber = nullptr;
    QLineEdit *EditCustomerRegistrationDate = nullptr;
    QPlainTextEdit *MemoCustomerComments = nullptr;
    QToolButton *ToolButtonCustomersSearch = nullptr;
    QToolButton *ToolButtonCustomersClear = nullptr;
    QToolButton *ToolButtonCustomersUpdate = nullptr;
    QToolButton *ToolButtonCustomersAdd = nullptr;
    QGroupBox *GroupBoxCustomersOptions = nullptr;
    QCheckBox *CheckBoxCustomersDisplayOnlyMatching = nullptr;

    // The ID text of the customer to select again after the list changed.
    QString PreviousCurrentUserID;

Q_SIGNALS:
    // A customer was selected: the Orders page resets its order panel and
    // takes this customer for the orders it creates.
    void customerHandedToOrders(qint32 customerId, const QString &customerName);
    // The selected customer was deselected: the order panel's customer ID
    // is emptied.
    void customerWithdrawnFromOrders();
    // The customer's data was cleared: the customer name shown on the
    // Orders page is emptied.
    void ordersCustomerNameCleared();

private:
    void sayWhyTheListIsEmpty();
    void createControls();
    QWidget *createDataGroup();
    QWidget *createCommandBar();
    QWidget *createOptionsGroup();
    // An edit with its caption in one half of a grid row, or in the whole
    // row with an optional button beside it.
    QLineEdit *addEdit(QGridLayout *grid, int row, int column, const QString &name, const QString &caption);
    QLineEdit *addWideEdit(QGridLayout *grid, int row, const QString &name, const QString &caption,
                           QWidget *besideEdit = nullptr);
    void applyFonts();
    void setTabOrderOfTheData();
    void connectControls();
    void watchCustomerEdits();

    void ListViewCustomersSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void showCustomerOfRow(int row);
    void updateDeleteCommand();
    void showListContextMenu(const QPoint &position);

    // The customer of the edit boxes, numbers as the store takes them.
    TCustomerInfo customerFromEditBoxes() const;
    QStringList listRowFromEditBoxes(qint32 customerId, const QString &registrationDate) const;
    // The rows that meet every given criterion, in list order.
    QList<int> matchingRows(const TCustomerInfo &criteria) const;
    void selectListRow(int row);
    void removeListRow(int row);
    void showMultipleMatches(const QList<int> &rows);
    bool searchDatabase(const TCustomerInfo &criteria);

    std::unique_ptr<CustomersStore> m_store;
    std::unique_ptr<CustomerListFill> m_listFill;
    // The customer's boxes as last loaded, cleared or stored.
    std::unique_ptr<PendingEdits> m_customerEdits;
    TFormMultipleCustomerMatch *m_multipleMatch = nullptr; // made on first use
};
