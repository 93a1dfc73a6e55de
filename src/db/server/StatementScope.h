#pragma once

#include "ServerErrors.h"

class SqliteDatabase;

// Makes a statement that takes several SQLite steps (CREATE TABLE with its
// identity seed, DROP TABLE of several tables) all or nothing: a savepoint
// that is released by keep(), and rolled back when the scope ends without it.
// Outside a transaction the savepoint is a transaction of its own.
class StatementScope {
public:
    // Throws DatabaseError when the savepoint cannot be set.
    StatementScope(SqliteDatabase &database, const StatementContext &context);
    ~StatementScope();
    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;

    // Throws DatabaseError when the work cannot be kept; it is undone then.
    void keep();

private:
    SqliteDatabase &m_database;
    StatementContext m_context;
    bool m_open = false;
};
