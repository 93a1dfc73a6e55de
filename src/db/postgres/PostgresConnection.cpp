/*
 * Runs the program's SQL Server style batches on PostgreSQL through libpq. execute parses a batch
 * and runs its statements one by one; while it runs, two members point at the batch's bound values
 * and its result. Sessions come from a pool keyed by server target and database: a session is kept
 * while a transaction is open and otherwise given back after each batch. Tables with numbered
 * names such as OrderDetails42 may live as rows of one stored table plus a registry of made
 * numbers, and schemaOf makes them read like real tables. Within a transaction each statement runs
 * under a savepoint, and the pool's schema caches are forgotten whenever a statement may change
 * them.
 */
#include "PostgresConnection.h"

#include "PostgresErrors.h"
#include "PostgresStatements.h"
#include "PostgresValues.h"
#include "PostgresWait.h"
#include "db/DatabaseError.h"
#include "db/server/AlterColumn.h"
#include "db/server/CreateTableTranslator.h"
#include "db/server/NumberedTables.h"
#include "db/server/ServerErrors.h"
#include "db/server/StatementCache.h"
#include "db/server/TextCollation.h"

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The database a connection uses for what belongs to no database of the
// program (CREATE DATABASE, DROP DATABASE, USE master).
const QString MaintenanceDatabase = u"postgres"_s;
// Held while the stored table of numbered tables is made or tables move into
// it, until the unit of work ends: two workstations do not make it twice.
const QString NumberedStorageLock = u"SELECT pg_advisory_xact_lock(hashtext('kv_numbered_tables'))"_s;
// PostgreSQL keeps at most 63 bytes of a name.
constexpr qsizetype MaximumNameBytes = 63;

// Unquoted names fold to lower case on PostgreSQL, so "Studio" is kept as studio. pgDatabase and
// the CREATE, DROP and USE runners compare names in this form.
QString storedDatabaseName(const QString &name)
{
    return name.toLower();
}

} // namespace

void PostgresConnection::ResultDeleter::operator()(pg_result *result) const
{
    // Lets Result own a libpq result and free it with PQclear when the Result goes away.
    PQclear(result);
}

PostgresConnection::PostgresConnection(PostgresPool &pool)
    : m_pool(pool)
{
}

PostgresConnection::~PostgresConnection()
{
    // Goes through close, so a transaction still open on the session is rolled back before the
    // session returns to the pool.
    close();
}

void PostgresConnection::open(const QString &connectionString)
{
    // Closing first rolls back and returns any session from an earlier open, so reopening never
    // carries a transaction across.
    close();
    m_target = ParsePostgresConnectionString(connectionString);
    const QString catalog = m_target.initialCatalog;
    // An empty or system catalog maps to master, which pgDatabase turns into the maintenance
    // database postgres.
    m_databaseName = catalog.isEmpty() || IsSystemDatabase(catalog) ? u"master"_s : catalog;
    // A connection that is idle in the pool shows the server was reached a
    // moment ago; else this proves it can be.
    if (!m_pool.hasIdle(m_target, pgDatabase()))
        m_pool.giveBack(m_target, pgDatabase(), m_pool.take(m_target, pgDatabase()));
    m_open = true;
}

void PostgresConnection::close()
{
    if (m_transactionCount > 0 && m_session) {
        // The rollback goes before the session is given back; otherwise the pool would hand an
        // open transaction to the next user.
        runPlain(m_session.get(), u"ROLLBACK"_s);
        endTransaction(false);
    }
    // Zeroed before the release below, which keeps the session whenever the count is above zero;
    // without this a count left over from a lost session would keep it forever.
    m_transactionCount = 0;
    m_doomed = false;
    releaseSessionUnlessInTransaction();
    m_open = false;
}

qint64 PostgresConnection::lastIdentity(const QString &table) const
{
    // The key is case-folded, as runDml stores it. A table with no identity insert on this
    // connection gives 0.
    return m_identities.value(table.toCaseFolded(), 0);
}


QString PostgresConnection::pgDatabase() const
{
    // A user database uses its lowered name; master and other system names use the maintenance
    // database.
    return inUserDatabase() ? storedDatabaseName(m_databaseName) : MaintenanceDatabase;
}

bool PostgresConnection::inUserDatabase() const
{
    return !IsSystemDatabase(m_databaseName);
}

void PostgresConnection::takeSession(const QString &database)
{
    // A session already on this database is kept, so every statement of a transaction runs on the
    // same session.
    if (m_session && m_sessionDatabase == database)
        return;
    if (m_transactionCount > 0)
        throw DatabaseError(u"A transaction on this server stays in the database it began in."_s);
    releaseSessionUnlessInTransaction();
    m_session = m_pool.take(m_target, database);
    m_sessionDatabase = database;
    // The maintenance database is only for making and dropping databases and never gets the
    // program's setup.
    if (database != MaintenanceDatabase)
        prepareDatabase(database);
}

// A database made by hand (not by this program's CREATE DATABASE) gets the
// program's collation and functions when first used.
void PostgresConnection::prepareDatabase(const QString &database)
{
    // A database the pool already reports as marked is not checked again; otherwise it is checked
    // now and unmarked below if setup fails, so a later session tries again.
    if (m_pool.markPrepared(m_target, database))
        return;
    // Counts as set up only when both the kv_ci collation and the kv_tinyint type exist; if either
    // is missing, the whole setup script runs.
    const Result found = runPlain(m_session.get(), u"SELECT 1 FROM pg_collation WHERE collname = 'kv_ci' "
                                                   "AND to_regtype('kv_tinyint') IS NOT NULL"_s);
    if (found && PQresultStatus(found.get()) == PGRES_TUPLES_OK && PQntuples(found.get()) > 0)
        return;
    const Result setup = runPlain(m_session.get(), PostgresStatements::databaseSetup());
    if (!setup || PQresultStatus(setup.get()) != PGRES_COMMAND_OK)
        m_pool.forgetPrepared(m_target, database);
}

pg_conn *PostgresConnection::session()
{
    // Takes the session for the current database; after a USE this switches to a session on the
    // new one.
    takeSession(pgDatabase());
    return m_session.get();
}

void PostgresConnection::releaseSessionUnlessInTransaction()
{
    // Inside a transaction the session must stay, since the transaction lives on it.
    if (m_transactionCount > 0 || !m_session)
        return;
    m_pool.giveBack(m_target, m_sessionDatabase, std::move(m_session));
    m_session.reset();
    m_sessionDatabase.clear();
}

ResultSet PostgresConnection::execute(const QString &batch, const Parameters &parameters)
{
    if (!m_open)
        throw DatabaseError(u"The connection is not open."_s);
    const BoundValues values(parameters);
    const QList<SqlStatement> statements = ParseBatch(batch);
    values.checkAreNamed(statements);
    ResultSet result;
    // These point at locals of this call and are read by runDml and runMoveNumberedTables; both
    // the normal path and the throwing path clear them before leaving.
    m_batchValues = &values;
    m_batchResult = &result;
    try {
        for (const SqlStatement &statement : statements)
            runStatement(statement, m_doomed);
    } catch (const DatabaseError &) {
        m_batchValues = nullptr;
        m_batchResult = nullptr;
        // Outside a transaction the session goes back to the pool even when the batch fails;
        // inside one it stays until COMMIT or ROLLBACK.
        releaseSessionUnlessInTransaction();
        throw;
    }
    m_batchValues = nullptr;
    m_batchResult = nullptr;
    releaseSessionUnlessInTransaction();
    return result;
}

