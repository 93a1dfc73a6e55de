#include "DatabaseFiles.h"

#include "EmbeddedServer.h"
#include "ColumnType.h"
#include "ServerErrors.h"
#include "ServerInstances.h"
#include "SqlTokenizer.h"
#include "SqliteDatabase.h"
#include "StatementCache.h"
#include "WriteTurns.h"
#include "db/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Row = QList<QVariant>;

// Runs one catalogue statement with its values; returns the rows.
QList<Row> query(SqliteDatabase &catalogue, const QString &sql, const QList<QVariant> &values = {})
{
    int rc = SQLITE_OK;
    const ReusedStatement statement = catalogue.statementCache().statement(sql, rc);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
        rc = SqliteStatement::bind(statement.get(), i + 1, values[i]);
    if (rc != SQLITE_OK)
        ThrowStatementError(catalogue, sqlite3_extended_errcode(catalogue.handle()), {});
    QList<Row> rows;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(statement.get()); ++c)
            row.append(SqliteStatement::columnValue(statement.get(), c));
        rows.append(row);
    }
    if (rc != SQLITE_DONE)
        ThrowStatementError(catalogue, sqlite3_extended_errcode(catalogue.handle()), {});
    return rows;
}

// A catalogue transaction that takes the write lock at once, rolled back
// unless committed.
class CatalogueTransaction {
public:
    explicit CatalogueTransaction(SqliteDatabase &catalogue)
        : m_catalogue(catalogue)
    {
        const int rc = m_catalogue.tryRun(u"BEGIN IMMEDIATE"_s);
        if (rc != SQLITE_OK)
            ThrowStatementError(m_catalogue, rc, {});
    }
    ~CatalogueTransaction()
    {
        if (m_catalogue.inTransaction())
            m_catalogue.tryRun(u"ROLLBACK"_s);
    }
    CatalogueTransaction(const CatalogueTransaction &) = delete;
    CatalogueTransaction &operator=(const CatalogueTransaction &) = delete;

    void commit()
    {
        const int rc = m_catalogue.tryRun(u"COMMIT"_s);
        if (rc != SQLITE_OK)
            ThrowStatementError(m_catalogue, rc, {});
    }

private:
    SqliteDatabase &m_catalogue;
};

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            return true;
    }
    return false;
}

QString createFailedSuffix()
{
    return u" CREATE DATABASE failed. Some file names listed could not be created. Check related errors."_s;
}

[[noreturn]] void throwBadFileName(const QString &fileName)
{
    throw DatabaseError(u"A file activation error occurred. The physical file name '"_s + QuotedInMessage(fileName)
                        + u"' may be incorrect. Diagnose and correct additional errors, and retry the operation."_s
                        + createFailedSuffix());
}

[[noreturn]] void throwAlreadyExists(const QString &name)
{
    throw DatabaseError(u"Database '"_s + name + u"' already exists. Choose a different database name."_s);
}

void removeWithCompanions(const QString &fileName)
{
    QFile::remove(fileName);
    QFile::remove(fileName + u"-wal"_s);
    QFile::remove(fileName + u"-shm"_s);
    QFile::remove(WriteTurns::sideFile(fileName));
}

// The file named after the database in the instance's data folder; a name
// that would lead out of that folder is refused.
QString defaultFileName(const QString &instance, const QString &name)
{
    const QString folder = ServerInstances::instanceFolder(instance) + u"/Data"_s;
    const QString fileName = folder + u'/' + name + u".mdf"_s;
    if (name.contains(u'/') || name.contains(u'\\') || hasControlCharacter(name))
        throwBadFileName(fileName);
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"Cannot create the data folder \""_s + folder + u"\"."_s + createFailedSuffix());
    return fileName;
}

[[noreturn]] void throwFileExists(const QString &fileName)
{
    throw DatabaseError(u"Cannot create file '"_s + fileName
                        + u"' because it already exists. Change the file path or the file name, and retry the operation."_s
                        + createFailedSuffix());
}

void checkNewFile(const QString &fileName)
{
    if (hasControlCharacter(fileName) || HasLoneSurrogate(fileName) || QFileInfo(fileName).isRelative())
        throwBadFileName(fileName);
    // A symbolic link is a name in use, also when it leads nowhere: the file
    // would be made where it points, under a name nobody chose.
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        throwFileExists(fileName);
    if (!QFileInfo(fileName).absoluteDir().exists())
        throw DatabaseError(u"Directory lookup for the file \""_s + fileName
                            + u"\" failed with the operating system error 2(The system cannot find the path specified.)."_s
                            + createFailedSuffix());
}

