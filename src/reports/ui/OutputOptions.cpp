/*
 * Runs a report through an output-options dialog where the user picks printer, preview or PDF
 * file, the copies, collation and duplex. The report function is then drawn into pages sized to
 * the chosen paper while a modal status window counts pages and can cancel between them, and the
 * pages are previewed or sent out. The printer device always prints one copy: copies come from
 * repeating the drawn pages in a computed sequence, or, when the job draws its copies itself, from
 * passing the count to the job and sending the pages once. The destination, file folder, collation
 * and duplex are kept in a static for later reports while the process runs.
 */
#include "OutputOptions.h"

#include "config/RecentFolders.h"
#include "reports/ReportPages.h"
#include "shell/DialogSuccess.h"
#include "shell/FileDialogs.h"
#include "shell/MessageBox.h"
#include "shell/ModalDialogs.h"
#include "shell/Named.h"
#include "shell/PrintDialogs.h"
#include "shell/Version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound of the copies spin box; the job's copies and those returned by the printer setup are
// clamped to it.
constexpr int MaximumCopies = 999;
// A report that draws its copies takes as many as the printing setting allows.
constexpr int MaximumCopiesDrawnByReport = 100;

// What the output options remember between reports while the program runs.
struct RememberedOutput {
    // False until the first accepted dialog; until then a report starts with the printer as its
    // destination.
    bool known = false;
    ReportOutputChoice::Destination destination = ReportOutputChoice::Destination::Printer;
    QString folder;
    bool collate = true;
    bool duplex = false;
};

RememberedOutput &Remembered()
{
    // A function-local static, created on first use and kept until the process ends; nothing of it
    // is saved between runs.
    static RememberedOutput remembered;
    return remembered;
}

bool CupsIsRunning()
{
    // Looks for the CUPS socket in either of two places; the answer only chooses which of the two
    // no-printer messages is shown.
    for (const char *socket : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
        if (QFileInfo::exists(QString::fromLatin1(socket)))
            return true;
    }
    return false;
}

QString WithPdfSuffix(const QString &fileName)
{
    // Examples: "out" becomes "out.pdf", "a.txt" becomes "a.txt.pdf", "Out.PDF" stays as it is,
    // and an empty name stays empty, so accept() can still find it missing.
    if (fileName.isEmpty() || QFileInfo(fileName).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u".pdf"_s;
}

} // namespace

ReportPrinters ReportPrinters::installed()
{
    ReportPrinters printers;
    printers.names = QPrinterInfo::availablePrinterNames();
    printers.defaultName = QPrinterInfo::defaultPrinterName();
    // The reason is filled only when there is no printer; the dialog shows it in LabelNoPrinter.
    if (printers.names.isEmpty()) {
        printers.missingReason = CupsIsRunning()
            ? u"No printer is installed: the printing system (CUPS) lists none."_s
            : u"No printer can be used: the printing system (CUPS) is not running on this computer."_s;
    }
    return printers;
}

// ---- TFormOutputOptions ----

TFormOutputOptions::TFormOutputOptions(const ReportPrinters &printers, const ReportOutputChoice &initial,
                                       QWidget *parent)
    : QDialog(parent)
    , m_printers(printers)
{
    setObjectName(u"FormOutputOptions"_s);
    setWindowTitle(u"Output Options"_s);
    // The controls must exist before setChoice fills them and updateEnabled reads the radio
    // buttons.
    buildControls();
    setChoice(initial);
    updateEnabled();
}

