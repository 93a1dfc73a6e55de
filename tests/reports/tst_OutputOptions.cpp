/*
 * Drives the report output path end to end. A scripted Output Options dialog picks the printer,
 * the preview or a PDF file, and the report is then run through RunReportWithOutputOptions. The
 * outcome is checked through the result status, the scripted message boxes and desktop, and the
 * text read back from the written PDF. SampleReport builds reports whose pages can be told apart
 * by their text, SaveAs scripts the dialog to save to a file, and NoPrinters keeps the tests off
 * the machine's real printers. Page order for copies, collation and two-sided output is checked
 * directly on ReportPageSequence and again in the saved files. Tests that install a print dialog
 * handler clear it afterwards, so later tests start without it.
 */
#include "PdfReading.h"
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"
#include "reports/ui/OutputOptions.h"
#include "shell/NoticeDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace pdfreading;
using namespace Qt::Literals::StringLiterals;

namespace {

// A report of `pages` pages, each saying "Sample page N"; `onPage` is
// called as each page is drawn.
ReportFunction SampleReport(int pages, std::function<void(int)> onPage = {})
{
    // Captures pages and onPage by value, so the returned report still works after SampleReport
    // has returned. onPage runs before anything is drawn on its page, so a callback that throws or
    // cancels on page N leaves page N undrawn.
    return [pages, onPage](ReportEngine &engine) {
        for (int page = 1; page <= pages; ++page) {
            // Starts a new page only from the second page on, so N pages take N-1 newPage calls.
            if (page > 1)
                engine.newPage();
            if (onPage)
                onPage(page);
            engine.setFont(u"Tahoma"_s, 12);
            engine.setLineTop(1.0);
            // The pages' texts differ only in their number, which is how PageTexts later tells the
            // pages and their order apart.
            engine.printLeft(u"Sample page "_s + QString::number(page), 1.0);
        }
    };
}

// Returns the first visible report status window among the top-level widgets, or nullptr when none
// is showing. Tests call it while drawing to reach the Cancel button, and afterwards to check that
// the window has closed.
TFormReportStatus *StatusWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *status = qobject_cast<TFormReportStatus *>(widget); status && status->isVisible())
            return status;
    }
    return nullptr;
}

ReportPrinters NoPrinters()
{
    ReportPrinters printers;
    // Passing this instead of the installed printers gives an empty printer list, so these tests
    // behave the same whatever printers the machine has.
    printers.missingReason = u"No printer is installed: the printing system (CUPS) lists none."_s;
    return printers;
}

// Chooses the PDF file through the "..." button and presses OK.
std::function<int(TFormOutputOptions &)> SaveAs(const QString &file, int copies = 1, bool collate = true,
                                                bool duplex = false)
{
    // Captures everything by value because the returned handler runs later, when the dialog opens.
    // The scripted file dialog lives only inside the handler, and its answer is set just before
    // the "..." click that asks for it.
    return [=](TFormOutputOptions &dialog) {
        ScriptedFileDialogs files;
        files.setNextAnswer({file});
        // Picks the file destination before choosing the name, then sets copies and options, so OK
        // is pressed with every setting in place.
        dialog.RadioButtonFile->click();
        dialog.ButtonSelectFile->click();
        dialog.SpinEditCopies->setValue(copies);
        dialog.CheckBoxCollate->setChecked(collate);
        dialog.CheckBoxDuplex->setChecked(duplex);
        dialog.ButtonOK->click();
        // Returns the dialog's own result, so a file name the dialog refuses shows up as a result
        // that was not accepted.
        return dialog.result();
    };
}

} // namespace

// Each slot with a _data partner runs once per row of that table. m_folder lives as long as the
// object, so every test writes its PDFs into the same temporary folder.
class TestOutputOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pageSequence_data();
    void pageSequence();
    void pdfFileHoldsTheCopiesInOrder_data();
    void pdfFileHoldsTheCopiesInOrder();
    void savedFileIsNamedAndOpensFromTheNotice_data();
    void savedFileIsNamedAndOpensFromTheNotice();
    void reportThatDrawsItsCopiesGetsTheCopiesShown_data();
    void reportThatDrawsItsCopiesGetsTheCopiesShown();
    void withoutPrinterOffersPreviewAndFileAndSaysWhy();
    void printersAreOfferedWhenInstalled();
    void fileDestinationNeedsAName();
    void previewShowsTheReportOnce();
    void cancellingTheOptionsPutsNothingOut();
    void cancelWhileGeneratingStops();
    void cancelWhilePrintingLeavesNoFile();
    void unwritableFileIsReported();
    void failingReportPassesOnAndWritesNothing();

