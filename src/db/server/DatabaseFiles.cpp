#include "DatabaseFiles.h"

#include "EmbeddedServer.h"
#include "ServerErrors.h"
#include "SqliteDatabase.h"
#include "db/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void removeCatalogueEntry(SqliteDatabase &catalogue, const QString &storedName)
{
    SqliteStatement remove;
    int rc = remove.prepare(catalogue.handle(), u"DELETE FROM Databases WHERE Name = ?1"_s);
    if (rc == SQLITE_OK)
        rc = remove.bind(1, storedName);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(remove.get());
    if (rc != SQLITE_DONE)
        ThrowStatementError(catalogue, sqlite3_extended_errcode(catalogue.handle()), {u"DROP"_s, {}, {}, {}});
}

} // namespace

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
        removeCatalogueEntry(catalogue, storedName);
    } catch (...) {
        if (fileThere)
            QFile::rename(aside, filePath);
        throw;
    }
    QFile::remove(aside);
    QFile::remove(filePath + u"-wal"_s);
    QFile::remove(filePath + u"-shm"_s);
}