void PostgresConnection::runUse(const SqlStatement &statement)
{
    const QString name = UsedDatabaseOf(statement);
    const QString previous = m_databaseName;
    // System names are lowered so that "MASTER" is recognised. User names keep the case as
    // written, which the error message below repeats.
    m_databaseName = IsSystemDatabase(name) ? name.toLower() : name;
    try {
        // Taking a session on the new database is what proves that the database exists.
        session();
    } catch (const DatabaseError &error) {
        // On failure the connection stays in the database it was in before the USE.
        m_databaseName = previous;
        // The server names the database as it stores it; the user sees it as written.
        if (error.message() == MissingDatabaseMessage(storedDatabaseName(name)))
            throw DatabaseError(MissingDatabaseMessage(name));
        throw;
    }
}

void PostgresConnection::runCreateDatabase(const SqlStatement &statement)
{
    if (m_transactionCount > 0)
        throw DatabaseError(u"CREATE DATABASE statement not allowed within multi-statement transaction."_s);
    const QString name = CreatedDatabaseOf(statement);
    const QString stored = storedDatabaseName(name);
    // Measured in UTF-8 bytes after lowering: a name of 40 letters of two bytes each is 80 bytes
    // and refused, though it has only 40 characters.
    if (stored.toUtf8().size() > MaximumNameBytes)
        throw DatabaseError(u"The database name '"_s + name + u"' is too long for this server: at most 63 bytes."_s);
    const FailedStatement failed = failedStatement({u"CREATE"_s, {}, name, {}}, {}, statement.tokens);
    // template0 with UTF8 makes the new database's encoding independent of the server's default
    // template.
    const QString create = u"CREATE DATABASE "_s + PostgresStatements::name(name) + u" TEMPLATE template0 ENCODING 'UTF8'"_s;
    std::optional<PostgresFailure> failure = runOnServer(create);
    // Another session's creation of the same name ended meanwhile (the
    // server checks the name's uniqueness once that one is over): asked
    // again, the server says whether it exists.
    if (failure && failure->state == u"23505")
        failure = runOnServer(create);
    // 42P04 means the name is taken. A database left empty by a creation that was cut off is
    // dropped and creation tried once more; if it has tables or cannot be dropped, the error
    // stands.
    if (failure && failure->state == u"42P04" && dropHalfMadeDatabase(name, stored))
        failure = runOnServer(create);
    if (failure) {
        if (failure->state == u"42P04")
            throw DatabaseError(u"Database '"_s + name + u"' already exists. Choose a different database name."_s);
        throw DatabaseError(ServerMessage(*failure, failed));
    }
    // The new database gets the program's collation and functions; without
    // them it is of no use, so it goes again.
    try {
        PostgresSession created = m_pool.take(m_target, stored);
        const Result setup = runPlain(created.get(), PostgresStatements::databaseSetup());
        if (!setup || PQresultStatus(setup.get()) != PGRES_COMMAND_OK)
            throw DatabaseError(ServerMessage(ReadFailure(setup.get(), created.get()), failed));
        m_pool.giveBack(m_target, stored, std::move(created));
    } catch (const DatabaseError &) {
        // Idle pooled sessions on the new database are closed first, since the server refuses to
        // drop a database that has sessions connected.
        m_pool.closeIdle(m_target, stored);
        // The drop's own failure is ignored; the setup error is what the rethrow reports.
        runOnServer(u"DROP DATABASE "_s + PostgresStatements::name(name));
        throw;
    }
}

// The program fills a new database with its tables in one transaction
// right after creating it, so a database without any table was left by a
// creation that was cut off (its process killed, its workstation switched
// off). It holds nothing, and is dropped so that it can be made anew; the
// server refuses the drop while any other session is connected to it (a
// creation still in progress, another copy that uses it), and the
// database then stays as it is.
bool PostgresConnection::dropHalfMadeDatabase(const QString &name, const QString &stored)
{
    try {
        PostgresSession session = m_pool.take(m_target, stored);
        // Counts ordinary and partitioned tables, views, materialized views and foreign tables
        // outside information_schema and pg_ schemas. Only the exact text "0" counts as empty.
        const Result tables = runPlain(session.get(),
                                       u"SELECT count(*) FROM pg_catalog.pg_class c "
                                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                                       "AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%'"_s);
        if (!tables || PQresultStatus(tables.get()) != PGRES_TUPLES_OK || PQntuples(tables.get()) != 1
            || qstrcmp(PQgetvalue(tables.get(), 0, 0), "0") != 0)
            return false;
    } catch (const DatabaseError &) {
        return false; // not even to be looked at: left alone
    }
    // This connection's own session on the database would block the drop, so it is discarded
    // rather than given back.
    if (m_sessionDatabase == stored)
        m_session.reset();
    m_pool.closeIdle(m_target, stored);
    // runOnServer returns a failure when the drop did not happen, for example while another
    // session is connected.
    if (runOnServer(u"DROP DATABASE "_s + PostgresStatements::name(name)))
        return false;
    // The pool's memories of the dropped database would otherwise apply to a new database of the
    // same name.
    m_pool.forgetPrepared(m_target, stored);
    m_pool.forgetRealNumberedTables(m_target, stored);
    return true;
}

void PostgresConnection::runDropDatabase(const SqlStatement &statement)
{
    if (m_transactionCount > 0)
        throw DatabaseError(u"DROP DATABASE statement not allowed within multi-statement transaction."_s);
    const QString name = DroppedDatabaseOf(statement);
    const QString stored = storedDatabaseName(name);
    // The database this connection is in cannot be dropped; the message follows SQL Server's
    // wording.
    if (inUserDatabase() && storedDatabaseName(m_databaseName) == stored)
        throw DatabaseError(u"Cannot drop database \""_s + name + u"\" because it is currently in use."_s);
    if (m_sessionDatabase == stored)
        m_session.reset();
    // Like CREATE's cleanup: idle pooled sessions on the database would make the server refuse the
    // drop.
    m_pool.closeIdle(m_target, stored);
    const auto failure = runOnServer(u"DROP DATABASE "_s + PostgresStatements::name(name));
    if (!failure)
        return;
    // 3D000 is the server's code for an unknown database and 55006 for an object in use; each is
    // given the program's own wording.
    if (failure->state == u"3D000")
        throw DatabaseError(u"Cannot drop the database '"_s + name
                            + u"', because it does not exist or you do not have permission."_s);
    if (failure->state == u"55006")
        throw DatabaseError(u"Cannot drop database \""_s + name + u"\" because it is currently in use."_s);
    throw DatabaseError(ServerMessage(*failure, failedStatement({u"DROP"_s, {}, name, {}}, {}, statement.tokens)));
}

// Databases are made and dropped from the server's maintenance database.
std::optional<PostgresFailure> PostgresConnection::runOnServer(const QString &sql)
{
    // Databases can only be made or dropped from another database, so a session on postgres is
    // borrowed for this one statement.
    PostgresSession maintenance = m_pool.take(m_target, MaintenanceDatabase);
    const Result result = runPlain(maintenance.get(), sql);
    std::optional<PostgresFailure> failure;
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        failure = ReadFailure(result.get(), maintenance.get());
    // The session is given back whether or not the statement failed.
    m_pool.giveBack(m_target, MaintenanceDatabase, std::move(maintenance));
    return failure;
}

void PostgresConnection::runCreateTable(const SqlStatement &statement)
{
    if (!inUserDatabase())
        throw DatabaseError(u"CREATE TABLE permission denied in database '"_s + m_databaseName + u"'."_s);
    const TableDefinition table = ParseCreateTable(statement);
    // Lowered before measuring, as PostgreSQL stores the unquoted name; over 63 bytes would be cut
    // short silently.
    if (table.tableName.toLower().toUtf8().size() > MaximumNameBytes)
        throw DatabaseError(u"The table name '"_s + table.tableName + u"' is too long for this server: at most 63 bytes."_s);
    // A plain numbered definition becomes a registry row in the stored table; only when that does
    // not apply is a real table made.
    if (createNumberedTable(table, statement))
        return;
    // A real table with a numbered name changes the list of real numbered tables, so the pool's
    // copy is dropped.
    if (NumberedTables::parse(table.tableName).isNumbered())
        m_pool.forgetRealNumberedTables(m_target, pgDatabase());
    // Forgotten before the CREATE so that no older description of a table with this name is used
    // afterwards.
    m_pool.forgetSchema(m_target, pgDatabase(), table.tableName.toLower());
    runScript(PostgresStatements::createTable(table), [&] {
        return failedStatement({u"CREATE"_s, table.tableName, m_databaseName, {}}, {table.tableName}, statement.tokens);
    });
}