private:
    // Every path handed out here lies inside m_folder, so the tests write their files only into
    // the temporary folder.
    QString file(const QString &name) const { return m_folder.filePath(name); }
    QTemporaryDir m_folder;
};

void TestOutputOptions::initTestCase()
{
    // A failure in initTestCase stops every test. An unusable temporary folder or a missing
    // pdftotext is therefore reported once, not as many unrelated failures.
    QVERIFY(m_folder.isValid());
    RegisterReportFonts();
    QVERIFY2(PopplerInstalled(), "pdftotext is missing: install poppler-utils (tools/debian-packages.txt)");
}

void TestOutputOptions::pageSequence_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<QList<int>>("expected");

    // Entries are zero-based page indexes in output order, and -1 marks a blank page.
    QTest::newRow("one copy") << 3 << 1 << true << false << QList<int>{0, 1, 2};
    QTest::newRow("collated") << 3 << 2 << true << false << QList<int>{0, 1, 2, 0, 1, 2};
    QTest::newRow("uncollated") << 3 << 2 << false << false << QList<int>{0, 0, 1, 1, 2, 2};
    // Trace: copy one is pages 0, 1 and 2 plus a blank -1, so copy two starts on a fresh sheet.
    // The last copy needs no blank back, which gives 7 entries instead of 8.
    QTest::newRow("collated two-sided, odd pages get a blank back")
        << 3 << 2 << true << true << QList<int>{0, 1, 2, -1, 0, 1, 2};
    QTest::newRow("collated two-sided, even pages") << 2 << 2 << true << true << QList<int>{0, 1, 0, 1};
    // Uncollated two-sided output repeats whole sheets: sheet (0,1) twice, then sheet (2,blank)
    // twice, with the final blank back dropped.
    QTest::newRow("uncollated two-sided repeats sheets")
        << 3 << 2 << false << true << QList<int>{0, 1, 0, 1, 2, -1, 2};
    // One page makes every sheet (0,-1). Three copies give 0,-1,0,-1,0, again without a trailing
    // blank.
    QTest::newRow("one page two-sided") << 1 << 3 << true << true << QList<int>{0, -1, 0, -1, 0};
    // Zero pages give an empty sequence, whatever the copy count.
    QTest::newRow("no pages") << 0 << 2 << true << false << QList<int>{};
}

void TestOutputOptions::pageSequence()
{
    QFETCH(int, pages);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, twoSided);
    QFETCH(QList<int>, expected);
    QCOMPARE(ReportPageSequence(pages, copies, collate, twoSided), expected);
}

void TestOutputOptions::pdfFileHoldsTheCopiesInOrder_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<QStringList>("expected");

    const QString p1 = u"Sample page 1"_s, p2 = u"Sample page 2"_s, p3 = u"Sample page 3"_s;
    QTest::newRow("one copy") << 2 << 1 << true << false << QStringList{p1, p2};
    QTest::newRow("two collated") << 2 << 2 << true << false << QStringList{p1, p2, p1, p2};
    QTest::newRow("two uncollated") << 2 << 2 << false << false << QStringList{p1, p1, p2, p2};
    // QString() is the text expected from the blank back page, which carries no text.
    QTest::newRow("two-sided with a blank back") << 3 << 2 << true << true
                                                 << QStringList{p1, p2, p3, QString(), p1, p2, p3};
}

