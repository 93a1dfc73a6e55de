/*
 * Keeps two caches for one SQLite handle. The first holds prepared statements by exact SQL text,
 * in a most-recently-used list indexed from a hash. ReusedStatement lends an entry out and, on
 * release, resets it and gives it back, or finalizes a copy that was never cached. A lent entry is
 * never evicted or finalized. The second holds translated DML by statement key. It is discarded
 * whenever the schema cookie changes or a rollback was seen. When the file holds no real tables
 * with numbered names, numbered table names are left out of the key, so one translation is renamed
 * to serve every number of a stem.
 */
#include "StatementCache.h"

#include "NumberedTables.h"
#include "SqliteDatabase.h"

#include <algorithm>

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

// The moved-from object keeps no statement, so its destructor's release() does nothing.
ReusedStatement::ReusedStatement(ReusedStatement &&other) noexcept
    : m_cache(std::exchange(other.m_cache, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_cached(other.m_cached)
{
}

ReusedStatement &ReusedStatement::operator=(ReusedStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held before the move is given back or finalized first, so it is not lost.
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
        // Reset before giving back so the next borrower starts from the first step with no
        // bindings left over.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_cache->giveBack(m_statement);
    } else {
        // Not cached: a second copy prepared while the cached one was lent, so nothing else owns
        // it.
        sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
}

StatementCache::StatementCache(sqlite3 *handle)
    : m_handle(handle)
{
    // Each rollback on the handle sets a flag that makes the next translation lookup discard its
    // kept translations.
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
        // A lent entry is in use by another borrower, possibly one still stepping, so a second
        // copy is prepared instead of handing the same statement out twice.
        if (!entry->lent) {
            entry->lent = true;
            // Moving the node to the front marks it most recently used, and the iterator that
            // m_bySql holds stays valid.
            m_statements.splice(m_statements.begin(), m_statements, entry);
            return {this, entry->statement, true};
        }
    }
    sqlite3_stmt *prepared = nullptr;
    rc = prepare(&prepared);
    // A failure, or a text with no statement such as only white space, returns an empty
    // ReusedStatement with rc set by prepare.
    if (rc != SQLITE_OK || !prepared) {
        sqlite3_finalize(prepared);
        return {};
    }
    // The SQL is already cached but lent, so the new copy is returned uncached and finalized at
    // its release.
    if (m_bySql.contains(sql))
        return {this, prepared, false};
    m_statements.push_front(Entry{sql, prepared, true});
    m_bySql.insert(sql, m_statements.begin());
    evictBeyondCapacity();
    return {this, prepared, true};
}

ReusedStatement StatementCache::statement(const QString &sql, int &rc)
{
    return statement(
        sql,
        [&](sqlite3_stmt **made) {
            SqliteStatement statementMade;
            const int madeRc = statementMade.prepare(m_handle, sql);
            *made = statementMade.release();
            return madeRc;
        },
        rc);
}

void StatementCache::giveBack(sqlite3_stmt *statement)
{
    for (Entry &entry : m_statements) {
        if (entry.statement == statement) {
            entry.lent = false;
            break;
        }
    }
    // Entries that could not go while lent may push the cache past capacity; giving one back is
    // the next chance to trim it.
    evictBeyondCapacity();
}

void StatementCache::evictBeyondCapacity()
{
    auto entry = m_statements.end();
    // Walks from the least recently used end and skips lent entries. For example, with two entries
    // over capacity and the oldest lent, the two entries before it are removed and the lent one
    // stays.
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
        // Lent statements stay cached, because their borrowers will still reset and give them
        // back.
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
    // Prepared once and reused; reset after every read so that no read transaction stays open.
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

void StatementCache::forgetTranslationsOnSchemaChange()
{
    const qint64 version = schemaVersion();
    // Kept translations stay only if the cookie was read, has not changed, and no rollback was
    // noted. Passing the last test clears the flag.
    if (version >= 0 && version == m_translationsSchemaVersion && !std::exchange(m_rolledBack, false))
        return;
    m_translations.clear();
    m_translationsSchemaVersion = version;
    // Dropping numbers from keys is allowed only while the schema can be read and no real table
    // has a numbered name.
    m_numbersAreValues = version >= 0 && !anyRealNumberedTable();
}

// Whether a real table has a name that reads as a numbered table's (a file
// whose tables were not moved yet).
bool StatementCache::anyRealNumberedTable()
{
    // Any failure to prepare, bind or step counts as such a table being present, which turns off
    // numberless keys.
    for (const QString &stem : NumberedTables::stems()) {
        SqliteStatement statement;
        if (statement.prepare(m_handle, u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE ?1"_s)
                != SQLITE_OK
            || statement.bind(1, QString(stem + u'%')) != SQLITE_OK)
            return true;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (NumberedTables::parse(statement.columnValue(0).toString()).isNumbered())
                return true;
        }
        if (rc != SQLITE_DONE)
            return true;
    }
    return false;
}

void StatementCache::keepTranslation(const QString &key, KeptTranslation kept)
{
    // When full, the whole map is cleared instead of choosing one entry to evict.
    if (m_translations.size() >= TranslationCapacity)
        m_translations.clear();
    m_translations.insert(key, std::move(kept));
}

namespace {

// `written` (a table as a statement wrote it, perhaps with its schema before
// a dot) with the numbered table `from` renamed to `to`.
void renameNumberedTable(QString &written, const QString &from, const QString &to)
{
    // Renames only a whole name, or the part after a schema dot: written "dbo.T5" with from "T5"
    // and to "T9" becomes "dbo.T9", while "XT5" is left unchanged.
    if (!written.endsWith(from, Qt::CaseInsensitive))
        return;
    const qsizetype start = written.size() - from.size();
    if (start == 0 || written[start - 1] == u'.')
        written = written.left(start) + to;
}

// A translation kept for another statement of the same key, for the
// statement that names `names` where the kept one named `kept.numberedNames`.
TranslatedDml translationForNames(const TranslatedDml &kept, const QStringList &keptNames, const QStringList &names)
{
    TranslatedDml translated = kept;
    const auto rename = [&](QString &written) {
        // The first kept name that the text ends with is the one replaced, and it takes the new
        // name at the same place in the list.
        for (qsizetype i = 0; i < keptNames.size(); ++i) {
            if (written.endsWith(keptNames[i], Qt::CaseInsensitive)) {
                renameNumberedTable(written, keptNames[i], names[i]);
                return;
            }
        }
    };
    rename(translated.table);
    for (QString &table : translated.tables)
        rename(table);
    for (QString &table : translated.numberedTables)
        rename(table);
    for (Binding &binding : translated.bindings) {
        if (binding.numberedTable.isEmpty())
            continue;
        rename(binding.numberedTable);
        // The bound literal becomes the number that parse reads from the renamed table, so the
        // rows of the new number are addressed.
        binding.literal = QString::number(NumberedTables::parse(binding.numberedTable).number);
    }
    return translated;
}

// Whether the translated text names one of the tables itself (then it
// holds that number, and serves no other).
bool namesAnyOf(const TranslatedDml &translated, const QStringList &names)
{
    // If the translated SQL spells a numbered name itself, renaming the tables and bindings would
    // leave that text pointing at the old number.
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString &name) { return translated.sql.contains(name, Qt::CaseInsensitive); });
}

} // namespace

