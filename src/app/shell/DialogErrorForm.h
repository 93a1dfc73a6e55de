#pragma once

#include "DialogFrame.h"

#include <QGroupBox>

// The shared error dialog; see ShowErrorDialog.
class TFormDialogError : public InformationDialogFrame {
    Q_OBJECT
public:
    explicit TFormDialogError(QWidget *parent = nullptr);

    QLabel *LabelInformationString = nullptr;
    QCheckBox *CheckBoxDoNotShowAgain = nullptr;
    QPushButton *ButtonOK = nullptr;
};

// Created on first use and kept until the program ends.
extern TFormDialogError *FormDialogError;
