/*
 * Drives the shared dialogs and the progress window through their real widgets. A test queues a
 * zero-delay callback with whenModalShown, then calls the function that opens a modal dialog. The
 * callback inspects and closes that dialog from inside the dialog's own exec() loop. Success
 * notices read and change their on/off state through a NoticeSwitches object installed with
 * setSuccessNoticeSwitches, and the tests that install one set it back to null at their end. The
 * progress tests watch the global FormProgress window while ForEachRowWithProgress, or
 * ProgressBegin, ProgressStep and ProgressEnd, drive it.
 */
#include "TestEnvironment.h"

#include "app/shell/AboutBox.h"
#include "app/shell/DialogError.h"
#include "app/shell/DialogStartupError.h"
#include "app/shell/DialogSuccess.h"
#include "app/shell/LinkLabel.h"
#include "app/shell/NoticeDialog.h"
#include "app/shell/ProgressWindow.h"
#include "app/shell/ProgressWindowForm.h"
#include "app/shell/Version.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

namespace {

// Runs `action` on the next modal dialog once it is shown, then lets exec() return.
void whenModalShown(std::function<void(QWidget *)> action)
{
    // A zero-delay timer fires only once an event loop runs, and here that is the loop inside the
    // dialog's exec(), so the dialog is already shown and active. Call this before the code that
    // opens the dialog. The callback must end the dialog for that code to go on.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        action(modal);
    });
}

// Success notice switches as the settings dialog keeps them, counting saves.
class NoticeSwitches : public SuccessNoticeSwitches {
public:
    // Answers from the map as it stands, so a kind switched off by an earlier save is seen by the
    // next notice.
    bool isNoticeEnabled(SuccessNoticeKind kind) const override { return enabled.at(kind); }
    void switchNoticeOffAndSave(SuccessNoticeKind kind) override
    {
        enabled[kind] = false;
        // Counts every save, so a test can check that closing an unticked notice writes nothing.
        ++saves;
    }
    // Only Add and Update are present, both on; at() in isNoticeEnabled throws std::out_of_range
    // for any other kind.
    std::map<SuccessNoticeKind, bool> enabled{{SuccessNoticeKind::Add, true}, {SuccessNoticeKind::Update, true}};
    int saves = 0;
};

} // namespace

class SharedDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionText_data();
    void versionText();
    void errorDialogShowsTextAndRestoresCheckBox();
    void successNoticeTurnsOffOnlyItsOwnKind_data();
    void successNoticeTurnsOffOnlyItsOwnKind();
    void successNoticeSwitchedOffShowsNothing();
    void progressWindowOnlyAboveHundredRows_data();
    void progressWindowOnlyAboveHundredRows();
    void progressWindowClosesAfterError();
    void progressCancelDoesNothing();
    void startupErrorDialogLinks_data();
    void startupErrorDialogLinks();
    void startupErrorDialogClosesSplash();
};

void SharedDialogsTest::versionText_data()
{
    // A null pointer and an empty or blank string are separate rows, and all three must give the
    // fallback text. The version strings, four-part ones included, come back unchanged.
    QTest::addColumn<QByteArray>("compiled");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << QByteArray("1.0.0") << false << QStringLiteral("1.0.0");
    QTest::newRow("four parts") << QByteArray("3.2.0.17") << false << QStringLiteral("3.2.0.17");
    QTest::newRow("empty") << QByteArray("") << false << QStringLiteral("Unknown version");
    QTest::newRow("blank") << QByteArray("  ") << false << QStringLiteral("Unknown version");
    QTest::newRow("none") << QByteArray() << true << QStringLiteral("Unknown version");
}

void SharedDialogsTest::versionText()
{
    QFETCH(QByteArray, compiled);
    QFETCH(bool, isNull);
    QFETCH(QString, expected);
    // constData() of a null QByteArray still points at an empty string, so the flag is what passes
    // a real nullptr.
    QCOMPARE(ProgramVersionText(isNull ? nullptr : compiled.constData()), expected);
}

