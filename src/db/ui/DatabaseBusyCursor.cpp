/*
 * Installs the busy-cursor callbacks that DatabaseBusyIndicator calls during database work; an
 * empty set removes them.
 */
#include "DatabaseBusyCursor.h"

#include "db/BusyIndicator.h"
#include "shell/BusyCursor.h"

void ShowDatabaseWorkWithBusyCursor()
{
    DatabaseBusyIndicator::install(
        {&BusyCursor::ShowBusyCursor, &BusyCursor::RestoreNormalCursor, &BusyCursor::KeepWindowsPainted});
}

void StopShowingDatabaseWork()
{
    DatabaseBusyIndicator::install({});
}
