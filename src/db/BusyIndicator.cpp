/*
 * Keeps one process-wide set of busy hooks and calls them around database work through
 * DatabaseBusyScope.
 */
#include "BusyIndicator.h"

#include "db/postgres/PostgresWait.h"
#include "db/server/WriteTurns.h"

namespace {

DatabaseBusyIndicator::Hooks &installedHooks()
{
    static DatabaseBusyIndicator::Hooks hooks;
    return hooks;
}

} // namespace

void DatabaseBusyIndicator::install(Hooks hooks)
{
    installedHooks() = std::move(hooks);
    // The waiting hook reaches both kinds of waits only here, at install.
    LockWait::setWaitingHook(installedHooks().waiting);
    PostgresWait::setWhileWaiting(installedHooks().waiting);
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