void PostgresConnection::runDropTable(const SqlStatement &statement)
{
    const QStringList names = DroppedTablesOf(statement);
    const auto describe = [&] {
        return failedStatement({u"DROP"_s, names.first(), m_databaseName, {}}, names, statement.tokens);
    };
    QStringList stored;
    QStringList numbered;
    for (const QString &name : names) {
        // Numbered tables that exist only as registry rows are dropped by deleting rows; every
        // other name goes into one real DROP TABLE.
        if (isNumberedTableMade(name)) {
            numbered.append(name);
            continue;
        }
        if (NumberedTables::parse(name).isNumbered())
            m_pool.forgetRealNumberedTables(m_target, pgDatabase());
        stored.append(PostgresStatements::name(name));
        m_pool.forgetSchema(m_target, pgDatabase(), name.toLower());
    }
    // The real tables first: when one of them is missing, nothing is dropped.
    if (!stored.isEmpty())
        runScript(u"DROP TABLE "_s + stored.join(u", "_s), describe);
    for (const QString &name : std::as_const(numbered)) {
        const NumberedTables::NumberedName table = NumberedTables::parse(name);
        // Deletes the registry row and, in the same statement, the stored rows with that number. A
        // number that was never made deletes nothing.
        runWithTexts(u"WITH gone AS (DELETE FROM "_s + PostgresStatements::name(NumberedTables::registryTable(table.stem))
                         + u" WHERE "_s + PostgresStatements::name(NumberedTables::RegistryNumberColumn)
                         + u" = $1 RETURNING "_s + PostgresStatements::name(NumberedTables::RegistryNumberColumn)
                         + u") DELETE FROM "_s + PostgresStatements::name(NumberedTables::rowsTable(table.stem))
                         + u" WHERE "_s + PostgresStatements::name(NumberedTables::NumberColumn)
                         + u" IN (SELECT * FROM gone)"_s,
                     {QString::number(table.number)}, describe);
    }
}

void PostgresConnection::runAlterTable(const SqlStatement &statement)
{
    if (!inUserDatabase())
        throw DatabaseError(u"ALTER TABLE permission denied in database '"_s + m_databaseName + u"'."_s);
    const AlteredColumn altered = ParseAlterColumn(statement);
    // Checked before the cache is forgotten: a numbered table shares its columns with every table
    // of its kind, so one of them cannot change alone.
    if (schemaOf(altered.tableName).isNumbered())
        throw DatabaseError(u"The columns of the table '"_s + altered.tableName
                            + u"' are those of every table of its kind: they cannot be changed alone."_s);
    const QString key = altered.tableName.toLower();
    // Forgotten and read again so that the checks below see the table as it is now, not as cached.
    m_pool.forgetSchema(m_target, pgDatabase(), key);
    const TableSchema schema = schemaOf(altered.tableName);
    if (!schema.exists())
        throw DatabaseError(AlterMissingTableMessage(altered.tableName));
    const TableColumn *column = schema.column(altered.column.name);
    if (!column)
        throw DatabaseError(AlterMissingColumnMessage(altered.column.name, schema.name));
    // Identity columns, and columns that anything depends on such as views or constraints, are
    // refused before the server is asked.
    if (column->type.identity || somethingDependsOn(altered.tableName, column->name))
        throw DatabaseError(AlterDependedOnColumnMessage(column->name));
    CheckColumnChangeIsSupported(column->name, column->type, altered.column.type);

    const QString name = PostgresStatements::name(column->name);
    // USING CAST(... AS text) converts through text, so an INT postal code 1067 becomes the text
    // 1067. NOT NULL is set or dropped to match the new declaration.
    const QString sql = u"ALTER TABLE "_s + PostgresStatements::name(altered.tableName) + u" ALTER COLUMN "_s + name
        + u" TYPE "_s + PostgresValues::declaration(altered.column.type) + u" USING CAST("_s + name
        + u" AS text), ALTER COLUMN "_s + name + (altered.column.notNull ? u" SET NOT NULL"_s : u" DROP NOT NULL"_s);
    // Recorded so that endTransaction forgets the schema again when the transaction ends, because
    // a rollback restores the old type.
    if (m_transactionCount > 0)
        m_alteredInTransaction.append(key);
    runScript(sql, [&] {
        return failedStatement({u"UPDATE"_s, schema.name, m_databaseName, {}}, {altered.tableName}, statement.tokens);
    });
    // Forgotten after the change too, so the next read finds the new type.
    m_pool.forgetSchema(m_target, pgDatabase(), key);
}

bool PostgresConnection::somethingDependsOn(const QString &table, const QString &column)
{
    // Counts pg_depend rows that reference this column of the table. Two values are bound: the
    // table as the quoted name to_regclass resolves, and the column lowered as the catalogue
    // stores unquoted names.
    static const QByteArray query
        = "SELECT count(*) FROM pg_depend d JOIN pg_attribute a "
          "ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
          "WHERE d.refclassid = 'pg_class'::regclass AND d.refobjid = to_regclass($1) AND a.attname = $2";
    const QByteArray tableName = PostgresStatements::name(table).toUtf8();
    const QByteArray columnName = column.toLower().toUtf8();
    const char *values[] = {tableName.constData(), columnName.constData()};
    const Result rows(PostgresWait::execParams(session(), query.constData(), 2, nullptr, values, nullptr, nullptr));
    // count(*) always yields one row, so zero rows can only come from a failed query.
    if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK || PQntuples(rows.get()) == 0)
        fail(m_session.get(), rows.get(),
             [&] { return failedStatement({u"UPDATE"_s, table, m_databaseName, {}}, {table}, {}); });
    return QByteArray(PQgetvalue(rows.get(), 0, 0)).toLongLong() > 0;
}

