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
};

struct TranslatedDml {
    QString sql;
    QList<Binding> bindings;
    QString table; // the table written to, or the first table read
    QString verb;  // INSERT, UPDATE, DELETE, SELECT
    bool insertsIdentity = false;
};

using SchemaLookup = std::function<TableSchema(const QString &table)>;

// Makes a SELECT, INSERT, UPDATE or DELETE into SQLite's text with positional
// placeholders. Values that meet a column (col = :p, col LIKE :p, the VALUES
// of an INSERT, SET col = :p) are converted for that column's type when bound.
TranslatedDml TranslateDml(const SqlStatement &statement, const SchemaLookup &lookup);
