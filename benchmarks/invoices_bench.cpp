// Speed of invoicing: an order of 20 lines gathered from the database, its
// invoice issued and printed to a PDF file, 100 times; and 10,000 invoices
// (of 2,000 orders of 500 customers) listed by the store and on the
// Invoices page.

#include "PageBenchmark.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "pages/InvoicesPage.h"
#include "reports/InvoicePrintout.h"
#include "reports/ReportRun.h"
#include "shell/ListerView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns the timer's nanoseconds into fractional milliseconds, so 1,234,567 ns prints as 1.23 ms
// rather than being cut to 1 ms.
double Milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Adds a new customer through the customers store, then one order for it dated now, due in 7 days
// and paid in 14, then 20 lines through the orders store, and returns the order's id. Every call
// adds another customer and order.
qint32 AddPrintedOrder(ProgramSettings &settings, DatabaseHolder &holder)
{
    TCustomerInfo customer;
    customer.Name = u"Margaret Hollow"_s;
    customer.Address = u"12 Elm Street"_s;
    customer.City = u"Shelbyville"_s;
    const qint32 customerId = CustomersStore(settings).DatabaseAddCustomer(customer);
    OrdersStore orders(holder);
    const QDateTime date = QDateTime::currentDateTime();
    const qint32 orderId =
        orders.DatabaseAddOrder({customerId, 1, date, date.addDays(7), date.addDays(14), u"Cash"_s, false, {}});
    for (int line = 1; line <= 20; ++line) {
        orders.DatabaseAddOrderDetail(orderId, {line, u"Photo print 10x15, glossy, sheet "_s + QString::number(line),
                                                u"pcs"_s, line, Money::fromTenThousandths(12500 + 100 * line),
                                                line % 3 ? 27.0 : 5.0, double(line % 4) * 2.5, {}});
    }
    return orderId;
}

// Runs 100 times over the same order. Each run gathers the printout data and issues a new invoice,
// so 100 invoices are added to the database. It then lays out the report and writes it to one PDF
// file in the folder, overwritten each run. The two phases are timed into separate lists.
void PrintInvoices(ProgramSettings &settings, DatabaseHolder &holder, const QString &folder)
{
    const qint32 orderId = AddPrintedOrder(settings, holder);
    OrdersStore orders(holder);
    CustomersStore customers(settings);
    InvoicesStore invoices(settings);
    constexpr int runs = 100;
    QList<double> gathering, printing;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        GatheredInvoicePrintout gathered = GatherInvoicePrintout(orderId, orders, customers, nullptr, settings);
        const QDateTime now = QDateTime::currentDateTime();
        // Issuing the invoice is counted in the gathering time. Its number and the same timestamp
        // feed the printout below.
        const qint32 number = invoices.DatabaseAddNormalInvoice(orderId, now);
        gathering.append(Milliseconds(timer));
        timer.restart();
        const OrderPrintout printout(InvoicePrintoutData(*gathered.data, number, now, std::nullopt));
        // A new writer per run rewrites invoice.pdf, so the file-writing cost falls inside each
        // printing time.
        QPdfWriter writer(folder + u"/invoice.pdf"_s);
        writer.setPageSize(QPageSize(QPageSize::A4));
        const ReportRunResult result = RunReport(writer, printout.allCopiesReport());
        printing.append(Milliseconds(timer));
        // Only the last run's page count is kept; the per-page mean assumes every run printed the
        // same number of pages.
        pages = result.pages;
    }
    // Sorting both lists gives the median as element runs / 2 (the 51st of 100, the upper middle)
    // and the maximum as the last element.
    std::sort(gathering.begin(), gathering.end());
    std::sort(printing.begin(), printing.end());
    // The unsorted sum of the printing times gives the mean per print for the per-page figure.
    double total = 0;
    for (double ms : printing)
        total += ms;
    std::printf("invoice of 20 lines, %d copy, %d page(s) per print, %d prints:\n", settings.printingCopies(), pages,
                runs);
    std::printf("  gather order, lines, customer, settings + issue invoice: median %.2f ms, max %.2f ms\n",
                gathering[runs / 2], gathering.last());
    std::printf("  lay out and write the PDF file:                        median %.2f ms, max %.2f ms\n",
                printing[runs / 2], printing.last());
    // Mean per page is total / 100 / pages; for example, 2,400 ms over 100 prints of 2 pages gives
    // 12 ms. std::max guards the division when the report returned zero pages.
    std::printf("  per printed page (mean, PDF writing):                  %.2f ms   (goal < 100 ms)\n",
                total / runs / std::max(pages, 1));
}

