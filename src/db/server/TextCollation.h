#pragma once

#include <QStringView>

struct sqlite3;

// Text comparison as the default collation of SQL Server does it:
// case-insensitive for all of Unicode, accent-sensitive, trailing blanks
// ignored. Registered on every database handle as the collation "KVCI" (used
// by every text column, so by =, UNIQUE and ORDER BY) and as the LIKE
// operator with T-SQL patterns (%, _, [abc], [a-z], [^abc]).
namespace TextCollation {

constexpr const char *Name = "KVCI";

int compare(QStringView left, QStringView right);
bool like(QStringView value, QStringView pattern);

// Registers the collation, the LIKE function and kv_len (T-SQL's LEN: UTF-16
// code units without trailing blanks); returns an SQLite result code.
int registerOn(sqlite3 *handle);

} // namespace TextCollation
