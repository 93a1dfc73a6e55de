#pragma once

#include <QList>
#include <QString>

// The tokens of a T-SQL batch.
struct SqlToken {
    enum Kind {
        Word,             // keyword or plain identifier
        QuotedIdentifier, // "name" or [name]; text holds the name unquoted
        String,           // 'text' or N'text'; text holds the value
        Number,
        Parameter,        // :Name; text holds Name
        Symbol,           // ( ) , ; . = < > <= >= <> != + - * / %
    };

    Kind kind = Word;
    QString text;
    qsizetype position = 0;
    qsizetype length = 0;
    bool unicodeString = false; // N'...'
    // The first token of a line: a line break (outside block comments)
    // comes before it, or it begins the text.
    bool startsLine = false;

    bool isWord(QStringView word) const;
    bool isSymbol(QStringView symbol) const;
    // A word or a quoted identifier that may name a table or column.
    bool isName() const;
    // The token as it appeared, for error messages.
    QString display() const;
};

using SqlTokens = QList<SqlToken>;

// Splits a batch into tokens; comments (nested as in T-SQL) and white space
// are dropped. Throws DatabaseError for an unclosed quotation mark or
// comment, and for a character that is no part of T-SQL outside quotes (a
// U+0000, a control character, a lone surrogate), so that no text is ever
// cut short or skipped.
SqlTokens TokenizeSql(const QString &text);

// A text quoted in an error message, cut as SQL Server cuts it.
QString QuotedInMessage(QStringView text);
inline constexpr qsizetype MaximumQuotedLength = 128;

// Words that are reserved in T-SQL and so never name a column here.
bool IsReservedWord(const QString &word);

// The distinct parameter names (without the colon) of a statement text, in
// order of first appearance.
QStringList ParameterNamesOf(const QString &text);