// Writes raw inserts in one unit of work, committed once at the end: 500 customers, 2,000 orders
// and count invoices. The printed time includes the commit.
void FillInvoices(ProgramSettings &settings, DatabaseHolder &holder, int count)
{
    QElapsedTimer timer;
    timer.start();
    UnitOfWork unit(holder);
    for (int customer = 1; customer <= 500; ++customer) {
        unit.execute({u"INSERT INTO Customers (Name, RegistrationDate) VALUES (:Name, :RegistrationDate)"_s},
                     {Parameter::wideString(u"Name"_s, u"Customer "_s + QString::number(customer)),
                      Parameter::dateTime(u"RegistrationDate"_s, QDateTime::currentDateTime())});
    }
    const QDateTime today(QDate::currentDate(), QTime(9, 0));
    // CustomerID is 2 + order % 500, so order 1 uses 3, order 499 uses 501 and order 500 uses 2.
    // The one :D parameter fills all three dates.
    for (int order = 1; order <= 2000; ++order) {
        unit.execute({u"INSERT INTO Orders"_s,
                      u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) "
                      u"VALUES (:CustomerID, 1, :D, :D, :D, :PaymentMode, 0, :Comments)"_s},
                     {Parameter::integer(u"CustomerID"_s, 2 + order % 500), Parameter::dateTime(u"D"_s, today),
                      Parameter::wideString(u"PaymentMode"_s, u"Cash"_s),
                      Parameter::wideString(u"Comments"_s, QString())});
    }
    // OrderID is 2 + invoice % 2000, so it spans 2..2001. Each invoice is dated today at 9:00 plus
    // invoice % 30000 seconds; at 10,000 invoices the latest is 11:46:39. Every tenth invoice is a
    // Storno naming invoice - 1, and every third has a comment.
    for (int invoice = 1; invoice <= count; ++invoice) {
        unit.execute({u"INSERT INTO Invoices"_s,
                      u"(OrderID, Date, Type, StornoInvoiceNo, Comments) VALUES (:OrderID, :InvoiceDate, "
                      u":InvoiceType, :StornoInvoiceNo, :Comments)"_s},
                     {Parameter::integer(u"OrderID"_s, 2 + invoice % 2000),
                      Parameter::dateTime(u"InvoiceDate"_s, today.addSecs(invoice % 30000)),
                      Parameter::wideString(u"InvoiceType"_s, invoice % 10 ? u"Normal"_s : u"Storno"_s),
                      Parameter::integer(u"StornoInvoiceNo"_s, invoice % 10 ? 0 : invoice - 1),
                      Parameter::wideString(u"Comments"_s, invoice % 3 ? QString() : u"paid by card"_s)});
    }
    unit.commit();
    std::printf("filled %d invoices of 2,000 orders of 500 customers in one unit: %.0f ms\n", count,
                Milliseconds(timer));
    // The settings parameter is not used by the inserts; the macro only silences the
    // unused-parameter warning.
    Q_UNUSED(settings);
}

// The page is shown and pending events processed before timing, so its first layout is not
// counted. Each of the three runs then times the store's full list into rows, and separately a
// Display click on the page with the Today filter.
void ListInvoices(ProgramSettings &settings)
{
    InvoicesStore store(settings);
    NoPageHost host;
    InvoicesPage page(PageContext{settings, host});
    page.resize(1280, 760);
    page.show();
    QCoreApplication::processEvents();
    page.setFilterBy(InvoicesPage::Today);
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        ListRows rows;
        store.DatabaseListAllInvoices(rows);
        const double storeMs = Milliseconds(timer);
        timer.restart();
        page.ButtonInvoicesFilterDisplay->click();
        // One event pass after the click is all the page time waits for; it does not wait for a
        // paint.
        QCoreApplication::processEvents();
        const double pageMs = Milliseconds(timer);
        std::printf("run %d: store into rows %d invoices %.0f ms; Invoices page \"Today\" Display %d rows, shown: "
                    "%.0f ms   (goal < 500 ms)\n",
                    run + 1, int(rows.rows().size()), storeMs, page.ListViewInvoices->listerModel()->rowCount(), pageMs);
    }
}

} // namespace

// The temporary folder becomes the data and config home, so settings and the database go to a
// fresh place removed when the program ends. The offscreen platform is used unless one is already
// set.
int main(int argc, char **argv)
{
    QTemporaryDir temporary;
    const QString home = temporary.path();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + u"/data"_s));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/config"_s));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDataFolder(home + u"/"_s);
    // The VAT list holds the two rates the printed order's lines use. One printing copy makes each
    // print a single copy, and the header line reports that count.
    settings.setVatList({u"27"_s, u"5"_s});
    settings.setCurrency(u"USD America (United States of America), Dollars"_s);
    settings.setPrintingCopies(1);
    StudioDetails studio;
    studio.Name = u"Springfield Photo Studio"_s;
    studio.InvoiceNumberPrefix = u"INV-"_s;
    settings.setStudioDetails(studio);
    EnsureDefaultInstance();
    DatabaseHolder holder(settings);
    // Creates the database under the settings' database name in the temporary folder.
    CreateProgramDatabase(holder, settings.databaseName(), home + u"/KalvoraDatabase.mdf"_s, 5);

    // Printing runs first, on a database holding only the printed order's data. The listing
    // afterwards sees the 100 printed invoices plus the 10,000 filled ones.
    PrintInvoices(settings, holder, home);
    FillInvoices(settings, holder, 10000);
    ListInvoices(settings);
    return 0;
}
