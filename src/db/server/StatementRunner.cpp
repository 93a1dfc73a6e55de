/*
 * Refuses any statement that a doomed transaction does not allow, then hands the statement to the
 * override for its kind. The four DML kinds all go to runDml, and the three transaction kinds all
 * go to runTransactionStatement.
 */
#include "StatementRunner.h"

#include "NumberedTables.h"
#include "ServerErrors.h"
#include "db/DatabaseError.h"

using namespace Qt::Literals::StringLiterals;

void StatementRunner::runStatement(const SqlStatement &statement, bool transactionDoomed)
{
    // Once a failure has doomed the transaction, USE, SELECT and ROLLBACK are the only kinds let
    // through. Every other kind, unsupported ones included, throws before dispatch, so no override
    // ever sees it.
    const bool allowedWhenDoomed = statement.kind == SqlStatement::Use || statement.kind == SqlStatement::Select
        || statement.kind == SqlStatement::RollbackTransaction;
    if (transactionDoomed && !allowedWhenDoomed)
        throw DatabaseError(DoomedTransactionMessage());
    switch (statement.kind) {
    case SqlStatement::Use:
        runUse(statement);
        break;
    case SqlStatement::CreateDatabase:
        runCreateDatabase(statement);
        break;
    case SqlStatement::DropDatabase:
        runDropDatabase(statement);
        break;
    case SqlStatement::CreateTable:
        runCreateTable(statement);
        break;
    case SqlStatement::DropTable:
        runDropTable(statement);
        break;
    case SqlStatement::AlterTable:
        runAlterTable(statement);
        break;
    case SqlStatement::Insert:
    case SqlStatement::Update:
    case SqlStatement::Delete:
    case SqlStatement::Select:
        runDml(statement);
        break;
    case SqlStatement::BeginTransaction:
    case SqlStatement::CommitTransaction:
    case SqlStatement::RollbackTransaction:
        runTransactionStatement(statement);
        break;
    case SqlStatement::Unsupported:
        // An unsupported statement still reaches runMoveNumberedTables when NumberedTables
        // recognizes it as the server's move procedure. Any other throws, naming its first token
        // in upper case, e.g. 'MERGE'.
        if (NumberedTables::isMoveProcedure(statement)) {
            runMoveNumberedTables(statement);
            break;
        }
        throw DatabaseError(u"The statement beginning with '"_s + statement.tokens.first().text.toUpper()
                            + u"' is not supported by this server."_s);
    }
}
