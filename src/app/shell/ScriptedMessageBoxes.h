#pragma once

#include "MessageBox.h"

#include <QList>

// Test double for MessageBox: while alive it answers every box from a script
// of answers (or with a default) and records every request.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes &) = delete;
    ScriptedMessageBoxes &operator=(const ScriptedMessageBoxes &) = delete;

    // The next box gets this answer; answers are used in order.
    void setNextAnswer(MessageButton answer);
    // Used when no scripted answer is left: the default is the first
    // offered of OK, Yes, No, Cancel.
    void setDefaultAnswer(MessageButton answer);

    const QList<MessageRequest> &requests() const { return m_requests; }
    QStringList texts() const;
    QString lastText() const;
    void clear() { m_requests.clear(); }

private:
    MessageButton answer(const MessageRequest &request);

    QList<MessageButton> m_answers;
    MessageButton m_defaultAnswer = MessageButton::None;
    QList<MessageRequest> m_requests;
};
