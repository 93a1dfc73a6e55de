#pragma once

#include "DialogFrame.h"

#include <QGroupBox>

// The success notice; see ShowSuccessNotice.
class TFormDialogSuccess : public InformationDialogFrame {
    Q_OBJECT
public:
    explicit TFormDialogSuccess(QWidget *parent = nullptr);

    QLabel *LabelInformationString = nullptr;
    QCheckBox *CheckBoxDoNotShowAgain = nullptr;
    QPushButton *ButtonOK = nullptr;
};

// Created on first use and kept until the program ends.
extern TFormDialogSuccess *FormDialogSuccess;
