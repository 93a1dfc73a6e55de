/*
 * Builds the statement list of a new program database and creates a database from such a list. The
 * database itself is made first by a separate frame, then every statement runs in one unit of work
 * that either commits or leaves the new database dropped again.
 */
#include "DatabaseCreation.h"

#include "SchemaStatements.h"
#include "SchemaUpgrade.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// Everything up to the last slash of the file name.
QString folderPart(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // Only a slash past the first character counts, so a name without a slash, or with a slash
    // only at its start, yields no folder to make.
    return slash > 0 ? fileName.left(slash) : QString();
}

void dropDatabase(DatabaseHolder &holder, const QString &name)
{
    try {
        DatabaseFrame frame(holder, name);
        frame.executeWithoutUse({u"DROP DATABASE \""_s + name + u"\""_s});
        // The database's up-to-date state is forgotten once it is dropped.
        ForgetDatabaseIsUpToDate(holder.connectionString(), name);
    } catch (const DatabaseError &) {
        // The error that made the creation fail is the one to report.
    }
}

} // namespace

CreationStatement DatabaseAddDetail(const QString &DetailName, const QString &Value)
{
    return {SchemaStatements::addDetail(),
            {Parameter::wideString(u"DetailName"_s, DetailName), Parameter::wideString(u"DataValue"_s, Value)}};
}

CreationStatement DatabaseAddCategory(const QString &Name)
{
    return {SchemaStatements::addCategory(), {Parameter::wideString(u"Name"_s, Name)}};
}

QList<CreationStatement> ProgramDatabaseStatements()
{
    // The details table comes first, then the version row with value "3", then the further tables
    // and the default categories.
    QList<CreationStatement> statements{{SchemaStatements::createTable(SchemaStatements::databaseDetailsTable()), {}},
                                        DatabaseAddDetail(u"Version"_s, u"3"_s)};
    for (const SchemaStatements::TableText &table : SchemaStatements::furtherTables())
        statements.append({SchemaStatements::createTable(table), {}});
    for (const QString &category : SchemaStatements::defaultCategories())
        statements.append(DatabaseAddCategory(category));
    return statements;
}

void CreateProgramDatabase(DatabaseHolder &holder, const QString &name, const QString &fileName, int sizeMB,
                           const QList<CreationStatement> &statements)
{
    if (const QString folder = folderPart(fileName); !folder.isEmpty())
        QDir().mkpath(folder);
    {
        DatabaseFrame frame(holder, name);
        frame.executeWithoutUse(SchemaStatements::createDatabase(name, fileName, sizeMB));
        // The new database starts with a forgotten up-to-date state before its statements run.
        ForgetDatabaseIsUpToDate(holder.connectionString(), name);
    }
    try {
        UnitOfWork unit(holder, name);
        for (const CreationStatement &statement : statements)
            unit.execute(statement.lines, statement.parameters);
        unit.commit();
    } catch (...) {
        dropDatabase(holder, name);
        throw;
    }
}