void TestOutputOptions::pdfFileHoldsTheCopiesInOrder()
{
    QFETCH(int, pages);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, duplex);
    QFETCH(QStringList, expected);

    // The data tag names the file, with spaces turned into dashes, so each row writes its own PDF:
    // "two collated" becomes two-collated.pdf.
    const QString pdf = file(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".pdf"_s);
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>(SaveAs(pdf, copies, collate, duplex));
    ReportOutputJob job;
    job.title = [] { return u"Sample report"_s; };
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, SampleReport(pages), job, NoPrinters());
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Saved));
    // A saved file counts as delivered; previews and failures do not, as the later tests check.
    QVERIFY(result.delivered());
    QCOMPARE(result.pages, pages);
    QCOMPARE(result.choice.fileName, pdf);
    // Reading the pages back checks that the copies, the collation and the blank backs really
    // landed in the file, in the order ReportPageSequence gives.
    QCOMPARE(PageTexts(pdf), expected);
    QCOMPARE(DocumentTitle(pdf), u"Sample report"_s);
    // The creator is the program name followed by the build's version text.
    QCOMPARE(DocumentCreator(pdf), u"Kalvora "_s + QString::fromUtf8(KALVORA_VERSION_TEXT));
    QVERIFY(dialogs.unexpected().isEmpty());
}

void TestOutputOptions::savedFileIsNamedAndOpensFromTheNotice_data()
{
    QTest::addColumn<bool>("open"); // "Open" pressed in the notice, else "OK"
    QTest::addColumn<bool>("desktopOpensIt");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("OK") << false << true << QStringList{};
    QTest::newRow("Open") << true << true << QStringList{};
    // Here the desktop refuses to open the file, so exactly one error box is expected, and it must
    // say that the file could not be opened.
    QTest::newRow("Open, no program for the file") << true << false << QStringList{u"could not be opened"_s};
}

void TestOutputOptions::savedFileIsNamedAndOpensFromTheNotice()
{
    QFETCH(bool, open);
    QFETCH(bool, desktopOpensIt);
    QFETCH(QStringList, errors);
    const QString pdf = file(u"March report.pdf"_s);
    ScriptedDesktop desktop;
    // Every open request is answered with desktopOpensIt, and desktop.urls() records what was
    // asked for.
    desktop.setDefaultAnswer(desktopOpensIt);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>(SaveAs(pdf));
    QString notice;
    dialogs.expect<TFormDialogSuccess>([&](TFormDialogSuccess &dialog) {
        notice = dialog.LabelInformationString->text();
        // On failure QVERIFY returns from the enclosing function, which cannot compile inside a
        // handler that returns int. The void lambda, called at once, gives it somewhere to return
        // from, and a failure still marks the test as failed.
        [&] {
            QVERIFY(dialog.ButtonOpenFile->isVisible());
            QVERIFY(!dialog.CheckBoxDoNotShowAgain->isVisible());
        }();
        // mouseClick sends real mouse events, so the button's visibility and enabled state matter
        // as they would for a user.
        QTest::mouseClick(open ? dialog.ButtonOpenFile : dialog.ButtonOK, Qt::LeftButton);
        return dialog.result();
    });
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, SampleReport(1), {}, NoPrinters());
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Saved));
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(notice, u"The PDF file was saved:\n"_s + pdf);
    // Only the Open button asks the desktop to open the file, and it asks with the saved file's
    // local URL.
    QCOMPARE(desktop.urls(), open ? QList<QUrl>{QUrl::fromLocalFile(pdf)} : QList<QUrl>{});
    QCOMPARE(boxes.texts().size(), errors.size());
    for (int i = 0; i < errors.size(); ++i)
        QVERIFY2(boxes.texts().at(i).contains(errors.at(i)), qPrintable(boxes.texts().at(i)));

    // A later success notice is the plain one again.
    QVERIFY(FormDialogSuccess);
    // isHidden is used rather than isVisible because the shared notice is not on screen now. It
    // tells whether the Open button was explicitly hidden again and the checkbox restored.
    QVERIFY(FormDialogSuccess->ButtonOpenFile->isHidden());
    QVERIFY(!FormDialogSuccess->CheckBoxDoNotShowAgain->isHidden());
}

void TestOutputOptions::reportThatDrawsItsCopiesGetsTheCopiesShown_data()
{
    QTest::addColumn<bool>("toFile"); // else the preview
    QTest::addColumn<int>("chosen"); // the copies set in the dialog, 0 to leave them
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("file, as offered") << true << 0 << QStringList{u"Copy 1 of 2"_s, u"Copy 2 of 2"_s};
    QTest::newRow("file, three chosen")
        << true << 3 << QStringList{u"Copy 1 of 3"_s, u"Copy 2 of 3"_s, u"Copy 3 of 3"_s};
    QTest::newRow("preview, as offered") << false << 0 << QStringList{u"Copy 1 of 2"_s, u"Copy 2 of 2"_s};
}

