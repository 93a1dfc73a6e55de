/*
 * Fills the single shared error dialog and runs it modally.
 */
#include "DialogError.h"

#include "ModalDialogs.h"
#include "NoticeDialog.h"

#include <QCheckBox>
#include <QLabel>

void ShowErrorDialog(const QString &text, bool hideCheckBox)
{
    TFormDialogError *dialog = CreateOnce<TFormDialogError, FormDialogError>();
    dialog->LabelInformationString->setText(text);
    dialog->CheckBoxDoNotShowAgain->setVisible(!hideCheckBox);
    ModalDialogs::exec(*dialog);
    // Shows the box again afterwards, so the next call starts with it visible whatever this call
    // hid.
    dialog->CheckBoxDoNotShowAgain->setVisible(true);
}
