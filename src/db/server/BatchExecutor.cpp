/*
 * Runs a parsed batch of T-SQL against the connection's SQLite database one statement at a time.
 * It keeps rows only for the first result that has columns. For each statement, run takes a write
 * turn on the database file when the statement writes outside a transaction, then calls
 * runStatement. Any DatabaseError marks the connection's transaction as failed and is then
 * rethrown. The run methods each handle one kind of statement. DDL runs inside a StatementScope
 * whose keep() is reached only after every step succeeds. DML is translated and prepared through
 * the database's StatementCache, bound, and stepped by runDmlOnce, which runDml repeats when
 * SQLite reports a change of schema.
 */
#include "BatchExecutor.h"

#include "CreateTableTranslator.h"
#include "DatabaseFiles.h"
#include "EmbeddedServer.h"
#include "ServerErrors.h"
#include "ServerInstances.h"
#include "SqliteNumberedTables.h"
#include "SqliteDatabase.h"
#include "StatementCache.h"
#include "StatementScope.h"
#include "TableRebuild.h"
#include "TableSchema.h"
#include "WriteTurns.h"
#include "db/DatabaseError.h"

#include <QSet>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sqlite3.h>

#include <string>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace {

// The result is in megabytes. GB multiplies by 1024 and TB by 1024·1024. KB divides by 1024 but
// never gives less than 1. Any other word, or no unit, counts as MB. For example, 5 GB gives 5120,
// 512 KB gives 1, and 2048 KB gives 2. A value that is not a number, is negative, or is above 2^40
// divided by the factor is a syntax error at the number.
qint64 sizeInMB(const SqlToken &number, const QString &unit)
{
    bool ok = false;
    const qint64 value = number.text.toLongLong(&ok);
    const QString u = unit.toUpper();
    const qint64 factor = u == u"GB" ? 1024 : (u == u"TB" ? 1024 * 1024 : 1);
    if (!ok || value < 0 || value > (qint64(1) << 40) / factor)
        ThrowSyntaxError(number);
    if (u == u"KB")
        return qMax<qint64>(1, value / 1024);
    return value * factor;
}

// ON [PRIMARY] ( NAME = n, FILENAME = f, SIZE = s [MB], ... ) [, (...)] [LOG ON (...)]
DatabaseFileSpecification readFileSpecification(const SqlTokens &tokens, qsizetype i)
{
    DatabaseFileSpecification fileSpec;
    // Nothing after the name means the default specification.
    if (i >= tokens.size())
        return fileSpec;
    if (!tokens[i].isWord(u"ON"))
        ThrowSyntaxError(tokens[i]);
    ++i;
    if (i < tokens.size() && tokens[i].isWord(u"PRIMARY"))
        ++i;
    if (i >= tokens.size() || !tokens[i].isSymbol(u"("))
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    // Reading stops at the first ")". Tokens after it are not read here.
    for (++i; i < tokens.size() && !tokens[i].isSymbol(u")");) {
        if (tokens[i].isSymbol(u",")) {
            ++i;
            continue;
        }
        // Each entry is a word, "=", and a value. Its key is upper-cased, so "size" and "SIZE" are
        // the same.
        if (tokens[i].kind != SqlToken::Word || i + 2 >= tokens.size() || !tokens[i + 1].isSymbol(u"="))
            ThrowSyntaxError(tokens[i]);
        const QString key = tokens[i].text.toUpper();
        const SqlToken &value = tokens[i + 2];
        i += 3;
        QString unit;
        // A word that follows the value is taken as its unit, as in SIZE = 10 MB.
        if (i < tokens.size() && tokens[i].kind == SqlToken::Word)
            unit = tokens[i++].text;
        if (key == u"NAME")
            fileSpec.logicalName = value.text;
        else if (key == u"FILENAME")
            fileSpec.fileName = value.text;
        else if (key == u"SIZE")
            fileSpec.sizeMB = sizeInMB(value, unit);
        else if (key != u"MAXSIZE" && key != u"FILEGROWTH")
            ThrowSyntaxError(tokens[i - 3]);
    }
    return fileSpec;
}

// The result's columns: their names and declared types.
// The type of a column declared so; a handful of declarations come again
// in every result.
ColumnType declaredColumnType(const char *declared)
{
    // A result column that is an expression has no declared type, so it gets the default
    // ColumnType.
    if (!declared)
        return {};
    // Each thread has its own cache, so no lock is needed. It is keyed by the declared text and
    // never emptied.
    thread_local std::unordered_map<std::string, ColumnType> known;
    auto found = known.find(declared);
    if (found == known.end())
        found = known.emplace(declared, ColumnType::fromDeclared(QString::fromUtf8(declared))).first;
    return found->second;
}

