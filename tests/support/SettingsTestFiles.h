#pragma once

#include "config/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The settings file of the test program and a folder of printing language
// files, for the tests of the settings. Made fresh for every test function.
class SettingsTestFiles {
public:
    SettingsTestFiles()
    {
        removeSettingsFile();
        for (const char *name : {"English.txt", "Hungarian.txt"})
            addLanguage(QString::fromLatin1(name));
    }

    // Ends with "/".
    QString languagesFolder() const { return m_languages.path() + u'/'; }

    bool addLanguage(const QString &fileName) const
    {
        QFile file(languagesFolder() + fileName);
        return file.open(QIODevice::WriteOnly);
    }

    static void removeSettingsFile()
    {
        const QString fileName = GetSettingsFileName();
        if (QFileInfo(fileName).isDir())
            QDir(fileName).removeRecursively();
        QFile::remove(fileName);
    }

    static bool writeSettingsFile(const QByteArray &bytes)
    {
        QFile file(GetSettingsFileName());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    static QByteArray settingsFileBytes()
    {
        QFile file(GetSettingsFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_languages;
};
