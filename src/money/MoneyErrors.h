#pragma once

#include <QString>

#include <stdexcept>

// Errors of the money rules. They travel as exceptions carrying a message
// that the page or dialog which started the operation shows to the user.
class MoneyError : public std::runtime_error {
public:
    explicit MoneyError(const QString &message);

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A text that should hold a number does not read as one.
class MoneyConversionError : public MoneyError {
public:
    using MoneyError::MoneyError;
};

// A number out of the range a rule can handle (too large, not a number).
class MoneyMathError : public MoneyError {
public:
    using MoneyError::MoneyError;
};
