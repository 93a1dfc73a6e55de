// Not a test: saves a picture of the Invoices page with a few invoices, and
// prints a normal and a storno invoice in English and Hungarian to PDF
// files, for looking at them (render the PDF files with pdftoppm).
//   invoices_look <output folder> <languages folder>
#include "NoPageHost.h"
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
#include <QDir>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Adds one customer whose billing and shipping addresses differ, then one order with three lines,
// and returns the order's id for the invoices. The values 27, 5 and 18 in the lines are the three
// rates main puts into the VAT list.
qint32 AddOrder(ProgramSettings &settings, DatabaseHolder &holder)
{
    TCustomerInfo customer;
    customer.Name = u"Margaret Hollow-Brightwater"_s;
    customer.CompanyName = u"Hollow & Daughters Wedding Planners Ltd."_s;
    customer.Address = u"12 Elm Street"_s;
    customer.City = u"Shelbyville"_s;
    customer.PostalCode = u"BS1 4RN"_s;
    customer.ShipAddress = u"Warehouse 7, Dock Road"_s;
    customer.ShipCity = u"Ogdenville"_s;
    customer.ShipPostalCode = u"01067"_s;
    customer.VATNumber = u"HU12345678"_s;
    // A temporary store is enough, since only the new customer's id is kept.
    const qint32 customerId = CustomersStore(settings).DatabaseAddCustomer(customer);
    OrdersStore orders(holder);
    const QDateTime date(QDate(2024, 5, 2), QTime(10, 30));
    const qint32 orderId =
        orders.DatabaseAddOrder({customerId, 1, date, date.addDays(7), date.addDays(14), u"Transfer"_s, false, {}});
    orders.DatabaseAddOrderDetail(orderId, {1, u"Wedding album, 40 pages, leather cover with gold embossing"_s,
                                            u"pcs"_s, 2, Money::fromDouble(1249.90), 27, 10, {}});
    orders.DatabaseAddOrderDetail(orderId, {2, u"Passport photos"_s, u"set"_s, 3, Money::fromDouble(12.5), 5, 0, {}});
    orders.DatabaseAddOrderDetail(orderId, {3, u"Studio session, 2 hours"_s, u"h"_s, 2, Money::fromDouble(80), 18, 0, {}});
    return orderId;
}

// Gathers the order, the customer and the settings into printout data. It stamps them with the
// invoice number, the current time and, for a storno, the number of the invoice it cancels. It
// then renders every copy onto A4 pages of one PDF. When gathering is refused, the reason is
// printed and no file is written.
void PrintPdf(ProgramSettings &settings, DatabaseHolder &holder, qint32 orderId, qint32 number,
              std::optional<qint32> cancelled, const QString &file)
{
    OrdersStore orders(holder);
    CustomersStore customers(settings);
    const GatheredInvoicePrintout gathered = GatherInvoicePrintout(orderId, orders, customers, nullptr, settings);
    if (!gathered.data) {
        std::printf("%s\n", qPrintable(gathered.refusal));
        return;
    }
    const OrderPrintout printout(InvoicePrintoutData(*gathered.data, number, QDateTime::currentDateTime(), cancelled));
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    RunReport(writer, printout.allCopiesReport());
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    // The temporary folder holds the data and configuration folders and the database, and it is
    // removed when main returns. The XDG variables are set before QApplication exists, so the
    // standard locations resolve inside it.
    QTemporaryDir temporary;
    qputenv("XDG_DATA_HOME", QFile::encodeName(temporary.path() + u"/data"_s));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temporary.path() + u"/config"_s));
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString languages = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath() + u"/Languages"_s;
    QDir().mkpath(output);

    // The languages folder is given with a trailing slash, like the data folder below.
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), languages + u'/'});
    settings.setDataFolder(temporary.path() + u"/"_s);
    // Rates are given as strings; the lines of AddOrder use exactly these three.
    settings.setVatList({u"27"_s, u"5"_s, u"18"_s});
    settings.setCurrency(u"USD America (United States of America), Dollars"_s);
    settings.setPrintingCopies(1);
    StudioDetails studio;
    studio.Name = u"Springfield Photo Studio"_s;
    studio.CompanyName = u"Springfield Photo Studio Kft."_s;
    studio.Address = u"742 Evergreen Terrace"_s;
    studio.City = u"Springfield"_s;
    studio.PostalCode = u"SW1A 1AA"_s;
    studio.Telephone = u"+36 1 555 0101"_s;
    studio.Email = u"studio@example.com"_s;
    studio.InvoiceNumberPrefix = u"INV-"_s;
    settings.setStudioDetails(studio);
    EnsureDefaultInstance();
    DatabaseHolder holder(settings);
    // The database file lives in the temporary folder, next to the data folder set above.
    CreateProgramDatabase(holder, settings.databaseName(), temporary.path() + u"/KalvoraDatabase.mdf"_s, 5);

    const qint32 orderId = AddOrder(settings, holder);
    InvoicesStore invoices(settings);
    const qint32 normal = invoices.DatabaseAddNormalInvoice(orderId, QDateTime::currentDateTime());
    // The storno is made from the normal invoice; its number is taken out of the returned value
    // with std::get below.
    const auto storno = invoices.DatabaseAddStornoInvoice(normal, QDateTime::currentDateTime());
    invoices.DatabaseUpdateInvoiceComments(normal, u"Paid by bank transfer on the day of the wedding"_s);
    // Each language gives one normal and one storno PDF, four files in all, named after the
    // language.
    for (const QString &language : {u"English"_s, u"Hungarian"_s}) {
        settings.setPrintingLanguage(language);
        PrintPdf(settings, holder, orderId, normal, std::nullopt, output + u"/normal-"_s + language + u".pdf"_s);
        // The normal invoice's number is passed as the cancelled one, so the storno printout
        // refers back to it.
        PrintPdf(settings, holder, orderId, std::get<qint32>(storno), normal,
                 output + u"/storno-"_s + language + u".pdf"_s);
    }

    NoPageHost host;
    InvoicesPage page(PageContext{settings, host});
    page.resize(1280, 600);
    // Both invoices are dated now, so the Today filter shows them once Display is clicked.
    page.setFilterBy(InvoicesPage::Today);
    page.show();
    page.ButtonInvoicesFilterDisplay->click();
    page.ListViewInvoices->selectRow(0);
    // Lets pending layout and paint events run before the page is grabbed.
    QCoreApplication::processEvents();
    page.grab().save(output + u"/invoices-page.png"_s);
    std::printf("%s\n", qPrintable(output + u"/invoices-page.png"_s));
    return 0;
}
