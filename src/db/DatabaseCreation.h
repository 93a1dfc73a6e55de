#pragma once

#include "db/DatabaseAccess.h"

#include <QList>
#include <QStringList>

// One statement of the database's creation after its file exists; it runs
// after the "USE" line of the new database.
struct CreationStatement {
    QStringList lines;
    Parameters parameters;
};

// The tables of the program's database, the version row and the default
// content categories, in the order they are made.
QList<CreationStatement> ProgramDatabaseStatements();

// The row Name = DetailName, Value = Value of DatabaseDetails.
CreationStatement DatabaseAddDetail(const QString &DetailName, const QString &Value);
// One row of ContentCategories.
CreationStatement DatabaseAddCategory(const QString &Name);

// Creates the database `name` with its data file `fileName` (the folder is
// made when missing) and runs `statements` in it as one unit of work. When
// any of them fails, the new database is dropped again, so that neither a
// catalogue entry nor a file is left, and the error continues to the caller.
void CreateProgramDatabase(DatabaseHolder &holder, const QString &name, const QString &fileName, int sizeMB,
                           const QList<CreationStatement> &statements = ProgramDatabaseStatements());