void PostgresConnection::runDml(const SqlStatement &statement)
{
    const BoundValues &values = *m_batchValues;
    ResultSet &result = *m_batchResult;
    // Only the first result set of a batch is kept: once some statement filled the columns, later
    // statements run but their rows are dropped.
    const bool keepRows = !result.hasColumns;
    // The session is taken before translation so that the catalogue reads made while translating
    // use the current database.
    session();
    const TranslatedDml translated = translation(statement);
    StatementContext context{translated.verb, translated.table, m_databaseName, {}};
    // A numbered table that was not made has no rows: a statement that
    // finds none asks whether the table exists; an INSERT asks first.
    const bool numbered = !translated.numberedTables.isEmpty();
    // An INSERT into a numbered table that was never made must fail before its rows can land in
    // the stored table.
    if (numbered && translated.verb == u"INSERT")
        checkNumberedTablesMade(translated.numberedTables);

    std::vector<QByteArray> texts;
    std::vector<unsigned> types;
    std::vector<int> formats;
    for (const Binding &binding : translated.bindings) {
        QVariant value = values.value(binding);
        if (!binding.columnName.isEmpty())
            context.columnValues.append({binding.columnName, value});
        // LIKE patterns are rewritten as regular expressions and sent without the column's type.
        if (binding.likePattern && !value.isNull())
            value = PostgresValues::likePatternAsRegex(value.toString());
        else if (binding.column.isText() && !binding.assigns && value.typeId() == QMetaType::QString)
            value = TextCollation::withoutTrailingBlanks(value.toString()).toString();
        const PostgresValues::Value sent
            = PostgresValues::parameterValue(value, binding.likePattern ? ColumnType{} : binding.column);
        // A NULL goes with type 0, so the server infers it, and with format -1, which run turns
        // into a null pointer in text format.
        texts.push_back(sent.null ? QByteArray() : sent.bytes);
        types.push_back(sent.null ? 0 : sent.oid);
        formats.push_back(sent.null ? -1 : (sent.binary ? 1 : 0));
    }
    QString sql = translated.sql;
    if (translated.insertsIdentity)
        sql += u" RETURNING "_s + PostgresStatements::name(translated.identityColumn);
    Result rows;
    try {
        rows = run(sql, texts, types, formats,
                   [&] { return failedStatement(context, translated.tables, statement.tokens); });
    } catch (const DatabaseError &error) {
        // The stored table went with a unit of work of another connection
        // that was rolled back: the table named is missing.
        if (!numbered)
            throw;
        const NumberedTables::NumberedName name = NumberedTables::parse(translated.numberedTables.first());
        const QString rowsTable = NumberedTables::rowsTable(name.stem);
        // Only the message for the missing stored table is turned into the numbered table's own
        // missing-table message; any other error is rethrown unchanged.
        if (error.message().compare(NumberedTables::missingTableMessage(rowsTable), Qt::CaseInsensitive) != 0)
            throw;
        // Forgotten so that later statements read the stored table afresh rather than trusting the
        // cached schema.
        m_pool.forgetSchema(m_target, pgDatabase(), rowsTable);
        throw DatabaseError(NumberedTables::missingTableMessage(translated.numberedTables.first()));
    }
    if (numbered && translated.verb != u"INSERT") {
        // For a SELECT, the check runs on no rows or when rowsComeFromTables is false; for UPDATE
        // or DELETE it runs when zero rows were affected. In each case an unmade table then
        // reports as missing instead of seeming empty.
        const bool none = PQresultStatus(rows.get()) == PGRES_TUPLES_OK
            ? PQntuples(rows.get()) == 0 || !NumberedTables::rowsComeFromTables(statement)
            : QByteArray(PQcmdTuples(rows.get())) == "0";
        if (none)
            checkNumberedTablesMade(translated.numberedTables);
    }
    if (translated.insertsIdentity) {
        const int count = PQntuples(rows.get());
        if (count > 0) {
            // The last returned row gives the identity kept: a multi-row insert that made 7, 8 and
            // 9 keeps 9.
            const qint64 identity = QByteArray(PQgetvalue(rows.get(), count - 1, 0)).toLongLong();
            m_identities.insert(translated.table.toCaseFolded(), identity);
            m_lastIdentity = identity;
        }
        // An insert that returns its identity adds no rows to the batch result.
        return;
    }
    if (keepRows && PQresultStatus(rows.get()) == PGRES_TUPLES_OK)
        readRows(rows.get(), result);
}

// Kept by the statement's text for the database while no remembered schema
// was forgotten.
TranslatedDml PostgresConnection::translation(const SqlStatement &statement)
{
    constexpr qsizetype keptTranslations = 500;
    const quint64 generation = m_pool.schemaGeneration();
    // Any change of the pool's schema generation drops every cached translation. Reaching 500
    // entries clears them all rather than evicting single ones.
    if (generation != m_translationsGeneration || m_translations.size() >= keptTranslations) {
        m_translations.clear();
        m_translationsGeneration = generation;
    }
    // The 0x1E separator keeps the database name from running into the statement key. The database
    // is part of the key because the same text is translated against that database's tables.
    const QString key = pgDatabase() + QChar(0x1E) + StatementKey(statement);
    if (const auto found = m_translations.constFind(key); found != m_translations.constEnd())
        return *found;
    TranslatedDml translated = TranslateDml(
        statement, [this](const QString &table) { return schemaOf(table); }, PostgresStatements::dialect());
    m_translations.insert(key, translated);
    return translated;
}

void PostgresConnection::readRows(const pg_result *rows, ResultSet &result) const
{
    const int columns = PQnfields(rows);
    const int count = PQntuples(rows);
    result.hasColumns = true;
    std::vector<unsigned> oids;
    for (int c = 0; c < columns; ++c) {
        result.columnNames.append(QString::fromUtf8(PQfname(rows, c)));
        oids.push_back(PQftype(rows, c));
        // The type modifier carries length or precision, so varchar(255) and numeric(8,3) keep
        // their sizes in the column type.
        result.columnTypes.append(PostgresValues::columnTypeOf(oids.back(), PQfmod(rows, c)));
    }
    result.rows.setColumnCount(columns, count);
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            ResultColumn &column = result.rows.column(c);
            if (PQgetisnull(rows, r, c))
                column.appendNull();
            else
                PostgresValues::appendStored(PQgetvalue(rows, r, c), PQgetlength(rows, r, c), oids[c],
                                             result.columnTypes[c], column);
        }
        result.rows.endRow();
    }
    // Frees the capacity reserved above that no row used.
    result.rows.squeeze();
}

void PostgresConnection::runTransactionStatement(const SqlStatement &statement)
{
    const QString name = TransactionNameOf(statement);
    switch (statement.kind) {
    case SqlStatement::BeginTransaction:
        // Nested BEGINs only count: after BEGIN, BEGIN, COMMIT, COMMIT, only the second COMMIT
        // reaches the server.
        if (m_transactionCount == 0) {
            // A unit of work sees one snapshot: when another workstation
            // changes its rows meanwhile, the unit fails with a clear message
            // instead of mixing both workstations' work.
            const Result begun = runPlain(session(), u"BEGIN ISOLATION LEVEL REPEATABLE READ"_s);
            if (!begun || PQresultStatus(begun.get()) != PGRES_COMMAND_OK)
                fail(m_session.get(), begun.get(),
                     [this] { return failedStatement({u"BEGIN"_s, {}, m_databaseName, {}}, {}, {}); });
            m_transactionName = name;
            m_doomed = false;
            // Saved so that a rollback can restore the identities remembered before the
            // transaction began.
            m_identitiesBeforeTransaction = m_identities;
            m_lastIdentityBeforeTransaction = m_lastIdentity;
        }
        ++m_transactionCount;
        break;
    case SqlStatement::CommitTransaction: {
        if (m_transactionCount == 0)
            throw DatabaseError(NoBeginForCommitMessage());
        // A doomed transaction cannot commit; the count stays as it is, so only a ROLLBACK ends
        // it.
        if (m_doomed)
            throw DatabaseError(DoomedTransactionMessage());
        if (--m_transactionCount > 0)
            return;
        const Result committed = runPlain(m_session.get(), u"COMMIT"_s);
        if (!committed || PQresultStatus(committed.get()) != PGRES_COMMAND_OK) {
            const PostgresFailure failure = ReadFailure(committed.get(), m_session.get());
            // The transaction is ended here too, because the server ends it when COMMIT fails.
            endTransaction(false);
            throw DatabaseError(ServerMessage(failure, failedStatement({u"COMMIT"_s, {}, m_databaseName, {}}, {}, {})));
        }
        endTransaction(true);
        break;
    }
    default:
        if (m_transactionCount == 0)
            throw DatabaseError(NoBeginForRollbackMessage());
        // A named ROLLBACK must match the name given at the outermost BEGIN; an unnamed one rolls
        // back everything at any nesting depth.
        if (!name.isEmpty() && name != m_transactionName)
            throw DatabaseError(NoTransactionNamedMessage(name));
        // The session may be gone after a lost connection, in which case only this object's own
        // state is reset.
        if (m_session)
            runPlain(m_session.get(), u"ROLLBACK"_s);
        endTransaction(false);
        break;
    }
}

void PostgresConnection::endTransaction(bool committed)
{
    if (!committed) {
        m_identities = m_identitiesBeforeTransaction;
        m_lastIdentity = m_lastIdentityBeforeTransaction;
        m_translations.clear(); // made from tables the rollback may have taken back
    }
    m_transactionCount = 0;
    m_transactionName.clear();
    m_doomed = false;
    // Each table changed inside the transaction is forgotten, whether the transaction committed or
    // rolled back.
    for (const QString &table : std::as_const(m_alteredInTransaction))
        m_pool.forgetSchema(m_target, pgDatabase(), table);
    m_alteredInTransaction.clear();
    // A broken session is dropped rather than returned to the pool.
    if (m_session && PQstatus(m_session.get()) != CONNECTION_OK)
        m_session.reset();
}

