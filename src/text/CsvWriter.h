#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

// One table as comma-separated values (RFC 4180): records end with CR LF,
// a field holding the separator, a quote, CR or LF is enclosed in quotes
// and its quotes are doubled. The file is UTF-8 with a byte-order mark:
// spreadsheets (LibreOffice Calc, Excel) take the mark as the sign of UTF-8
// and do not show it, where without it some read the bytes in the
// computer's 8-bit code page.
class CsvWriter {
public:
    // How a field is written. Values (numbers, dates) stay bare, so that a
    // spreadsheet reads them as values; texts are always enclosed in
    // quotes, so that a spreadsheet told to keep quoted fields as text
    // keeps "01067" or "+36 1 234 5678" as typed.
    enum class FieldKind { Text, Value };
    struct Field {
        QString text;
        FieldKind kind = FieldKind::Text;
    };

    // ',' where numbers have a decimal point, ';' where they have a decimal
    // comma: a spreadsheet then reads "12,5" as one number.
    explicit CsvWriter(QChar separator);

    QChar separator() const { return m_separator; }

    void addRecord(const QList<Field> &fields);
    // The records so far, the byte-order mark first.
    QByteArray bytes() const;

    // One field as it stands in a record.
    static QString fieldText(const Field &field, QChar separator);

private:
    QChar m_separator;
    QString m_text;
};

// The field separator for numbers written with `decimalSeparator`.
QChar CsvSeparatorFor(QChar decimalSeparator);
