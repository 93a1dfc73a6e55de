#include "BatchExecutor.h"

#include "CreateTableTranslator.h"
#include "DatabaseFiles.h"
#include "EmbeddedServer.h"
#include "ServerErrors.h"
#include "ServerInstances.h"
#include "SqliteDatabase.h"
#include "StatementScope.h"
#include "TableSchema.h"
#include "db/DatabaseError.h"

#include <QSet>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// SQL Server's limit of parameters in one request.
constexpr qsizetype MaximumParameters = 2100;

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
    if (i >= tokens.size())
        return fileSpec;
    if (!tokens[i].isWord(u"ON"))
        ThrowSyntaxError(tokens[i]);
    ++i;
    if (i < tokens.size() && tokens[i].isWord(u"PRIMARY"))
        ++i;
    if (i >= tokens.size() || !tokens[i].isSymbol(u"("))
        ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
    for (++i; i < tokens.size() && !tokens[i].isSymbol(u")");) {
        if (tokens[i].isSymbol(u",")) {
            ++i;
            continue;
        }
        if (tokens[i].kind != SqlToken::Word || i + 2 >= tokens.size() || !tokens[i + 1].isSymbol(u"="))
            ThrowSyntaxError(tokens[i]);
        const QString key = tokens[i].text.toUpper();
        const SqlToken &value = tokens[i + 2];
        i += 3;
        QString unit;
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

} // namespace

BatchExecutor::BatchExecutor(EmbeddedServer &server, ServerConnection &connection, const Parameters &parameters)
    : m_server(server), m_connection(connection), m_parameters(parameters)
{
}

bool BatchExecutor::isSystemDatabase(const QString &name)
{
    static const QStringList names = {u"master"_s, u"model"_s, u"msdb"_s, u"tempdb"_s};
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

std::pair<QString, QString> BatchExecutor::findDatabase(EmbeddedServer &server, const QString &instance,
                                                        const QString &name)
{
    SqliteDatabase &catalogue = server.catalogue(instance);
    SqliteStatement statement;
    if (statement.prepare(catalogue.handle(), u"SELECT Name, FileName FROM Databases WHERE Name = ?1"_s) != SQLITE_OK
        || statement.bind(1, name) != SQLITE_OK)
        ThrowStatementError(catalogue, sqlite3_extended_errcode(catalogue.handle()), {});
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        return {statement.columnValue(0).toString(), statement.columnValue(1).toString()};
    if (rc != SQLITE_DONE)
        ThrowStatementError(catalogue, rc, {});
    return {};
}

void BatchExecutor::checkParametersAreNamed(const QList<SqlStatement> &statements) const
{
    QSet<QString> named;
    for (const SqlStatement &statement : statements) {
        for (const SqlToken &token : statement.tokens) {
            if (token.kind == SqlToken::Parameter)
                named.insert(token.text.toCaseFolded());
        }
    }
    for (const Parameter &parameter : m_parameters) {
        if (!named.contains(parameter.name.toCaseFolded()))
            throw DatabaseError(u"Parameter '"_s + QuotedInMessage(parameter.name) + u"' not found."_s);
    }
}

ResultSet BatchExecutor::run(const QString &batch)
{
    if (m_parameters.size() > MaximumParameters)
        throw DatabaseError(u"The incoming request has too many parameters. The server supports a maximum of 2100 "
                            "parameters. Reduce the number of parameters and resend the request."_s);
    for (qsizetype i = 0; i < m_parameters.size(); ++i) {
        CheckParameterValue(m_parameters[i], int(i + 1));
        m_parameterIndex.insert(m_parameters[i].name.toCaseFolded(), i);
    }
    const QList<SqlStatement> statements = ParseBatch(batch);
    checkParametersAreNamed(statements);
    ResultSet result;
    for (const SqlStatement &statement : statements) {
        try {
            runStatement(statement, result);
        } catch (const DatabaseError &) {
            m_connection.m_transaction.noteFailure();
            throw;
        }
    }
    return result;
}

void BatchExecutor::runStatement(const SqlStatement &statement, ResultSet &result)
{
    const bool allowedWhenDoomed = statement.kind == SqlStatement::Use || statement.kind == SqlStatement::Select
        || statement.kind == SqlStatement::RollbackTransaction;
    if (m_connection.m_transaction.isDoomed() && !allowedWhenDoomed)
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
    case SqlStatement::Insert:
    case SqlStatement::Update:
    case SqlStatement::Delete:
    case SqlStatement::Select:
        runDml(statement, result, !result.hasColumns);
        break;
    case SqlStatement::BeginTransaction:
    case SqlStatement::CommitTransaction:
    case SqlStatement::RollbackTransaction:
        runTransactionStatement(statement);
        break;
    case SqlStatement::Unsupported:
        throw DatabaseError(u"The statement beginning with '"_s + statement.tokens.first().text.toUpper()
                            + u"' is not supported by this server."_s);
    }
}

