/*
 * Builds the shared error dialog and shows it through ShowErrorDialog, which creates the single
 * instance on first use and registers its deletion to run when the application object is
 * destroyed. Each call sets the text, shows or hides the do-not-show-again box and runs the dialog
 * modally.
 */
#include "DialogError.h"

#include "DialogErrorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TFormDialogError *FormDialogError = nullptr;

TFormDialogError::TFormDialogError(QWidget *parent)
    : InformationDialogFrame(QStringLiteral("Error Occured"), QSize(474, 192), QStyle::SP_MessageBoxCritical, parent)
{
    setObjectName(QStringLiteral("FormDialogError"));
    LabelInformationString = makeWrappingLabel(QStringLiteral("LabelInformationString"), informationGroup());
    LabelInformationString->setMinimumSize(331, 73);
    CheckBoxDoNotShowAgain = makeDoNotShowAgainBox(informationGroup());
    contentColumn()->addWidget(LabelInformationString, 1);
    contentColumn()->addWidget(CheckBoxDoNotShowAgain);
    ButtonOK = okButton();
}

void ShowErrorDialog(const QString &text, bool hideCheckBox)
{
    if (!FormDialogError) {
        FormDialogError = new TFormDialogError;
        qAddPostRoutine([] {
            delete FormDialogError;
            FormDialogError = nullptr;
        });
    }
    FormDialogError->LabelInformationString->setText(text);
    FormDialogError->CheckBoxDoNotShowAgain->setVisible(!hideCheckBox);
    FormDialogError->exec();
    // The box is made visible again after every showing, so a call that hid it does not leave it
    // hidden for the next caller.
    FormDialogError->CheckBoxDoNotShowAgain->setVisible(true);
}
