#pragma once

#include "reports/ui/OutputOptions.h"

#include <memory>
#include <optional>

class CustomersStore;
class DatabaseHolder;
class InvoicesStore;
class ItemTypeCatalogue;
class OrderPrintout;
class OrdersStore;
class ProgramSettings;
class QWidget;

// What became of one print run of an invoice.
struct InvoicePrintOutcome {
    // The invoice recorded by the run; none when the run could not start or
    // was cancelled before it put anything out.
    std::optional<qint32> issuedNumber;
    ReportOutputResult::Status status = ReportOutputResult::Status::Cancelled;
};

// The print run of an order's invoice: "Print" on the Orders page issues a
// "Normal" invoice, "Print Storno Invoice" on the Invoices page a "Storno"
// invoice cancelling another one; both print the order in the number of
// copies of the settings, in one output run.
//
// Everything is checked before an invoice is issued: the order, its lines,
// its customer, the printing language file, the logo and (for a
// cancellation) that the invoice may be cancelled. Then the user chooses the
// output; the invoice is issued only when the first page is drawn, after
// the output options were accepted. Cancelling the output options records
// nothing. When the invoice was recorded but the output was then cancelled
// or failed (or only previewed), the user is told its number, so that it
// can be withdrawn with a cancellation.
class InvoicePrintRun {
public:
    explicit InvoicePrintRun(const ProgramSettings &settings);
    ~InvoicePrintRun();

    // The price list whose items' codes the printout shows (the item type
    // editor's rows, read at the moment of printing).
    void setItemCatalogue(const ItemTypeCatalogue *catalogue) { m_catalogue = catalogue; }
    // The printers offered; the installed ones when not set.
    void setPrinters(std::optional<ReportPrinters> printers) { m_printers = std::move(printers); }

    InvoicePrintOutcome printNormalInvoice(QWidget *parent, qint32 orderId);
    InvoicePrintOutcome printStornoInvoice(QWidget *parent, qint32 cancelledNumber);

    // "E-mail Invoice...": the invoice of that number as its printout's
    // original in a PDF file, in the desktop's mail composer, addressed to
    // the order's customer. Issues nothing; a cancellation says what it
    // cancels, as printed.
    void emailInvoice(QWidget *parent, qint32 number);

private:
    InvoicePrintOutcome run(QWidget *parent, qint32 orderId, std::optional<qint32> cancelledNumber);
    // After an invoice reached the printer or its file, when the customer
    // has an e-mail address: asks whether to e-mail it too.
    void offerEmail(QWidget *parent, const OrderPrintout &printout) const;
    void tellNotDelivered(QWidget *parent, const InvoicePrintOutcome &outcome, qint32 orderId, bool storno) const;

    const ProgramSettings &m_settings;
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<OrdersStore> m_orders;
    std::unique_ptr<CustomersStore> m_customers;
    std::unique_ptr<InvoicesStore> m_invoices;
    const ItemTypeCatalogue *m_catalogue = nullptr;
    std::optional<ReportPrinters> m_printers;
};
