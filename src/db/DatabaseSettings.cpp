#include "DatabaseSettings.h"

namespace {
DatabaseSettingsSource *registeredSource = nullptr;
}

DatabaseSettingsSource *databaseSettings()
{
    return registeredSource;
}

void setDatabaseSettings(DatabaseSettingsSource *source)
{
    registeredSource = source;
}
