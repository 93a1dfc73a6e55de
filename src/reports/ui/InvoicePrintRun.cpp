/*
 * Prints a normal or a storno invoice for an order by gathering and checking the printout data
 * first, then passing a drawing function to the output-options run. That function records the
 * invoice in the invoices store the first time it is called, and only then; later calls, as when
 * the preview redraws, reuse the same number and printout. The outcome carries that number and how
 * the output ended, and run() then either offers to e-mail a delivered invoice or tells the user
 * that a recorded invoice did not reach the printer or a file. emailInvoice rebuilds the printout
 * of an invoice already stored and records nothing.
 */
#include "InvoicePrintRun.h"

#include "InvoiceEmailing.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "money/MoneyErrors.h"
#include "reports/InvoiceEmail.h"
#include "reports/InvoicePrintout.h"
#include "shell/DialogError.h"
#include "shell/MessageBox.h"
#include "shell/ProgramFiles.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// A cancellation refused when it was to be issued (another copy of the
// program cancelled the invoice meanwhile).
struct IssueRefused {
    // Thrown from inside the drawing function to leave the output run, and caught in run() like
    // the database and money errors.
    QString message;
};

// The product's home page printed under the footer: the help page that is
// installed with the program.
QString ProductHomePage()
{
    // fromLocalFile turns the installed help page's file path into a file URL string.
    return QUrl::fromLocalFile(HelpPagePath()).toString();
}

} // namespace

// The orders store is built on the holder, so m_holder has to be constructed before m_orders; the
// members are declared in that order.
InvoicePrintRun::InvoicePrintRun(const ProgramSettings &settings)
    : m_settings(settings)
    , m_holder(std::make_unique<DatabaseHolder>(settings))
    , m_orders(std::make_unique<OrdersStore>(*m_holder))
    , m_customers(std::make_unique<CustomersStore>(settings))
    , m_invoices(std::make_unique<InvoicesStore>(settings))
{
}

InvoicePrintRun::~InvoicePrintRun() = default;

InvoicePrintOutcome InvoicePrintRun::printNormalInvoice(QWidget *parent, qint32 orderId)
{
    return run(parent, orderId, std::nullopt);
}

InvoicePrintOutcome InvoicePrintRun::printStornoInvoice(QWidget *parent, qint32 cancelledNumber)
{
    std::optional<InvoiceRecord> cancelled;
    try {
        // The store's refusal is checked before the invoice is read, so an invoice that may not be
        // cancelled stops here with the store's own message and no output dialog.
        if (const std::optional<StornoRefusal> refusal = m_invoices->StornoRefusalFor(cancelledNumber)) {
            MessageBox::error(parent, refusal->message);
            return {};
        }
        cancelled = m_invoices->DatabaseGetInvoice(cancelledNumber);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
        return {};
    }
    // A storno invoice prints the order of the invoice it cancels, and passes that invoice's
    // number on so it is recorded as cancelling it.
    return run(parent, cancelled->OrderID, cancelledNumber);
}

InvoicePrintOutcome InvoicePrintRun::run(QWidget *parent, qint32 orderId, std::optional<qint32> cancelledNumber)
{
    GatheredInvoicePrintout gathered;
    try {
        // A database error while gathering ends the run before the output options open, so nothing
        // is recorded.
        gathered = GatherInvoicePrintout(orderId, *m_orders, *m_customers, m_catalogue, m_settings);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
        return {};
    }
    // A refusal is a readable reason why the order cannot be invoiced; it stops the run with an
    // empty outcome.
    if (!gathered.refusal.isEmpty()) {
        MessageBox::error(parent, gathered.refusal + u"\nNo invoice was recorded."_s);
        return {};
    }
    // A logo problem is not fatal: the user may go on without the logo, and declining returns an
    // empty outcome.
    if (!gathered.logoWarning.isEmpty()
        && !MessageBox::confirm(parent, gathered.logoWarning + u" Print the invoice without the logo?"_s))
        return {};

    InvoicePrintOutcome outcome;
    // Empty until the drawing function first runs; it also marks that the invoice was recorded, so
    // a second call does not issue another number.
    std::optional<OrderPrintout> printout;
    // Drawn once the output is chosen; the preview may draw again.
    const ReportFunction report = [&](ReportEngine &engine) {
        if (!printout) {
            const QDateTime now = WallClockNow();
            if (cancelledNumber) {
                // The store answers with either the new number or a refusal; a refusal is thrown
                // as IssueRefused, out through the output run.
                auto issued = m_invoices->DatabaseAddStornoInvoice(*cancelledNumber, now);
                if (const auto *refusal = std::get_if<StornoRefusal>(&issued))
                    throw IssueRefused{refusal->message};
                // issuedNumber is set before the printout is built, so a later failure while
                // drawing still leaves run() knowing that a number was recorded.
                outcome.issuedNumber = std::get<qint32>(issued);
            } else {
                outcome.issuedNumber = m_invoices->DatabaseAddNormalInvoice(orderId, now);
            }
            printout.emplace(InvoicePrintoutData(*gathered.data, *outcome.issuedNumber, now, cancelledNumber));
        }
        printout->printAllCopies(engine);
    };
    // Set before any drawing: the drawing function reads gathered.data by reference when the
    // output run calls it.
    gathered.data->productHomePage = ProductHomePage();
    ReportOutputJob job;
    job.fileName = u"Invoice of order "_s + QString::number(orderId) + u".pdf"_s;
    job.copies = gathered.data->copies;
    // Each copy says which of how many it is, so the printout draws them.
    job.drawCopies = [&](int copies) { gathered.data->copies = copies; };
    // Asked for after the pages were drawn, when the invoice has been recorded; empty when drawing
    // stopped before recording.
    job.title = [&]() -> QString {
        if (!outcome.issuedNumber)
            return QString();
        return (cancelledNumber ? u"Storno invoice "_s : u"Invoice "_s)
            + m_settings.studioDetails().InvoiceNumberPrefix + QString::number(*outcome.issuedNumber);
    };
    // Exceptions from the drawing function arrive here through the output run; each marks the
    // outcome Failed and keeps issuedNumber when it was already set.
    try {
        const ReportOutputResult result = m_printers ? RunReportWithOutputOptions(parent, report, job, *m_printers)
                                                     : RunReportWithOutputOptions(parent, report, job);
        outcome.status = result.status;
    } catch (const DatabaseError &error) {
        outcome.status = ReportOutputResult::Status::Failed;
        ShowErrorDialog(error.message(), true);
    } catch (const IssueRefused &refused) {
        outcome.status = ReportOutputResult::Status::Failed;
        MessageBox::error(parent, refused.message);
    } catch (const MoneyError &error) {
        outcome.status = ReportOutputResult::Status::Failed;
        MessageBox::error(parent, error.message());
    }
    // Only Printed and Saved count as delivered; a recorded number with Previewed, Cancelled or
    // Failed leads to tellNotDelivered.
    const bool delivered =
        outcome.status == ReportOutputResult::Status::Printed || outcome.status == ReportOutputResult::Status::Saved;
    if (outcome.issuedNumber && !delivered)
        tellNotDelivered(parent, outcome, orderId, cancelledNumber.has_value());
    // A printout exists only when the drawing function ran, so only then is an e-mail offered.
    if (delivered && printout)
        offerEmail(parent, *printout);
    return outcome;
}