void startResult(sqlite3_stmt *statement, int columnCount, ResultSet &result)
{
    // Setting hasColumns means later statements of the batch no longer keep their rows (see
    // keepRows in runDmlOnce).
    result.hasColumns = true;
    result.columnNames.reserve(columnCount);
    result.columnTypes.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        result.columnNames.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
        result.columnTypes.append(declaredColumnType(sqlite3_column_decltype(statement, c)));
    }
    result.rows.setColumnCount(columnCount);
    // Most results are a few rows: room for them at once.
    constexpr qsizetype firstRows = 8;
    for (int c = 0; c < columnCount; ++c)
        result.rows.column(c).reserve(firstRows);
}

// Appends the value of the current row's column in its stored form.
void appendColumnValue(sqlite3_stmt *statement, int c, ResultColumn &column)
{
    // The stored form follows SQLite's storage class for this row. A value is appended for every
    // column, so every column keeps the same length. NULL and anything else not handled become a
    // null.
    switch (sqlite3_column_type(statement, c)) {
    case SQLITE_INTEGER:
        column.appendInteger(sqlite3_column_int64(statement, c));
        break;
    case SQLITE_FLOAT:
        column.appendFloat(sqlite3_column_double(statement, c));
        break;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
        column.appendStoredText(text, sqlite3_column_bytes(statement, c));
        break;
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, c));
        column.appendBytes(data, sqlite3_column_bytes(statement, c));
        break;
    }
    default:
        column.appendNull();
        break;
    }
}

} // namespace

BatchExecutor::BatchExecutor(EmbeddedServer &server, ServerConnection &connection, const Parameters &parameters)
    : m_server(server), m_connection(connection), m_values(parameters)
{
}

bool BatchExecutor::isSystemDatabase(const QString &name)
{
    return IsSystemDatabase(name);
}

namespace {

bool writesTables(const SqlStatement &statement)
{
    switch (statement.kind) {
    case SqlStatement::Insert:
    case SqlStatement::Update:
    case SqlStatement::Delete:
    case SqlStatement::CreateTable:
    case SqlStatement::DropTable:
    case SqlStatement::AlterTable:
    case SqlStatement::Unsupported: // the server's procedure
        return true;
    default:
        return false;
    }
}

} // namespace

ResultSet BatchExecutor::run(const QString &batch)
{
    // The named parameters are checked for all statements before the first one runs.
    const QList<SqlStatement> statements = m_connection.m_parsedBatches.parsed(batch);
    m_values.checkAreNamed(statements);
    for (const SqlStatement &statement : statements) {
        try {
            // A write outside a transaction waits for its copy's turn, as
            // a transaction does for its first statement in the file.
            std::optional<WriteTurn> turn;
            // A turn is needed only when all three hold: the statement writes, no transaction is
            // open, and a database file is in use. System databases have no file. The turn ends
            // with the try block, after the statement finishes or throws.
            if (writesTables(statement) && !m_connection.m_transaction.isOpen()
                && !m_connection.m_databaseFile.isEmpty())
                turn.emplace(m_connection.m_databaseFile);
            runStatement(statement, m_connection.m_transaction.isDoomed());
        } catch (const DatabaseError &) {
            // The failure is recorded on the transaction before the error goes on to the caller.
            // The statements after it in the batch do not run.
            m_connection.m_transaction.noteFailure();
            throw;
        }
    }
    // m_result is moved out, so it is left in a moved-from state afterwards.
    return std::move(m_result);
}

void BatchExecutor::runTransactionStatement(const SqlStatement &statement)
{
    const QString name = TransactionNameOf(statement);
    // Only BEGIN and ROLLBACK pass the transaction name. Every kind other than BEGIN and COMMIT is
    // handled as a rollback.
    switch (statement.kind) {
    case SqlStatement::BeginTransaction:
        m_connection.beginTransaction(name);
        break;
    case SqlStatement::CommitTransaction:
        m_connection.commitTransaction();
        break;
    default:
        m_connection.rollbackTransaction(name);
        break;
    }
}

