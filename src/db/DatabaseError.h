#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed database operation: connection, syntax, constraint, missing
// database or table. The message is shown to the user as it stands.
class DatabaseError : public std::exception {
public:
    explicit DatabaseError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