void InvoicePrintRun::offerEmail(QWidget *parent, const OrderPrintout &printout) const
{
    const auto &customer = printout.data().customer;
    // A customer without usable addresses gives an empty list, and no question is asked.
    const QStringList addresses = customer ? InvoiceEmailAddresses(customer->Email) : QStringList();
    if (addresses.isEmpty())
        return;
    if (MessageBox::confirm(parent, InvoiceDocumentTitle(printout) + u" was printed. E-mail it to "_s
                                        + addresses.join(u", "_s) + u" as well?"_s))
        SendInvoiceByEmail(parent, printout);
}

void InvoicePrintRun::emailInvoice(QWidget *parent, qint32 number)
{
    std::optional<InvoiceRecord> invoice;
    GatheredInvoicePrintout gathered;
    try {
        // The invoice is read first; its order, date and type decide what the rebuilt printout
        // shows.
        invoice = m_invoices->DatabaseGetInvoice(number);
        if (!invoice) {
            MessageBox::error(parent, u"Invoice number "_s + m_settings.studioDetails().InvoiceNumberPrefix
                                          + QString::number(number) + u" does not exist."_s);
            return;
        }
        gathered = GatherInvoicePrintout(invoice->OrderID, *m_orders, *m_customers, m_catalogue, m_settings);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
        return;
    }
    if (!gathered.refusal.isEmpty()) {
        MessageBox::error(parent, gathered.refusal + u"\nNo e-mail was written."_s);
        return;
    }
    if (!gathered.logoWarning.isEmpty()
        && !MessageBox::confirm(parent, gathered.logoWarning + u" Send the invoice without the logo?"_s))
        return;
    gathered.data->productHomePage = ProductHomePage();
    // A storno invoice is drawn with the number it cancels, taken from its stored record, as it
    // was when printed.
    const bool storno = invoice->Type == StornoInvoiceType;
    try {
        const OrderPrintout printout(InvoicePrintoutData(*gathered.data, number, invoice->Date,
                                                         storno ? std::optional(invoice->StornoInvoiceNo)
                                                                : std::nullopt));
        SendInvoiceByEmail(parent, printout);
    } catch (const MoneyError &error) {
        MessageBox::error(parent, error.message());
    }
}

void InvoicePrintRun::tellNotDelivered(QWidget *parent, const InvoicePrintOutcome &outcome, qint32 orderId,
                                       bool storno) const
{
    const QString invoice = (storno ? u"Storno invoice number "_s : u"Invoice number "_s)
        + m_settings.studioDetails().InvoiceNumberPrefix + QString::number(*outcome.issuedNumber);
    const QString order = QString::number(orderId);
    // A preview earns information rather than a warning, since the user may have printed from it;
    // for a storno the hint about withdrawing is left out.
    if (outcome.status == ReportOutputResult::Status::Previewed) {
        MessageBox::information(parent, invoice + u" was recorded for order "_s + order
                                            + u" and shown in the preview."_s
                                            + (storno ? QString()
                                                      : u" If it was not printed from there, withdraw it with "
                                                        u"\"Print Storno Invoice\" on the Invoices page."_s));
        return;
    }
    // The advice differs by type: a recorded storno stands, while a normal invoice is withdrawn
    // with a storno, and printing the order again would record another number.
    MessageBox::warning(parent, invoice + u" was recorded for order "_s + order + u", but it was not printed."_s
                                    + (storno ? u" The cancellation stands as recorded."_s
                                              : u" To withdraw it, use \"Print Storno Invoice\" on the Invoices "
                                                u"page; printing the order again records a new invoice."_s));
}