void BatchExecutor::runUse(const SqlStatement &statement)
{
    const QString name = UsedDatabaseOf(statement);
    // A system database is recorded by its lower-cased name and has no file.
    if (isSystemDatabase(name)) {
        m_connection.m_databaseName = name.toLower();
        m_connection.m_databaseFile.clear();
        return;
    }
    // FindDatabaseFile gives the name as stored and its file. An empty file means the database was
    // not found.
    const auto [storedName, file] = FindDatabaseFile(m_server, m_connection.m_instance, name);
    if (file.isEmpty())
        throw DatabaseError(MissingDatabaseMessage(name));
    // The database is opened before the connection's names change, so a failure to open leaves the
    // connection on its previous database.
    m_server.openDatabase(file);
    m_connection.m_databaseName = storedName;
    m_connection.m_databaseFile = file;
}

void BatchExecutor::runCreateDatabase(const SqlStatement &statement)
{
    if (m_connection.m_transaction.isOpen())
        throw DatabaseError(u"CREATE DATABASE statement not allowed within multi-statement transaction."_s);
    const QString name = CreatedDatabaseOf(statement);
    // The file specification starts at token 3, the token after CREATE DATABASE name.
    CreateDatabaseFile(m_server, m_connection.m_instance, name, readFileSpecification(statement.tokens, 3));
}

void BatchExecutor::runDropDatabase(const SqlStatement &statement)
{
    if (m_connection.m_transaction.isOpen())
        throw DatabaseError(u"DROP DATABASE statement not allowed within multi-statement transaction."_s);
    const QString name = DroppedDatabaseOf(statement);
    const auto [storedName, file] = FindDatabaseFile(m_server, m_connection.m_instance, name);
    if (file.isEmpty())
        throw DatabaseError(u"Cannot drop the database '"_s + name
                            + u"', because it does not exist or you do not have permission."_s);
    // The database counts as in use here when it is the connection's current database, with names
    // compared case-insensitively.
    const bool usedHere = !m_connection.m_databaseFile.isEmpty()
        && m_connection.m_databaseName.compare(storedName, Qt::CaseInsensitive) == 0;
    if (usedHere || m_server.isInUseByAnotherConnection(file, &m_connection))
        throw DatabaseError(u"Cannot drop database \""_s + name + u"\" because it is currently in use."_s);
    DropDatabaseFile(m_server, m_connection.m_instance, name, storedName, file);
}

SqliteDatabase &BatchExecutor::currentDatabase(const SqlStatement &statement)
{
    // No file means a system database is current. CREATE and ALTER TABLE are refused outright.
    // Other statements fail as an invalid object, named by the first table name found.
    if (m_connection.m_databaseFile.isEmpty()) {
        if (statement.kind == SqlStatement::CreateTable || statement.kind == SqlStatement::AlterTable)
            throw DatabaseError((statement.kind == SqlStatement::AlterTable ? u"ALTER TABLE"_s : u"CREATE TABLE"_s)
                                + u" permission denied in database '"_s + m_connection.m_databaseName
                                + u"'."_s);
        // The system databases hold no tables of the program.
        qsizetype i = statement.kind == SqlStatement::DropTable ? 2 : 0;
        QString name;
        for (; i < statement.tokens.size() && name.isEmpty(); ++i) {
            if (statement.tokens[i].isWord(u"FROM") || statement.tokens[i].isWord(u"INTO")
                || statement.tokens[i].isWord(u"UPDATE") || statement.kind == SqlStatement::DropTable) {
                qsizetype next = statement.kind == SqlStatement::DropTable ? i : i + 1;
                name = ReadObjectName(statement.tokens, next);
            }
        }
        throw DatabaseError(u"Invalid object name '"_s + name + u"'."_s);
    }
    return m_connection.databaseHandle(m_connection.m_databaseFile);
}

