#pragma once

#include "AlterColumn.h"

class SqliteDatabase;

// Gives a column of a table of the database a new type and nullability.
// SQLite cannot change a column's type, so the table is made again: a new
// table with the changed column, every row copied in the old order with
// the column's values converted as SQL Server converts them, the old table
// dropped and the new one renamed. The rows keep their row numbers, the
// identity counter stays where it was (a deleted last customer's number is
// not given again), and every other column, key and check stays as it was.
// A column that a key, a default or the identity depends on is refused, as
// SQL Server refuses it. All or nothing; throws DatabaseError.
void AlterColumnOfTable(SqliteDatabase &database, const AlteredColumn &altered, const QString &databaseName);
