/*
 * Builds the two notice dialogs on a shared information frame. NoticeDialog lays out a wrapping
 * message label above a do-not-show-again box and takes the frame's OK button. The error and
 * success classes differ in caption, size, icon and message height, and the success notice also
 * adds a hidden Open button.
 */
#include "NoticeDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormDialogError *FormDialogError = nullptr;
TFormDialogSuccess *FormDialogSuccess = nullptr;

namespace {
constexpr int messageWidth = 331;
}

NoticeDialog::NoticeDialog(const QString &caption, QSize clientSize, QStyle::StandardPixmap icon, int messageHeight,
                           QWidget *parent)
    : InformationDialogFrame(caption, clientSize, icon, parent)
{
    LabelInformationString = makeWrappingLabel(QStringLiteral("LabelInformationString"), informationGroup());
    LabelInformationString->setMinimumSize(messageWidth, messageHeight);
    CheckBoxDoNotShowAgain = makeDoNotShowAgainBox(informationGroup());
    contentColumn()->addWidget(LabelInformationString, 1);
    contentColumn()->addWidget(CheckBoxDoNotShowAgain);
    ButtonOK = okButton();
}

TFormDialogError::TFormDialogError(QWidget *parent)
    : NoticeDialog(QStringLiteral("Error Occured"), QSize(474, 192), QStyle::SP_MessageBoxCritical, 73, parent)
{
    setObjectName(QStringLiteral("FormDialogError"));
}

TFormDialogSuccess::TFormDialogSuccess(QWidget *parent)
    : NoticeDialog(QStringLiteral("Information"), QSize(474, 163), QStyle::SP_MessageBoxInformation, 33, parent)
{
    setObjectName(QStringLiteral("FormDialogSuccess"));
    ButtonOpenFile = addButton(QStringLiteral("&Open"), QStringLiteral("ButtonOpenFile"));
    ButtonOpenFile->setToolTip(QStringLiteral("Open the saved file."));
    ButtonOpenFile->hide();
    // Ends the dialog with OpenFileResult instead of Accepted, so the result of exec tells Open
    // from OK.
    connect(ButtonOpenFile, &QPushButton::clicked, this, [this] { done(OpenFileResult); });
}
