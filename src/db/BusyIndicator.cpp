#include "BusyIndicator.h"

#include "db/postgres/PostgresWait.h"

namespace {

DatabaseBusyIndicator::Hooks &installedHooks()
{
    static DatabaseBusyIndicator::Hooks hooks;
    return hooks;
}

} // namespace

void DatabaseBusyIndicator::install(Hooks hooks)
{
    PostgresWait::setWhileWaiting(hooks.whileWaiting);
    installedHooks() = std::move(hooks);
}

const DatabaseBusyIndicator::Hooks &DatabaseBusyIndicator::hooks()
{
    return installedHooks();
}

DatabaseBusyScope::DatabaseBusyScope()
{
    if (const auto &begin = DatabaseBusyIndicator::hooks().begin)
        begin();
}

DatabaseBusyScope::~DatabaseBusyScope()
{
    if (const auto &end = DatabaseBusyIndicator::hooks().end)
        end();
}
