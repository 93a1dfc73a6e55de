#include "DialogSuccess.h"

#include "DialogSuccessForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TFormDialogSuccess *FormDialogSuccess = nullptr;

namespace {
SuccessNoticeSwitches *registeredSwitches = nullptr;
}

TFormDialogSuccess::TFormDialogSuccess(QWidget *parent)
    : InformationDialogFrame(QStringLiteral("Information"), QSize(474, 163), QStyle::SP_MessageBoxInformation, parent)
{
    setObjectName(QStringLiteral("FormDialogSuccess"));
    LabelInformationString = makeWrappingLabel(QStringLiteral("LabelInformationString"), informationGroup());
    LabelInformationString->setMinimumSize(331, 33);
    CheckBoxDoNotShowAgain = makeDoNotShowAgainBox(informationGroup());
    contentColumn()->addWidget(LabelInformationString, 1);
    contentColumn()->addWidget(CheckBoxDoNotShowAgain);
    ButtonOK = okButton();
}

void setSuccessNoticeSwitches(SuccessNoticeSwitches *switches)
{
    registeredSwitches = switches;
}

void ShowSuccessNotice(SuccessNoticeKind kind, const QString &text)
{
    if (!registeredSwitches || !registeredSwitches->isNoticeEnabled(kind))
        return;
    if (!FormDialogSuccess) {
        FormDialogSuccess = new TFormDialogSuccess;
        qAddPostRoutine([] {
            delete FormDialogSuccess;
            FormDialogSuccess = nullptr;
        });
    }
    FormDialogSuccess->LabelInformationString->setText(text);
    // A tick left from a notice of the other kind must not switch this kind
    // off unasked, so every showing starts with the box clear.
    FormDialogSuccess->CheckBoxDoNotShowAgain->setChecked(false);
    FormDialogSuccess->exec();
    if (FormDialogSuccess->CheckBoxDoNotShowAgain->isChecked())
        registeredSwitches->switchNoticeOffAndSave(kind);
}
