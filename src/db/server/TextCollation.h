#pragma once

#include <QList>
#include <QStringView>

#include <utility>

struct sqlite3;

// Text comparison as the default collation of SQL Server does it:
// case-insensitive for all of Unicode, accent-sensitive, trailing blanks
// ignored. Registered on every database handle as the collation "KVCI" (used
// by every text column, so by =, UNIQUE and ORDER BY) and as the LIKE
// operator with T-SQL patterns (%, _, [abc], [a-z], [^abc]).
namespace TextCollation {

constexpr const char *Name = "KVCI";

int compare(QStringView left, QStringView right);

// One element of a LIKE pattern: each matches one character, except Any (%).
struct PatternElement {
    enum Kind { Any, One, Literal, Set } kind = Literal;
    char32_t literal = 0;
    QList<std::pair<char32_t, char32_t>> ranges; // of a Set: [abc], [a-z]
    bool negated = false;                         // [^...]

    bool matches(char32_t c) const;
};
// A T-SQL LIKE pattern, case-folded and without its trailing blanks; an
// unclosed '[' is an ordinary character.
QList<PatternElement> compileLike(QStringView pattern);

// Text without its trailing blanks (they do not count in comparisons).
QStringView withoutTrailingBlanks(QStringView text);
bool like(QStringView value, QStringView pattern);

// Registers the collation, the LIKE function and kv_len (T-SQL's LEN: UTF-16
// code units without trailing blanks); returns an SQLite result code.
int registerOn(sqlite3 *handle);

} // namespace TextCollation