PostgresConnection::Result PostgresConnection::runPlain(pg_conn *connection, const QString &sql)
{
    return Result(PostgresWait::exec(connection, sql.toUtf8()));
}

FailedStatement PostgresConnection::failedStatement(const StatementContext &context, const QStringList &tables,
                                                    const SqlTokens &tokens)
{
    FailedStatement failed;
    failed.context = context;
    failed.tables = tables;
    failed.tokens = tokens;
    // Both callbacks capture this and read the catalogue only when a message is built.
    failed.indexComment = [this](const QString &index) { return indexComment(index); };
    failed.schema = [this](const QString &table) { return schemaOf(table); };
    return failed;
}

void PostgresConnection::fail(pg_conn *connection, const pg_result *result, const DescribeFailure &describe)
{
    const PostgresFailure failure = ReadFailure(result, connection);
    if (failure.connectionLost) {
        // A lost connection inside a transaction marks it doomed, so COMMIT is refused. Outside
        // one, the session is dropped so that the next statement takes a new one.
        if (m_transactionCount > 0)
            m_doomed = true;
        else
            m_session.reset();
    }
    throw DatabaseError(ServerMessage(failure, describe()));
}

namespace {

// A statement that only reads: running it again changes nothing.
bool isRead(const QString &sql)
{
    // Only text that begins with "SELECT " counts, so a WITH query is treated as not repeatable.
    return QStringView(sql).trimmed().startsWith(u"SELECT ", Qt::CaseInsensitive);
}

bool succeeded(const pg_result *result)
{
    // A null result, such as when memory runs out or the connection is lost, counts as failed.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

PostgresConnection::Result PostgresConnection::run(const QString &sql, const std::vector<QByteArray> &values,
                                                   const std::vector<unsigned> &types, const std::vector<int> &formats,
                                                   const DescribeFailure &describe)
{
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    std::vector<int> sentFormats;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A null goes as a null pointer with text format, which libpq reads as NULL.
        pointers.push_back(formats[i] < 0 ? nullptr : values[i].constData());
        lengths.push_back(int(values[i].size()));
        sentFormats.push_back(formats[i] < 0 ? 0 : formats[i]);
    }
    const QByteArray text = sql.toUtf8();
    // The key is the text plus the parameter types, so the same text with different types is
    // prepared separately; values from runWithTexts add ",0" for each parameter.
    QByteArray key = text;
    for (const unsigned type : types)
        key += ',' + QByteArray::number(type);
    return runAlone(
        [&](pg_conn *connection) {
            return runPrepared(connection, text, key, types, [&](const QByteArray &name) {
                return PostgresWait::execPrepared(connection, name.constData(), int(values.size()),
                                                  pointers.data(), lengths.data(), sentFormats.data());
            });
        },
        describe, isRead(sql));
}

// Runs a statement prepared on the connection under a name, preparing it the
// first time its text and parameter types come. A statement whose result
// columns changed since (a table made again) is prepared anew.
pg_result *PostgresConnection::runPrepared(pg_conn *connection, const QByteArray &text, const QByteArray &key,
                                           const std::vector<unsigned> &types,
                                           const std::function<pg_result *(const QByteArray &name)> &execute)
{
    for (int attempt = 0;; ++attempt) {
        QByteArray name = PostgresPreparedNames::find(connection, key);
        if (name.isEmpty()) {
            bool full = false;
            name = PostgresPreparedNames::add(connection, key, full);
            // When the name list reports full, every prepared statement on the connection is
            // removed before this one is prepared.
            if (full)
                runPlain(connection, u"DEALLOCATE ALL"_s);
            Result prepared(PostgresWait::prepare(connection, name.constData(), text.constData(),
                                                  int(types.size()), types.data()));
            if (!succeeded(prepared.get())) {
                PostgresPreparedNames::forget(connection, key);
                // A failed prepare is returned as the statement's result for the caller to report;
                // release hands ownership to the caller.
                return prepared.release(); // the statement's own error
            }
        }
        pg_result *result = execute(name);
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const bool planChanged = state && QByteArrayView(state) == "0A000"
            && QByteArrayView(PQresultErrorMessage(result)).contains("cached plan must not change result type");
        // Only the server's cached-plan error leads to a second try, and only one second try is
        // made.
        if (!planChanged || attempt > 0)
            return result;
        PQclear(result);
        PostgresPreparedNames::forget(connection, key);
        if (m_transactionCount > 0)
            runPlain(connection, u"ROLLBACK TO SAVEPOINT kv_statement"_s);
        // The stale prepared statement is removed from the server so that the next turn prepares
        // it anew under a new name.
        runPlain(connection, u"DEALLOCATE "_s + QString::fromLatin1(name));
    }
}

PostgresConnection::Result PostgresConnection::runScript(const QString &sql, const DescribeFailure &describe)
{
    const QByteArray text = sql.toUtf8();
    // Plain exec accepts several statements in one text, which createNumberedStorage relies on;
    // such scripts are never prepared or repeated.
    return runAlone([&](pg_conn *connection) { return PostgresWait::exec(connection, text); }, describe);
}

// In a transaction a failing statement undoes only itself, as in SQL Server
// (PostgreSQL would end the whole transaction).
PostgresConnection::Result PostgresConnection::runAlone(const std::function<pg_result *(pg_conn *)> &send,
                                                        const DescribeFailure &describe, bool repeatable)
{
    pg_conn *connection = session();
    const bool scoped = m_transactionCount > 0;
    // In a transaction, this savepoint is what lets a failing statement undo only itself.
    if (scoped)
        runPlain(connection, u"SAVEPOINT kv_statement"_s);
    Result result(send(connection));
    // The server went away under the pooled connection (a restart): a read
    // outside a unit of work runs once more on a new connection. A server
    // that does not answer is not asked twice.
    if (!succeeded(result.get()) && repeatable && !scoped) {
        const PostgresFailure failure = ReadFailure(result.get(), connection);
        if (failure.connectionLost && !failure.timedOut) {
            m_session.reset();
            connection = session();
            result = Result(send(connection));
        }
    }
    if (succeeded(result.get())) {
        if (scoped)
            runPlain(connection, u"RELEASE SAVEPOINT kv_statement"_s);
        return result;
    }
    // On a broken connection the savepoint commands cannot run; fail then marks the transaction as
    // doomed.
    if (scoped && PQstatus(connection) == CONNECTION_OK) {
        runPlain(connection, u"ROLLBACK TO SAVEPOINT kv_statement"_s);
        runPlain(connection, u"RELEASE SAVEPOINT kv_statement"_s);
    }
    // fail always throws, so no value is returned on this path.
    fail(connection, result.get(), describe);
}

TableSchema PostgresConnection::schemaOf(const QString &table)
{
    const NumberedTables::NumberedName numbered = NumberedTables::parse(table);
    // A numbered name with no real table reads as the stored table with its hidden columns
    // removed, renamed to the asked name and carrying its number, so OrderDetails42 carries 42.
    if (numbered.isNumbered() && !isRealNumberedTable(table)) {
        const QString rows = NumberedTables::rowsTable(numbered.stem);
        TableSchema schema = realSchemaOf(rows);
        if (schema.exists()) {
            schema.name = table;
            schema.columns = NumberedTables::visibleColumns(schema.columns);
            schema.rowsTable = rows;
            schema.number = numbered.number;
            return schema;
        }
    }
    // A real table, or a numbered name whose stored table does not exist, is read as itself.
    return realSchemaOf(table);
}

// A unit of work reads the catalogue as it was when the unit began; a stored
// table of numbered tables that another workstation made since is found by
// reading no rows of it (its columns without their declared names and NOT
// NULL, not remembered).
TableSchema PostgresConnection::storedTableMadeMeanwhile(const QString &table)
{
    TableSchema schema;
    // Outside a transaction the catalogue read already sees every committed table, so there is
    // nothing to find.
    if (m_transactionCount == 0)
        return schema;
    try {
        const Result rows = runWithTexts(u"SELECT * FROM "_s + PostgresStatements::name(table) + u" LIMIT 0"_s, {},
                                         [&] { return failedStatement({u"SELECT"_s, table, m_databaseName, {}}, {table}, {}); });
        schema.name = table;
        schema.namesOnly = true;
        for (int c = 0; c < PQnfields(rows.get()); ++c) {
            TableColumn column;
            column.name = QString::fromUtf8(PQfname(rows.get(), c));
            column.type = PostgresValues::columnTypeOf(PQftype(rows.get(), c), PQfmod(rows.get(), c));
            schema.columns.append(column);
        }
    } catch (const DatabaseError &) {
    }
    return schema;
}

bool PostgresConnection::isRealNumberedTable(const QString &table)
{
    const QString database = pgDatabase();
    std::optional<QSet<QString>> tables = m_pool.realNumberedTables(m_target, database);
    if (!tables) {
        QStringList patterns;
        for (const QString &stem : NumberedTables::stems())
            patterns.append(stem.toLower());
        const QByteArray query = "SELECT relname FROM pg_class WHERE relkind = 'r' "
                                 "AND relnamespace = to_regnamespace(current_schema()) AND relname ~ $1";
        // For stems a and b the pattern is ^(a|b)[0-9]+$, which matches a42 but not a42x.
        const QByteArray pattern = (u"^("_s + patterns.join(u'|') + u")[0-9]+$"_s).toUtf8();
        const char *values[] = {pattern.constData()};
        const Result rows(PostgresWait::execParams(session(), query.constData(), 1, nullptr, values, nullptr, nullptr));
        if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
            fail(m_session.get(), rows.get(), [&] { return failedStatement({u"SELECT"_s, table, m_databaseName, {}}, {table}, {}); });
        tables.emplace();
        for (int r = 0; r < PQntuples(rows.get()); ++r)
            tables->insert(QString::fromUtf8(PQgetvalue(rows.get(), r, 0)));
        // Kept in the pool until a create, drop or move forgets it.
        m_pool.setRealNumberedTables(m_target, database, *tables);
    }
    return tables->contains(table.toLower());
}

PostgresConnection::Result PostgresConnection::runWithTexts(const QString &sql, const QStringList &values,
                                                            const DescribeFailure &describe)
{
    std::vector<QByteArray> texts;
    std::vector<unsigned> types;
    std::vector<int> formats;
    for (const QString &value : values) {
        texts.push_back(value.toUtf8());
        // Type 0 lets the server infer each parameter's type from the statement.
        types.push_back(0);
        formats.push_back(0);
    }
    return run(sql, texts, types, formats, describe);
}

bool PostgresConnection::isNumberedTableMade(const QString &table)
{
    const TableSchema schema = schemaOf(table);
    // A real table, or a name of no numbered kind, is never "made" in the registry sense.
    if (!schema.isNumbered())
        return false;
    const NumberedTables::NumberedName numbered = NumberedTables::parse(table);
    const Result rows = runWithTexts(
        u"SELECT 1 FROM "_s + PostgresStatements::name(NumberedTables::registryTable(numbered.stem)) + u" WHERE "_s
            + PostgresStatements::name(NumberedTables::RegistryNumberColumn) + u" = $1"_s,
        {QString::number(numbered.number)},
        [&] { return failedStatement({u"SELECT"_s, table, m_databaseName, {}}, {table}, {}); });
    return PQntuples(rows.get()) > 0;
}

void PostgresConnection::checkNumberedTablesMade(const QStringList &tables)
{
    for (const QString &table : tables) {
        if (!isNumberedTableMade(table))
            throw DatabaseError(NumberedTables::missingTableMessage(table));
    }
}

bool PostgresConnection::createNumberedTable(const TableDefinition &table, const SqlStatement &statement)
{
    const NumberedTables::NumberedName numbered = NumberedTables::parse(table.tableName);
    // Falls back to a real table for a name that is not numbered, a definition with more than
    // plain columns, or a name that already exists as a real table.
    if (!numbered.isNumbered() || !NumberedTables::isPlainDefinition(table) || isRealNumberedTable(table.tableName))
        return false;
    const auto describe = [&] {
        return failedStatement({u"CREATE"_s, table.tableName, m_databaseName, {}}, {table.tableName}, statement.tokens);
    };
    const QString rows = NumberedTables::rowsTable(numbered.stem);
    TableSchema stored = realSchemaOf(rows);
    if (!stored.exists()) {
        try {
            createNumberedStorage(numbered.stem, table.columns, describe);
        } catch (const DatabaseError &) {
            // Another workstation made it first, from the same definition.
            m_pool.forgetSchema(m_target, pgDatabase(), rows);
            if (!realSchemaOf(rows).exists())
                throw;
        }
    }
    // A stored table that another workstation made since this unit began
    // shows only its columns' names here; it was made by the program from
    // the same definition.
    const auto fits = stored.namesOnly ? NumberedTables::sameColumnNames : NumberedTables::sameColumns;
    // A definition that differs from the stored columns is made as a real table instead.
    if (stored.exists() && !fits(NumberedTables::columnsOf(table), NumberedTables::visibleColumns(stored.columns)))
        return false;
    // A number already in the registry is reported with SQL Server's wording for an existing
    // object.
    if (isNumberedTableMade(table.tableName))
        throw DatabaseError(u"There is already an object named '"_s + table.tableName + u"' in the database."_s);
    runWithTexts(u"INSERT INTO "_s + PostgresStatements::name(NumberedTables::registryTable(numbered.stem)) + u" ("_s
                     + PostgresStatements::name(NumberedTables::RegistryNumberColumn) + u") VALUES ($1)"_s,
                 {QString::number(numbered.number)}, describe);
    return true;
}

void PostgresConnection::createNumberedStorage(const QString &stem, const QList<ColumnDefinition> &columns,
                                               const DescribeFailure &describe)
{
    const auto column = [](const QString &name, bool identity) {
        ColumnDefinition definition;
        definition.name = name;
        definition.type = ColumnType::fromDeclared(u"INT"_s);
        definition.notNull = true;
        definition.identity = identity;
        return definition;
    };
    TableDefinition rows;
    rows.tableName = NumberedTables::rowsTable(stem);
    // Rows get an identity line key, then the table number, then the model's columns.
    rows.columns = {column(NumberedTables::LineColumn, true), column(NumberedTables::NumberColumn, false)};
    rows.columns += columns;
    rows.primaryKey = {NumberedTables::LineColumn};
    TableDefinition registry;
    registry.tableName = NumberedTables::registryTable(stem);
    ColumnDefinition identity = column(NumberedTables::RegistryIdentityColumn, false);
    identity.hasDefault = true;
    identity.defaultValue = qint64(0);
    // The registry holds each made number as its key, plus an identity column whose default is 0.
    registry.columns = {column(NumberedTables::RegistryNumberColumn, false), identity};
    registry.primaryKey = {NumberedTables::RegistryNumberColumn};
    // Indexed by number and line, so reading one numbered table finds its rows in line order.
    const QString index = PostgresStatements::name(rows.tableName + u"_by_number"_s);
    // The advisory lock comes first in the same script, so two workstations making the storage at
    // once take turns, and the second fails on the existing table.
    runScript(NumberedStorageLock + u";\n"_s + PostgresStatements::createTable(rows) + u";\n"_s
                  + PostgresStatements::createTable(registry)
                  + u";\nCREATE INDEX "_s + index + u" ON "_s + PostgresStatements::name(rows.tableName) + u" ("_s
                  + PostgresStatements::name(NumberedTables::NumberColumn) + u", "_s
                  + PostgresStatements::name(NumberedTables::LineColumn) + u')',
              describe);
    m_pool.forgetSchema(m_target, pgDatabase(), rows.tableName);
    m_pool.forgetSchema(m_target, pgDatabase(), registry.tableName);
    // Inside a transaction both tables are forgotten again at its end, since a rollback removes
    // them.
    if (m_transactionCount > 0)
        m_alteredInTransaction += QStringList{rows.tableName, registry.tableName};
}

TableSchema PostgresConnection::realSchemaOf(const QString &table)
{
    const QString key = table.toLower();
    const QString database = pgDatabase();
    if (const std::optional<TableSchema> cached = m_pool.cachedSchema(m_target, database, key))
        return *cached;
    // Result columns in order: name, type oid, type modifier, NOT NULL, identity, column comment,
    // table comment, and whether the type is kv_tinyint.
    static const QByteArray query
        = "SELECT a.attname, a.atttypid, a.atttypmod, a.attnotnull, a.attidentity <> '', "
          "col_description(a.attrelid, a.attnum), obj_description(a.attrelid, 'pg_class'), "
          "a.atttypid = to_regtype('kv_tinyint') "
          "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
          "ORDER BY a.attnum";
    const QByteArray name = PostgresStatements::name(table).toUtf8();
    const char *values[] = {name.constData()};
    const Result rows(PostgresWait::execParams(session(), query.constData(), 1, nullptr, values, nullptr, nullptr));
    TableSchema schema;
    // A server that did not answer is no missing table.
    if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK) {
        if (!m_session || PQstatus(m_session.get()) != CONNECTION_OK)
            fail(m_session.get(), rows.get(),
                 [&] { return failedStatement({u"SELECT"_s, table, m_databaseName, {}}, {table}, {}); });
    }
    if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK || PQntuples(rows.get()) == 0)
        return key.startsWith(u"kv_rows_"_s) ? storedTableMadeMeanwhile(table) : schema;
    // The table's comment, when set, holds the name to show; otherwise the name asked is used.
    schema.name = QString::fromUtf8(PQgetvalue(rows.get(), 0, 6));
    if (schema.name.isEmpty())
        schema.name = table;
    for (int r = 0; r < PQntuples(rows.get()); ++r) {
        TableColumn column;
        const QString declared = QString::fromUtf8(PQgetvalue(rows.get(), r, 5));
        // A column comment likewise holds the declared name, which the catalogue would otherwise
        // give in lower case.
        column.name = declared.isEmpty() ? QString::fromUtf8(PQgetvalue(rows.get(), r, 0)) : declared;
        column.type = PostgresValues::columnTypeOf(QByteArray(PQgetvalue(rows.get(), r, 1)).toUInt(),
                                                   QByteArray(PQgetvalue(rows.get(), r, 2)).toInt());
        column.notNull = PQgetvalue(rows.get(), r, 3)[0] == 't';
        if (PQgetvalue(rows.get(), r, 7)[0] == 't')
            column.type = ColumnType::fromTypeName(u"TINYINT"_s, {});
        column.type.identity = PQgetvalue(rows.get(), r, 4)[0] == 't';
        schema.columns.append(column);
    }
    // Cached only when the table was found.
    m_pool.cacheSchema(m_target, database, key, schema);
    return schema;
}

