#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed database operation: connection, syntax, constraint, missing
// database or table. The message is shown to the user as it stands.
class DatabaseError : public std::exception {
public:
    enum class Kind {
        Failure,
        // Another program copy changed what the unit of work read, or held
        // the file for a moment: the unit was undone and may simply run
        // again.
        Conflict,
    };

    explicit DatabaseError(QString message, Kind kind = Kind::Failure)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_kind(kind)
    {
    }

    const QString &message() const noexcept { return m_message; }
    Kind kind() const noexcept { return m_kind; }
    bool isConflict() const noexcept { return m_kind == Kind::Conflict; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    Kind m_kind = Kind::Failure;
};
