#pragma once

#include "PostgresConnectionString.h"
#include "PostgresErrors.h"
#include "PostgresPool.h"
#include "db/server/BatchParser.h"
#include "db/server/BoundValues.h"
#include "db/server/CreateTableTranslator.h"
#include "db/server/DatabaseConnection.h"
#include "db/server/DmlTranslator.h"
#include "db/server/ServerErrors.h"
#include "db/server/StatementRunner.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

struct pg_result;

// A connection to a PostgreSQL server that runs the program's T-SQL
// batches, translated statement by statement, with the embedded server's
// meaning: its parsing, conversions, comparisons and SQL Server's words.
//
// USE selects the database for the next statements: the connection takes
// a pooled libpq connection to it, and gives it back at the end of each
// batch unless a transaction is open. Statements outside a transaction
// commit one by one; a transaction pins its libpq connection until it ends,
// and a failing statement in it undoes only itself (a savepoint), as in
// SQL Server.
class PostgresConnection : public DatabaseConnection, private StatementRunner {
public:
    explicit PostgresConnection(PostgresPool &pool = PostgresPool::shared());
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection &) = delete;
    PostgresConnection &operator=(const PostgresConnection &) = delete;

    void open(const QString &connectionString) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    ResultSet execute(const QString &batch, const Parameters &parameters) override;
    qint64 lastIdentity(const QString &table) const override;
    qint64 lastIdentity() const override { return m_lastIdentity; }
    QString currentDatabase() const override { return m_databaseName; }
    int transactionCount() const override { return m_transactionCount; }

    // For backups and restores, in the database the connection uses now (in
    // its open transaction, if any):
    // The last value the table's identity gave (0 before the first), or -1
    // when the table has no identity.
    qint64 identityLastValue(const QString &table);
    // Makes the table's identity go on after `lastValue`.
    void setIdentityLastValue(const QString &table, qint64 lastValue);
    // Writes rows of stored values (see ColumnType) into the named columns
    // as they stand, identity values included.
    void insertStoredRows(const QString &table, const QStringList &columns, const QList<QList<QVariant>> &rows);

private:
    struct ResultDeleter {
        void operator()(pg_result *result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;

    void runUse(const SqlStatement &statement) override;
    void runCreateDatabase(const SqlStatement &statement) override;
    void runDropDatabase(const SqlStatement &statement) override;
    void runCreateTable(const SqlStatement &statement) override;
    void runDropTable(const SqlStatement &statement) override;
    void runAlterTable(const SqlStatement &statement) override;
    // Whether a key, a default or the identity depends on the column.
    bool somethingDependsOn(const QString &table, const QString &column);
    // The first result with columns is the batch's result.
    void runDml(const SqlStatement &statement) override;
    void runTransactionStatement(const SqlStatement &statement) override;
    void runMoveNumberedTables(const SqlStatement &statement) override;
    // Moves in units of its own, outside a transaction; returns how many moved.
    qint64 moveNumberedTablesTogether(const TableDefinition &model);

    // The libpq connection for the current database.
    pg_conn *session();
    void takeSession(const QString &database);
    void releaseSessionUnlessInTransaction();
    void prepareDatabase(const QString &database);
    QString pgDatabase() const;
    bool inUserDatabase() const;

    // Runs one statement (in a transaction: inside a savepoint); throws
    // DatabaseError in SQL Server's words.
    // What the program knows of a statement, asked for only when it fails.
    using DescribeFailure = std::function<FailedStatement()>;
    Result run(const QString &sql, const std::vector<QByteArray> &values, const std::vector<unsigned> &types,
               const std::vector<int> &formats, const DescribeFailure &describe);
    Result runScript(const QString &sql, const DescribeFailure &describe);
    pg_result *runPrepared(pg_conn *connection, const QByteArray &text, const QByteArray &key,
                           const std::vector<unsigned> &types,
                           const std::function<pg_result *(const QByteArray &name)> &execute);
    // A read (`repeatable`) whose connection turns out lost runs once more
    // on a new connection; anything else gives the error.
    Result runAlone(const std::function<pg_result *(pg_conn *)> &send, const DescribeFailure &describe,
                    bool repeatable = false);
    Result runPlain(pg_conn *connection, const QString &sql);
    std::optional<PostgresFailure> runOnServer(const QString &sql);
    // Drops the database `name` when it has no table and no other session
    // uses it; whether it did.
    bool dropHalfMadeDatabase(const QString &name, const QString &stored);
    [[noreturn]] void fail(pg_conn *connection, const pg_result *result, const DescribeFailure &describe);
    FailedStatement failedStatement(const StatementContext &context, const QStringList &tables,
                                    const SqlTokens &tokens);

    // A table's columns; a numbered table's are its stored table's (see
    // NumberedTables.h).
    TableSchema schemaOf(const QString &table);
    TranslatedDml translation(const SqlStatement &statement);
    TableSchema realSchemaOf(const QString &table);
    TableSchema storedTableMadeMeanwhile(const QString &table);

    // The numbered tables (see NumberedTables.h).
    bool isRealNumberedTable(const QString &table);
    bool isNumberedTableMade(const QString &table);
    void checkNumberedTablesMade(const QStringList &tables);
    // False when the definition is to be a real table.
    bool createNumberedTable(const TableDefinition &table, const SqlStatement &statement);
    void createNumberedStorage(const QString &stem, const QList<ColumnDefinition> &columns,
                               const DescribeFailure &describe);
    Result runWithTexts(const QString &sql, const QStringList &values, const DescribeFailure &describe);
    qint64 moveRealNumberedTables(const TableDefinition &model);
    QString indexComment(const QString &index);
    void readRows(const pg_result *result, ResultSet &rows) const;

    void endTransaction(bool committed);

    PostgresPool &m_pool;
    PostgresTarget m_target;
    bool m_open = false;
    QString m_databaseName = QStringLiteral("master"); // as the USE line wrote it
    PostgresSession m_session;
    QString m_sessionDatabase;
    int m_transactionCount = 0;
    QString m_transactionName;
    bool m_doomed = false;
    // The values and result of the batch being run.
    const BoundValues *m_batchValues = nullptr;
    ResultSet *m_batchResult = nullptr;
    // Tables whose columns changed in the open transaction: their
    // remembered schema is forgotten again when it ends either way.
    QStringList m_alteredInTransaction;
    QHash<QString, qint64> m_identities; // by case-folded table name
    QHash<QString, qint64> m_identitiesBeforeTransaction;
    qint64 m_lastIdentity = 0;
    qint64 m_lastIdentityBeforeTransaction = 0;
    QHash<QString, TranslatedDml> m_translations;
    quint64 m_translationsGeneration = 0;
};