void BatchExecutor::runCreateTable(const SqlStatement &statement)
{
    SqliteDatabase &database = currentDatabase(statement);
    const CreateTablePlan plan = TranslateCreateTable(statement);
    if (!FindTableName(database, plan.tableName).isEmpty())
        throw DatabaseError(u"There is already an object named '"_s + plan.tableName + u"' in the database."_s);
    const StatementContext context{u"CREATE"_s, plan.tableName, m_connection.m_databaseName, {}};
    StatementScope scope(database, context);
    const NumberedTables::NumberedName numbered = NumberedTables::parse(plan.tableName);
    // create returns false for a numbered name it does not make. Such a name then falls through to
    // an ordinary CREATE TABLE.
    if (numbered.isNumbered() && SqliteNumberedTables::create(database, ParseCreateTable(statement), numbered, context)) {
        scope.keep();
        return;
    }
    SqliteStatement create;
    int rc = create.prepare(database.handle(), plan.sql);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(create.get());
    if (rc != SQLITE_DONE)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    // SQLite's AUTOINCREMENT continues after the seq stored in sqlite_sequence, so storing seed −
    // 1 makes the first row take the seed. For example, IDENTITY(100,1) stores 99 and the first
    // row gets 100. A seed of 1 is already where SQLite starts, so it needs no row.
    if (plan.hasIdentity && plan.identitySeed != 1) {
        SqliteStatement seed;
        rc = seed.prepare(database.handle(), u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s);
        if (rc == SQLITE_OK)
            rc = seed.bind(1, plan.tableName);
        if (rc == SQLITE_OK)
            rc = seed.bind(2, plan.identitySeed - 1);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(seed.get());
        if (rc != SQLITE_DONE)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    }
    // The scope is kept only after the table and its seed have both been written.
    scope.keep();
}

void BatchExecutor::runDropTable(const SqlStatement &statement)
{
    SqliteDatabase &database = currentDatabase(statement);
    const QStringList names = DroppedTablesOf(statement);
    const StatementContext context{u"DROP"_s, {}, m_connection.m_databaseName, {}};
    StatementScope scope(database, context);
    for (const QString &name : names) {
        // A name that SqliteNumberedTables drops needs no further step.
        if (SqliteNumberedTables::drop(database, name, context))
            continue;
        const QString stored = FindTableName(database, name);
        if (stored.isEmpty())
            throw DatabaseError(u"Cannot drop the table '"_s + name
                                + u"', because it does not exist or you do not have permission."_s);
        // The name is dropped in the form it is stored, quoted.
        const int rc = database.tryRun(u"DROP TABLE "_s + QuoteIdentifier(stored));
        if (rc != SQLITE_OK)
            ThrowStatementError(database, rc, {u"DROP"_s, stored, m_connection.m_databaseName, {}});
    }
    // A missing name throws before this line, so the scope is left unkept for the whole statement,
    // including names already dropped.
    scope.keep();
}

void BatchExecutor::runAlterTable(const SqlStatement &statement)
{
    const AlteredColumn altered = ParseAlterColumn(statement);
    SqliteDatabase &database = currentDatabase(statement);
    // A numbered table shares its columns with every table of its kind, so ALTER COLUMN is refused
    // for it.
    if (ReadTableSchema(database, altered.tableName).isNumbered())
        throw DatabaseError(u"The columns of the table '"_s + altered.tableName
                            + u"' are those of every table of its kind: they cannot be changed alone."_s);
    AlterColumnOfTable(database, altered, m_connection.m_databaseName);
}

void BatchExecutor::runMoveNumberedTables(const SqlStatement &statement)
{
    Binding model;
    model.parameterName = NumberedTables::moveProcedureParameter(statement);
    // The model is read before the file is checked, so a bad model fails even when a system
    // database is current. With no file there are no tables to move.
    const TableDefinition definition = NumberedTables::moveModel(m_values.value(model).toString());
    if (m_connection.m_databaseFile.isEmpty())
        return;
    if (m_connection.m_transaction.isOpen())
        throw DatabaseError(u"The procedure "_s + NumberedTables::MoveProcedure + u" runs outside a transaction only."_s);
    SqliteDatabase &database = currentDatabase(statement);
    StatementScope scope(database, {u"UPDATE"_s, {}, m_connection.m_databaseName, {}});
    SqliteNumberedTables::moveRealTables(database, m_connection.m_databaseName, definition);
    scope.keep();
}

void BatchExecutor::runDml(const SqlStatement &statement)
{
    // Another copy that changes the schema while a statement is compiled
    // makes SQLite give up; the statement is translated and run again, as
    // it stands now.
    constexpr int attempts = 20;
    // runDmlOnce returns false only when the first step reports a changed schema on an attempt
    // other than the last. The 20th attempt passes lastAttempt, so that error then throws instead
    // of looping again.
    for (int attempt = 1;; ++attempt) {
        if (runDmlOnce(statement, attempt == attempts))
            return;
    }
}