void TestOutputOptions::reportThatDrawsItsCopiesGetsTheCopiesShown()
{
    QFETCH(bool, toFile);
    QFETCH(int, chosen);
    QFETCH(QStringList, pages);
    const QString pdf = file(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".pdf"_s);
    // What the preview window would show, put into a file.
    PrintDialogs::setHandler([&](const PrintDialogRequest &request) {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(pdf);
        request.paint(*request.printer);
        return false;
    });
    int told = 0;
    ReportOutputJob job;
    // Two copies are offered to the dialog. drawCopies reports back the count that was chosen, and
    // the report below reads it through told.
    job.copies = 2;
    // The report draws nothing until told has been set, so an empty file would show that the
    // copies were never passed on.
    job.drawCopies = [&](int copies) { told = copies; };
    // Each copy a page of its own, marked as the report's copies are.
    const ReportFunction report = [&](ReportEngine &engine) {
        // told is read when the report runs, after drawCopies has stored the chosen count; with 3
        // chosen, the loop draws three pages.
        for (int copy = 1; copy <= told; ++copy) {
            if (copy > 1)
                engine.newPage();
            engine.setFont(u"Tahoma"_s, 12);
            engine.setLineTop(1.0);
            engine.printLeft(u"Copy %1 of %2"_s.arg(copy).arg(told), 1.0);
        }
    };
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>([&](TFormOutputOptions &dialog) {
        // In the preview too the copies are shown and apply; each copy is
        // whole.
        dialog.RadioButtonPreview->click();
        [&] {
            // The 2 comes from job.copies. Collate stays checked but cannot be changed.
            QCOMPARE(dialog.SpinEditCopies->value(), 2);
            QVERIFY(dialog.SpinEditCopies->isEnabled());
            QVERIFY(dialog.CheckBoxCollate->isChecked());
            QVERIFY(!dialog.CheckBoxCollate->isEnabled());
        }();
        if (toFile) {
            dialog.RadioButtonFile->click();
            dialog.EditFileName->setText(pdf);
            // Switching to the file keeps the offered copies.
            [&] { QCOMPARE(dialog.SpinEditCopies->value(), 2); }();
        }
        if (chosen > 0) {
            // Selecting all first makes the typed digits replace the 2 instead of being added to
            // it.
            dialog.SpinEditCopies->selectAll();
            QTest::keyClicks(dialog.SpinEditCopies, QString::number(chosen));
        }
        QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        return dialog.result();
    });
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, report, job, NoPrinters());
    PrintDialogs::setHandler({});
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(int(result.status),
             int(toFile ? ReportOutputResult::Status::Saved : ReportOutputResult::Status::Previewed));
    // The count the report was told matches the number of copies expected, for example 3 for
    // "file, three chosen".
    QCOMPARE(told, int(pages.size()));
    // The copies are in the report's pages: they go out once.
    QCOMPARE(PageTexts(pdf), pages);
}

void TestOutputOptions::withoutPrinterOffersPreviewAndFileAndSaysWhy()
{
    // This machine has no printer: the real printing system is asked.
    const ReportPrinters installed = ReportPrinters::installed();
    // The check reads the real printing system, so it can only hold on a machine without printers;
    // elsewhere the test is skipped rather than failed.
    if (!installed.names.isEmpty())
        QSKIP("a printer is installed here");
    QVERIFY(installed.missingReason.contains(u"CUPS"_s));

    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>([&](TFormOutputOptions &dialog) {
        [&] {
            QCOMPARE(dialog.windowTitle(), u"Output Options"_s);
            QVERIFY(!dialog.RadioButtonPrinter->isEnabled());
            QVERIFY(!dialog.ComboBoxPrinter->isEnabled());
            QVERIFY(!dialog.RadioButtonPrinter->isChecked());
            QVERIFY(dialog.RadioButtonFile->isEnabled());
            QVERIFY(dialog.LabelNoPrinter->isVisible());
            QVERIFY(dialog.LabelNoPrinter->text().startsWith(installed.missingReason));
            QVERIFY(dialog.LabelNoPrinter->text().contains(u"preview the report or save it as a PDF file"_s));
        }();
        // Rejecting ends the run after the checks, and nothing is put out.
        return int(QDialog::Rejected);
    });
    RunReportWithOutputOptions(nullptr, SampleReport(1));
    QCOMPARE(dialogs.pending(), 0);
}

