#pragma once

#include "BatchParser.h"
#include "CreateTableTranslator.h"

// ALTER TABLE name ALTER COLUMN column type [COLLATE c] [NULL | NOT NULL]:
// the column takes the new type and nullability (nullable unless NOT NULL
// is written), its values converted. Both servers run it as one step that
// happens whole or not at all.
struct AlteredColumn {
    QString tableName;
    ColumnDefinition column; // name, type and notNull as written
};

// Reads the statement; any other form of ALTER TABLE throws DatabaseError.
AlteredColumn ParseAlterColumn(const SqlStatement &statement);

// The changes of type both servers make: to a text type from a whole
// number or from text (a longer or shorter text; a value that does not fit
// fails the statement). Throws DatabaseError for any other change.
void CheckColumnChangeIsSupported(const QString &column, const ColumnType &from, const ColumnType &to);

// The errors of ALTER COLUMN in SQL Server's words.
QString AlterMissingTableMessage(const QString &table);
QString AlterMissingColumnMessage(const QString &column, const QString &table);
// A key, a default or the identity depends on the column.
QString AlterDependedOnColumnMessage(const QString &column);
