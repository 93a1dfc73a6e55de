#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// The types with which a named parameter (":Name" in a statement text) is
// sent to the server.
enum class ParameterType {
    WideString, // Unicode text
    String,     // 8-bit text (the system code page, UTF-8 here)
    Integer,    // 32-bit signed integer
    Float,      // double
    Currency,   // fixed point with 4 decimals, held as qint64 ten-thousandths
    DateTime,   // date and time of day
    Boolean,
    Bytes,
};

// One named, typed parameter. A null QVariant sends NULL.
struct Parameter {
    QString name;
    ParameterType type = ParameterType::WideString;
    QVariant value;

    static Parameter wideString(const QString &name, const QString &value);
    static Parameter string(const QString &name, const QString &value);
    static Parameter integer(const QString &name, qint32 value);
    static Parameter floating(const QString &name, double value);
    static Parameter currency(const QString &name, qint64 tenThousandths);
    // The date and time of day `value` shows, as a wall-clock value; NULL when
    // it has no valid date.
    static Parameter dateTime(const QString &name, const QDateTime &value);
    static Parameter boolean(const QString &name, bool value);
    static Parameter bytes(const QString &name, const QByteArray &value);
    static Parameter null(const QString &name, ParameterType type);

    bool isNull() const { return value.isNull() || !value.isValid(); }
};

using Parameters = QList<Parameter>;