void BatchExecutor::runTransactionStatement(const SqlStatement &statement)
{
    const QString name = TransactionNameOf(statement);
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
    const SqlTokens &tokens = statement.tokens;
    if (tokens.size() < 2)
        ThrowSyntaxErrorAtEnd(statement);
    if (!tokens[1].isName())
        ThrowSyntaxError(tokens[1]);
    if (tokens.size() > 2)
        ThrowSyntaxError(tokens[2]);
    const QString name = tokens[1].text;
    if (isSystemDatabase(name)) {
        m_connection.m_databaseName = name.toLower();
        m_connection.m_databaseFile.clear();
        return;
    }
    const auto [storedName, file] = findDatabase(m_server, m_connection.m_instance, name);
    if (file.isEmpty())
        throw DatabaseError(u"Database '"_s + name
                            + u"' does not exist. Make sure that the name is entered correctly."_s);
    m_server.openDatabase(file);
    m_connection.m_databaseName = storedName;
    m_connection.m_databaseFile = file;
}

void BatchExecutor::runCreateDatabase(const SqlStatement &statement)
{
    if (m_connection.m_transaction.isOpen())
        throw DatabaseError(u"CREATE DATABASE statement not allowed within multi-statement transaction."_s);
    const SqlTokens &tokens = statement.tokens;
    if (tokens.size() < 3)
        ThrowSyntaxErrorAtEnd(statement);
    if (!tokens[2].isName())
        ThrowSyntaxError(tokens[2]);
    const QString name = tokens[2].text;
    if (name.trimmed().isEmpty())
        throw DatabaseError(u"An object or column name is missing or empty. For SELECT INTO statements, verify each "
                            "column has a name. For other statements, look for empty alias names. Aliases defined as "
                            "\"\" or [] are not allowed. Change the alias to a valid name."_s);
    if (name.size() > 128)
        throw DatabaseError(u"The identifier that starts with '"_s + name.left(128)
                            + u"' is too long. Maximum length is 128."_s);
    if (isSystemDatabase(name))
        throw DatabaseError(u"Database '"_s + name + u"' already exists. Choose a different database name."_s);
    CreateDatabaseFile(m_server, m_connection.m_instance, name, readFileSpecification(tokens, 3));
}

void BatchExecutor::runDropDatabase(const SqlStatement &statement)
{
    if (m_connection.m_transaction.isOpen())
        throw DatabaseError(u"DROP DATABASE statement not allowed within multi-statement transaction."_s);
    const SqlTokens &tokens = statement.tokens;
    if (tokens.size() < 3)
        ThrowSyntaxErrorAtEnd(statement);
    if (!tokens[2].isName())
        ThrowSyntaxError(tokens[2]);
    if (tokens.size() > 3)
        ThrowSyntaxError(tokens[3]);
    const QString name = tokens[2].text;
    if (isSystemDatabase(name))
        throw DatabaseError(u"Cannot drop the database '"_s + name + u"' because it is a system database."_s);
    const auto [storedName, file] = findDatabase(m_server, m_connection.m_instance, name);
    if (file.isEmpty())
        throw DatabaseError(u"Cannot drop the database '"_s + name
                            + u"', because it does not exist or you do not have permission."_s);
    const bool usedHere = !m_connection.m_databaseFile.isEmpty()
        && m_connection.m_databaseName.compare(storedName, Qt::CaseInsensitive) == 0;
    if (usedHere || m_server.isInUseByAnotherConnection(file, &m_connection))
        throw DatabaseError(u"Cannot drop database \""_s + name + u"\" because it is currently in use."_s);
    DropDatabaseFile(m_server, m_connection.m_instance, name, storedName, file);
}

