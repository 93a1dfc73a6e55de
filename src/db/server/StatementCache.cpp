#include "StatementCache.h"

#include <sqlite3.h>

#include <utility>

using namespace Qt::Literals::StringLiterals;

ReusedStatement::ReusedStatement(StatementCache *cache, sqlite3_stmt *statement, bool cached)
    : m_cache(cache), m_statement(statement), m_cached(cached)
{
}

ReusedStatement::~ReusedStatement()
{
    release();
}

ReusedStatement::ReusedStatement(ReusedStatement &&other) noexcept
    : m_cache(std::exchange(other.m_cache, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_cached(other.m_cached)
{
}

ReusedStatement &ReusedStatement::operator=(ReusedStatement &&other) noexcept
{
    if (this != &other) {
        release();
        m_cache = std::exchange(other.m_cache, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_cached = other.m_cached;
    }
    return *this;
}

// A statement left unreset would keep its read transaction open.
void ReusedStatement::release()
{
    if (!m_statement)
        return;
    if (m_cached) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_cache->giveBack(m_statement);
    } else {
        sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
}

StatementCache::StatementCache(sqlite3 *handle)
    : m_handle(handle)
{
    sqlite3_rollback_hook(m_handle, noteRollback, this);
}

StatementCache::~StatementCache()
{
    sqlite3_rollback_hook(m_handle, nullptr, nullptr);
    for (Entry &entry : m_statements)
        sqlite3_finalize(entry.statement);
    sqlite3_finalize(m_schemaVersion);
}

ReusedStatement StatementCache::statement(const QString &sql, const Prepare &prepare, int &rc)
{
    rc = SQLITE_OK;
    if (const auto found = m_bySql.constFind(sql); found != m_bySql.constEnd()) {
        const auto entry = *found;
        if (!entry->lent) {
            entry->lent = true;
            m_statements.splice(m_statements.begin(), m_statements, entry);
            return {this, entry->statement, true};
        }
    }
    sqlite3_stmt *prepared = nullptr;
    rc = prepare(&prepared);
    if (rc != SQLITE_OK || !prepared) {
        sqlite3_finalize(prepared);
        return {};
    }
    if (m_bySql.contains(sql))
        return {this, prepared, false};
    m_statements.push_front(Entry{sql, prepared, true});
    m_bySql.insert(sql, m_statements.begin());
    evictBeyondCapacity();
    return {this, prepared, true};
}

void StatementCache::giveBack(sqlite3_stmt *statement)
{
    for (Entry &entry : m_statements) {
        if (entry.statement == statement) {
            entry.lent = false;
            break;
        }
    }
    evictBeyondCapacity();
}

void StatementCache::evictBeyondCapacity()
{
    auto entry = m_statements.end();
    while (int(m_statements.size()) > StatementCapacity && entry != m_statements.begin()) {
        --entry;
        if (entry->lent)
            continue;
        sqlite3_finalize(entry->statement);
        m_bySql.remove(entry->sql);
        entry = m_statements.erase(entry);
    }
}

void StatementCache::clear()
{
    for (auto entry = m_statements.begin(); entry != m_statements.end();) {
        if (entry->lent) {
            ++entry;
            continue;
        }
        sqlite3_finalize(entry->statement);
        m_bySql.remove(entry->sql);
        entry = m_statements.erase(entry);
    }
    m_translations.clear();
}

void StatementCache::noteRollback(void *cache)
{
    static_cast<StatementCache *>(cache)->m_rolledBack = true;
}

// The file's schema cookie, which every change of the schema (by any
// handle) raises; -1 when it cannot be read.
qint64 StatementCache::schemaVersion()
{
    if (!m_schemaVersion
        && sqlite3_prepare_v2(m_handle, "PRAGMA schema_version", -1, &m_schemaVersion, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_schemaVersion);
        m_schemaVersion = nullptr;
        return -1;
    }
    qint64 version = -1;
    if (sqlite3_step(m_schemaVersion) == SQLITE_ROW)
        version = sqlite3_column_int64(m_schemaVersion, 0);
    sqlite3_reset(m_schemaVersion);
    return version;
}

const TranslatedDml &StatementCache::translation(const SqlStatement &statement,
                                                 const std::function<TranslatedDml()> &translate)
{
    const qint64 version = schemaVersion();
    if (version < 0 || version != m_translationsSchemaVersion || std::exchange(m_rolledBack, false)) {
        m_translations.clear();
        m_translationsSchemaVersion = version;
    }
    const QString key = StatementKey(statement);
    if (const auto found = m_translations.constFind(key); found != m_translations.constEnd())
        return *found;
    TranslatedDml translated = translate();
    if (m_translations.size() >= TranslationCapacity)
        m_translations.clear();
    return *m_translations.insert(key, std::move(translated));
}

QString StatementKey(const SqlStatement &statement)
{
    QString key;
    key.reserve(statement.tokens.size() * 12);
    key += QChar(u'A' + int(statement.kind));
    for (const SqlToken &token : statement.tokens) {
        key += QChar(u'a' + int(token.kind) + (token.unicodeString ? 10 : 0));
        key += token.text;
        key += QChar(0x1F);
    }
    return key;
}