void TFormOutputOptions::buildControls()
{
    auto *destination = named(new QGroupBox(u" Print Destination: "_s, this), u"GroupBoxDestination"_s);
    RadioButtonPrinter = named(new QRadioButton(u"&Printer"_s, destination), u"RadioButtonPrinter"_s);
    RadioButtonPreview = named(new QRadioButton(u"Pre&view"_s, destination), u"RadioButtonPreview"_s);
    RadioButtonFile = named(new QRadioButton(u"PDF &file"_s, destination), u"RadioButtonFile"_s);
    ComboBoxPrinter = named(new QComboBox(destination), u"ComboBoxPrinter"_s);
    ComboBoxPrinter->setAccessibleName(u"Printer"_s);
    // The combo box's rows follow m_printers.names one to one, which setChoice and the printer
    // setup rely on when they look up indexes.
    ComboBoxPrinter->addItems(m_printers.names);
    ComboBoxPrinter->setMinimumContentsLength(24);
    ButtonPrinterSetup = named(new QPushButton(u"Setup..."_s, destination), u"ButtonPrinterSetup"_s);
    ButtonPrinterSetup->setToolTip(u"Printer settings: paper, copies, two-sided printing."_s);
    LabelNoPrinter = named(new QLabel(destination), u"LabelNoPrinter"_s);
    LabelNoPrinter->setWordWrap(true);
    LabelNoPrinter->setText(m_printers.missingReason + u" You can preview the report or save it as a PDF file."_s);
    LabelNoPrinter->setVisible(m_printers.names.isEmpty());
    EditFileName = named(new QLineEdit(destination), u"EditFileName"_s);
    EditFileName->setAccessibleName(u"PDF file"_s);
    ButtonSelectFile = named(new QPushButton(u"..."_s, destination), u"ButtonSelectFile"_s);
    ButtonSelectFile->setToolTip(u"Choose the PDF file."_s);
    ButtonSelectFile->setAccessibleName(u"Choose the PDF file"_s);

    auto *grid = new QGridLayout(destination);
    grid->addWidget(RadioButtonPrinter, 0, 0);
    grid->addWidget(ComboBoxPrinter, 0, 1);
    grid->addWidget(ButtonPrinterSetup, 0, 2);
    grid->addWidget(LabelNoPrinter, 1, 1, 1, 2);
    grid->addWidget(RadioButtonPreview, 2, 0);
    grid->addWidget(RadioButtonFile, 3, 0);
    grid->addWidget(EditFileName, 3, 1);
    grid->addWidget(ButtonSelectFile, 3, 2);
    grid->setColumnStretch(1, 1);

    auto *copiesGroup = named(new QGroupBox(u" Copies: "_s, this), u"GroupBoxCopies"_s);
    auto *copiesLabel = new QLabel(u"&Copies:"_s, copiesGroup);
    SpinEditCopies = named(new QSpinBox(copiesGroup), u"SpinEditCopies"_s);
    SpinEditCopies->setRange(1, MaximumCopies);
    copiesLabel->setBuddy(SpinEditCopies);
    CheckBoxCollate = named(new QCheckBox(u"C&ollate"_s, copiesGroup), u"CheckBoxCollate"_s);
    CheckBoxDuplex = named(new QCheckBox(u"&Duplex (two-sided)"_s, copiesGroup), u"CheckBoxDuplex"_s);
    auto *copiesRow = new QHBoxLayout(copiesGroup);
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(SpinEditCopies);
    copiesRow->addSpacing(16);
    copiesRow->addWidget(CheckBoxCollate);
    copiesRow->addSpacing(16);
    copiesRow->addWidget(CheckBoxDuplex);
    copiesRow->addStretch(1);

    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonOK->setDefault(true);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(destination);
    outer->addWidget(copiesGroup);
    outer->addLayout(buttons);
    setMinimumWidth(460);

    // Both the button turning off and the one turning on emit toggled, so updateEnabled always
    // sees the final state.
    for (QRadioButton *radio : {RadioButtonPrinter, RadioButtonPreview, RadioButtonFile})
        connect(radio, &QRadioButton::toggled, this, &TFormOutputOptions::updateEnabled);
    connect(ButtonSelectFile, &QPushButton::clicked, this, &TFormOutputOptions::ButtonSelectFileClick);
    connect(ButtonPrinterSetup, &QPushButton::clicked, this, &TFormOutputOptions::ButtonPrinterSetupClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormOutputOptions::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormOutputOptions::reject);
}

void TFormOutputOptions::setChoice(const ReportOutputChoice &choice)
{
    ReportOutputChoice::Destination destination = choice.destination;
    // A printer destination is turned into the preview when no printer is installed.
    if (destination == ReportOutputChoice::Destination::Printer && m_printers.names.isEmpty())
        destination = ReportOutputChoice::Destination::Preview;
    RadioButtonPrinter->setChecked(destination == ReportOutputChoice::Destination::Printer);
    RadioButtonPreview->setChecked(destination == ReportOutputChoice::Destination::Preview);
    RadioButtonFile->setChecked(destination == ReportOutputChoice::Destination::File);
    QString printer = choice.printerName;
    // An unknown or empty name falls back to the default printer; when that is missing from the
    // list too, indexOf gives -1 and qMax selects the first row.
    if (!m_printers.names.contains(printer))
        printer = m_printers.defaultName;
    ComboBoxPrinter->setCurrentIndex(qMax(0, int(m_printers.names.indexOf(printer))));
    EditFileName->setText(choice.fileName);
    SpinEditCopies->setValue(choice.copies);
    CheckBoxCollate->setChecked(choice.collate);
    CheckBoxDuplex->setChecked(choice.duplex);
}

