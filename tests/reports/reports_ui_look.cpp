// Not a test: shows the output options and the report windows and saves a
// picture of each, for looking at them (under Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" reports_ui_look <folder>
#include "NoPageHost.h"
#include "ReportsDatabase.h"
#include "TestEnvironment.h"

#include "reports/ReportFont.h"
#include "reports/ReportingPrintout.h"
#include "money/NumberFormat.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/OutputOptions.h"
#include "shell/DialogSuccess.h"
#include "shell/ModalDialogs.h"
#include "reports/ui/ReportingPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QDir>
#include <QPdfWriter>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace {

// Shows the widget, waits until the window is exposed and then 200 ms more for painting, and saves
// a grab of it. On success it prints the size and then hides the widget. A window that never
// appears is reported but still grabbed.
void Save(QWidget &widget, const QString &file)
{
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "%s was not shown\n", qPrintable(widget.objectName()));
    QTest::qWait(200);
    if (widget.grab().save(file))
        std::printf("%s: %dx%d\n", qPrintable(file), widget.width(), widget.height());
    widget.hide();
}

// A report of 70 items with the studio header, over two A4 pages.
void PrintSampleReport(const QString &file)
{
    // 70 rows plus a sum row, for one month, drawn on A4 with a studio header.
    ReportingPrintoutData data;
    const DayInterval days = DaysInterval(QDate(2024, 3, 1), QDate(2024, 3, 31));
    data.interval = {true, days.start, days.end};
    // Row i holds quantity i, a net amount of i × 14.49, and a gross amount with 27 % VAT (×
    // 1.27), both formatted by QString::number.
    for (int i = 1; i <= 70; ++i)
        data.rows.append({QStringLiteral("Portrait session %1").arg(i), QString::number(i), QString::number(i * 14.49),
                          QString::number(i * 14.49 * 1.27)});
    // The sum row matches the rows: 1 + … + 70 = 2485, 2485 × 14.49 = 36007.65, and × 1.27 =
    // 45729.7155.
    data.rows.append({QStringLiteral("Sum Total"), QStringLiteral("2485"), QStringLiteral("USD 36007.65"),
                      QStringLiteral("USD 45729.7155")});
    data.studio.Name = QStringLiteral("Brightlight Studio");
    data.studio.CompanyName = QStringLiteral("Brightlight Ltd.");
    data.studio.Address = QStringLiteral("1 Main Street");
    data.studio.City = QStringLiteral("Springfield");
    data.studio.Telephone = QStringLiteral("+1 555 0100");
    data.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Uses the current time, so the printed timestamp differs on each run.
    data.printedAt = QDateTime::currentDateTime();
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const ReportRunResult result = RunReport(writer, ReportingPrintout(data));
    std::printf("%s: %d pages\n", qPrintable(file), result.pages);
}

// A studio's spring: eight items, orders on most days of two months, and
// expenditures over ten years.
void FillSample(ReportsDatabase &db)
{
    const QStringList items{QStringLiteral("Portrait session"), QStringLiteral("Passport photos"),
                            QStringLiteral("Wedding album 30 x 30"), QStringLiteral("Prints 10 x 15"),
                            QStringLiteral("Prints 13 x 18"), QStringLiteral("Frame"), QStringLiteral("Mug"),
                            QStringLiteral("Photo book")};
    for (int i = 0; i < items.size(); ++i)
        db.addItem(i + 1, i + 1, items[i]);
    db.addExpenditureItem(1, 1, QStringLiteral("Paper 10 x 15"));
    db.addExpenditureItem(2, 2, QStringLiteral("Ink cartridge C"));
    db.addExpenditureItem(3, 3, QStringLiteral("Frames"));
    // A fixed seed of 7 gives the same orders and expenditures on every run.
    QRandomGenerator random(7);
    // Day 0 to 60 from 1 March 2024 covers March (31 days) and April (30 days). Each day gets one
    // hour from 9:00 to 17:00.
    for (int day = 0; day < 61; ++day) {
        const QDateTime date(QDate(2024, 3, 1).addDays(day), QTime(9 + int(random.bounded(9)), 0));
        // Zero to two orders a day, so some days have no orders.
        for (int n = int(random.bounded(3)); n > 0; --n) {
            QList<ReportsDatabase::Line> lines;
            // Each order has one to three lines, with quantities 1 to 5, prices from 5 up to 205,
            // VAT 27, and a 10 % discount only on the line where l is 2.
            for (int l = int(random.bounded(1, 4)); l > 0; --l)
                lines.append({QString::number(random.bounded(1, 10)), int(random.bounded(1, 6)),
                              Money::fromDouble(5 + random.bounded(200)), 27, l == 2 ? 10.0 : 0.0});
            // bounded(4) != 0 marks about three orders in four as completed. Each order gets a
            // normal invoice ten minutes after it.
            const qint32 id = db.addOrder(date, 1, random.bounded(4) != 0, lines);
            db.addInvoice(id, date.addSecs(600), QStringLiteral("Normal"));
        }
    }
    // Every third day over 3653 days from 1 May 2014 gives about 1218 expenditures spread over ten
    // years.
    for (int day = 0; day < 3653; day += 3)
        db.addExpenditure(int(random.bounded(1, 5)), int(random.bounded(1, 4)), Money::fromDouble(random.bounded(80.0)),
                          27, QDateTime(QDate(2014, 5, 1).addDays(day), QTime(11, 0)));
}

