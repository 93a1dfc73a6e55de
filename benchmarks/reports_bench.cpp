// Speed of the order printout: preparing and laying out a 500-line order on
// the recording canvas, and printing it to a PDF file in memory.
#include "reports/OrderPrintout.h"
#include "reports/ReportEngine.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <cstdio>

namespace {

// Calls work() count times under one timer and prints the total and the milliseconds per run. For
// example, 20 runs in 300 ms print 15.000 ms/run.
template <typename Work>
void Measure(const char *what, int count, Work work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        work();
    const qint64 nanoseconds = timer.nsecsElapsed();
    std::printf("%-52s %4d runs  %10.3f ms  %9.3f ms/run\n", what, count, double(nanoseconds) / 1e6,
                double(nanoseconds) / 1e6 / count);
}

// Builds the whole printout input in memory with no database. The catalogue has 50 items, with
// codes on the odd ones and empty codes on the even ones. Every seventh line gets a long
// description. VAT is 27 on multiples of 3 and 5 otherwise, matching the two listed rates.
OrderPrintoutData SampleOrder(int lines)
{
    OrderPrintoutData data;
    data.order.OrderID = 1234;
    data.order.CustomerID = 77;
    data.order.Quantity = 2;
    data.order.OrderDate = QDateTime(QDate(2024, 5, 2), QTime(11, 0));
    data.order.DueDate = data.order.OrderDate.addDays(7);
    data.order.PaymentDate = data.order.OrderDate.addDays(14);
    data.order.PaymentMode = QStringLiteral("Transfer");
    PrintoutCustomer customer;
    customer.ID = 77;
    customer.Name = QStringLiteral("Sample Customer");
    customer.Address = QStringLiteral("1 Sample Street");
    customer.City = QStringLiteral("Springfield");
    data.customer = customer;
    for (int i = 1; i <= 50; ++i)
        data.items.append({i, i % 2 ? QStringLiteral("CODE-%1").arg(i) : QString()});
    for (int i = 1; i <= lines; ++i) {
        OrderLineFields line;
        line.type = QString::number(i % 50 + 1);
        line.description = i % 7 ? QStringLiteral("Photo print 10x15, glossy")
                                 : QStringLiteral("Framed enlargement 40x60 on matt paper with a white mount");
        line.unit = QStringLiteral("pcs");
        line.quantity = 1 + i % 20;
        line.price = Money::fromTenThousandths(1000 + 37 * i);
        line.vatPercent = i % 3 == 0 ? 27 : 5;
        line.discountPercent = double(i % 4) * 2.5;
        data.lines.append(line);
    }
    data.studio.Name = QStringLiteral("Sample Studio");
    data.studio.OrderPrintNote = QStringLiteral("Thank you for your purchase.");
    data.studio.InvoiceNumberPrefix = QStringLiteral("S-");
    data.vatRates = {QStringLiteral("27"), QStringLiteral("5")};
    data.currency = QStringLiteral("EUR Europe, Euro");
    data.copies = 1;
    data.PrintingInvoiceNumber = 99;
    data.PrintingInvoiceDate = QDateTime(QDate(2024, 5, 3), QTime(9, 0));
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    // The fonts are registered once, before any printout is built or laid out.
    RegisterReportFonts();
    constexpr int Lines = 500;
    const OrderPrintoutData data = SampleOrder(Lines);
    int pages = 0;

    // Times only the printout's construction from the data; each object is dropped at the end of
    // its run.
    Measure("prepare the figures of a 500-line order", 20, [&] { OrderPrintout printout(data); });
    const OrderPrintout printout(data);
    // A fresh recording canvas and engine per run lay out copy 1 without producing output. The
    // page count kept is the last run's.
    Measure("lay out a 500-line order (recording canvas)", 20, [&] {
        RecordingReportCanvas canvas;
        ReportEngine engine(canvas);
        printout.printCopy(engine, 1);
        pages = canvas.pageCount();
    });
    qint64 bytes = 0;
    // The PDF goes into a QBuffer, so no file is written. Only 5 runs are taken, and bytes holds
    // the last run's size.
    Measure("print a 500-line order to PDF in memory", 5, [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        RunReport(writer, printout.copyReport(1));
        bytes = buffer.size();
    });
    // The size is shown in whole KiB by integer division; for example, 150,000 bytes shows as 146.
    std::printf("%d lines: %d pages, PDF of %lld KiB\n", Lines, pages, static_cast<long long>(bytes / 1024));
    return 0;
}
