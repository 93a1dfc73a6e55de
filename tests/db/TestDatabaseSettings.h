/*
 * Lets a test set the values the database layer reads as plain fields. Constructing one installs
 * it as the layer's settings source, and destroying it uninstalls it. It starts with a connection
 * string naming this machine's host, a default database name and a data folder under the home
 * folder. useDatabaseAndSave records every name it is given, in order, so a test can check what
 * the layer saved.
 */
#pragma once

#include "db/DatabaseSettings.h"

#include <QDir>
#include <QSysInfo>

// The settings the database layer reads, as plain fields a test sets.
class TestDatabaseSettings : public DatabaseSettingsSource {
public:
    static QString defaultConnectionString()
    {
        using namespace Qt::Literals::StringLiterals;
        return u"Provider=SQLNCLI10.1;Integrated Security=SSPI;Persist Security Info=False;User ID=\"\";"
               "Initial Catalog=master;Data Source=\""_s
            + QSysInfo::machineHostName() + u"\\SQLEXPRESS\";Initial File Name=\"\";Server SPN=\"\""_s;
    }

    TestDatabaseSettings()
    {
        using namespace Qt::Literals::StringLiterals;
        m_connectionString = defaultConnectionString();
        m_databaseName = u"KalvoraDatabase"_s;
        m_dataFolder = QDir::homePath() + u"/Kalvora Data/"_s;
        setDatabaseSettings(this);
    }
    ~TestDatabaseSettings() override
    {
        // Checking first keeps a newer instance installed when an older one is destroyed after it.
        if (databaseSettings() == this)
            setDatabaseSettings(nullptr);
    }

    QString connectionString() const override { return m_connectionString; }
    QString databaseName() const override { return m_databaseName; }
    QString dataFolder() const override { return m_dataFolder; }
    void useDatabaseAndSave(const QString &name) override
    {
        m_databaseName = name;
        m_savedNames.append(name);
    }

    QString m_connectionString;
    QString m_databaseName;
    QString m_dataFolder;
    QStringList m_savedNames;
};
