/*
 * Turns T-SQL text into a flat list of tokens (words, quoted identifiers, strings, numbers, :name
 * parameters and symbols). Each token carries its position, its length and whether it starts a
 * line. Blanks and comments are skipped. Errors are thrown as DatabaseError while reading, so a
 * bad character, an unclosed quote or comment, a number out of range or an overlong name rejects
 * the whole text. IsReservedWord() decides which bare words are keywords rather than names, which
 * SqlToken::isName() relies on. ParameterNamesOf() runs the tokenizer only to collect distinct
 * parameter names.
 */
#include "SqlTokenizer.h"

#include "db/DatabaseError.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

bool SqlToken::isWord(QStringView word) const
{
    return kind == Word && text.compare(word, Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(QStringView symbol) const
{
    return kind == Symbol && text == symbol;
}

bool SqlToken::isName() const
{
    // A quoted identifier is always a name, even when it spells a keyword such as [SELECT].
    return kind == QuotedIdentifier || (kind == Word && !IsReservedWord(text));
}

QString SqlToken::display() const
{
    switch (kind) {
    case Parameter:
        // The token text lacks the ':', so it is put back for the message.
        return QuotedInMessage(QString(u':' + text));
    default:
        return QuotedInMessage(text);
    }
}

QString QuotedInMessage(QStringView text)
{
    // Cuts the text to MaximumQuotedLength characters so that an error message never carries the
    // whole input.
    return text.left(MaximumQuotedLength).toString();
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSymbolCharacter(QChar c)
{
    static constexpr QStringView symbols = u"(),;.=<>+-*/%!&|^~";
    return symbols.contains(c);
}

[[noreturn]] void throwBadCharacter(QChar c)
{
    // Characters that cannot be shown are written as a code. For example U+0007 appears as
    // "U+0007".
    if (c.isPrint() && !c.isSurrogate())
        throw DatabaseError(u"Incorrect syntax near '"_s + c + u"'."_s);
    throw DatabaseError(u"Incorrect syntax near the character U+"_s
                        + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u"."_s);
}

// A U+0000 or a lone surrogate would be cut off or changed on its way to
// SQLite's own statement text.
void checkIdentifierCharacters(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isNull())
            throwBadCharacter(c);
        // A valid high/low pair is one character and is stepped over whole.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            throwBadCharacter(c);
    }
}

// A number that no T-SQL type holds is refused where it is written.
void checkNumberRange(const QString &number)
{
    // With an exponent, only a finite double is accepted. Example: 1e400 parses to infinity and is
    // refused.
    if (number.contains(u'e', Qt::CaseInsensitive)) {
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw DatabaseError(u"The floating point value '"_s + QuotedInMessage(number)
                                + u"' is out of the range of computer representation (8 bytes)."_s);
        return;
    }
    qsizetype digits = 0;
    // Leading zeros do not count, even after the point. Example: "0012.50" counts 4 digits and
    // "0.001" counts 1.
    bool leading = true;
    for (const QChar c : number) {
        if (c == u'.')
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    if (digits > 38)
        throw DatabaseError(u"The number '"_s + QuotedInMessage(number)
                            + u"' is out of the range for numeric representation (maximum precision 38)."_s);
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#' || c == u'@';
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

[[noreturn]] void throwUnclosedQuote(const QString &text, qsizetype from)
{
    throw DatabaseError(u"Unclosed quotation mark after the character string '"_s
                        + QuotedInMessage(QStringView(text).mid(from)) + u"'."_s);
}

// Reads a quoted run ending in `close`, where a doubled `close` stands for one.
qsizetype readQuoted(const QString &text, qsizetype start, QChar close, QString &value)
{
    qsizetype i = start;
    while (i < text.size()) {
        if (text.at(i) == close) {
            if (i + 1 < text.size() && text.at(i + 1) == close) {
                value += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        value += text.at(i);
        ++i;
    }
    // The message shows the text from just after the opening quote.
    throwUnclosedQuote(text, start);
}

qsizetype skipComment(const QString &text, qsizetype i)
{
    // Returns i unchanged when no comment starts here, so the caller reads '-' or '/' as a symbol.
    const QStringView two = QStringView(text).mid(i, 2);
    if (two == u"--") {
        const qsizetype end = text.indexOf(u'\n', i);
        return end < 0 ? text.size() : end + 1;
    }
    if (two == u"/*") {
        // Comments nest: each "/*" needs its own "*/".
        int depth = 0;
        qsizetype j = i;
        while (j + 1 < text.size()) {
            const QStringView pair = QStringView(text).mid(j, 2);
            if (pair == u"/*") {
                ++depth;
                j += 2;
            } else if (pair == u"*/") {
                j += 2;
                if (--depth == 0)
                    return j;
            } else {
                ++j;
            }
        }
        throw DatabaseError(u"Missing end comment mark '*/'."_s);
    }
    return i;
}

} // namespace

SqlTokens TokenizeSql(const QString &text)
{
    SqlTokens tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool newLine = true;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            newLine = newLine || c == u'\n';
            ++i;
            continue;
        }
        if (c == u'-' || c == u'/') {
            const qsizetype afterComment = skipComment(text, i);
            if (afterComment != i) {
                // A line comment ends its line; a block comment's lines do not count.
                newLine = newLine || (text.at(i) == u'-' && text.at(afterComment - 1) == u'\n');
                i = afterComment;
                continue;
            }
        }
        SqlToken token;
        token.startsLine = newLine;
        newLine = false;
        token.position = i;
        // N'…' is read as one string token marked unicode. A bare N followed by anything else is
        // read as a word.
        if ((c == u'N' || c == u'n') && i + 1 < n && text.at(i + 1) == u'\'') {
            token.kind = SqlToken::String;
            token.unicodeString = true;
            i = readQuoted(text, i + 2, u'\'', token.text);
        } else if (c == u'\'') {
            token.kind = SqlToken::String;
            i = readQuoted(text, i + 1, u'\'', token.text);
        } else if (c == u'"') {
            token.kind = SqlToken::QuotedIdentifier;
            i = readQuoted(text, i + 1, u'"', token.text);
            checkIdentifierCharacters(token.text);
        } else if (c == u'[') {
            token.kind = SqlToken::QuotedIdentifier;
            i = readQuoted(text, i + 1, u']', token.text);
            checkIdentifierCharacters(token.text);
        } else if (c == u':' && i + 1 < n && isWordStart(text.at(i + 1))) {
            token.kind = SqlToken::Parameter;
            qsizetype j = i + 1;
            while (j < n && isWordPart(text.at(j)))
                ++j;
            token.text = text.mid(i + 1, j - i - 1);
            i = j;
        } else if (isAsciiDigit(c) || (c == u'.' && i + 1 < n && isAsciiDigit(text.at(i + 1)))) {
            // digits [. digits] [E [+|-] digits]: a second point starts a new token
            token.kind = SqlToken::Number;
            qsizetype j = i;
            while (j < n && isAsciiDigit(text.at(j)))
                ++j;
            if (j < n && text.at(j) == u'.') {
                ++j;
                while (j < n && isAsciiDigit(text.at(j)))
                    ++j;
            }
            if (j < n && (text.at(j) == u'e' || text.at(j) == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (text.at(k) == u'+' || text.at(k) == u'-'))
                    ++k;
                if (k < n && isAsciiDigit(text.at(k))) {
                    j = k;
                    while (j < n && isAsciiDigit(text.at(j)))
                        ++j;
                }
            }
            token.text = text.mid(i, j - i);
            checkNumberRange(token.text);
            i = j;
        } else if (isWordStart(c)) {
            token.kind = SqlToken::Word;
            qsizetype j = i;
            while (j < n && isWordPart(text.at(j)))
                ++j;
            token.text = text.mid(i, j - i);
            i = j;
        } else {
            if (!isSymbolCharacter(c))
                throwBadCharacter(c);
            token.kind = SqlToken::Symbol;
            const QStringView two = QStringView(text).mid(i, 2);
            // Two-character operators are tried first. Any other symbol character stands alone, so
            // "+=" is two tokens.
            if (two == u"<=" || two == u">=" || two == u"<>" || two == u"!=" || two == u"!<" || two == u"!>") {
                token.text = two.toString();
                i += 2;
            } else {
                token.text = QString(c);
                ++i;
            }
        }
        token.length = i - token.position;
        // Strings and numbers are not limited in length, only names and parameters.
        if ((token.kind == SqlToken::Word || token.kind == SqlToken::QuotedIdentifier
             || token.kind == SqlToken::Parameter)
            && token.text.size() > MaximumQuotedLength)
            throw DatabaseError(u"The identifier that starts with '"_s + QuotedInMessage(token.text)
                                + u"' is too long. Maximum length is 128."_s);
        tokens.append(token);
    }
    return tokens;
}

bool IsReservedWord(const QString &word)
{
    // Sorted, for a binary search: the words are looked up for every name
    // of every statement.
    static constexpr std::array<std::u16string_view, 67> reserved = {
        u"ADD",      u"ALL",      u"ALTER",   u"AND",      u"ANY",         u"AS",       u"ASC",     u"BEGIN",
        u"BETWEEN",  u"BY",       u"CASE",    u"CHECK",    u"COLLATE",     u"COMMIT",   u"CONSTRAINT", u"CREATE",
        u"CROSS",    u"DATABASE", u"DEFAULT", u"DELETE",   u"DESC",        u"DISTINCT", u"DROP",    u"ELSE",
        u"END",      u"ESCAPE",   u"EXEC",    u"EXISTS",   u"FOREIGN",     u"FROM",     u"FULL",    u"GROUP",
        u"HAVING",   u"IDENTITY", u"IN",      u"INNER",    u"INSERT",      u"INTO",     u"IS",      u"JOIN",
        u"KEY",      u"LEFT",     u"LIKE",    u"NOT",      u"NULL",        u"ON",       u"OR",      u"ORDER",
        u"OUTER",    u"PRIMARY",  u"REFERENCES", u"RIGHT", u"ROLLBACK",    u"SELECT",   u"SET",     u"TABLE",
        u"THEN",     u"TOP",      u"TRAN",    u"TRANSACTION", u"UNION",    u"UNIQUE",   u"UPDATE",  u"USE",
        u"VALUES",   u"WHEN",     u"WHERE",
    };
    static_assert(std::is_sorted(reserved.begin(), reserved.end()));
    // The length of TRANSACTION, the longest word in the list. No word in the list is shorter than
    // 2, so shorter or longer input is rejected at once.
    constexpr qsizetype longest = 11;
    if (word.size() < 2 || word.size() > longest)
        return false;
    std::array<char16_t, longest> upper{};
    // ASCII is upper-cased in a fixed buffer with no allocation. A digit or '_' ends the check,
    // since no reserved word contains them.
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= u'a' && c <= u'z')
            upper[i] = char16_t(c - u'a' + u'A');
        else if (c >= u'A' && c <= u'Z')
            upper[i] = c;
        else if (c < 0x80)
            return false;
        else { // a letter whose capital may be a Latin one (the dotless i)
            // The whole word is upper-cased by Qt instead. For example a dotless ı upper-cases to
            // I, so "ın" matches IN.
            const QString capitals = word.toUpper();
            return std::binary_search(reserved.begin(), reserved.end(),
                                      std::u16string_view(reinterpret_cast<const char16_t *>(capitals.utf16()), std::size_t(capitals.size())));
        }
    }
    return std::binary_search(reserved.begin(), reserved.end(), std::u16string_view(upper.data(), word.size()));
}

QStringList ParameterNamesOf(const QString &text)
{
    QStringList names;
    for (const SqlToken &token : TokenizeSql(text)) {
        // Keeps the first spelling seen and drops later ones that differ only in case, in order of
        // appearance.
        if (token.kind == SqlToken::Parameter && !names.contains(token.text, Qt::CaseInsensitive))
            names.append(token.text);
    }
    return names;
}