ReportOutputChoice TFormOutputOptions::choice() const
{
    ReportOutputChoice choice;
    if (RadioButtonPrinter->isChecked())
        choice.destination = ReportOutputChoice::Destination::Printer;
    else if (RadioButtonFile->isChecked())
        choice.destination = ReportOutputChoice::Destination::File;
    else
        choice.destination = ReportOutputChoice::Destination::Preview;
    choice.printerName = ComboBoxPrinter->currentText();
    // Trimmed before the suffix is added, so an empty or blank field stays empty.
    choice.fileName = WithPdfSuffix(EditFileName->text().trimmed());
    choice.copies = SpinEditCopies->value();
    choice.collate = CheckBoxCollate->isChecked();
    choice.duplex = CheckBoxDuplex->isChecked();
    return choice;
}

void TFormOutputOptions::updateEnabled()
{
    const bool havePrinters = !m_printers.names.isEmpty();
    RadioButtonPrinter->setEnabled(havePrinters);
    const bool toPrinter = RadioButtonPrinter->isChecked();
    ComboBoxPrinter->setEnabled(havePrinters && toPrinter);
    ButtonPrinterSetup->setEnabled(havePrinters && toPrinter);
    const bool toFile = RadioButtonFile->isChecked();
    EditFileName->setEnabled(toFile);
    ButtonSelectFile->setEnabled(toFile);
    // The preview shows the report once; copies are for the printer and the
    // file, unless the report draws them itself.
    const bool copiesApply = m_copiesDrawnByReport || !RadioButtonPreview->isChecked();
    SpinEditCopies->setEnabled(copiesApply);
    CheckBoxCollate->setEnabled(copiesApply && !m_copiesDrawnByReport);
    CheckBoxDuplex->setEnabled(!RadioButtonPreview->isChecked());
}

void TFormOutputOptions::setCopiesDrawnByReport(bool drawnByReport)
{
    m_copiesDrawnByReport = drawnByReport;
    // Lowering the maximum also lowers a higher current value to 100.
    SpinEditCopies->setMaximum(drawnByReport ? MaximumCopiesDrawnByReport : MaximumCopies);
    if (drawnByReport)
        CheckBoxCollate->setChecked(true);
    updateEnabled();
}

void TFormOutputOptions::ButtonSelectFileClick()
{
    const QString chosen =
        FileDialogs::saveFile(this, u"Save Report As PDF"_s, EditFileName->text(), u"PDF files (*.pdf)"_s);
    if (chosen.isEmpty())
        return;
    // The chosen file's folder is recorded as the recent documents folder even if the dialog is
    // later cancelled.
    RememberFolder(FolderKind::Documents, chosen);
    EditFileName->setText(WithPdfSuffix(chosen));
}

void TFormOutputOptions::ButtonPrinterSetupClick()
{
    // A temporary printer seeded from the dialog's values, so the system dialog opens with them;
    // only its answers are copied back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(ComboBoxPrinter->currentText());
    printer.setCopyCount(SpinEditCopies->value());
    printer.setCollateCopies(CheckBoxCollate->isChecked());
    printer.setDuplex(CheckBoxDuplex->isChecked() ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    if (!PrintDialogs::choosePrinter(this, printer, u"Printer Setup"_s))
        return;
    // A print-to-file PDF chosen in the system dialog is taken as the file destination.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        RadioButtonFile->setChecked(true);
        EditFileName->setText(WithPdfSuffix(printer.outputFileName()));
    } else {
        // A printer that is not in the list leaves the combo box unchanged.
        const int index = int(m_printers.names.indexOf(printer.printerName()));
        if (index >= 0)
            ComboBoxPrinter->setCurrentIndex(index);
    }
    // The system dialog may return counts beyond the range; qBound keeps them between 1 and 999,
    // and the spin box's own maximum still applies when it is lower.
    SpinEditCopies->setValue(qBound(1, printer.copyCount(), MaximumCopies));
    CheckBoxCollate->setChecked(printer.collateCopies());
    CheckBoxDuplex->setChecked(printer.duplex() != QPrinter::DuplexNone);
}

void TFormOutputOptions::accept()
{
    // An empty file name keeps the dialog open rather than accepting it.
    if (RadioButtonFile->isChecked() && EditFileName->text().trimmed().isEmpty()) {
        MessageBox::warning(this, u"Please choose the PDF file to save the report in."_s);
        return;
    }
    QDialog::accept();
}

// ---- TFormReportStatus ----

