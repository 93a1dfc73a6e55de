#include "DatabaseFiles.h"

#include "EmbeddedServer.h"
#include "ColumnType.h"
#include "ServerErrors.h"
#include "ServerInstances.h"
#include "SqlTokenizer.h"
#include "SqliteDatabase.h"
#include "db/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#include <cerrno>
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
    SqliteStatement statement;
    int rc = statement.prepare(catalogue.handle(), sql);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
        rc = statement.bind(i + 1, values[i]);
    if (rc != SQLITE_OK)
        ThrowStatementError(catalogue, sqlite3_extended_errcode(catalogue.handle()), {});
    QList<Row> rows;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(statement.get()); ++c)
            row.append(statement.columnValue(c));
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

void checkNewFile(const QString &fileName)
{
    if (hasControlCharacter(fileName) || HasLoneSurrogate(fileName) || QFileInfo(fileName).isRelative())
        throwBadFileName(fileName);
    if (QFileInfo::exists(fileName))
        throw DatabaseError(u"Cannot create file '"_s + fileName
                            + u"' because it already exists. Change the file path or the file name, and retry the operation."_s
                            + createFailedSuffix());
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

} // namespace

void ClearAbandonedCreations(SqliteDatabase &catalogue)
{
    if (query(catalogue, u"SELECT 1 FROM Creations LIMIT 1"_s).isEmpty())
        return;
    CatalogueTransaction transaction(catalogue);
    clearAbandonedCreations(catalogue);
    transaction.commit();
}

void PrepareCatalogue(SqliteDatabase &catalogue)
{
    catalogue.run(u"CREATE TABLE IF NOT EXISTS Creations ("
                  "Name TEXT NOT NULL UNIQUE COLLATE KVCI, "
                  "FileName TEXT NOT NULL, "
                  "TemporaryFile TEXT NOT NULL, "
                  "Process INTEGER NOT NULL, "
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
        QFile built(temporary);
        if (!built.rename(file.fileName)) // never replaces a file that appeared meanwhile
            throw DatabaseError(u"Cannot create file '"_s + file.fileName + u"': "_s + built.errorString() + u'.'
                                + createFailedSuffix());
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

std::pair<QString, QString> FindDatabaseFile(EmbeddedServer &server, const QString &instance, const QString &name)
{
    const QList<Row> found
        = query(server.catalogue(instance), u"SELECT Name, FileName FROM Databases WHERE Name = ?1"_s, {name});
    if (found.isEmpty())
        return {};
    return {found.first()[0].toString(), found.first()[1].toString()};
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
        query(catalogue, u"DELETE FROM Databases WHERE Name = ?1"_s, {storedName});
    } catch (...) {
        if (fileThere)
            QFile::rename(aside, filePath);
        throw;
    }
    QFile::remove(aside);
    QFile::remove(filePath + u"-wal"_s);
    QFile::remove(filePath + u"-shm"_s);
}