void SharedDialogsTest::errorDialogShowsTextAndRestoresCheckBox()
{
    QString shownText;
    // Starts true, so the check below fails if the callback never ran.
    bool checkBoxVisibleWhileShown = true;
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormDialogError *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Error Occured"));
        shownText = dialog->LabelInformationString->text();
        // Read while the dialog is open: with true as the second argument, the checkbox is hidden
        // for this showing.
        checkBoxVisibleWhileShown = dialog->CheckBoxDoNotShowAgain->isVisible();
        dialog->ButtonOK->click();
    });
    ShowErrorDialog(QStringLiteral("Invalid object name 'OrderDetails7'."), true);
    QCOMPARE(shownText, QStringLiteral("Invalid object name 'OrderDetails7'."));
    QVERIFY(!checkBoxVisibleWhileShown);
    QVERIFY(FormDialogError);
    // Once the dialog has closed, every child reports isVisible() false. isHidden() is what shows
    // that the checkbox was un-hidden again for later showings of FormDialogError.
    QVERIFY(!FormDialogError->CheckBoxDoNotShowAgain->isHidden());
    QCOMPARE(FormDialogError->CheckBoxDoNotShowAgain->text(), QStringLiteral("Do not show this massage again"));
}

void SharedDialogsTest::successNoticeTurnsOffOnlyItsOwnKind_data()
{
    // Each row names the kind being dismissed and the kind that must stay on, so both directions
    // are covered.
    QTest::addColumn<SuccessNoticeKind>("kind");
    QTest::addColumn<SuccessNoticeKind>("other");
    QTest::newRow("add") << SuccessNoticeKind::Add << SuccessNoticeKind::Update;
    QTest::newRow("update") << SuccessNoticeKind::Update << SuccessNoticeKind::Add;
}

void SharedDialogsTest::successNoticeTurnsOffOnlyItsOwnKind()
{
    QFETCH(SuccessNoticeKind, kind);
    QFETCH(SuccessNoticeKind, other);
    NoticeSwitches switches;
    // The notice code reads and writes its switches through this global pointer; switches lives on
    // this function's stack until the reset at the end.
    setSuccessNoticeSwitches(&switches);

    QString shownText;
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormDialogSuccess *>(modal);
        QVERIFY(dialog);
        shownText = dialog->LabelInformationString->text();
        // Ticking the box before OK is what asks for this kind to be switched off and saved.
        dialog->CheckBoxDoNotShowAgain->setChecked(true);
        dialog->ButtonOK->click();
    });
    ShowSuccessNotice(kind, QStringLiteral("Customer successfully added."));
    QCOMPARE(shownText, QStringLiteral("Customer successfully added."));
    QVERIFY(!switches.enabled.at(kind));
    QVERIFY(switches.enabled.at(other));
    QCOMPARE(switches.saves, 1);

    // The other kind still shows, and closing it unticked keeps it on.
    bool boxTickedWhenShown = true;
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormDialogSuccess *>(modal);
        QVERIFY(dialog);
        // The box must come up unticked, although the previous notice was closed with it ticked.
        boxTickedWhenShown = dialog->CheckBoxDoNotShowAgain->isChecked();
        dialog->ButtonOK->click();
    });
    ShowSuccessNotice(other, QStringLiteral("Order successfully updated."));
    QVERIFY(!boxTickedWhenShown);
    QVERIFY(switches.enabled.at(other));
    // Closing with the box unticked writes nothing, so the count stays at 1.
    QCOMPARE(switches.saves, 1);
    // Resets the global before switches goes out of scope.
    setSuccessNoticeSwitches(nullptr);
}

void SharedDialogsTest::successNoticeSwitchedOffShowsNothing()
{
    NoticeSwitches switches;
    switches.enabled[SuccessNoticeKind::Add] = false;
    setSuccessNoticeSwitches(&switches);
    bool shown = false;
    // The guard fires on the first event-loop pass. If a notice opened, that pass is inside its
    // exec(), and the guard records and closes it. If none opened, it fires in processEvents()
    // below and finds no modal.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard.start(0);
    ShowSuccessNotice(SuccessNoticeKind::Add, QStringLiteral("not shown"));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(switches.saves, 0);
    setSuccessNoticeSwitches(nullptr);
}

void SharedDialogsTest::progressWindowOnlyAboveHundredRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("windowShown");
    // The window appears only for more than 100 rows: 100 rows stay without it and 101 get it.
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("100 rows") << 100 << false;
    QTest::newRow("101 rows") << 101 << true;
    QTest::newRow("5000 rows") << 5000 << true;
}