TFormReportStatus::TFormReportStatus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags leave no close button in the frame, so Cancel or Escape, both through
    // reject(), is the way to stop.
    setObjectName(u"FormReportStatus"_s);
    setWindowTitle(u"Report Status"_s);
    setWindowModality(Qt::ApplicationModal);
    LabelStatus = named(new QLabel(this), u"LabelStatus"_s);
    LabelStatus->setAlignment(Qt::AlignCenter);
    LabelStatus->setMinimumSize(280, 36);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(LabelStatus);
    outer->addLayout(buttons);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormReportStatus::reject);
}

bool TFormReportStatus::generating(int pageNumber)
{
    // "%p" in the format is replaced with the page number in show().
    return show(u"Generating page %p"_s, pageNumber);
}

bool TFormReportStatus::printing(int pageNumber)
{
    return show(u"Printing page %p"_s, pageNumber);
}

bool TFormReportStatus::show(const QString &format, int pageNumber)
{
    // The window appears only with the first page reported, not when it is created.
    if (!isVisible())
        QDialog::show();
    LabelStatus->setText(QString(format).replace(u"%p"_s, QString::number(pageNumber)));
    // Paints the text and lets the Cancel button be pressed; the window is
    // modal, so nothing else takes input meanwhile.
    QCoreApplication::processEvents();
    // Reports whether the run may go on; false once Cancel was pressed.
    return !m_cancelled;
}

void TFormReportStatus::reject()
{
    // The window is not closed here: the flag is read at the next page, and the caller hides the
    // window when the run ends.
    m_cancelled = true;
    LabelStatus->setText(u"Cancelling..."_s);
}

// ---- Running a report ----

namespace {

ReportOutputChoice InitialChoice(const ReportOutputJob &job, const ReportPrinters &printers)
{
    const RememberedOutput &remembered = Remembered();
    ReportOutputChoice choice;
    choice.destination = remembered.known ? remembered.destination : ReportOutputChoice::Destination::Printer;
    choice.printerName = printers.defaultName;
    // A job's copies of 0 or less start at 1, and more than 999 at 999.
    choice.copies = qBound(1, job.copies, MaximumCopies);
    choice.collate = remembered.collate;
    choice.duplex = remembered.duplex;
    QString fileName = job.fileName.isEmpty() ? u"Report.pdf"_s : job.fileName;
    // A relative name is placed in the remembered folder, or else in the recent documents folder;
    // an absolute name is kept as it is.
    if (QFileInfo(fileName).isRelative()) {
        const QString folder = remembered.folder.isEmpty() ? RecentFolder(FolderKind::Documents) : remembered.folder;
        fileName = QDir(folder).filePath(fileName);
    }
    choice.fileName = fileName;
    return choice;
}

void Remember(const ReportOutputChoice &choice, bool copiesDrawnByReport)
{
    RememberedOutput &remembered = Remembered();
    remembered.known = true;
    remembered.destination = choice.destination;
    // The folder is remembered only for file output, so printing does not forget where files went.
    if (choice.destination == ReportOutputChoice::Destination::File)
        remembered.folder = QFileInfo(choice.fileName).absolutePath();
    // The collation of a report that draws its copies was not the user's.
    if (!copiesDrawnByReport)
        remembered.collate = choice.collate;
    remembered.duplex = choice.duplex;
}

void SetUpPrinter(QPrinter &printer, const ReportOutputChoice &choice)
{
    // File output writes a PDF to the chosen name; otherwise the named printer is used.
    if (choice.destination == ReportOutputChoice::Destination::File) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.fileName);
    } else if (!choice.printerName.isEmpty()) {
        printer.setPrinterName(choice.printerName);
    } else {
        // Without a printer name, as when none is installed and the preview was chosen, the device
        // is set to PDF output so it still has a page layout.
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
    // Copies are made from the report's pages, the same way for every
    // destination.
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setDuplex(choice.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
}

QSizeF PaperInches(const QPrinter &printer)
{
    // The paper's full size in inches, margins included; the pages are generated for this size.
    return printer.pageLayout().fullRect(QPageLayout::Inch).size();
}

QList<int> EveryPageOnce(int pageCount)
{
    QList<int> sequence;
    // Example: 3 pages give the sequence 0, 1, 2.
    for (int index = 0; index < pageCount; ++index)
        sequence.append(index);
    return sequence;
}

ReportOutputResult Preview(QWidget *parent, QPrinter &printer, const ReportFunction &report,
                           std::unique_ptr<ReportPages> pages, ReportOutputResult result)
{
    // The preview may call this more than once; pages is captured by reference and replaced when
    // the paper changes.
    PrintDialogs::preview(parent, printer, u"Report Preview"_s, [&](QPrinter &target) {
        // The preview's page setup may change the paper: draw the report
        // anew for it.
        if (PaperInches(target) != pages->pageSize())
            pages = GenerateReportPages(report, PaperInches(target));
        PrintReportPages(target, *pages, EveryPageOnce(pages->pageCount()));
    });
    result.status = ReportOutputResult::Status::Previewed;
    return result;
}

ReportOutputResult PutOut(QWidget *parent, QPrinter &printer, const ReportPages &pages, TFormReportStatus &status,
                          ReportOutputResult result)
{
    const ReportOutputChoice &choice = result.choice;
    const bool toFile = choice.destination == ReportOutputChoice::Destination::File;
    // A report that draws its copies goes out once.
    const int copies = result.copiesDrawnByReport ? 1 : choice.copies;
    const QList<int> sequence = ReportPageSequence(pages.pageCount(), copies, choice.collate, choice.duplex);
    // Returning false stops the sending; printer.abort() is called first so the device drops the
    // job.
    const ReportRunResult run = PrintReportPages(printer, pages, sequence, [&](int pageNumber) {
        if (status.printing(pageNumber))
            return true;
        printer.abort();
        return false;
    });
    status.hide();
    switch (run.status) {
    case ReportRunResult::Status::Finished:
        result.status = toFile ? ReportOutputResult::Status::Saved : ReportOutputResult::Status::Printed;
        if (toFile)
            ShowFileSavedNotice(u"The PDF file was saved:"_s, choice.fileName);
        return result;
    case ReportRunResult::Status::Cancelled:
        // A cancelled file output removes the partly written PDF.
        if (toFile)
            QFile::remove(choice.fileName);
        result.status = ReportOutputResult::Status::Cancelled;
        return result;
    // A device failure leaves the switch and reaches the failure messages below it.
    case ReportRunResult::Status::DeviceFailed:
        break;
    }
    result.status = ReportOutputResult::Status::Failed;
    if (toFile) {
        MessageBox::error(parent, u"The report could not be written to the file \""_s + choice.fileName
                                      + u"\". Please check that its folder exists and that you may write there."_s);
    } else {
        MessageBox::error(parent, u"The report could not be sent to the printer \""_s + choice.printerName
                                      + u"\"."_s);
    }
    return result;
}

} // namespace

