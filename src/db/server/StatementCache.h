#pragma once

#include "BatchParser.h"
#include "DmlTranslator.h"

#include <QHash>
#include <QString>

#include <functional>
#include <list>

struct sqlite3;
struct sqlite3_stmt;
class StatementCache;

// A prepared statement lent by a handle's statement cache: reset, its
// bindings cleared and given back when the lease ends.
class ReusedStatement {
public:
    ReusedStatement() = default;
    ReusedStatement(StatementCache *cache, sqlite3_stmt *statement, bool cached);
    ~ReusedStatement();
    ReusedStatement(ReusedStatement &&other) noexcept;
    ReusedStatement &operator=(ReusedStatement &&other) noexcept;
    ReusedStatement(const ReusedStatement &) = delete;
    ReusedStatement &operator=(const ReusedStatement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }

private:
    void release();

    StatementCache *m_cache = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_cached = false;
};

// What one SQLite handle keeps of the statements it ran: prepared
// statements by their final SQL text, so that a text that comes again is
// bound and stepped without compiling it anew (SQLite compiles it again by
// itself when the schema changed), and the translations of T-SQL statements
// by their text, kept while the file's schema stays as it was. Both are
// bounded; the least recently used statement goes first.
class StatementCache {
public:
    static constexpr int StatementCapacity = 100;
    static constexpr int TranslationCapacity = 500;

    explicit StatementCache(sqlite3 *handle);
    ~StatementCache(); // finalizes every statement
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    using Prepare = std::function<int(sqlite3_stmt **statement)>;
    // The statement for `sql`: the cached one, or one made by `prepare`
    // (SQLite's result code; kept unless the cached one is lent already).
    // On failure the lease is empty and `rc` holds SQLite's code.
    ReusedStatement statement(const QString &sql, const Prepare &prepare, int &rc);
    // The same for a text of SQLite's own, prepared as it stands.
    ReusedStatement statement(const QString &sql, int &rc);

    // The translation of a T-SQL statement, made by `translate` unless one
    // made since the schema last changed is kept. Statements that differ
    // only in the numbers of the numbered tables they name share one
    // translation, with their own numbers bound, as long as no real table
    // has a numbered table's name. Throws as `translate` does.
    TranslatedDml translation(const SqlStatement &statement, const std::function<TranslatedDml()> &translate);

    // Forgets every statement and translation, after a change of the schema
    // made on this handle.
    void clear();

    int statementCount() const { return int(m_statements.size()); }
    int translationCount() const { return int(m_translations.size()); }

private:
    friend class ReusedStatement;
    struct Entry {
        QString sql;
        sqlite3_stmt *statement = nullptr;
        bool lent = false;
    };

    // A translation and the numbered tables its statement named, in the
    // order of the statement's key.
    struct KeptTranslation {
        TranslatedDml translated;
        QStringList numberedNames;
    };

    void giveBack(sqlite3_stmt *statement);
    void forgetTranslationsOnSchemaChange();
    bool anyRealNumberedTable();
    void keepTranslation(const QString &key, KeptTranslation kept);
    static void noteRollback(void *cache);
    void evictBeyondCapacity();
    qint64 schemaVersion();

    sqlite3 *m_handle;
    std::list<Entry> m_statements; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_bySql;
    QHash<QString, KeptTranslation> m_translations;
    qint64 m_translationsSchemaVersion = -1;
    bool m_numbersAreValues = false; // no real table has a numbered table's name
    // A rollback may take the schema back to a version seen before.
    bool m_rolledBack = false;
    sqlite3_stmt *m_schemaVersion = nullptr;
};

// The text by which a statement's translation is kept: its kind and tokens.
// With `numberedNames`, the names of numbered tables are written without
// their numbers, by the place of each name in `numberedNames` (filled in the
// order the text first names each, letter case aside).
QString StatementKey(const SqlStatement &statement, QStringList *numberedNames = nullptr);
