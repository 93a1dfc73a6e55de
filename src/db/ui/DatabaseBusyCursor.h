#pragma once

// What the program shows while a database operation runs: the busy cursor,
// and while it waits for another copy of the program, windows that keep
// repainting. Installed at start, taken away at the end.
void ShowDatabaseWorkWithBusyCursor();
void StopShowingDatabaseWork();
