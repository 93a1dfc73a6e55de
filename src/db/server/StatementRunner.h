#pragma once

#include "BatchParser.h"

// What a server does with each kind of statement of a batch; run() picks by
// the statement's kind.
class StatementRunner {
public:
    virtual ~StatementRunner() = default;

    // In a transaction that a failure doomed, only USE, SELECT and ROLLBACK
    // run; anything else throws SQL Server's error.
    void runStatement(const SqlStatement &statement, bool transactionDoomed);

protected:
    virtual void runUse(const SqlStatement &statement) = 0;
    virtual void runCreateDatabase(const SqlStatement &statement) = 0;
    virtual void runDropDatabase(const SqlStatement &statement) = 0;
    virtual void runCreateTable(const SqlStatement &statement) = 0;
    virtual void runDropTable(const SqlStatement &statement) = 0;
    // ALTER TABLE ... ALTER COLUMN.
    virtual void runAlterTable(const SqlStatement &statement) = 0;
    // SELECT, INSERT, UPDATE, DELETE.
    virtual void runDml(const SqlStatement &statement) = 0;
    // BEGIN, COMMIT, ROLLBACK.
    virtual void runTransactionStatement(const SqlStatement &statement) = 0;
    // EXEC kv_move_numbered_tables :Model, the server's own procedure that
    // moves the real tables of numbered names into their stored table (see
    // NumberedTables.h); the parameter holds the CREATE TABLE of one table
    // of the stem. Outside a transaction only.
    virtual void runMoveNumberedTables(const SqlStatement &statement) = 0;
};