void LookAtPages(const QString &folder)
{
    ReportsDatabase db;
    FillSample(db);
    NoPageHost host;
    // Both pages get the same size so their pictures can be compared.
    const QSize pageSize(1004, 640); // the page area of the main window at 1024 x 768

    ReportingPage reporting(PageContext{db.settings, host});
    reporting.resize(pageSize);
    // The interval is switched on before its dates are set and before the report is generated.
    reporting.CheckBoxReprtingInterval->setChecked(true);
    reporting.DateTimePickerReportingIntervalStartDate->setDate(QDate(2024, 3, 1));
    reporting.DateTimePickerReportingIntervalEndDate->setDate(QDate(2024, 4, 30));
    reporting.ButtonGenerateReport->click();
    Save(reporting, folder + QStringLiteral("/reporting-page.png"));

    ChartsPage charts(PageContext{db.settings, host});
    charts.resize(pageSize);
    charts.CheckBoxChartsInterval->setChecked(true);
    charts.DateTimePickerChartsIntervalStart->setDate(QDate(2024, 3, 1));
    charts.DateTimePickerChartsIntervalEnd->setDate(QDate(2024, 4, 30));
    charts.ButtonChartsGenerate->click();
    Save(charts, folder + QStringLiteral("/charts-page.png"));
    // Prints the chart on screen to a landscape, high-resolution PDF. printChart reports whether
    // the file was written.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/chart.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    std::printf("chart.pdf: %s\n", charts.printChart(printer) ? "written" : "failed");

    // One month: a label for every third day.
    charts.DateTimePickerChartsIntervalEnd->setDate(QDate(2024, 3, 31));
    charts.ButtonChartsGenerate->click();
    // The chart deletes the earlier chart's pieces once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QPrinter monthPrinter(QPrinter::HighResolution);
    monthPrinter.setOutputFormat(QPrinter::PdfFormat);
    monthPrinter.setOutputFileName(folder + QStringLiteral("/chart-month.pdf"));
    monthPrinter.setPageOrientation(QPageLayout::Landscape);
    std::printf("chart-month.pdf: %s\n", charts.printChart(monthPrinter) ? "written" : "failed");

    // Without an interval the chart covers all the data, so the expenditure items chart spans the
    // ten years of expenditures.
    charts.CheckBoxChartsInterval->setChecked(false);
    charts.RadioButtonChartsExpenditureItems->click();
    charts.ButtonChartsGenerate->click();
    Save(charts, folder + QStringLiteral("/charts-page-ten-years.png"));
}

} // namespace

int main(int argc, char **argv)
{
    // Runs before QApplication, like in the other sample program, so user folders stay untouched.
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    RegisterReportFonts();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    ReportOutputChoice choice;
    // The suggested file name is shown in the options window.
    choice.fileName = QDir::homePath() + QStringLiteral("/Invoice of order 12.pdf");
    // Uses the printers this machine has installed. The picture is named for the case with no
    // printers.
    TFormOutputOptions withoutPrinter(ReportPrinters::installed(), choice);
    Save(withoutPrinter, folder + QStringLiteral("/output-options-no-printer.png"));

    ReportPrinters printers;
    // Two made-up printer names, with the last one as the default, so the window shows a filled
    // printer list.
    printers.names = {QStringLiteral("Office_Laser"), QStringLiteral("Studio_Photo_Printer_A3")};
    printers.defaultName = printers.names.last();
    TFormOutputOptions withPrinters(printers, choice);
    Save(withPrinters, folder + QStringLiteral("/output-options-printers.png"));

    // An invoice: its two copies are drawn by the printout, and offered for
    // the preview too.
    TFormOutputOptions invoice(ReportPrinters{}, [&] {
        ReportOutputChoice copies = choice;
        copies.destination = ReportOutputChoice::Destination::Preview;
        copies.copies = 2;
        return copies;
    }());
    // Marks the copies as drawn by the printout itself, as an invoice's two copies are.
    invoice.setCopiesDrawnByReport(true);
    Save(invoice, folder + QStringLiteral("/output-options-invoice.png"));

    // The handler replaces the modal run: it saves a picture of the dialog, hides it and returns
    // Accepted, so no user input is needed.
    ModalDialogs::setHandler([&](const ModalDialogRequest &request) {
        Save(*request.dialog, folder + QStringLiteral("/file-saved-notice.png"));
        request.dialog->hide();
        return int(QDialog::Accepted);
    });
    ShowFileSavedNotice(QStringLiteral("The PDF file was saved:"),
                        QDir::homePath() + QStringLiteral("/Documents/Invoices/Invoice of order 12.pdf"));
    // An empty handler resets modal dialogs to their normal behaviour.
    ModalDialogs::setHandler({});

    TFormReportStatus status;
    // Shows the status window while a report of 12 is being generated.
    status.generating(12);
    Save(status, folder + QStringLiteral("/report-status.png"));
    PrintSampleReport(folder + QStringLiteral("/report.pdf"));
    // Set before the pages are built, so their numbers and dates are formatted in US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LookAtPages(folder);
    return 0;
}
