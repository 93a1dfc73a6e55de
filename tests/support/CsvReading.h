#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// Set KALVORA_CSV_READER to tests/support/read_csv.py on the test program.
// A CSV file read back with Python's csv module (tests/support/read_csv.py),
// independently of the program's own writer: every record's fields, or
// nullopt when Python is missing or finds the file malformed.
inline std::optional<QList<QStringList>> ReadCsvWithPython(const QString &fileName, QChar separator)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        qWarning("python3 is missing");
        return std::nullopt;
    }
    QProcess process;
    process.start(python, {QStringLiteral(KALVORA_CSV_READER), fileName, QString(separator)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("Python could not read %s: %s", qPrintable(fileName), process.readAllStandardError().constData());
        return std::nullopt;
    }
    QList<QStringList> records;
    for (const QJsonValue &record : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : record.toArray())
            fields.append(field.toString());
        records.append(fields);
    }
    return records;
}