SqliteDatabase &BatchExecutor::currentDatabase(const SqlStatement &statement)
{
    if (m_connection.m_databaseFile.isEmpty()) {
        if (statement.kind == SqlStatement::CreateTable)
            throw DatabaseError(u"CREATE TABLE permission denied in database '"_s + m_connection.m_databaseName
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
    SqliteStatement create;
    int rc = create.prepare(database.handle(), plan.sql);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(create.get());
    if (rc != SQLITE_DONE)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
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
    scope.keep();
}

void BatchExecutor::runDropTable(const SqlStatement &statement)
{
    SqliteDatabase &database = currentDatabase(statement);
    const SqlTokens &tokens = statement.tokens;
    qsizetype i = 2;
    if (i + 1 < tokens.size() && tokens[i].isWord(u"IF") && tokens[i + 1].isWord(u"EXISTS"))
        ThrowSyntaxError(tokens[i]);
    const StatementContext context{u"DROP"_s, {}, m_connection.m_databaseName, {}};
    StatementScope scope(database, context);
    while (true) {
        const QString name = ReadObjectName(tokens, i);
        if (name.isEmpty())
            ThrowSyntaxError(i < tokens.size() ? tokens[i] : tokens.last());
        const QString stored = FindTableName(database, name);
        if (stored.isEmpty())
            throw DatabaseError(u"Cannot drop the table '"_s + name
                                + u"', because it does not exist or you do not have permission."_s);
        const int rc = database.tryRun(u"DROP TABLE "_s + QuoteIdentifier(stored));
        if (rc != SQLITE_OK)
            ThrowStatementError(database, rc, {u"DROP"_s, stored, m_connection.m_databaseName, {}});
        if (i >= tokens.size())
            break;
        if (!tokens[i].isSymbol(u","))
            ThrowSyntaxError(tokens[i]);
        ++i;
    }
    scope.keep();
}

const Parameter &BatchExecutor::parameterNamed(const QString &name) const
{
    const auto it = m_parameterIndex.constFind(name.toCaseFolded());
    if (it == m_parameterIndex.constEnd())
        throw DatabaseError(u"No value given for the parameter ':"_s + QuotedInMessage(name) + u"'."_s);
    return m_parameters[*it];
}

QVariant BatchExecutor::convertedValue(const Binding &binding) const
{
    switch (binding.source) {
    case Binding::NamedParameter: {
        const Parameter &value = parameterNamed(binding.parameterName);
        return binding.column.kind == ColumnType::Unknown ? ConvertWithoutColumn(value)
                                                         : ConvertForColumn(value, binding.column);
    }
    case Binding::TextLiteral: {
        const Parameter value = Parameter::wideString(QString(), binding.literal);
        return binding.column.kind == ColumnType::Unknown ? ConvertWithoutColumn(value)
                                                         : ConvertForColumn(value, binding.column);
    }
    case Binding::NumberLiteral:
        return ConvertNumberLiteral(binding.literal, binding.column);
    }
    return {};
}

QVariant BatchExecutor::boundValue(const Binding &binding) const
{
    try {
        QVariant value = convertedValue(binding);
        if (binding.assigns)
            CheckFitsColumn(value, binding.column);
        return value;
    } catch (const ConversionOverflow &) {
        // A number compared with a column of a narrower number type widens
        // the column, as in SQL Server: no error. Text is converted to the
        // column's type, and so overflows.
        if (binding.assigns || binding.source == Binding::TextLiteral || binding.column.kind == ColumnType::DateTime)
            throw;
        std::optional<double> number;
        if (binding.source == Binding::NumberLiteral) {
            number = binding.literal.toDouble();
        } else {
            const Parameter &parameter = parameterNamed(binding.parameterName);
            if (parameter.type != ParameterType::String && parameter.type != ParameterType::WideString)
                number = NumericValue(parameter);
        }
        if (!number)
            throw;
        return ComparableOutOfRange(*number, binding.column);
    }
}

void BatchExecutor::runDml(const SqlStatement &statement, ResultSet &result, bool keepRows)
{
    SqliteDatabase &database = currentDatabase(statement);
    const TranslatedDml translated
        = TranslateDml(statement, [&database](const QString &table) { return ReadTableSchema(database, table); });
    StatementContext context{translated.verb, translated.table, m_connection.m_databaseName, {}};

    SqliteStatement prepared;
    if (prepared.prepareTranslated(database.handle(), translated.sql) != SQLITE_OK)
        ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    for (int i = 0; i < translated.bindings.size(); ++i) {
        const Binding &binding = translated.bindings[i];
        const QVariant value = boundValue(binding);
        if (!binding.columnName.isEmpty())
            context.columnValues.append({binding.columnName, value});
        if (prepared.bind(i + 1, value) != SQLITE_OK)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
    }

    sqlite3_stmt *handle = prepared.get();
    const int columnCount = sqlite3_column_count(handle);
    const bool collect = keepRows && columnCount > 0;
    if (collect) {
        result.hasColumns = true;
        for (int c = 0; c < columnCount; ++c) {
            result.columnNames.append(QString::fromUtf8(sqlite3_column_name(handle, c)));
            const char *declared = sqlite3_column_decltype(handle, c);
            result.columnTypes.append(declared ? ColumnType::fromDeclared(QString::fromUtf8(declared)) : ColumnType{});
        }
    }
    while (true) {
        const int rc = sqlite3_step(handle);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            ThrowStatementError(database, sqlite3_extended_errcode(database.handle()), context);
        if (!collect)
            continue;
        QList<QVariant> row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row.append(prepared.columnValue(c));
        result.rows.append(std::move(row));
    }
    if (translated.insertsIdentity && sqlite3_changes(database.handle()) > 0)
        m_connection.noteIdentity(database.path(), translated.table, sqlite3_last_insert_rowid(database.handle()));
}