bool BatchExecutor::runDmlOnce(const SqlStatement &statement, bool lastAttempt)
{
    ResultSet &result = m_result;
    // Rows are kept only if no earlier statement of the batch produced a result with columns.
    const bool keepRows = !result.hasColumns;
    SqliteDatabase &database = currentDatabase(statement);
    StatementCache &cache = database.statementCache();
    // The translation is cached for the statement. The lambda runs only when none is cached, and
    // it reads each table's schema as it stands now.
    const TranslatedDml translated = cache.translation(statement, [&] {
        return TranslateDml(statement, [&database](const QString &table) { return ReadTableSchema(database, table); });
    });
    StatementContext context{translated.verb, translated.table, m_connection.m_databaseName, {}};
    // A numbered table that was not made has no rows: a statement that
    // finds none asks whether the table exists; an INSERT asks first.
    if (translated.verb == u"INSERT" && !translated.numberedTables.isEmpty())
        SqliteNumberedTables::checkMade(database, translated.numberedTables);

    int rc = SQLITE_OK;
    // Prepared statements are reused by their SQL text. The maker hands its handle to the cache
    // and reports its result code through rc.
    const ReusedStatement prepared = cache.statement(
        translated.sql,
        [&](sqlite3_stmt **made) {
            SqliteStatement statementMade;
            const int madeRc = statementMade.prepareTranslated(database.handle(), translated.sql);
            *made = statementMade.release();
            return madeRc;
        },
        rc);
    if (rc != SQLITE_OK)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    // Binding i goes to placeholder i + 1, because SQLite numbers parameters from 1. Values bound
    // to a named column are added to the context, which is passed to ThrowStatementError with the
    // statement's errors.
    for (int i = 0; i < translated.bindings.size(); ++i) {
        const Binding &binding = translated.bindings[i];
        const QVariant value = m_values.value(binding);
        if (!binding.columnName.isEmpty())
            context.columnValues.append({binding.columnName, value});
        if (SqliteStatement::bind(prepared.get(), i + 1, value) != SQLITE_OK)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    }

    // The columns are read after the first step: a statement kept from
    // before a change of the schema is compiled again by that step.
    sqlite3_stmt *handle = prepared.get();
    bool collect = false;
    bool anyRow = false;
    int columnCount = 0;
    // The total change count taken before the steps tells, at the end, whether this statement
    // changed any rows.
    const qint64 changesBefore = sqlite3_total_changes64(database.handle());
    for (bool first = true;; first = false) {
        const int stepped = sqlite3_step(handle);
        // The low byte is the primary result code, so extended schema codes are caught as well.
        // Only the first step can be given up on, because once rows have come the statement cannot
        // be repeated.
        if (first && (stepped & 0xff) == SQLITE_SCHEMA && !lastAttempt)
            return false;
        if (stepped != SQLITE_DONE && stepped != SQLITE_ROW)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
        // The column count is read after the first step, when a recompiled statement has its
        // current columns.
        if (first) {
            columnCount = sqlite3_column_count(handle);
            collect = keepRows && columnCount > 0;
            if (collect)
                startResult(handle, columnCount, result);
        }
        if (stepped == SQLITE_DONE)
            break;
        anyRow = true;
        // The rows of a result that is not kept are stepped through but not stored. anyRow still
        // records that some came.
        if (!collect)
            continue;
        for (int c = 0; c < columnCount; ++c)
            appendColumnValue(handle, c, result.rows.column(c));
        result.rows.endRow();
    }
    if (collect)
        result.rows.squeeze();
    // A statement that returns columns checks its numbered tables when no row came or when its
    // rows do not come from tables. A statement without columns checks them when sqlite3_changes
    // shows it changed nothing.
    if (!translated.numberedTables.isEmpty() && translated.verb != u"INSERT"
        && (columnCount > 0 ? !anyRow || !NumberedTables::rowsComeFromTables(statement)
                            : sqlite3_changes(database.handle()) == 0))
        SqliteNumberedTables::checkMade(database, translated.numberedTables);
    // The identity is this run's own: an insert that gave none (no row, or
    // a table without an identity column as it stands now) leaves none of
    // an earlier insert behind for its caller to take. A failed insert
    // throws before and leaves the earlier one, as SQL Server does.
    if (translated.verb == u"INSERT") {
        // A change to the total count since before the steps means this insert added a row, so the
        // last inserted rowid is this statement's identity.
        if (translated.insertsIdentity && sqlite3_total_changes64(database.handle()) > changesBefore)
            m_connection.noteIdentity(database.path(), translated.table,
                                      sqlite3_last_insert_rowid(database.handle()));
        else
            m_connection.forgetIdentity(translated.table);
    }
    return true;
}
