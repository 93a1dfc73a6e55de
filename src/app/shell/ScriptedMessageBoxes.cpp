/*
 * Installs itself as the MessageBox handler for its lifetime and clears the handler when
 * destroyed. Every box is recorded, then answered by the next queued answer, else by the set
 * default, else by the first offered of OK, Yes, No and Cancel.
 */
#include "ScriptedMessageBoxes.h"

#include <QStringList>

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    MessageBox::setHandler([this](const MessageRequest &request) { return answer(request); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    MessageBox::setHandler({});
}

void ScriptedMessageBoxes::setNextAnswer(MessageButton answer)
{
    m_answers.append(answer);
}

void ScriptedMessageBoxes::setDefaultAnswer(MessageButton answer)
{
    m_defaultAnswer = answer;
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const auto &request : m_requests)
        result.append(request.text);
    return result;
}

QString ScriptedMessageBoxes::lastText() const
{
    // With no box shown yet, this gives an empty string.
    return m_requests.isEmpty() ? QString() : m_requests.constLast().text;
}

MessageButton ScriptedMessageBoxes::answer(const MessageRequest &request)
{
    m_requests.append(request);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // None marks that no default was set.
    if (m_defaultAnswer != MessageButton::None)
        return m_defaultAnswer;
    for (MessageButton candidate : {MessageButton::OK, MessageButton::Yes, MessageButton::No, MessageButton::Cancel}) {
        if (request.buttons.testFlag(candidate))
            return candidate;
    }
    // Reached only when the request offers none of the four buttons.
    return MessageButton::OK;
}
