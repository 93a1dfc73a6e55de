/*
 * Holds one request's parameters and turns each binding (a parameter named in the SQL, or a text
 * or number literal) into the value to store or compare. The constructor checks the count and each
 * value and builds an index by case-folded name. checkAreNamed requires every given parameter to
 * appear in the statements. value converts through convertedValue and, when a comparison overflows
 * the column's type, falls back to an out-of-range comparable value instead of an error.
 */
#include "BoundValues.h"

#include "ColumnType.h"
#include "SqlTokenizer.h"
#include "db/DatabaseError.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// SQL Server's limit of parameters in one request.
constexpr qsizetype MaximumParameters = 2100;

} // namespace

BoundValues::BoundValues(const Parameters &parameters)
    : m_parameters(parameters)
{
    if (m_parameters.size() > MaximumParameters)
        throw DatabaseError(u"The incoming request has too many parameters. The server supports a maximum of 2100 "
                            "parameters. Reduce the number of parameters and resend the request."_s);
    m_index.reserve(m_parameters.size());
    for (qsizetype i = 0; i < m_parameters.size(); ++i) {
        // Each value is checked with its position counted from 1.
        CheckParameterValue(m_parameters[i], int(i + 1));
        m_index.insert(m_parameters[i].name.toCaseFolded(), i);
    }
}

// Names compare without case through case folding. A parameter that is given but appears in no
// statement throws "not found", even when the batch never reads it.
void BoundValues::checkAreNamed(const QList<SqlStatement> &statements) const
{
    QSet<QString> named;
    named.reserve(m_parameters.size());
    for (const SqlStatement &statement : statements) {
        for (const SqlToken &token : statement.tokens) {
            if (token.kind == SqlToken::Parameter)
                named.insert(token.text.toCaseFolded());
        }
    }
    for (const Parameter &parameter : m_parameters) {
        if (!named.contains(parameter.name.toCaseFolded()))
            throw DatabaseError(u"Parameter '"_s + QuotedInMessage(parameter.name) + u"' not found."_s);
    }
}

// Only a parameter named in the SQL but never given reaches the error here.
const Parameter &BoundValues::parameterNamed(const QString &name) const
{
    const auto it = m_index.constFind(name.toCaseFolded());
    if (it == m_index.constEnd())
        throw DatabaseError(u"No value given for the parameter ':"_s + QuotedInMessage(name) + u"'."_s);
    return m_parameters[*it];
}

QVariant BoundValues::convertedValue(const Binding &binding) const
{
    switch (binding.source) {
    case Binding::NamedParameter: {
        const Parameter &value = parameterNamed(binding.parameterName);
        // A column of unknown kind, as when no column fixes the type, uses the plain conversion.
        return binding.column.kind == ColumnType::Unknown ? ConvertWithoutColumn(value)
                                                         : ConvertForColumn(value, binding.column);
    }
    case Binding::TextLiteral: {
        // The literal is wrapped as an unnamed wide-string parameter so it goes through the same
        // conversions as a bound string.
        const Parameter value = Parameter::wideString(QString(), binding.literal);
        return binding.column.kind == ColumnType::Unknown ? ConvertWithoutColumn(value)
                                                         : ConvertForColumn(value, binding.column);
    }
    case Binding::NumberLiteral:
        // A numbered table's number: plain decimal digits, nine at most.
        if (!binding.numberedTable.isEmpty())
            return binding.literal.toLongLong();
        return ConvertNumberLiteral(binding.literal, binding.column);
    }
    // Reached only for a source outside the three cases, giving an invalid QVariant.
    return {};
}

QVariant BoundValues::value(const Binding &binding) const
{
    try {
        QVariant value = convertedValue(binding);
        // Only a value that is assigned to a column must fit it.
        if (binding.assigns)
            CheckFitsColumn(value, binding.column);
        return value;
    } catch (const ConversionOverflow &) {
        // A number compared with a column of a narrower number type widens
        // the column, as in SQL Server: no error. Text is converted to the
        // column's type, and so overflows.
        if (binding.assigns || binding.source == Binding::TextLiteral || binding.column.kind == ColumnType::DateTime)
            throw;
        std::optional<double> number;
        // A number literal is read as a double. For a named parameter, only a non-string type
        // yields a number through NumericValue; a string parameter leaves it empty and rethrows.
        if (binding.source == Binding::NumberLiteral) {
            number = binding.literal.toDouble();
        } else {
            const Parameter &parameter = parameterNamed(binding.parameterName);
            if (parameter.type != ParameterType::String && parameter.type != ParameterType::WideString)
                number = NumericValue(parameter);
        }
        if (!number)
            throw;
        return ComparableOutOfRange(*number, binding.column);
    }
}

