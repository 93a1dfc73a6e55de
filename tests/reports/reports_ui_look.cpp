// Not a test: shows the output options and the report windows and saves a
// picture of each, for looking at them (under Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" reports_ui_look <folder>
#include "TestEnvironment.h"

#include "reports/ReportFont.h"
#include "reports/ui/OutputOptions.h"

#include <QApplication>
#include <QDir>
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
    return 0;
}
