#pragma once

#include "CreateOnce.h"
#include "DialogFrame.h"

#include <QGroupBox>

// An information frame holding a message and the "Do not show this massage
// again" box: the shape of the error dialog and of the success notice.
class NoticeDialog : public InformationDialogFrame {
    Q_OBJECT
public:
    NoticeDialog(const QString &caption, QSize clientSize, QStyle::StandardPixmap icon, int messageHeight,
                 QWidget *parent = nullptr);

    QLabel *LabelInformationString = nullptr;
    QCheckBox *CheckBoxDoNotShowAgain = nullptr;
    QPushButton *ButtonOK = nullptr;
};

// The shared error dialog; see ShowErrorDialog.
class TFormDialogError : public NoticeDialog {
    Q_OBJECT
public:
    explicit TFormDialogError(QWidget *parent = nullptr);
};

// The success notice; see ShowSuccessNotice and ShowFileSavedNotice.
class TFormDialogSuccess : public NoticeDialog {
    Q_OBJECT
public:
    explicit TFormDialogSuccess(QWidget *parent = nullptr);

    // The result of the dialog when "Open" was pressed.
    static constexpr int OpenFileResult = 2;

    // Shown only when the notice is about a saved file: opens it.
    QPushButton *ButtonOpenFile = nullptr;
};

// Both are created on first use and kept until the program ends.
extern TFormDialogError *FormDialogError;
extern TFormDialogSuccess *FormDialogSuccess;
