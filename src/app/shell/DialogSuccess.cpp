#include "DialogSuccess.h"

#include "NoticeDialog.h"

#include <QCheckBox>
#include <QLabel>

namespace {
SuccessNoticeSwitches *registeredSwitches = nullptr;
}

void setSuccessNoticeSwitches(SuccessNoticeSwitches *switches)
{
    registeredSwitches = switches;
}

void ShowSuccessNotice(SuccessNoticeKind kind, const QString &text)
{
    if (!registeredSwitches || !registeredSwitches->isNoticeEnabled(kind))
        return;
    TFormDialogSuccess *dialog = CreateOnce<TFormDialogSuccess, FormDialogSuccess>();
    dialog->LabelInformationString->setText(text);
    // A tick left from a notice of the other kind must not switch this kind
    // off unasked, so every showing starts with the box clear.
    dialog->CheckBoxDoNotShowAgain->setChecked(false);
    dialog->exec();
    if (dialog->CheckBoxDoNotShowAgain->isChecked())
        registeredSwitches->switchNoticeOffAndSave(kind);
}
