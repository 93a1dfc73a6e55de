#pragma once

#include "BatchParser.h"
#include "ColumnType.h"
#include "Parameter.h"
#include "TableSchema.h"

#include <functional>

// A value the statement binds at one placeholder: a named parameter of the
// caller or a literal of the text, converted for the column it meets. Text
// literals are always bound, so that no value of the text reaches SQLite's
// own statement text.
struct Binding {
    enum Source { NamedParameter, TextLiteral, NumberLiteral };

    Source source = NamedParameter;
    QString parameterName; // NamedParameter
    QString literal;       // the value of a text literal, the digits of a number literal
    QString columnName;    // empty when the value meets no column
    ColumnType column;
    // Stored into the column (INSERT values, SET col = value), not compared.
    bool assigns = false;
    // The pattern of a LIKE (the value after it).
    bool likePattern = false;
    // The numbered table (as written) whose number this is (a
    // NumberLiteral); empty for a value the statement holds.
    QString numberedTable;
};

struct TranslatedDml {
    QString sql;
    QList<Binding> bindings;
    QString table; // the table written to, or the first table read
    QStringList tables; // every table the statement names, as written
    QString verb;  // INSERT, UPDATE, DELETE, SELECT
    bool insertsIdentity = false;
    QString identityColumn; // of the table an INSERT writes to, as stored
    // The tables named that are names only (see NumberedTables.h), as
    // written; the text reads and writes their stored table instead.
    QStringList numberedTables;
};

using SchemaLookup = std::function<TableSchema(const QString &table)>;

// How a translated statement is written for the database underneath. The
// defaults write SQLite's text.
class DmlDialect {
public:
    virtual ~DmlDialect() = default;
    // The placeholder of the n-th bound value (from 1).
    virtual QString placeholder(int number) const;
    // The name of a function called in the text (ISNULL, LEN...).
    virtual QString functionName(const QString &name) const;
    // A name written in quotes, or one that needs them.
    virtual QString quotedName(const QString &name) const;
    // A word written without quotes: a keyword or a name.
    virtual QString plainWord(const QString &word) const;
    // Whether a column name that meets a comparison or LIKE is written
    // through comparedColumn (the statement's tables are then looked up).
    virtual bool rewritesComparedColumns() const { return false; }
    // A column name (as written by quotedName/plainWord) that meets =, <, >...
    // (textColumn: a text column) or LIKE (like: any column).
    virtual QString comparedColumn(const QString &written, bool textColumn, bool like) const;
    // The operator written for [NOT] LIKE when the dialect has its own (the
    // NOT is then left out); empty to keep LIKE as it stands.
    virtual QString likeOperator(bool negated) const;
};

// SQLite's text, for the embedded server.
const DmlDialect &SqliteDialect();

// Makes a SELECT, INSERT, UPDATE or DELETE into the dialect's text with
// positional placeholders. Values that meet a column (col = :p, col LIKE :p,
// the VALUES of an INSERT, SET col = :p) are converted for that column's type
// when bound.
TranslatedDml TranslateDml(const SqlStatement &statement, const SchemaLookup &lookup,
                           const DmlDialect &dialect = SqliteDialect());
