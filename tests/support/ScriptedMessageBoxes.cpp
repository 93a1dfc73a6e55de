/*
 * Reads back the recorded message box requests and chooses the answer when the script has none
 * left.
 */
#include "ScriptedMessageBoxes.h"

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const auto &request : requests())
        result.append(request.text);
    return result;
}

QString ScriptedMessageBoxes::lastText() const
{
    // An empty string when no box was shown.
    return requests().isEmpty() ? QString() : requests().constLast().text;
}

MessageButton ScriptedMessageBoxes::defaultAnswer(const MessageRequest &request) const
{
    // A default set with setDefaultAnswer wins; the constructor's None means none was set.
    if (const MessageButton configured = ScriptedSeam::defaultAnswer(request); configured != MessageButton::None)
        return configured;
    // The question about pending changes goes on without them, as the
    // program did before it asked.
    for (MessageButton candidate : {MessageButton::OK, MessageButton::Yes, MessageButton::No, MessageButton::Cancel,
                                    MessageButton::Discard}) {
        if (request.buttons.testFlag(candidate))
            return candidate;
    }
    // When the box offers none of these.
    return MessageButton::OK;
}
