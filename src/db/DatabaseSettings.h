#pragma once

#include <QString>

// What the database layer needs of the program's settings. The settings
// dialog holds the in-memory settings and registers itself as the source at
// start; every operation reads the values at the moment it starts.
class DatabaseSettingsSource {
public:
    virtual ~DatabaseSettingsSource() = default;

    // The current connection string (the settings dialog's
    // EditMySQLConnectionString), also when not saved yet.
    virtual QString connectionString() const = 0;
    // The current database name (EditDatabaseNameToUse).
    virtual QString databaseName() const = 0;
    // The data folder of order contents (EditDataFolder).
    virtual QString dataFolder() const = 0;
    // Makes `name` the database in use and saves the settings (the settings
    // dialog's SaveSettings, which also writes its reference lists).
    virtual void useDatabaseAndSave(const QString &name) = 0;
};

// The registered source, or nullptr before one is registered.
DatabaseSettingsSource *databaseSettings();
void setDatabaseSettings(DatabaseSettingsSource *source);
