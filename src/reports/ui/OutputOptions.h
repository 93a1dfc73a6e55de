#pragma once

#include "reports/ReportRun.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

#include <functional>

// The printers the output options offer.
struct ReportPrinters {
    QStringList names;
    QString defaultName; // empty when there is no default printer
    // Why no printer is offered, for the user; empty when there are printers.
    QString missingReason;

    // The printers that the printing system (CUPS) lists now.
    static ReportPrinters installed();
};

// Where a report goes, as chosen in the output options.
struct ReportOutputChoice {
    enum class Destination { Printer, Preview, File };
    Destination destination = Destination::Printer;
    QString printerName;
    QString fileName; // File: the PDF file
    int copies = 1;
    bool collate = true;
    bool duplex = false;
};

// The "Output Options" window: printer, preview or PDF file, with copies,
// collation and two-sided printing. Without printers, the printer choice
// is disabled and a line says why; preview and file stay.
class TFormOutputOptions : public QDialog {
    Q_OBJECT
public:
    TFormOutputOptions(const ReportPrinters &printers, const ReportOutputChoice &initial, QWidget *parent = nullptr);

    // The report draws its copies itself: the copies apply to every
    // destination, and each copy is whole (always collated).
    void setCopiesDrawnByReport(bool drawnByReport);

    // What the controls say now.
    ReportOutputChoice choice() const;

    QRadioButton *RadioButtonPrinter = nullptr;
    QRadioButton *RadioButtonPreview = nullptr;
    QRadioButton *RadioButtonFile = nullptr;
    QComboBox *ComboBoxPrinter = nullptr;
    QPushButton *ButtonPrinterSetup = nullptr;
    QLabel *LabelNoPrinter = nullptr;
    QLineEdit *EditFileName = nullptr;
    QPushButton *ButtonSelectFile = nullptr;
    QSpinBox *SpinEditCopies = nullptr;
    QCheckBox *CheckBoxCollate = nullptr;
    QCheckBox *CheckBoxDuplex = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    void ButtonSelectFileClick();
    void ButtonPrinterSetupClick();

protected:
    // OK: a file destination needs a file name.
    void accept() override;

private:
    void buildControls();
    void setChoice(const ReportOutputChoice &choice);
    void updateEnabled();

    ReportPrinters m_printers;
    bool m_copiesDrawnByReport = false;
};

// The "Report Status" window shown while a report is put out: "Generating
// page %p" while its pages are drawn, "Printing page %p" while they go to
// the printer or file; Cancel stops at the next page.
class TFormReportStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFormReportStatus(QWidget *parent = nullptr);

    // Shows the status text of the page; false once Cancel was pressed.
    bool generating(int pageNumber);
    bool printing(int pageNumber);
    bool isCancelled() const { return m_cancelled; }

    QLabel *LabelStatus = nullptr;
    QPushButton *ButtonCancel = nullptr;

protected:
    void reject() override;

private:
    bool show(const QString &format, int pageNumber);

    bool m_cancelled = false;
};

// What became of a report put out through the output options.
struct ReportOutputResult {
    enum class Status {
        Printed, // sent to the printer
        Saved, // written to the PDF file
        Previewed, // shown in the preview (printing from there is the preview's)
        Cancelled, // the output options, or the status window, were cancelled
        Failed, // the printer or the file failed; the user was told
    };
    Status status = Status::Cancelled;
    int pages = 0; // pages of the report
    ReportOutputChoice choice;
    bool copiesDrawnByReport = false; // the pages hold every copy

    // True when the report reached the printer or the file.
    bool delivered() const { return status == Status::Printed || status == Status::Saved; }
};

// What to put out, and what the output options offer first.
struct ReportOutputJob {
    // The document's own title ("Invoice INV-34", "Ordered items 1 Mar 2025
    // – 31 Mar 2025"): the print job's name and the PDF file's title. Asked
    // for once the pages are drawn, so that a report may learn it while
    // drawing (an invoice its number). "Kalvora" when not given.
    std::function<QString()> title;
    QString fileName; // the PDF file offered first (a name in the home folder when empty)
    int copies = 1; // the copies offered first
    // Set when the report draws its copies itself (an invoice marks each
    // one as the original or a copy): it is told the number of copies
    // chosen before it draws, its pages go out once, and the copies are
    // offered for every destination, the preview included.
    std::function<void(int copies)> drawCopies;
};

// The document title and the creator ("Kalvora" and its version) that the
// print job or the PDF file carries.
void SetReportDocumentInfo(QPrinter &printer, const QString &title);
QString ReportCreator();


// Shows the output options modally and puts the report out where the user
// chose: draws its pages (status "Generating page %p"), then sends them to
// the printer or the PDF file (status "Printing page %p") in the copies,
// collation and duplex chosen, or shows them in the "Report Preview". A
// printer or file that fails is reported to the user; a cancelled run
// leaves no half-written file. An exception of the report passes on before
// anything was put out.
ReportOutputResult RunReportWithOutputOptions(QWidget *parent, const ReportFunction &report,
                                              const ReportOutputJob &job = {});
// The same with the printers given (for the printer-less tests and tools).
ReportOutputResult RunReportWithOutputOptions(QWidget *parent, const ReportFunction &report,
                                              const ReportOutputJob &job, const ReportPrinters &printers);