void TestOutputOptions::printersAreOfferedWhenInstalled()
{
    ReportPrinters printers;
    printers.names = {u"Office"_s, u"Studio_Laser"_s};
    printers.defaultName = u"Studio_Laser"_s;
    ReportOutputChoice initial;
    initial.copies = 3;
    // The dialog is built directly, with two printers and three copies and no run, to check what
    // it preselects.
    TFormOutputOptions dialog(printers, initial);
    QVERIFY(dialog.RadioButtonPrinter->isEnabled());
    QVERIFY(dialog.RadioButtonPrinter->isChecked());
    QVERIFY(dialog.LabelNoPrinter->isHidden());
    // The default printer is preselected, not the first one in the list.
    QCOMPARE(dialog.ComboBoxPrinter->currentText(), u"Studio_Laser"_s);
    QVERIFY(dialog.ComboBoxPrinter->isEnabled());
    QVERIFY(!dialog.EditFileName->isEnabled());
    QCOMPARE(dialog.choice().copies, 3);
    QCOMPARE(dialog.choice().printerName, u"Studio_Laser"_s);

    // Copies do not apply to the preview.
    dialog.RadioButtonPreview->click();
    // Picking the preview disables both the copies and the printer list, and the choice then
    // reports Preview.
    QVERIFY(!dialog.SpinEditCopies->isEnabled());
    QVERIFY(!dialog.ComboBoxPrinter->isEnabled());
    QCOMPARE(int(dialog.choice().destination), int(ReportOutputChoice::Destination::Preview));
}

void TestOutputOptions::fileDestinationNeedsAName()
{
    ScriptedMessageBoxes boxes;
    // The printer is the first choice; without printers, the preview.
    TFormOutputOptions dialog(NoPrinters(), {});
    QVERIFY(dialog.RadioButtonPreview->isChecked());
    dialog.show();
    dialog.RadioButtonFile->click();
    dialog.EditFileName->clear();
    // OK with an empty name shows a message and leaves the dialog open and not accepted.
    dialog.ButtonOK->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(boxes.lastText(), u"Please choose the PDF file to save the report in."_s);

    // A name typed without the suffix gets ".pdf".
    dialog.EditFileName->setText(file(u"typed"_s));
    dialog.ButtonOK->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // "typed" gets the suffix and becomes typed.pdf in the same folder.
    QCOMPARE(dialog.choice().fileName, file(u"typed.pdf"_s));
}

void TestOutputOptions::previewShowsTheReportOnce()
{
    const QString pdf = file(u"preview.pdf"_s);
    QString caption;
    PrintDialogs::setHandler([&](const PrintDialogRequest &request) {
        caption = request.caption;
        // What the preview window would show, put into a file.
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(pdf);
        request.paint(*request.printer);
        return false;
    });
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>([](TFormOutputOptions &dialog) {
        dialog.RadioButtonPreview->click();
        // Four copies are set, yet the preview shows the two pages once, not eight.
        dialog.SpinEditCopies->setValue(4);
        dialog.ButtonOK->click();
        return dialog.result();
    });
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, SampleReport(2), {}, NoPrinters());
    PrintDialogs::setHandler({});
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Previewed));
    QVERIFY(!result.delivered());
    QCOMPARE(caption, u"Report Preview"_s);
    QCOMPARE(PageTexts(pdf), (QStringList{u"Sample page 1"_s, u"Sample page 2"_s}));
}

void TestOutputOptions::cancellingTheOptionsPutsNothingOut()
{
    ScriptedDialogs dialogs;
    bool drawn = false;
    dialogs.expect<TFormOutputOptions>([](TFormOutputOptions &dialog) {
        dialog.ButtonCancel->click();
        return dialog.result();
    });
    const ReportOutputResult result =
        RunReportWithOutputOptions(nullptr, SampleReport(1, [&](int) { drawn = true; }), {}, NoPrinters());
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Cancelled));
    QVERIFY(!drawn);
}

