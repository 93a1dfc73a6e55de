// Not a test: prints sample order printouts to PDF files for looking at
// them: printout_samples <folder>.
#include "PrintoutFixture.h"
#include "TestEnvironment.h"

#include "reports/ReportEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QPdfWriter>

#include <cstdio>

using namespace reportstest;

namespace {

// Writes every copy of the printout into one PDF file at the given page size, Letter unless
// stated. It then prints the page count, adding " (failed)" when the run did not finish.
void Print(const QString &file, const OrderPrintoutData &data, const QPageSize &pageSize = QPageSize(QPageSize::Letter))
{
    const OrderPrintout printout(data);
    QPdfWriter writer(file);
    writer.setPageSize(pageSize);
    const ReportRunResult result = RunReport(writer, printout.allCopiesReport());
    std::printf("%s: %d pages%s\n", qPrintable(file), result.pages, result.finished() ? "" : " (failed)");
}

} // namespace

int main(int argc, char **argv)
{
    // Runs before the application object exists, so the program never touches the real user
    // folders.
    kalvora::test::isolateUserFolders();
    QGuiApplication application(argc, argv);
    // Fonts are registered after QGuiApplication is constructed, because font handling needs the
    // application object.
    RegisterReportFonts();
    // Without an argument the files go into the current folder. mkpath creates any missing
    // folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    OrderPrintoutData english = SmallOrder();
    // A 400 x 200 solid PNG serves as the studio logo.
    english.logo = {PictureBytes(400, 200, "PNG"), QStringLiteral("image/png")};
    Print(folder + QStringLiteral("/english.pdf"), english);

    OrderPrintoutData hungarian = SmallOrder();
    hungarian.language = ShippedLanguage(QStringLiteral("Hungarian"));
    hungarian.locale = QLocale(QLocale::Hungarian, QLocale::Hungary);
    hungarian.currency = QStringLiteral("HUF Hungary, Forint");
    // A storno invoice that refers to invoice 16, printed once on A4 in Hungarian with forint
    // formatting.
    hungarian.PrintingInvoiceIsStorno = true;
    hungarian.PrintingStornoInvoiceNumber = 16;
    hungarian.copies = 1;
    // SmallOrder always sets the customer, so dereferencing it here is valid. It adds a ship
    // address and an EU VAT number to the printout.
    hungarian.customer->ShipAddress = QStringLiteral("Fő utca 1.");
    hungarian.customer->ShipCity = QStringLiteral("Budapest");
    hungarian.customer->ShipPostalCode = QStringLiteral("1011");
    hungarian.customer->EUVATNumber = QStringLiteral("HU12345678");
    Print(folder + QStringLiteral("/hungarian-storno.pdf"), hungarian, QPageSize(QPageSize::A4));

    OrderPrintoutData longOrder = SmallOrder();
    // 90 lines force the invoice over several pages.
    longOrder.lines = ManyLines(90);
    longOrder.lines[4].vatPercent = 12; // not in the settings
    longOrder.copies = 1;
    QString note;
    // 60 repetitions of the sentence make a note long enough to run past one page.
    for (int i = 0; i < 60; ++i)
        note += QStringLiteral("Please keep this invoice; prints are kept for a year after the session. ");
    longOrder.studio.OrderPrintNote = note + QStringLiteral("\nThank you for your purchase.");
    longOrder.productHomePage = QStringLiteral("file:///usr/share/kalvora/Help/index.html");
    Print(folder + QStringLiteral("/long.pdf"), longOrder);
    OrderPrintoutData big = SmallOrder();
    big.language = ShippedLanguage(QStringLiteral("Hungarian"));
    big.currency = QStringLiteral("HUF Hungary, Forint");
    big.copies = 1;
    big.order.Quantity = 1;
    // 7777777777777 ten-thousandths is 777,777,777.7777. Together with a 33.333 discount and a
    // long description, this line tests very wide amounts and wrapping text.
    big.lines = {{QStringLiteral("Esküvői fotózás egész nap, két fotós, 60 oldalas album és egy doboz nagyítás"),
                  QStringLiteral("3"), QStringLiteral("alkalom"), 1, Money::fromTenThousandths(Q_INT64_C(7777777777777)),
                  27, 33.333, QString()}};
    big.items = {{3, QStringLiteral("ESK-EGESZ-NAP-2024")}};
    Print(folder + QStringLiteral("/big.pdf"), big);
    return 0;
}
