/*
 * Builds one CSV text in a QString, record by record: fields are joined by the chosen separator
 * and each record ends with CR LF. bytes() encodes the whole text to UTF-8 and puts the byte-order
 * mark in front.
 */
#include "CsvWriter.h"

namespace {

const char utf8ByteOrderMark[] = "\xEF\xBB\xBF";

bool needsQuotes(const QString &text, QChar separator)
{
    for (const QChar c : text) {
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

CsvWriter::CsvWriter(QChar separator)
    : m_separator(separator)
{
}

QString CsvWriter::fieldText(const Field &field, QChar separator)
{
    // Only a Value free of separator, quote, CR and LF stays bare; every Text is quoted. Example:
    // Text 5"x7 becomes "5""x7".
    if (field.kind == FieldKind::Value && !needsQuotes(field.text, separator))
        return field.text;
    QString quoted = field.text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void CsvWriter::addRecord(const QList<Field> &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_text += m_separator;
        m_text += fieldText(fields.at(i), m_separator);
    }
    m_text += QStringLiteral("\r\n");
}

QByteArray CsvWriter::bytes() const
{
    return QByteArray(utf8ByteOrderMark) + m_text.toUtf8();
}

QChar CsvSeparatorFor(QChar decimalSeparator)
{
    // Example: a decimal comma gives ';', so 12,5 stays one field.
    return decimalSeparator == u',' ? QChar(u';') : QChar(u',');
}
