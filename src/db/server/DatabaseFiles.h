#pragma once

#include <QString>

class EmbeddedServer;

// Removes a database of the instance: its catalogue entry, and its file with
// the -wal and -shm companions (the pooled handles are closed first). The
// file is first renamed aside, so that a crash leaves at most an entry
// whose file is gone (a second DROP DATABASE removes it) or a file under a
// name nobody uses. `name` is the name as written, for messages.
// Throws DatabaseError with nothing changed when the file cannot be moved.
void DropDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name,
                      const QString &storedName, const QString &filePath);