void TestOutputOptions::cancelWhileGeneratingStops()
{
    const QString pdf = file(u"cancelled-early.pdf"_s);
    QStringList statusTexts;
    int lastPageDrawn = 0;
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>(SaveAs(pdf));
    // Before each page is drawn, the callback checks that the status window is up and records its
    // label. Pressing Cancel on page 3 must keep pages 4 and 5 from being drawn.
    const ReportFunction report = SampleReport(5, [&](int page) {
        lastPageDrawn = page;
        TFormReportStatus *status = StatusWindow();
        QVERIFY(status);
        QCOMPARE(status->windowTitle(), u"Report Status"_s);
        statusTexts.append(status->LabelStatus->text());
        if (page == 3)
            status->ButtonCancel->click();
    });
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, report, {}, NoPrinters());
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Cancelled));
    QCOMPARE(lastPageDrawn, 3);
    QCOMPARE(statusTexts, (QStringList{u"Generating page 1"_s, u"Generating page 2"_s, u"Generating page 3"_s}));
    // Cancelling while generating writes no file and closes the status window.
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!StatusWindow());
}

void TestOutputOptions::cancelWhilePrintingLeavesNoFile()
{
    const QString pdf = file(u"cancelled-late.pdf"_s);
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>(SaveAs(pdf, 2));
    QString printingText;
    const ReportFunction report = SampleReport(2, [&](int page) {
        if (page != 2)
            return;
        // Pressed while the pages go out: the press is handled at the first
        // page put out, after the report has been drawn.
        TFormReportStatus *status = StatusWindow();
        QVERIFY(status);
        // Connecting to pressed records the status label at the moment the queued click arrives,
        // since click emits pressed before clicked.
        connect(status->ButtonCancel, &QPushButton::pressed, status,
                [&printingText, status] { printingText = status->LabelStatus->text(); });
        // Queued, the click waits for the event loop, so it is handled after the drawing ends,
        // while the pages are being put out.
        QMetaObject::invokeMethod(status->ButtonCancel, &QPushButton::click, Qt::QueuedConnection);
    });
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, report, {}, NoPrinters());
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Cancelled));
    // The label then reads "Printing page 1", and although two copies were asked for, the cancel
    // still leaves no file.
    QCOMPARE(printingText, u"Printing page 1"_s);
    QVERIFY(!QFile::exists(pdf));
}

void TestOutputOptions::unwritableFileIsReported()
{
    // The folder does not exist, so writing the file fails.
    const QString pdf = file(u"missing-folder/report.pdf"_s);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>(SaveAs(pdf));
    const ReportOutputResult result = RunReportWithOutputOptions(nullptr, SampleReport(1), {}, NoPrinters());
    QCOMPARE(int(result.status), int(ReportOutputResult::Status::Failed));
    QVERIFY(!result.delivered());
    QCOMPARE(boxes.requests().size(), 1);
    // Exactly one box is shown; it is an error and names the file in quotes.
    QCOMPARE(int(boxes.requests().first().kind), int(MessageKind::Error));
    QVERIFY(boxes.lastText().startsWith(u"The report could not be written to the file \""_s + pdf + u"\"."_s));
}

void TestOutputOptions::failingReportPassesOnAndWritesNothing()
{
    const QString pdf = file(u"failing.pdf"_s);
    ScriptedDialogs dialogs;
    dialogs.expect<TFormOutputOptions>(SaveAs(pdf));
    // The throw on page 2 happens before that page is drawn.
    const ReportFunction report = SampleReport(3, [](int page) {
        if (page == 2)
            throw std::runtime_error("no such order");
    });
    // The report's std::runtime_error comes out of RunReportWithOutputOptions. Afterwards there is
    // no file and no status window left open.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunReportWithOutputOptions(nullptr, report, {}, NoPrinters()));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!StatusWindow());
}

KALVORA_TEST_MAIN(TestOutputOptions)
#include "tst_OutputOptions.moc"