QString PostgresConnection::indexComment(const QString &index)
{
    static const QByteArray query = "SELECT obj_description(to_regclass($1), 'pg_class')";
    // Quoted with inner quotes doubled, so to_regclass keeps the index name's case as it is.
    const QByteArray name = (u'"' + QString(index).replace(u'"', u"\"\""_s) + u'"').toUtf8();
    const char *values[] = {name.constData()};
    const Result rows(PostgresWait::execParams(session(), query.constData(), 1, nullptr, values, nullptr, nullptr));
    // When the comment cannot be read, no comment is returned instead of an error.
    if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK || PQntuples(rows.get()) == 0)
        return {};
    return QString::fromUtf8(PQgetvalue(rows.get(), 0, 0));
}

namespace {

// A unit of work of PostgreSQL locks each table it drops until it ends, and
// a server with the default settings has room for about 6,400 such locks in
// all: the tables move in units of this many, each all or nothing.
constexpr int TablesMovedPerUnit = 2000;

} // namespace

void PostgresConnection::runMoveNumberedTables(const SqlStatement &statement)
{
    Binding model;
    model.parameterName = NumberedTables::moveProcedureParameter(statement);
    // The model arrives as CREATE TABLE text in the batch's value for the procedure's parameter.
    moveNumberedTablesTogether(NumberedTables::moveModel(m_batchValues->value(model).toString()));
}

