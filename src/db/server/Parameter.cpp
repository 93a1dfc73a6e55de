/*
 * Builds typed Parameters, each value brought to one form before it is sent. A null string or byte
 * array becomes an empty one, so it is sent as an empty value and not as NULL. 32-bit integers and
 * currency are held as qint64, and date-times are passed through AsWallClock. Only null(), and a
 * date-time that has no valid date, give a value that is sent as NULL.
 */
#include "Parameter.h"

#include "clock/WallClock.h"

using namespace Qt::Literals::StringLiterals;

namespace {
Parameter make(const QString &name, ParameterType type, QVariant value)
{
    return Parameter{name, type, std::move(value)};
}
} // namespace

Parameter Parameter::wideString(const QString &name, const QString &value)
{
    // A null QString would make isNull() true and send NULL; the empty string keeps the value
    // non-null.
    return make(name, ParameterType::WideString, value.isNull() ? QString(u""_s) : value);
}

Parameter Parameter::string(const QString &name, const QString &value)
{
    return make(name, ParameterType::String, value.isNull() ? QString(u""_s) : value);
}

Parameter Parameter::integer(const QString &name, qint32 value)
{
    // Widened to qint64, so the value has the same type as a currency value.
    return make(name, ParameterType::Integer, QVariant::fromValue<qint64>(value));
}

Parameter Parameter::floating(const QString &name, double value)
{
    return make(name, ParameterType::Float, value);
}

Parameter Parameter::currency(const QString &name, qint64 tenThousandths)
{
    return make(name, ParameterType::Currency, QVariant::fromValue<qint64>(tenThousandths));
}

Parameter Parameter::dateTime(const QString &name, const QDateTime &value)
{
    const QDateTime wallClock = AsWallClock(value);
    // An invalid wall-clock value becomes an empty QVariant, which isNull() reports and which is
    // sent as NULL.
    return make(name, ParameterType::DateTime, wallClock.isValid() ? QVariant(wallClock) : QVariant());
}

Parameter Parameter::boolean(const QString &name, bool value)
{
    return make(name, ParameterType::Boolean, value);
}

Parameter Parameter::bytes(const QString &name, const QByteArray &value)
{
    // The same rule as for strings: a null array becomes an empty, non-null one.
    return make(name, ParameterType::Bytes, value.isNull() ? QByteArray("") : value);
}

Parameter Parameter::null(const QString &name, ParameterType type)
{
    return make(name, type, QVariant());
}
