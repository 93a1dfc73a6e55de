/*
 * Shows one success dialog in two setups. In the first, the dialog is a notice whose checkbox can
 * switch its own kind off. In the second, it is a file-saved notice whose Open button hands the
 * file to the desktop. The dialog comes from CreateOnce, so it may carry state from an earlier
 * showing. Each function therefore sets the text and chooses which of the checkbox and the Open
 * button is visible before the modal exec.
 */
#include "DialogSuccess.h"

#include "DesktopServices.h"
#include "MessageBox.h"
#include "ModalDialogs.h"
#include "NoticeDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

void ShowSuccessNotice(ProgramSettings &settings, SuccessNoticeKind kind, const QString &text)
{
    // When this kind of notice is switched off, nothing is shown and the settings are left
    // untouched.
    if (!settings.isNoticeEnabled(kind))
        return;
    TFormDialogSuccess *dialog = CreateOnce<TFormDialogSuccess, FormDialogSuccess>();
    dialog->LabelInformationString->setText(text);
    // The Open button belongs only to the file-saved notice, so it is hidden on a notice that has
    // no file.
    dialog->ButtonOpenFile->hide();
    dialog->CheckBoxDoNotShowAgain->show();
    // A tick left from a notice of the other kind must not switch this kind
    // off unasked, so every showing starts with the box clear.
    dialog->CheckBoxDoNotShowAgain->setChecked(false);
    ModalDialogs::exec(*dialog);
    // The tick is read after the modal dialog has closed, whichever way it was closed.
    if (!dialog->CheckBoxDoNotShowAgain->isChecked())
        return;
    // The switch changes in memory first and save then writes it out; a failed save is shown in an
    // error box, and the in-memory change is not undone.
    settings.setNoticeEnabled(kind, false);
    QString error;
    if (!settings.save(&error))
        MessageBox::error(nullptr, error);
}

void ShowFileSavedNotice(const QString &text, const QString &fileName)
{
    TFormDialogSuccess *dialog = CreateOnce<TFormDialogSuccess, FormDialogSuccess>();
    dialog->LabelInformationString->setText(text + QLatin1Char('\n') + QDir::toNativeSeparators(fileName));
    dialog->CheckBoxDoNotShowAgain->hide();
    dialog->ButtonOpenFile->show();
    const int result = ModalDialogs::exec(*dialog);
    // Puts back the checkbox-without-button layout right after the dialog closes, including when
    // the file is not opened.
    dialog->ButtonOpenFile->hide();
    dialog->CheckBoxDoNotShowAgain->show();
    // Only the Open button's result opens the file; any other way of closing the dialog just
    // returns.
    if (result != TFormDialogSuccess::OpenFileResult)
        return;
    // A false answer from openUrl is reported with the file's path in native separators.
    if (!DesktopServices::openUrl(QUrl::fromLocalFile(fileName))) {
        MessageBox::error(nullptr, QStringLiteral("The file \"") + QDir::toNativeSeparators(fileName)
                                       + QStringLiteral("\" could not be opened: no program on this computer "
                                                        "opens it."));
    }
}
