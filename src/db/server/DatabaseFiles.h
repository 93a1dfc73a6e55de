#pragma once

#include <QString>

#include <functional>
#include <utility>

class EmbeddedServer;
class SqliteDatabase;

// The data file clause of CREATE DATABASE.
struct DatabaseFileSpecification {
    QString logicalName;
    QString fileName; // empty: a file named after the database in the instance's data folder
    qint64 sizeMB = 0;
};

// Creates a database of the instance: a new, empty file (never replacing an
// existing one) and its catalogue entry.
//
// A creation killed at any moment leaves nothing or a complete database: the
// catalogue first records the creation as in progress, the file is built
// under a temporary name and moved to its name, and the catalogue entry is
// written last, in the same catalogue transaction that ends the record. The
// next creation clears what a creation of a process that no longer runs has
// left, so that creating the database again works.
//
// The database then counts as new until its creator has committed tables to
// it: the program fills a new database in one unit of work right after
// creating it, so a new database that its creator left without any table
// was cut off half-way (the process was killed). When the creator no longer
// runs, such a database is removed, entry and file, as if it had never been
// made; one with tables stays, whole. A database is never counted as empty
// while its creator runs, so a creation in progress is left alone.
// Throws DatabaseError in SQL Server's words.
void CreateDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name,
                        DatabaseFileSpecification file);

// What a database made from other content (a restored backup) is filled
// with while its file still has its temporary name. It is given the file
// and the creation's token, which the file must carry as its user version
// when the call returns.
using DatabaseFileContent = std::function<void(const QString &temporaryFile, qint32 token)>;

// The same, the file filled by `content` before it gets its name. With
// `replaceExisting`, a database of the name that exists already is
// replaced: its catalogue entry names the new file in the same catalogue
// transaction that would otherwise add the entry, and its old file is
// removed afterwards. Until then it stays as it was.
void CreateDatabaseFileWithContent(EmbeddedServer &server, const QString &instance, const QString &name,
                                   DatabaseFileSpecification file, const DatabaseFileContent &content,
                                   bool replaceExisting);

// The stored name and the file of a database of the instance; empty
// strings when the catalogue holds no such name.
std::pair<QString, QString> FindDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name);

// Removes a database of the instance: its catalogue entry, and its file with
// the -wal and -shm companions (the pooled handles are closed first). The
// file is first renamed aside, so that a crash leaves at most an entry
// whose file is gone (a second DROP DATABASE removes it) or a file under a
// name nobody uses. `name` is the name as written, for messages.
// Throws DatabaseError with nothing changed when the file cannot be moved.
void DropDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name,
                      const QString &storedName, const QString &filePath);

// Clears what creations of processes that no longer run have left (see
// above): their temporary files and the new databases they left without
// tables. Cheap when there is nothing to clear; called when a connection
// opens, so a killed creation leaves nothing behind for long. Returns
// whether the catalogue holds nothing that another process could leave
// behind: then nothing needs clearing until the catalogue changes.
bool ClearAbandonedCreations(EmbeddedServer &server, const QString &instance);

// Adds what a catalogue made by an earlier version lacks.
void PrepareCatalogue(SqliteDatabase &catalogue);
