#pragma once

#include "ScriptedSeam.h"

#include "shell/MessageBox.h"

#include <QStringList>

// Answers every message box: from the script, else with the default, else
// with the first offered of OK, Yes, No, Cancel, Discard.
class ScriptedMessageBoxes : public ScriptedSeam<MessageBox, MessageRequest, MessageButton> {
public:
    ScriptedMessageBoxes()
        : ScriptedSeam(MessageButton::None)
    {
    }

    QStringList texts() const;
    QString lastText() const;

protected:
    MessageButton defaultAnswer(const MessageRequest &request) const override;
};