TranslatedDml StatementCache::translation(const SqlStatement &statement,
                                          const std::function<TranslatedDml()> &translate)
{
    forgetTranslationsOnSchemaChange();
    QStringList names;
    // With numberless keys, names collects each distinct numbered name in order of first
    // appearance.
    const QString numberless = m_numbersAreValues ? StatementKey(statement, &names) : QString();
    if (!names.isEmpty()) {
        if (const auto found = m_translations.constFind(numberless); found != m_translations.constEnd())
            return translationForNames(found->translated, found->numberedNames, names);
    }
    // Without numbered names, the numberless key already equals the full key and is reused rather
    // than built again.
    const QString key = m_numbersAreValues && names.isEmpty() ? numberless : StatementKey(statement);
    if (const auto found = m_translations.constFind(key); found != m_translations.constEnd())
        return found->translated;
    TranslatedDml translated = translate();
    // Kept under the numberless key only when renaming can adapt it to other numbers; otherwise it
    // serves just this exact statement.
    if (!names.isEmpty() && !namesAnyOf(translated, names))
        keepTranslation(numberless, {translated, names});
    else
        keepTranslation(key, {translated, {}});
    return translated;
}

QString StatementKey(const SqlStatement &statement, QStringList *numberedNames)
{
    QString key;
    key.reserve(statement.tokens.size() * 12);
    // The statement kind and each token kind are coded as letters. An N-prefixed string shifts its
    // letter by 10, so 'x' and N'x' get different keys.
    key += QChar(u'A' + int(statement.kind));
    for (const SqlToken &token : statement.tokens) {
        key += QChar(u'a' + int(token.kind) + (token.unicodeString ? 10 : 0));
        const NumberedTables::NumberedName numbered =
            numberedNames && token.isName() ? NumberedTables::parse(token.text) : NumberedTables::NumberedName{};
        if (numbered.isNumbered()) {
            qsizetype place = 0;
            while (place < numberedNames->size()
                   && numberedNames->at(place).compare(token.text, Qt::CaseInsensitive) != 0)
                ++place;
            // Repeated names, compared without case, reuse the place of their first appearance, so
            // "T5 JOIN T5" and "T5 JOIN T6" get the suffixes #0,#0 and #0,#1 and never share a
            // translation.
            if (place == numberedNames->size())
                numberedNames->append(token.text);
            key += numbered.stem + u'#' + QString::number(place);
        } else {
            key += token.text;
        }
        // A separator after every token keeps token boundaries apart, so adjacent tokens cannot
        // run together into the key of different tokens.
        key += QChar(0x1F);
    }
    return key;
}
