#pragma once

#include "db/server/CreateTableTranslator.h"
#include "db/server/DmlTranslator.h"

#include <QString>

// The statement texts the PostgreSQL backend writes for the server's T-SQL.
//
// Names: T-SQL compares names without regard to case, so every table and
// column is stored under its name in lower case; the name as declared is
// kept as the object's comment, for messages.
//
// Text comparison as SQL Server's default collation: text columns carry
// the collation kv_ci (case-insensitive, accent-sensitive, for =, UNIQUE
// and ORDER BY); a text column that meets =, <, >... is compared without
// its trailing blanks, and LIKE becomes a case-insensitive regular
// expression match of the value without trailing blanks. A UNIQUE key or
// primary key on text is a unique index on the values without trailing
// blanks.
namespace PostgresStatements {

// A name as PostgreSQL stores it, quoted.
QString name(const QString &declared);

// The dialect of SELECT, INSERT, UPDATE and DELETE.
const DmlDialect &dialect();

// The statements creating the table (one script, run as one).
QString createTable(const TableDefinition &table);

// What the program adds to each of its databases: the collation kv_ci and
// kv_len (T-SQL's LEN). Safe to run again.
QString databaseSetup();

// An index of a UNIQUE key or primary key: its comment says which, and the
// columns as declared ("UNIQUE\nA\nB").
struct KeyComment {
    bool unique = true;
    QStringList columns;
};
KeyComment readKeyComment(const QString &comment);

} // namespace PostgresStatements
