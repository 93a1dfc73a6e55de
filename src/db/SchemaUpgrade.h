#pragma once

#include <QString>

class DatabaseHolder;

// Databases made by earlier versions of the program kept postal codes in
// whole-number columns, which turned "BS1 4RN" into 0 and "01067" into 1067.
// The first time a program run uses a database, those columns (billing and
// shipping postal code of Customers, the studio's PostalCode) are changed
// to NVARCHAR(255), their values kept as their decimal text, all in one
// unit of work. The lines tables of its orders, once one real table per
// order, move into the one stored table that now keeps them (all in one
// unit too). Later uses in the same run ask nothing: the database is
// remembered by connection string and name.
//
// Runs on the holder's connection before the operation's own statements.
// Throws DatabaseError when the columns cannot be changed or the lines not
// moved; the database is then left as it was and the message says so. When the database cannot
// even be looked at (no server, no such database) nothing happens: the
// operation itself reports that.
void BringDatabaseUpToDate(DatabaseHolder &holder, const QString &databaseName);

// Forgets that the database was brought up to date (it was made anew).
void ForgetDatabaseIsUpToDate(const QString &connectionString, const QString &databaseName);