qint64 PostgresConnection::moveNumberedTablesTogether(const TableDefinition &definition)
{
    // The maintenance database has no numbered tables to move.
    if (!inUserDatabase())
        return 0;
    // The procedure commits its own units, so it cannot run inside a transaction that is already
    // open.
    if (m_transactionCount > 0)
        throw DatabaseError(u"The procedure "_s + NumberedTables::MoveProcedure + u" runs outside a transaction only."_s);
    qint64 total = 0;
    for (;;) {
        // A plain BEGIN at the server's default isolation, unlike the repeatable read used by the
        // program's own transactions.
        const Result begun = runPlain(session(), u"BEGIN"_s);
        if (!begun || PQresultStatus(begun.get()) != PGRES_COMMAND_OK)
            fail(m_session.get(), begun.get(),
                 [this] { return failedStatement({u"BEGIN"_s, {}, m_databaseName, {}}, {}, {}); });
        // Inside the unit every statement runs as it would in a transaction.
        m_transactionCount = 1;
        qint64 moved = 0;
        try {
            // Two workstations opening the database at once move the tables once.
            runWithTexts(NumberedStorageLock, {}, [this] {
                return failedStatement({u"SELECT"_s, {}, m_databaseName, {}}, {}, {});
            });
            moved = moveRealNumberedTables(definition);
        } catch (const DatabaseError &) {
            // Zeroed before the rollback so that releaseSessionUnlessInTransaction can give the
            // session back.
            m_transactionCount = 0;
            if (m_session)
                runPlain(m_session.get(), u"ROLLBACK"_s);
            m_pool.closeIdle(m_target, pgDatabase());
            releaseSessionUnlessInTransaction();
            throw;
        }
        m_transactionCount = 0;
        const Result committed = runPlain(m_session.get(), u"COMMIT"_s);
        const bool ok = committed && PQresultStatus(committed.get()) == PGRES_COMMAND_OK;
        // The list of real numbered tables changes when a unit commits, and may be stale when it
        // fails, so the pool's copy is forgotten either way.
        m_pool.forgetRealNumberedTables(m_target, pgDatabase());
        if (!ok) {
            const PostgresFailure failure = ReadFailure(committed.get(), m_session.get());
            m_session.reset();
            m_pool.closeIdle(m_target, pgDatabase());
            throw DatabaseError(
                ServerMessage(failure, failedStatement({u"COMMIT"_s, {}, m_databaseName, {}}, {}, {})));
        }
        total += moved;
        // A unit that moved fewer than 2000 tables was the last. 4500 tables move as 2000, 2000
        // and 500; exactly 4000 needs a third unit that moves none.
        if (moved < TablesMovedPerUnit)
            break;
    }
    releaseSessionUnlessInTransaction();
    return total;
}

