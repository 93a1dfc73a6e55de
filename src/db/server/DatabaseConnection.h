#pragma once

#include "Parameter.h"
#include "ResultSet.h"

#include <QString>

// A connection to a database server, opened from a connection string, that
// runs T-SQL batches: the embedded server or a networked one.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;

    // Throws DatabaseError when the server cannot be reached.
    virtual void open(const QString &connectionString) = 0;
    // Rolls back an open transaction.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs every statement of the batch in order; the values of the named
    // parameters are bound where the text names them. Returns the first
    // result that has columns (a SELECT), else an empty one. Throws
    // DatabaseError at the first failing statement; earlier statements of
    // the batch stay done (in an open transaction: until it is rolled back).
    virtual ResultSet execute(const QString &batch, const Parameters &parameters) = 0;

    // The identity of this connection's own last INSERT into the table (name
    // compared without regard to case), 0 when it inserted no row there. A
    // rolled-back insert counts no more.
    virtual qint64 lastIdentity(const QString &table) const = 0;
    // The identity given to the row of the last INSERT into a table with an
    // identity column on this connection, 0 before one.
    virtual qint64 lastIdentity() const = 0;
    // The database the next statement runs in ("master" for none).
    virtual QString currentDatabase() const = 0;
    // The nesting depth of the open transaction (@@TRANCOUNT), 0 for none.
    virtual int transactionCount() const = 0;
};