void SharedDialogsTest::progressWindowOnlyAboveHundredRows()
{
    QFETCH(int, rows);
    QFETCH(bool, windowShown);
    bool seenVisible = false;
    int lastPosition = -1;
    int filled = 0;
    ForEachRowWithProgress(rows, QStringLiteral("Loading customer list..."), [&](int) {
        ++filled;
        // FormProgress stays null until some run has needed the window, hence the check before
        // use.
        if (FormProgress && FormProgress->isVisible()) {
            seenVisible = true;
            QCOMPARE(FormProgress->LabelProgressCurrent->text(), QStringLiteral("Loading customer list..."));
            QCOMPARE(FormProgress->ProgressBar->maximum(), rows);
            // Kept from the last visible callback, where the bar must read rows - 1, for example
            // 100 in the 101-row case.
            lastPosition = FormProgress->ProgressBar->value();
        }
    });
    QCOMPARE(filled, rows);
    QCOMPARE(seenVisible, windowShown);
    if (windowShown)
        QCOMPARE(lastPosition, rows - 1);
    // Whether or not the window was ever made, it must not stay open after the loop.
    QVERIFY(!FormProgress || !FormProgress->isVisible());
}

void SharedDialogsTest::progressWindowClosesAfterError()
{
    try {
        // 500 rows is above the threshold, so the window is open when row 250 throws.
        ForEachRowWithProgress(500, QStringLiteral("Loading orders list..."), [](int row) {
            if (row == 250)
                throw std::runtime_error("connection lost");
        });
        // Reached only if the exception did not leave ForEachRowWithProgress.
        QFAIL("the error must reach the caller");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(FormProgress);
    // The window was hidden on the way out, even though the loop ended by an exception.
    QVERIFY(!FormProgress->isVisible());
}

void SharedDialogsTest::progressCancelDoesNothing()
{
    ProgressBegin(300, QStringLiteral("Generating report..."));
    // One step takes the bar from 0 to 1, the value that must survive Cancel and Escape below.
    ProgressStep();
    QCOMPARE(FormProgress->windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(FormProgress->ButtonCancel->text(), QStringLiteral("Cancel"));
    FormProgress->ButtonCancel->click();
    // Neither the Cancel button nor the Escape key may hide the window or change the count.
    QTest::keyClick(FormProgress, Qt::Key_Escape);
    QVERIFY(FormProgress->isVisible());
    QCOMPARE(FormProgress->ProgressBar->value(), 1);
    ProgressStep();
    QCOMPARE(FormProgress->ProgressBar->value(), 2);
    ProgressEnd();
    // Only ProgressEnd hides the window.
    QVERIFY(!FormProgress->isVisible());
}

void SharedDialogsTest::startupErrorDialogLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("choice");
    QTest::newRow("download") << QStringLiteral("LabelHint1Link")
                              << int(TFormErrorDialogStartup::Choice::DownloadServer);
    QTest::newRow("settings") << QStringLiteral("LabelHint2Link")
                              << int(TFormErrorDialogStartup::Choice::OpenSqlSettings);
    QTest::newRow("create") << QStringLiteral("LabelHint3Link")
                            << int(TFormErrorDialogStartup::Choice::CreateDatabase);
}

void SharedDialogsTest::startupErrorDialogLinks()
{
    QFETCH(QString, link);
    QFETCH(int, choice);
    TFormErrorDialogStartup dialog;
    dialog.setErrorMessage(QStringLiteral("Database 'KalvoraDatabase' does not exist."));
    whenModalShown([&](QWidget *modal) {
        // The link is found by its object name, taken from the row, among the shown dialog's
        // children.
        auto *linkLabel = modal->findChild<LinkLabel *>(link);
        QVERIFY(linkLabel);
        QTest::mouseClick(linkLabel, Qt::LeftButton);
    });
    // A link click accepts the dialog, so exec() returns Accepted and the dialog is hidden;
    // choice() records which link was clicked.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(int(dialog.choice()), choice);
    QVERIFY(!dialog.isVisible());
}

void SharedDialogsTest::startupErrorDialogClosesSplash()
{
    // The about box shown as a splash must be gone by the time the startup error dialog is
    // visible.
    ShowAboutBoxAsSplash();
    QVERIFY(IsAboutBoxShown());
    TFormErrorDialogStartup dialog;
    whenModalShown([](QWidget *modal) {
        QVERIFY(!IsAboutBoxShown());
        static_cast<TFormErrorDialogStartup *>(modal)->ButtonOK->click();
    });
    dialog.exec();
    // Closing with OK picks none of the link choices.
    QCOMPARE(int(dialog.choice()), int(TFormErrorDialogStartup::Choice::None));
}

KALVORA_TEST_MAIN(SharedDialogsTest)
#include "tst_SharedDialogs.moc"
