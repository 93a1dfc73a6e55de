#pragma once

#include "CreateTableTranslator.h"
#include "NumberedTables.h"
#include "ServerErrors.h"

class SqliteDatabase;

// The numbered tables (see NumberedTables.h) in a SQLite file. Each call is
// one step of a statement: the caller makes it all or nothing.
namespace SqliteNumberedTables {

// Makes the numbered table of a CREATE TABLE (and the stored table of its
// stem when there is none yet); false when the definition does not fit the
// stored table, which is then to be a real table. The caller has checked
// that no object has the name.
bool create(SqliteDatabase &database, const TableDefinition &definition, const NumberedTables::NumberedName &name,
            const StatementContext &context);

// Drops a made numbered table with its rows; false when the name is none.
bool drop(SqliteDatabase &database, const QString &table, const StatementContext &context);

// Throws SQL Server's "Invalid object name" unless every numbered table
// that the statement names was made.
void checkMade(SqliteDatabase &database, const QStringList &tables);

// Moves every real table of the model's stem that has the columns of the
// stem's stored table into it, rows in their order, then drops it; returns
// how many. The stored table is made from the model when there is none. A
// count that does not match throws DatabaseError.
qint64 moveRealTables(SqliteDatabase &database, const QString &databaseName, const TableDefinition &model);

} // namespace SqliteNumberedTables
