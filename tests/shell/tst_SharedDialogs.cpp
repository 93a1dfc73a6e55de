/*
 * Checks the program's shared dialogs and helpers: the version text, the error dialog, success
 * notices tied to ProgramSettings and the settings file, the progress window around row loops, and
 * the startup error dialog. ScriptedDialogs stands in for the user. A handler passed to expect
 * runs on the next dialog of that type and returns its result, and dialogs shown without a handler
 * are recorded. Several tests read the global FormDialogError and FormProgress objects after the
 * calls return.
 */
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"

#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "shell/AboutBox.h"
#include "shell/DialogError.h"
#include "shell/DialogStartupError.h"
#include "shell/DialogSuccess.h"
#include "shell/LinkLabel.h"
#include "shell/NoticeDialog.h"
#include "shell/ProgressWindow.h"
#include "shell/ProgressWindowForm.h"
#include "shell/Version.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>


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

// A null pointer, an empty string and a blank string all map to Unknown version; any other text,
// including four parts, is shown as given.
void SharedDialogsTest::versionText_data()
{
    QTest::addColumn<QByteArray>("compiled");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << QByteArray("1.0.0") << false << QStringLiteral("1.0.0");
    QTest::newRow("four parts") << QByteArray("3.2.0.17") << false << QStringLiteral("3.2.0.17");
    QTest::newRow("empty") << QByteArray("") << false << QStringLiteral("Unknown version");
    QTest::newRow("blank") << QByteArray("  ") << false << QStringLiteral("Unknown version");
    // The isNull flag makes the test pass nullptr itself, rather than the array's data.
    QTest::newRow("none") << QByteArray() << true << QStringLiteral("Unknown version");
}

void SharedDialogsTest::versionText()
{
    QFETCH(QByteArray, compiled);
    QFETCH(bool, isNull);
    QFETCH(QString, expected);
    QCOMPARE(ProgramVersionText(isNull ? nullptr : compiled.constData()), expected);
}

void SharedDialogsTest::errorDialogShowsTextAndRestoresCheckBox()
{
    ScriptedDialogs dialogs;
    QString shownText;
    QString caption;
    bool checkBoxShownWhileShown = true;
    // The handler reads the dialog while it is shown, presses OK, and returns the dialog's result
    // as its outcome.
    dialogs.expect<TFormDialogError>([&](TFormDialogError &dialog) {
        shownText = dialog.LabelInformationString->text();
        checkBoxShownWhileShown = !dialog.CheckBoxDoNotShowAgain->isHidden();
        caption = dialog.windowTitle();
        dialog.ButtonOK->click();
        return dialog.result();
    });
    // Passing true is expected to hide the check box while the dialog is shown and to make it
    // visible again afterwards.
    ShowErrorDialog(QStringLiteral("Invalid object name 'OrderDetails7'."), true);
    // Zero pending means the expected handler was used up by this dialog.
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(shownText, QStringLiteral("Invalid object name 'OrderDetails7'."));
    QCOMPARE(caption, QStringLiteral("Error Occured"));
    QVERIFY(!checkBoxShownWhileShown);
    QVERIFY(FormDialogError);
    QVERIFY(!FormDialogError->CheckBoxDoNotShowAgain->isHidden());
    QCOMPARE(FormDialogError->CheckBoxDoNotShowAgain->text(), QStringLiteral("Do not show this massage again"));

    // No handler is queued here, so ScriptedDialogs only records the text and the check box
    // visibility; false leaves the box shown.
    ShowErrorDialog(QStringLiteral("Second"), false);
    QCOMPARE(dialogs.errorTexts(), QStringList{QStringLiteral("Second")});
    QCOMPARE(dialogs.errorCheckBoxShown(), QList<bool>{true});
}

void SharedDialogsTest::successNoticeTurnsOffOnlyItsOwnKind_data()
{
    QTest::addColumn<SuccessNoticeKind>("kind");
    QTest::addColumn<SuccessNoticeKind>("other");
    QTest::newRow("add") << SuccessNoticeKind::Add << SuccessNoticeKind::Update;
    QTest::newRow("update") << SuccessNoticeKind::Update << SuccessNoticeKind::Add;
}

void SharedDialogsTest::successNoticeTurnsOffOnlyItsOwnKind()
{
    QFETCH(SuccessNoticeKind, kind);
    QFETCH(SuccessNoticeKind, other);
    // Removed so that no earlier run's values affect the setting or the file check below.
    QFile::remove(GetSettingsFileName());
    ProgramSettings settings(ProgramSettings::Environment{QStringLiteral("STUDIO1"), QString()});
    ScriptedDialogs dialogs;
    QString shownText;
    dialogs.expect<TFormDialogSuccess>([&](TFormDialogSuccess &dialog) {
        shownText = dialog.LabelInformationString->text();
        // Ticking the check box before OK is what switches off this kind of notice.
        dialog.CheckBoxDoNotShowAgain->setChecked(true);
        dialog.ButtonOK->click();
        return dialog.result();
    });
    ShowSuccessNotice(settings, kind, QStringLiteral("Customer successfully added."));
    QCOMPARE(shownText, QStringLiteral("Customer successfully added."));
    QVERIFY(!settings.isNoticeEnabled(kind));
    QVERIFY(settings.isNoticeEnabled(other));
    // Switched off in the settings file too.
    const QString key = kind == SuccessNoticeKind::Add ? QStringLiteral("NoticeSuccesAddDB")
                                                       : QStringLiteral("NoticeSuccesUpdateDB");
    // The default of true makes the comparison fail if the key is missing, so the key must be
    // present and false.
    QCOMPARE(IniFile(GetSettingsFileName()).readBool(QStringLiteral("Settings"), key, true), false);

    // The other kind still shows, and closing it unticked keeps it on.
    bool boxTickedWhenShown = true;
    dialogs.expect<TFormDialogSuccess>([&](TFormDialogSuccess &dialog) {
        boxTickedWhenShown = dialog.CheckBoxDoNotShowAgain->isChecked();
        dialog.ButtonOK->click();
        return dialog.result();
    });
    ShowSuccessNotice(settings, other, QStringLiteral("Order successfully updated."));
    QVERIFY(!boxTickedWhenShown);
    QVERIFY(settings.isNoticeEnabled(other));
    QCOMPARE(dialogs.shown().size(), 2);
}

