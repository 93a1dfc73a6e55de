#pragma once

#include "db/OrdersStore.h"
#include "shell/Page.h"

#include <QItemSelection>

#include <memory>

class CustomersStore;
class ItemTypeCatalogue;
class ListerView;
class ListViewFill;
class PendingEdits;
class QAction;
class QComboBox;
class QCheckBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;

// The entries of the filter bar's lists, in list order.
enum class OrdersFilterBy {
    SelectedCustomer,
    Today,
    ThisWeek,
    ThisMonth,
    SpecifiedInterval,
    DueInOneWeek,
    DueInInterval,
    AllOrders
};
enum class OrdersFilterStatus { Completed, Pending, All };

// The Orders page: the order list chosen in the filter bar, one order's
// fields with Add, Update, Delete and Search, and below it the order's
// lines, priced, with the order's two totals and the fields of one line.
// New orders are made for the customer in the order panel, which the
// Customers page hands over.
class OrdersPage : public Page {
    Q_OBJECT
public:
    explicit OrdersPage(const PageContext &context, QWidget *parent = nullptr);
    ~OrdersPage() override;

    // The order lines while their list has the focus, else the orders.
    ListerView *exportableList() const override;

    // The order selected in the order list, if any.
    std::optional<qint32> selectedOrderId() const;

    // The price list the item list box mirrors; ReloadItemTypes() reads it.
    void setItemCatalogue(const ItemTypeCatalogue *catalogue) { m_catalogue = catalogue; }
    // Fills the item list box with the catalogue's names, in catalogue
    // order: list entry i is catalogue row i.
    void ReloadItemTypes();
    // Copies the settings' VAT rates into the line's VAT box and the
    // payment modes into the order's payment mode list.
    void CopySettingsLists();

    // The criteria kept in the settings file (list positions).
    int filterByIndex() const;
    int filterStatusIndex() const;
    // Sets the kept criteria and runs the filter selection once.
    void setFilterCriteria(int filterByIndex, int filterStatusIndex);
    // The height of the upper half (order list and order panel), as the
    // user left the splitter.
    int upperHalfHeight() const { return m_upperHalfHeight; }
    void setUpperHalfHeight(int height);

    // The customer selected on the Customers page: the order panel is reset
    // and shows this customer; nothing is listed.
    void takeCustomer(qint32 customerId, const QString &customerName);
    // The Customers page deselected its customer.
    void withdrawCustomer();
    // The Customers page cleared its customer's data.
    void clearCustomerName();

    // Lists the order with this ID alone (the order search with the ID as
    // its only criterion) and selects it. Returns whether it was found.
    bool lookUpOrder(qint32 orderId);
    // Selects the order whose ID text is PreviousCurrentOrderID.
    void ReSelectLastOrder();
    void ReSelectLastOrderDetail();

    // The commands.
    void ButtonOrdersRefreshClick();
    void ComboBoxOrdersFilterByChange();
    void ToolButtonOrdersAddClick();
    void ToolButtonOrdersUpdateClick();
    void ToolButtonOrdersSearchClick();
    void ToolButtonOrdersClearClick();
    void ToolButtonOrdersPrintClick();
    void DeleteOrderClick();
    void ToolButtonOrderLookUpCustomerClick();
    void ListBoxOrderDetailsItemTypeClick();
    void ToolButtonOrderDetailsAddClick();
    void ToolButtonOrderDetailsUpdateClick();
    void ToolButtonOrderDetailsClearClick();
    void MenuItemOrdersDetailsDeleteClick();

    void ClearCustomersOrdersData();
    void ClearCustomersOrderDetailsData(bool ClearItem);
    // The two totals of the selected order from the lines listed.
    void CalculateAndDisplayOrderDetailTotalPrice();
    // The index of the first line whose "Type" text is `itemIdText`, or -1.
    int OrderDetailsCheckItemAlreadyInList(const QString &itemIdText) const;

    // Filter bar.
    QLabel *LabelOrdersFilterBy = nullptr;
    QComboBox *ComboBoxOrdersFilterBy = nullptr;
    QLabel *LabelOrdersInterval = nullptr;
    QDateEdit *DateTimePickerOrdersIntervalStart = nullptr;
    QLabel *LabelOrdersIntervalTo = nullptr;
    QDateEdit *DateTimePickerOrdersIntervalEnd = nullptr;
    QLabel *LabelOrdersFilterListStatus = nullptr;
    QComboBox *ComboBoxOrdersFilterListStatus = nullptr;
    QPushButton *ButtonOrdersRefresh = nullptr;

    QSplitter *SplitterCustomersOrders = nullptr;
    ListerView *ListViewOrders = nullptr;
    QMenu *PopupMenuOrders = nullptr;
    QAction *DeleteOrder = nullptr;
    QAction *MenuItemOrdersExportList = nullptr;