bool processRuns(qint64 process)
{
    if (process <= 0 || process == qint64(getpid()))
        return false; // this program copy runs one statement at a time
    return kill(pid_t(process), 0) == 0 || errno == EPERM;
}

// When the process began, in clock ticks after the system's start (0 when
// unknown): with the process number it names one process, also after the
// number was given to another one.
qint64 processStart(qint64 process)
{
    QFile stat(u"/proc/"_s + QString::number(process) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const QByteArray text = stat.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    constexpr qsizetype StartField = 22 - 3; // the 22nd field; the list begins with the 3rd
    return fields.size() > StartField ? fields[StartField].toLongLong() : 0;
}

// Whether the process that began at `started` still runs; this process
// counts as running.
bool creatorRuns(qint64 process, qint64 started)
{
    if (process <= 0)
        return false;
    if (process != qint64(getpid()) && kill(pid_t(process), 0) != 0 && errno != EPERM)
        return false;
    return started == 0 || processStart(process) == started;
}

// The application id and user version of an SQLite file, read from its header.
std::pair<qint32, qint32> headerMarks(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        return {0, 0};
    const auto bigEndian = [&header](int offset) {
        const auto *p = reinterpret_cast<const uchar *>(header.constData() + offset);
        return qint32((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
    };
    return {bigEndian(68), bigEndian(60)};
}

// Clears what creations of processes that no longer run have left: their
// temporary file, and their file when it was moved to its name already (it
// carries the creation's token then, and no entry names it).
void clearAbandonedCreations(SqliteDatabase &catalogue)
{
    const QList<Row> creations = query(catalogue, u"SELECT Name, FileName, TemporaryFile, Process, Token FROM Creations"_s);
    for (const Row &creation : creations) {
        if (processRuns(creation[3].toLongLong()))
            continue;
        const QString fileName = creation[1].toString();
        removeWithCompanions(creation[2].toString());
        const bool registered = !query(catalogue, u"SELECT 1 FROM Databases WHERE FileName = ?1"_s, {fileName}).isEmpty();
        const auto [applicationId, token] = headerMarks(fileName);
        if (!registered && applicationId == SqliteDatabase::DatabaseApplicationId && token == creation[4].toLongLong())
            removeWithCompanions(fileName);
        query(catalogue, u"DELETE FROM Creations WHERE Name = ?1"_s, {creation[0]});
    }
}

// How many schema entries (tables, indexes) the database file has; -1 when
// it cannot be read.
int schemaEntries(const QString &fileName)
{
    sqlite3 *handle = nullptr;
    const QByteArray encoded = QFile::encodeName(fileName);
    int entries = -1;
    if (sqlite3_open_v2(encoded.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 2000);
        sqlite3_stmt *count = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM sqlite_schema", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            entries = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close_v2(handle);
    return entries;
}

// A database stays new from its registration until its creator has put
// tables into it. One that its creator left without any (the creator ended
// before its tables were committed) is removed, entry and file, so that it
// can be created again; one that has tables is simply no longer new.
void clearUnfilledDatabases(EmbeddedServer &server, SqliteDatabase &catalogue)
{
    const QList<Row> created = query(catalogue, u"SELECT Name, FileName, Process, Started, Token FROM NewDatabases"_s);
    for (const Row &database : created) {
        if (creatorRuns(database[2].toLongLong(), database[3].toLongLong()))
            continue;
        const QString fileName = database[1].toString();
        const bool registered = !query(catalogue, u"SELECT 1 FROM Databases WHERE Name = ?1 AND FileName = ?2"_s,
                                       {database[0], fileName})
                                     .isEmpty();
        const auto [applicationId, token] = headerMarks(fileName);
        const bool ownEmptyFile = applicationId == SqliteDatabase::DatabaseApplicationId
            && token == database[4].toLongLong() && schemaEntries(fileName) == 0;
        if (registered && ownEmptyFile) {
            server.closeFile(fileName);
            query(catalogue, u"DELETE FROM Databases WHERE Name = ?1"_s, {database[0]});
            removeWithCompanions(fileName);
        }
        query(catalogue, u"DELETE FROM NewDatabases WHERE Name = ?1"_s, {database[0]});
    }
}

// The empty database file: WAL journalling, the server's mark and the
// creation's token.
// Nothing needs to survive a crash while it has its temporary name, so it is
// written without journal and synced once at the end.
void buildFile(const QString &fileName, qint32 token)
{
    QFile empty(fileName);
    if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DatabaseError(empty.errorString());
    empty.close();
    sqlite3 *handle = nullptr;
    const QByteArray encoded = QFile::encodeName(fileName);
    int rc = sqlite3_open_v2(encoded.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const QString steps = u"PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA application_id = "_s
        + QString::number(SqliteDatabase::DatabaseApplicationId) + u"; PRAGMA user_version = "_s
        + QString::number(token) + u"; PRAGMA journal_mode = WAL;"_s;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, steps.toUtf8().constData(), nullptr, nullptr, nullptr);
    const QString reason = handle ? SqliteMessage(handle) : QString::fromUtf8(sqlite3_errstr(rc));
    if (sqlite3_close(handle) != SQLITE_OK && rc == SQLITE_OK)
        rc = SQLITE_IOERR;
    if (rc != SQLITE_OK)
        throw DatabaseError(reason);
    const int descriptor = open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && fdatasync(descriptor) == 0;
    if (descriptor >= 0)
        close(descriptor);
    if (!synced)
        throw DatabaseError(u"The file cannot be written to the disk."_s);
}

// Gives the built file its name. Never replaces what appeared under that
// name meanwhile, a symbolic link included, and never copies.
void moveIntoPlace(const QString &temporary, const QString &fileName)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(fileName);
    int rc = renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // A file system without that kind of rename: a second name, then
        // the temporary one goes.
        rc = link(from.constData(), to.constData());
        if (rc == 0)
            unlink(from.constData());
    }
    if (rc == 0)
        return;
    if (errno == EEXIST)
        throwFileExists(fileName);
    throw DatabaseError(u"Cannot create file '"_s + fileName + u"': "_s + QString::fromLocal8Bit(strerror(errno)) + u'.'
                        + createFailedSuffix());
}

} // namespace

bool ClearAbandonedCreations(EmbeddedServer &server, const QString &instance)
{
    SqliteDatabase &catalogue = server.catalogue(instance);
    const bool creations = !query(catalogue, u"SELECT 1 FROM Creations LIMIT 1"_s).isEmpty();
    const QList<Row> created = query(catalogue, u"SELECT Process, Started FROM NewDatabases"_s);
    const bool abandoned = creations || std::any_of(created.cbegin(), created.cend(), [](const Row &database) {
        return !creatorRuns(database[0].toLongLong(), database[1].toLongLong());
    });
    if (!abandoned)
        return !creations && std::all_of(created.cbegin(), created.cend(), [](const Row &database) {
            return database[0].toLongLong() == qint64(getpid());
        });
    CatalogueTransaction transaction(catalogue);
    clearAbandonedCreations(catalogue);
    clearUnfilledDatabases(server, catalogue);
    transaction.commit();
    return false;
}

void PrepareCatalogue(SqliteDatabase &catalogue)
{
    catalogue.run(u"CREATE TABLE IF NOT EXISTS Creations ("
                  "Name TEXT NOT NULL UNIQUE COLLATE KVCI, "
                  "FileName TEXT NOT NULL, "
                  "TemporaryFile TEXT NOT NULL, "
                  "Process INTEGER NOT NULL, "
                  "Token INTEGER NOT NULL)"_s);
    catalogue.run(u"CREATE TABLE IF NOT EXISTS NewDatabases ("
                  "Name TEXT NOT NULL UNIQUE COLLATE KVCI, "
                  "FileName TEXT NOT NULL, "
                  "Process INTEGER NOT NULL, "
                  "Started INTEGER NOT NULL, "
                  "Token INTEGER NOT NULL)"_s);
}

void CreateDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name,
                        DatabaseFileSpecification file)
{
    CreateDatabaseFileWithContent(server, instance, name, std::move(file), {}, false);
}