qint64 PostgresConnection::moveRealNumberedTables(const TableDefinition &model)
{
    const NumberedTables::NumberedName modelName = NumberedTables::parse(model.tableName);
    if (!modelName.isNumbered() || !NumberedTables::isPlainDefinition(model))
        throw DatabaseError(u"The table '"_s + model.tableName + u"' is no table kept with others of its kind."_s);
    const QString stem = modelName.stem;
    const QString rows = NumberedTables::rowsTable(stem);
    const auto describe = [&] { return failedStatement({u"INSERT"_s, rows, m_databaseName, {}}, {}, {}); };
    // Caches are dropped so that the lists and columns below are read as they are now, inside this
    // unit.
    m_pool.forgetRealNumberedTables(m_target, pgDatabase());
    m_pool.forgetSchema(m_target, pgDatabase(), rows);
    const TableSchema stored = realSchemaOf(rows);
    // Made with the first table that moves: a database without such tables
    // keeps the tables it has.
    bool storageMade = stored.exists();
    const QList<TableColumn> storedColumns
        = storageMade ? NumberedTables::visibleColumns(stored.columns) : NumberedTables::columnsOf(model);
    const QString registry = PostgresStatements::name(NumberedTables::registryTable(stem));
    const QString numberColumn = PostgresStatements::name(NumberedTables::RegistryNumberColumn);
    // Tables without indexes (a key or UNIQUE would have one) and not moved yet.
    const Result list = runWithTexts(
        u"SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' "
        "AND c.relnamespace = to_regnamespace(current_schema()) AND c.relname ~ $1 "
        "AND NOT EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid) ORDER BY c.relname"_s,
        {u"^"_s + stem.toLower() + u"(0|[1-9][0-9]{0,8})$"_s}, describe);
    qint64 moved = 0;
    // At most TablesMovedPerUnit tables are moved per call; the caller commits and calls again.
    for (int r = 0; r < PQntuples(list.get()) && moved < TablesMovedPerUnit; ++r) {
        const QString table = QString::fromUtf8(PQgetvalue(list.get(), r, 0));
        const NumberedTables::NumberedName name = NumberedTables::parse(table);
        const TableSchema schema = realSchemaOf(table);
        bool plain = name.isNumbered() && schema.exists();
        for (const TableColumn &column : schema.columns)
            plain = plain && !column.type.identity && !NumberedTables::isHiddenColumn(column.name);
        if (!plain || !NumberedTables::sameColumns(schema.columns, storedColumns))
            continue;
        if (!storageMade) {
            // The stored table is made only when a first matching table is found.
            createNumberedStorage(stem, model.columns, describe);
            storageMade = true;
        }
        const QString number = QString::number(name.number);
        // A number already in the registry was made there, so its real table is left alone.
        if (PQntuples(runWithTexts(u"SELECT 1 FROM "_s + registry + u" WHERE "_s + numberColumn + u" = $1"_s, {number},
                                   describe)
                          .get())
            > 0)
            continue;
        QStringList names;
        for (const TableColumn &column : schema.columns)
            names.append(PostgresStatements::name(column.name));
        const QString real = PostgresStatements::name(table);
        const qint64 before
            = QByteArray(PQgetvalue(runWithTexts(u"SELECT count(*) FROM "_s + real, {}, describe).get(), 0, 0))
                  .toLongLong();
        const Result copied = runWithTexts(u"INSERT INTO "_s + PostgresStatements::name(rows) + u" ("_s
                                               + PostgresStatements::name(NumberedTables::NumberColumn) + u", "_s
                                               + names.join(u", "_s) + u") SELECT $1::integer, "_s
                                               + names.join(u", "_s) + u" FROM "_s + real + u" ORDER BY ctid"_s,
                                           {number}, describe);
        const qint64 count = QByteArray(PQcmdTuples(copied.get())).toLongLong();
        // A copied count that differs from the counted rows throws, and the caller then rolls back
        // the whole unit.
        if (count != before)
            throw DatabaseError(u"The rows of the table '"_s + table + u"' could not all be moved: "_s
                                + QString::number(before) + u" rows, "_s + QString::number(count) + u" moved."_s);
        runWithTexts(u"INSERT INTO "_s + registry + u" ("_s + numberColumn + u") VALUES ($1)"_s, {number}, describe);
        // Registered before being dropped, so from here on the name reads from the stored table.
        runWithTexts(u"DROP TABLE "_s + real, {}, describe);
        m_pool.forgetSchema(m_target, pgDatabase(), table);
        ++moved;
    }
    return moved;
}

namespace {

// The column of the table's schema that is its identity, or none.
const TableColumn *identityOf(const TableSchema &schema)
{
    for (const TableColumn &column : schema.columns) {
        if (column.type.identity)
            return &column;
    }
    return nullptr;
}

} // namespace

qint64 PostgresConnection::identityLastValue(const QString &table)
{
    const TableSchema schema = realSchemaOf(table);
    const TableColumn *identity = identityOf(schema);
    // -1 means the table has no identity column, so there is no sequence to read.
    if (!identity)
        return -1;
    const auto describe = [&] { return failedStatement({u"SELECT"_s, table, m_databaseName, {}}, {table}, {}); };
    const Result sequence = runWithTexts(u"SELECT pg_get_serial_sequence($1, $2)"_s,
                                         {PostgresStatements::name(table), identity->name.toLower()}, describe);
    const QString name = QString::fromUtf8(PQgetvalue(sequence.get(), 0, 0));
    // is_called is false until the sequence has given a value, so a fresh sequence reads as 0.
    const Result value = runWithTexts(u"SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM "_s + name, {},
                                      describe);
    return QByteArray(PQgetvalue(value.get(), 0, 0)).toLongLong();
}

void PostgresConnection::setIdentityLastValue(const QString &table, qint64 lastValue)
{
    const TableColumn *identity = identityOf(realSchemaOf(table));
    // Zero or negative values are ignored, so a sequence is never set before its start.
    if (!identity || lastValue <= 0)
        return;
    // The third argument true makes the next value lastValue + 1: setting 10 makes the next insert
    // get 11.
    runWithTexts(u"SELECT setval(pg_get_serial_sequence($1, $2), $3::bigint, true)"_s,
                 {PostgresStatements::name(table), identity->name.toLower(), QString::number(lastValue)},
                 [&] { return failedStatement({u"UPDATE"_s, table, m_databaseName, {}}, {table}, {}); });
}

void PostgresConnection::insertStoredRows(const QString &table, const QStringList &columns,
                                          const QList<QList<QVariant>> &rows)
{
    const TableSchema schema = realSchemaOf(table);
    if (!schema.exists())
        throw DatabaseError(NumberedTables::missingTableMessage(table));
    QList<ColumnType> types;
    QStringList names;
    QStringList placeholders;
    for (const QString &column : columns) {
        const TableColumn *found = schema.column(column);
        if (!found)
            throw DatabaseError(u"Invalid column name '"_s + column + u"'."_s);
        types.append(found->type);
        names.append(PostgresStatements::name(column));
        // Placeholders are numbered in column order, $1 to $n.
        placeholders.append(u'$' + QString::number(placeholders.size() + 1));
    }
    const QString sql = u"INSERT INTO "_s + PostgresStatements::name(table) + u" ("_s + names.join(u", "_s)
        + u") OVERRIDING SYSTEM VALUE VALUES ("_s + placeholders.join(u", "_s) + u')';
    const auto describe = [&] { return failedStatement({u"INSERT"_s, table, m_databaseName, {}}, {table}, {}); };
    for (const QList<QVariant> &row : rows) {
        std::vector<QByteArray> texts;
        std::vector<unsigned> oids;
        std::vector<int> formats;
        for (int c = 0; c < int(columns.size()); ++c) {
            // A row shorter than columns yields a default QVariant for its missing values.
            const PostgresValues::Value sent = PostgresValues::parameterValue(row.value(c), types[c]);
            texts.push_back(sent.null ? QByteArray() : sent.bytes);
            oids.push_back(sent.null ? 0 : sent.oid);
            formats.push_back(sent.null ? -1 : (sent.binary ? 1 : 0));
        }
        // Each row is its own statement; all rows share one text and so one prepared statement,
        // unless their null values change the parameter types.
        run(sql, texts, oids, formats, describe);
    }
}