    // Order panel.
    QLineEdit *EditCustomerOrderID = nullptr;
    QLineEdit *EditCustomerOrdersCustomerID = nullptr;
    QToolButton *ToolButtonOrderLookUpCustomer = nullptr;
    QLineEdit *EditOrdersCustomerName = nullptr;
    QSpinBox *SpinEditCustomerOrderQuantity = nullptr;
    QCheckBox *CheckBoxOrderIncludeQuantityInSearch = nullptr;
    QDateTimeEdit *DateTimePickerOrderDate = nullptr;
    QPushButton *ButtonOrderDateToday = nullptr;
    QCheckBox *CheckBoxOrderDateIncludeInSearch = nullptr;
    QDateTimeEdit *DateTimePickerOrderDueDate = nullptr;
    QPushButton *ButtonOrderDueDateToday = nullptr;
    QCheckBox *CheckBoxOrderIncludeDueDateInSearch = nullptr;
    QDateTimeEdit *DateTimePickerOrderPromptDate = nullptr;
    QPushButton *ButtonOrderPromptDateToday = nullptr;
    QCheckBox *CheckBoxOrderPromptDateIncludeInSearch = nullptr;
    QComboBox *ComboBoxOrderPaymentMode = nullptr;
    QCheckBox *CheckBoxOrderCompleted = nullptr;
    QCheckBox *CheckBoxOrderSearchPaymentMode = nullptr;
    QPlainTextEdit *MemoCustomersOrdersComments = nullptr;
    QToolButton *ToolButtonOrdersPrint = nullptr;
    QToolButton *ToolButtonOrdersSearch = nullptr;
    QToolButton *ToolButtonOrdersClear = nullptr;
    QToolButton *ToolButtonOrdersUpdate = nullptr;
    QToolButton *ToolButtonOrdersAdd = nullptr;

    // The order's lines and totals.
    ListerView *ListViewOrderDetails = nullptr;
    QMenu *PopupMenuOrderDetails = nullptr;
    QAction *MenuItemOrdersDetailsDelete = nullptr;
    QAction *MenuItemOrderDetailsExportList = nullptr;
    QLineEdit *EditOrderDetailsTotalPrice = nullptr;
    QLineEdit *EditOrderDetailsTotalPricewVAT = nullptr;

    // Line panel.
    QListWidget *ListBoxOrderDetailsItemType = nullptr;
    QSpinBox *SpinEditCustomersOrderDetailsQuantity = nullptr;
    QLineEdit *EditOrderDetailsItemPrice = nullptr;
    QLineEdit *EditOrderDetailDiscount = nullptr;
    QComboBox *ComboBoxOrderDetailsVAT = nullptr;
    QPlainTextEdit *MemoCustomerOrderDetailsComments = nullptr;
    QToolButton *ToolButton3 = nullptr;  // "Clear"
    QToolButton *ToolButton8 = nullptr;  // "Update"
    QToolButton *ToolButton12 = nullptr; // "Add"

    // The ID text of the order, and the "Type" text of the line, to select
    // again after the list changed.
    QString PreviousCurrentOrderID;
    QString PreviousCurrentOrderDetailID;

Q_SIGNALS:
    // "Print" with an order selected: issue the invoice for the order and
    // print it (the invoices' part of the program answers it).
    void printInvoiceRequested(qint32 orderId);
    // "Look up customer": find the customer with this ID text and show it
    // on the Customers page.
    void customerLookUpRequested(const QString &customerIdText);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Construction (OrdersPageControls.cpp).
    void createControls();
    QWidget *createFilterBar();
    QWidget *createOrderPanel();
    QWidget *createLinesHalf();
    QWidget *createLinePanel();
    void connectControls();
    void watchOrderAndLineEdits();

    // The order list and the order panel (OrdersPage.cpp).
    void ListViewOrdersSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void showOrderOfRow(int row);
    void loadOrderDetails(qint32 orderId);
    void selectOrderRow(int row);
    QStringList orderRowFromPanel(qint32 orderId, const QString &customerIdText) const;
    OrderValues orderFromPanel(qint32 customerId) const;
    std::optional<qint32> customerForNewOrder();
    bool customerExists(qint32 customerId);
    void updateMenus();
    std::optional<bool> statusFilter() const;
    void listOrders(OrdersFilterBy criterion);

    // The lines (OrdersPageLines.cpp).
    void ListViewOrderDetailsSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void showLineOfRow(int row);
    void incrementExistingLine(int lineRow);
    void updateSelectedLine();
    OrderDetailValues lineFromPanel(qint32 itemType, const QString &name, const QString &unit) const;
    // Throws MoneyMathError when the totals of the order whose lines are
    // listed would leave the range of money, with `lineRow` in place of
    // line `replacedRow` (added when -1, nothing changed when empty) and
    // the order quantity `orderQuantity`.
    void checkTotalsFit(const QStringList &lineRow, int replacedRow, qint64 orderQuantity) const;
    qint64 listedOrderQuantity() const;
    void reloadLines(qint32 orderId);
    void showTotals(const OrderTotals &totals);

    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<OrdersStore> m_store;
    std::unique_ptr<CustomersStore> m_customers;
    std::unique_ptr<ListViewFill> m_ordersFill;
    std::unique_ptr<ListViewFill> m_linesFill;
    const ItemTypeCatalogue *m_catalogue = nullptr;
    // The order panel's and the line panel's boxes as last loaded, cleared
    // or stored; a change of either list's selection asks about them.
    std::unique_ptr<PendingEdits> m_orderEdits;
    std::unique_ptr<PendingEdits> m_lineEdits;
    // The order whose lines are listed, 0 for none.
    qint32 m_linesOrderId = 0;
    int m_upperHalfHeight = 448;
    bool m_splitterPlaced = false;
};