void CreateDatabaseFileWithContent(EmbeddedServer &server, const QString &instance, const QString &name,
                                   DatabaseFileSpecification file, const DatabaseFileContent &content,
                                   bool replaceExisting)
{
    SqliteDatabase &catalogue = server.catalogue(instance);
    if (file.fileName.isEmpty())
        file.fileName = defaultFileName(instance, name);
    const qint32 token = qint32(QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max()));
    const QString temporary = file.fileName + u".creating-"_s + QString::number(token, 16);
    {
        CatalogueTransaction transaction(catalogue);
        clearAbandonedCreations(catalogue);
        clearUnfilledDatabases(server, catalogue);
        const bool exists = !query(catalogue, u"SELECT 1 FROM Databases WHERE Name = ?1"_s, {name}).isEmpty();
        if ((exists && !replaceExisting)
            || !query(catalogue, u"SELECT 1 FROM Creations WHERE Name = ?1"_s, {name}).isEmpty())
            throwAlreadyExists(name);
        checkNewFile(file.fileName);
        file.fileName = QFileInfo(file.fileName).absoluteFilePath();
        query(catalogue, u"INSERT INTO Creations (Name, FileName, TemporaryFile, Process, Token) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)"_s,
              {name, file.fileName, temporary, qint64(getpid()), token});
        transaction.commit();
    }
    QString replacedFile;
    try {
        try {
            buildFile(temporary, token);
            if (content)
                content(temporary, token);
        } catch (const DatabaseError &error) {
            throw DatabaseError(u"Cannot create file '"_s + file.fileName + u"': "_s + error.message()
                                + createFailedSuffix());
        }
        moveIntoPlace(temporary, file.fileName);
        CatalogueTransaction transaction(catalogue);
        const QList<Row> existing = query(catalogue, u"SELECT FileName FROM Databases WHERE Name = ?1"_s, {name});
        if (existing.isEmpty()) {
            query(catalogue, u"INSERT INTO Databases (Name, FileName, LogicalName, SizeMB) VALUES (?1, ?2, ?3, ?4)"_s,
                  {name, file.fileName, file.logicalName, file.sizeMB});
        } else if (replaceExisting) {
            replacedFile = existing.first().first().toString();
            query(catalogue, u"UPDATE Databases SET FileName = ?2, LogicalName = ?3, SizeMB = ?4 WHERE Name = ?1"_s,
                  {name, file.fileName, file.logicalName, file.sizeMB});
        } else {
            throwAlreadyExists(name);
        }
        query(catalogue, u"DELETE FROM Creations WHERE Name = ?1"_s, {name});
        query(catalogue, u"INSERT OR REPLACE INTO NewDatabases (Name, FileName, Process, Started, Token) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)"_s,
              {name, file.fileName, qint64(getpid()), processStart(getpid()), token});
        transaction.commit();
    } catch (...) {
        removeWithCompanions(temporary);
        if (headerMarks(file.fileName).second == token)
            removeWithCompanions(file.fileName);
        try {
            query(catalogue, u"DELETE FROM Creations WHERE Name = ?1"_s, {name});
        } catch (const DatabaseError &) {
            // The next creation clears the record.
        }
        throw;
    }
    if (!replacedFile.isEmpty() && replacedFile != file.fileName) {
        server.closeFile(replacedFile);
        removeWithCompanions(replacedFile);
    }
}

