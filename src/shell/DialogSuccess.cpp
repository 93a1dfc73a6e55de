#include "DialogSuccess.h"

#include "MessageBox.h"
#include "ModalDialogs.h"
#include "NoticeDialog.h"

#include <QCheckBox>
#include <QLabel>

void ShowSuccessNotice(ProgramSettings &settings, SuccessNoticeKind kind, const QString &text)
{
    if (!settings.isNoticeEnabled(kind))
        return;
    TFormDialogSuccess *dialog = CreateOnce<TFormDialogSuccess, FormDialogSuccess>();
    dialog->LabelInformationString->setText(text);
    // A tick left from a notice of the other kind must not switch this kind
    // off unasked, so every showing starts with the box clear.
    dialog->CheckBoxDoNotShowAgain->setChecked(false);
    ModalDialogs::exec(*dialog);
    if (!dialog->CheckBoxDoNotShowAgain->isChecked())
        return;
    settings.setNoticeEnabled(kind, false);
    QString error;
    if (!settings.save(&error))
        MessageBox::error(nullptr, error);
}
