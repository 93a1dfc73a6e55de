/*
 * Keeps the message as a QString and gives what() its std::string form.
 */
#include "money/MoneyErrors.h"

MoneyError::MoneyError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}