// Asked for every operation's USE line: the answer is kept while the
// catalogue stays as it was (outside a catalogue transaction).
std::pair<QString, QString> FindDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name)
{
    SqliteDatabase &catalogue = server.catalogue(instance);
    CatalogueAnswers &answers = server.catalogueAnswers(instance);
    const bool keep = !catalogue.inTransaction();
    if (const auto kept = answers.database(name); kept && keep)
        return *kept;
    const QList<Row> found = query(catalogue, u"SELECT Name, FileName FROM Databases WHERE Name = ?1"_s, {name});
    if (found.isEmpty())
        return {};
    const QString storedName = found.first()[0].toString();
    const QString file = found.first()[1].toString();
    if (keep)
        answers.keepDatabase(name, storedName, file);
    return {storedName, file};
}

void DropDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name,
                      const QString &storedName, const QString &filePath)
{
    SqliteDatabase &catalogue = server.catalogue(instance);
    server.closeFile(filePath);
    const bool fileThere = QFileInfo::exists(filePath);
    const QString aside = filePath + u".dropped-"_s + QUuid::createUuid().toString(QUuid::Id128);
    if (fileThere) {
        QFile file(filePath);
        if (!file.rename(aside))
            throw DatabaseError(u"Cannot drop the database '"_s + name + u"': its file \""_s + filePath
                                + u"\" cannot be removed: "_s + file.errorString() + u'.');
    }
    try {
        CatalogueTransaction transaction(catalogue);
        query(catalogue, u"DELETE FROM Databases WHERE Name = ?1"_s, {storedName});
        query(catalogue, u"DELETE FROM NewDatabases WHERE Name = ?1"_s, {storedName});
        transaction.commit();
    } catch (...) {
        if (fileThere)
            QFile::rename(aside, filePath);
        throw;
    }
    QFile::remove(aside);
    QFile::remove(filePath + u"-wal"_s);
    QFile::remove(filePath + u"-shm"_s);
    QFile::remove(WriteTurns::sideFile(filePath));
}