QString ReportCreator()
{
    return u"Kalvora "_s + ProgramVersionText();
}

void SetReportDocumentInfo(QPrinter &printer, const QString &title)
{
    // Without a title the document is named after the program.
    printer.setDocName(title.isEmpty() ? u"Kalvora"_s : title);
    printer.setCreator(ReportCreator());
}

ReportOutputResult RunReportWithOutputOptions(QWidget *parent, const ReportFunction &report,
                                              const ReportOutputJob &job)
{
    // The installed printers are looked up anew on each call.
    return RunReportWithOutputOptions(parent, report, job, ReportPrinters::installed());
}

ReportOutputResult RunReportWithOutputOptions(QWidget *parent, const ReportFunction &report,
                                              const ReportOutputJob &job, const ReportPrinters &printers)
{
    ReportOutputResult result;
    TFormOutputOptions options(printers, InitialChoice(job, printers), parent);
    // Called before the dialog opens so that its copies limit and collation already reflect drawn
    // copies.
    options.setCopiesDrawnByReport(bool(job.drawCopies));
    // When the dialog is not accepted the result is returned as constructed, and nothing is
    // remembered or drawn.
    if (ModalDialogs::exec(options) != QDialog::Accepted)
        return result;
    result.choice = options.choice();
    result.copiesDrawnByReport = bool(job.drawCopies);
    Remember(result.choice, result.copiesDrawnByReport);
    // The job learns the copy count before drawing, so the drawn copies match the dialog.
    if (job.drawCopies)
        job.drawCopies(result.choice.copies);

    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, result.choice);
    TFormReportStatus status(parent);
    std::unique_ptr<ReportPages> pages =
        GenerateReportPages(report, PaperInches(printer), [&](int pageNumber) { return status.generating(pageNumber); });
    // Without pages, for example after a cancel while drawing, the result is returned with its
    // status as constructed.
    if (!pages)
        return result;
    result.pages = pages->pageCount();
    // The title is asked for after drawing, so a title that depends on what the drawing did, such
    // as a recorded invoice number, can already give it.
    SetReportDocumentInfo(printer, job.title ? job.title() : QString());
    if (result.choice.destination == ReportOutputChoice::Destination::Preview) {
        // The status window plays no part in the preview and is hidden before it opens.
        status.hide();
        return Preview(parent, printer, report, std::move(pages), result);
    }
    return PutOut(parent, printer, *pages, status, result);
}