void SharedDialogsTest::successNoticeSwitchedOffShowsNothing()
{
    ProgramSettings settings(ProgramSettings::Environment{QStringLiteral("STUDIO1"), QString()});
    // Only Add is switched off, so Update should still reach the dialog.
    settings.setNoticeEnabled(SuccessNoticeKind::Add, false);
    ScriptedDialogs dialogs;
    ShowSuccessNotice(settings, SuccessNoticeKind::Add, QStringLiteral("not shown"));
    QVERIFY(dialogs.shown().isEmpty());
    ShowSuccessNotice(settings, SuccessNoticeKind::Update, QStringLiteral("shown"));
    QCOMPARE(dialogs.noticeTexts(), QStringList{QStringLiteral("shown")});
}

// 100 rows show no window, while 101 rows do.
void SharedDialogsTest::progressWindowOnlyAboveHundredRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("windowShown");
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
    // The callback runs once per row and inspects the window while the loop is still going.
    ForEachRowWithProgress(rows, QStringLiteral("Loading customer list..."), [&](int) {
        ++filled;
        if (FormProgress && FormProgress->isVisible()) {
            seenVisible = true;
            QCOMPARE(FormProgress->LabelProgressCurrent->text(), QStringLiteral("Loading customer list..."));
            QCOMPARE(FormProgress->ProgressBar->maximum(), rows);
            lastPosition = FormProgress->ProgressBar->value();
        }
    });
    QCOMPARE(filled, rows);
    QCOMPARE(seenVisible, windowShown);
    if (windowShown)
        QCOMPARE(lastPosition, rows - 1);
    // Afterwards the window is hidden, or was never created.
    QVERIFY(!FormProgress || !FormProgress->isVisible());
}

void SharedDialogsTest::progressWindowClosesAfterError()
{
    try {
        // The throw at row 250 of 500 must reach the caller, and the window is still expected to
        // be hidden.
        ForEachRowWithProgress(500, QStringLiteral("Loading orders list..."), [](int row) {
            if (row == 250)
                throw std::runtime_error("connection lost");
        });
        QFAIL("the error must reach the caller");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(FormProgress);
    QVERIFY(!FormProgress->isVisible());
}

void SharedDialogsTest::progressCancelDoesNothing()
{
    ProgressBegin(300, QStringLiteral("Generating report..."));
    ProgressStep();
    QCOMPARE(FormProgress->windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(FormProgress->ButtonCancel->text(), QStringLiteral("Cancel"));
    // Neither Cancel nor Escape stops the progress: the window stays visible at 1, the next step
    // reaches 2, and only ProgressEnd hides it.
    FormProgress->ButtonCancel->click();
    QTest::keyClick(FormProgress, Qt::Key_Escape);
    QVERIFY(FormProgress->isVisible());
    QCOMPARE(FormProgress->ProgressBar->value(), 1);
    ProgressStep();
    QCOMPARE(FormProgress->ProgressBar->value(), 2);
    ProgressEnd();
    QVERIFY(!FormProgress->isVisible());
}

void SharedDialogsTest::startupErrorDialogLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("choice");
    // Each link label, found by object name, maps to one Choice value.
    QTest::newRow("help") << QStringLiteral("LabelHint1Link") << int(TFormErrorDialogStartup::Choice::DatabaseHelp);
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
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *linkLabel = dialog.findChild<LinkLabel *>(link);
    QVERIFY(linkLabel);
    // A click is expected to accept and hide the dialog and record that link's choice.
    QTest::mouseClick(linkLabel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(int(dialog.choice()), choice);
    QVERIFY(!dialog.isVisible());
}

void SharedDialogsTest::startupErrorDialogClosesSplash()
{
    // Showing the startup error dialog is expected to close the splash; OK alone leaves
    // Choice::None.
    ShowAboutBoxAsSplash();
    QVERIFY(IsAboutBoxShown());
    TFormErrorDialogStartup dialog;
    dialog.show();
    QVERIFY(!IsAboutBoxShown());
    dialog.ButtonOK->click();
    QCOMPARE(int(dialog.choice()), int(TFormErrorDialogStartup::Choice::None));
}

KALVORA_TEST_MAIN(SharedDialogsTest)
#include "tst_SharedDialogs.moc"
