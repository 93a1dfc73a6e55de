#pragma once

#include "db/InvoicesStore.h"
#include "shell/Page.h"

#include <functional>
#include <memory>

class ListerView;
class ListViewFill;
class PendingEdits;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The Invoices page: the invoices issued when orders were printed and their
// cancellations. A filter bar over the list, and one invoice's fields with
// Search, Clear, Update (its comments only) and "Print Storno Invoice". No
// invoice is ever deleted.
class InvoicesPage : public Page {
    Q_OBJECT
public:
    // The filter's choices, in the order of ComboBoxInvoicesFilterBy.
    enum FilterBy { Today, ThisWeek, ThisMonth, SpecifiedInterval, AllInvoices };
    // The type filter's entries, in the order of ComboBoxInvoicesFilterType.
    enum FilterType { TypeNormal, TypeStorno, TypeAll };

    explicit InvoicesPage(const PageContext &context, QWidget *parent = nullptr);
    ~InvoicesPage() override;

    // What the look-up buttons and "Print Storno Invoice" hand on to the
    // other pages and the print run. A look-up returns whether it found
    // and showed the record; the customer look-up tells the user itself
    // when it finds nothing.
    void setCustomerLookUp(std::function<bool(const QString &customerIdText)> lookUp);
    void setOrderLookUp(std::function<bool(qint32 orderId)> lookUp);
    void setStornoPrinting(std::function<void(qint32 cancelledNumber)> print);
    // "E-mail Invoice...": writes the invoice as a PDF file and opens the
    // desktop's mail composer with it; issues nothing.
    void setInvoiceEmailing(std::function<void(qint32 number)> email);

    ListerView *exportableList() const override { return ListViewInvoices; }

    // The filter choice remembered in the settings file.
    int filterBy() const;
    void setFilterBy(int index);

    // Filter bar.
    QLabel *LabelInvoicesFilterBy = nullptr;
    QComboBox *ComboBoxInvoicesFilterBy = nullptr;
    QLabel *LabelInvoicesFilterInterval = nullptr;
    QDateEdit *DateTimePickerInvoicesFilterStartDateInterval = nullptr;
    QLabel *LabelInvoicesFilterIntervalTo = nullptr;
    QDateEdit *DateTimePickerInvoicesFilterEndDateInterval = nullptr;
    QLabel *LabelInvoicesFilterType = nullptr;
    QComboBox *ComboBoxInvoicesFilterType = nullptr;
    QPushButton *ButtonInvoicesFilterDisplay = nullptr;

    ListerView *ListViewInvoices = nullptr;
    QMenu *PopupMenuInvoices = nullptr;
    QAction *MenuItemInvoicesEmail = nullptr;
    QAction *MenuItemInvoicesExportList = nullptr;

    // Invoice fields.
    QLineEdit *EditInvoiceID = nullptr;
    QLineEdit *EditInvoiceOrderNumber = nullptr;
    QToolButton *ToolButtonInvoiceLookUpOrder = nullptr;
    QLineEdit *EditInvoiceCustomerID = nullptr;
    QToolButton *ToolButtonInvoiceLookUpCustomer = nullptr;
    QLineEdit *EditInvoiceCustomerName = nullptr;
    QDateTimeEdit *DateTimePickerInvoiceDate = nullptr;
    QPushButton *ButtonInvoiceDateToday = nullptr;
    QCheckBox *CheckBoxInvoiceSearchDate = nullptr;
    QComboBox *ComboBoxInvoiceType = nullptr;
    QLineEdit *EditInvoiceStornoInvoiceNo = nullptr;
    QPlainTextEdit *MemoInvoiceComments = nullptr;
    QToolButton *ToolButtonInvoicePrint = nullptr;
    QToolButton *ToolButtonInvoiceEmail = nullptr;
    QToolButton *ToolButtonInvoiceSearch = nullptr;
    QToolButton *ToolButtonInvoiceClear = nullptr;
    QToolButton *ToolButtonInvoiceUpdate = nullptr;

    void ComboBoxInvoicesFilterBySelect();
    void ButtonInvoicesFilterDisplayClick();
    void ListViewInvoicesSelectItem();
    void EditInvoiceCustomerIDChange();
    void EditInvoiceOrderNumberChange();
    void ToolButtonInvoiceLookUpCustomerClick();
    void ToolButtonInvoiceLookUpOrderClick();
    void ButtonInvoiceDateTodayClick();
    void ToolButtonInvoiceSearchClick();
    void ToolButtonInvoiceClearClick();
    void ToolButtonInvoiceUpdateClick();
    void ToolButtonInvoicePrintClick();
    void ToolButtonInvoiceEmailClick();
    void ClearInvoiceData();
    // Shows the new comments in the row of invoice `number` and selects it.
    void InvoiceCurrentUpdateToList(const QString &number);

    // The text of the ID box at the last update.
    const QString &previousCurrentInvoiceID() const { return PreviousCurrentInvoiceID; }

private:
    QWidget *buildFilterBar();
    QWidget *buildDetails();
    void connectControls();
    std::optional<QString> typeFilter() const;

    InvoicesStore m_store;
    std::unique_ptr<ListViewFill> m_fill;
    // The comments, the one detail an update stores, as last loaded, cleared
    // or stored.
    std::unique_ptr<PendingEdits> m_commentEdits;
    std::function<bool(const QString &)> m_customerLookUp;
    std::function<bool(qint32)> m_orderLookUp;
    std::function<void(qint32)> m_stornoPrinting;
    std::function<void(qint32)> m_invoiceEmailing;
    QString PreviousCurrentInvoiceID;
};
