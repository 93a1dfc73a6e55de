// Not a test: shows the output options and the report windows and saves a
// picture of each, for looking at them (under Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" reports_ui_look <folder>
#include "TestEnvironment.h"

#include "reports/ReportFont.h"
#include "reports/ReportingPrintout.h"
#include "money/NumberFormat.h"
#include "reports/ui/OutputOptions.h"

#include <QApplication>
#include <QDir>
#include <QPdfWriter>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace {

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
    ReportingPrintoutData data;
    const DayInterval days = DaysInterval(QDate(2024, 3, 1), QDate(2024, 3, 31));
    data.interval = {true, days.start, days.end};
    for (int i = 1; i <= 70; ++i)
        data.rows.append({QStringLiteral("Portrait session %1").arg(i), QString::number(i), QString::number(i * 14.49),
                          QString::number(i * 14.49 * 1.27)});
    data.rows.append({QStringLiteral("Sum Total"), QStringLiteral("2485"), QStringLiteral("USD 36007.65"),
                      QStringLiteral("USD 45729.7155")});
    data.studio.Name = QStringLiteral("Brightlight Studio");
    data.studio.CompanyName = QStringLiteral("Brightlight Ltd.");
    data.studio.Address = QStringLiteral("1 Main Street");
    data.studio.City = QStringLiteral("Springfield");
    data.studio.Telephone = QStringLiteral("+1 555 0100");
    data.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    data.printedAt = QDateTime::currentDateTime();
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const ReportRunResult result = RunReport(writer, ReportingPrintout(data));
    std::printf("%s: %d pages\n", qPrintable(file), result.pages);
}

} // namespace

int main(int argc, char **argv)
{
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    RegisterReportFonts();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    ReportOutputChoice choice;
    choice.fileName = QDir::homePath() + QStringLiteral("/Rave Report.pdf");
    TFormOutputOptions withoutPrinter(ReportPrinters::installed(), choice);
    Save(withoutPrinter, folder + QStringLiteral("/output-options-no-printer.png"));

    ReportPrinters printers;
    printers.names = {QStringLiteral("Office_Laser"), QStringLiteral("Studio_Photo_Printer_A3")};
    printers.defaultName = printers.names.last();
    TFormOutputOptions withPrinters(printers, choice);
    Save(withPrinters, folder + QStringLiteral("/output-options-printers.png"));

    TFormReportStatus status;
    status.generating(12);
    Save(status, folder + QStringLiteral("/report-status.png"));
    PrintSampleReport(folder + QStringLiteral("/report.pdf"));
    return 0;
}
