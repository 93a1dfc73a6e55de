#pragma once

#include "BatchParser.h"
#include "ColumnType.h"
#include "CreateTableTranslator.h"
#include "TableSchema.h"

#include <QString>

// The lines of every order have a table of their own by name ("OrderDetails"
// and the order number), but thousands of real tables make every database
// slow to open and grow: each new one changes the schema that every
// connection has to read again. So a table whose name is a known stem and a
// number is a name only. The rows of all tables of one stem are kept in one
// stored table, beside the table's number, and a registry table records
// which numbers exist (a table that was never made, or was dropped, is not
// there). Statements name the tables as before; the server writes them
// against the stored table with the number as a bound value, so that the
// text it prepares is the same for every number.
//
// Stored names (none of them can be a table of the program: they begin with
// "kv_", which no table of the program does):
//   kv_rows_<stem>:   kv_line (the row's own identity, ascending in the order
//                     rows were written), kv_number (the table's number),
//                     then the columns of the tables as they were declared;
//                     an index on (kv_number, kv_line).
//   kv_tables_<stem>: number (primary key), identity (the last identity
//                     given in that table, for tables with one).
//
// Only tables whose definition holds plain columns (no identity, key, UNIQUE
// or default) are kept this way, and only when they have the columns of the
// stem's stored table; any other table of such a name is a real table, as
// are tables made before the stored table existed until they are moved into
// it (see moving below).
namespace NumberedTables {

// A table name read as stem and number.
struct NumberedName {
    QString stem;        // as known, e.g. "OrderDetails"
    qint64 number = -1;  // -1: the name is no numbered table's

    bool isNumbered() const { return number >= 0; }
};

// "OrderDetails17" (the stem in any letter case) is stem OrderDetails,
// number 17; the number is written in decimal without sign or leading zeros,
// at most nine digits.
NumberedName parse(const QString &table);

// The stems whose tables are kept together.
const QStringList &stems();

QString rowsTable(const QString &stem);
QString registryTable(const QString &stem);
inline const QString LineColumn = QStringLiteral("kv_line");
inline const QString NumberColumn = QStringLiteral("kv_number");
inline const QString RegistryNumberColumn = QStringLiteral("number");
inline const QString RegistryIdentityColumn = QStringLiteral("identity");

bool isHiddenColumn(const QString &column);

// Whether a definition can be kept in a stored table: plain columns only.
bool isPlainDefinition(const TableDefinition &definition);
// Whether a table of these columns fits the stored table of these columns
// (hidden columns left out): the same names, types and NOT NULL in order.
bool sameColumns(const QList<TableColumn> &table, const QList<TableColumn> &stored);
// The same names in order, for a stored table whose declarations are not known.
bool sameColumnNames(const QList<TableColumn> &table, const QList<TableColumn> &stored);
QList<TableColumn> columnsOf(const TableDefinition &definition);
// The stored table's own columns without the hidden ones.
QList<TableColumn> visibleColumns(const QList<TableColumn> &stored);

// Whether a SELECT gives rows only when its tables have some: no function
// or aggregate in its column list (COUNT(*) of a missing table gives one).
bool rowsComeFromTables(const SqlStatement &statement);

// The server's procedure that moves real tables of numbered names into their
// stored table: EXEC kv_move_numbered_tables :Model.
inline const QString MoveProcedure = QStringLiteral("kv_move_numbered_tables");
bool isMoveProcedure(const SqlStatement &statement);
// The parameter of the procedure's statement; throws DatabaseError when the
// statement is not written as above.
QString moveProcedureParameter(const SqlStatement &statement);
// The model's CREATE TABLE as read; throws DatabaseError when it is none.
TableDefinition moveModel(const QString &model);

// The message of SQL Server for a table that does not exist.
QString missingTableMessage(const QString &table);

} // namespace NumberedTables
