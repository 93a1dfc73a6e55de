#include "SqlTokenizer.h"

#include "db/DatabaseError.h"

#include <QSet>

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
    return kind == QuotedIdentifier || (kind == Word && !IsReservedWord(text));
}

QString SqlToken::display() const
{
    switch (kind) {
    case QuotedIdentifier:
        return text;
    case String:
        return text;
    case Parameter:
        return u':' + text;
    default:
        return text;
    }
}

namespace {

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
    throw DatabaseError(u"Unclosed quotation mark after the character string '"_s + text.mid(from) + u"'."_s);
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
    throwUnclosedQuote(text, start);
}

qsizetype skipComment(const QString &text, qsizetype i)
{
    const QStringView two = QStringView(text).mid(i, 2);
    if (two == u"--") {
        const qsizetype end = text.indexOf(u'\n', i);
        return end < 0 ? text.size() : end + 1;
    }
    if (two == u"/*") {
        const qsizetype end = text.indexOf(u"*/", i + 2);
        if (end < 0)
            throw DatabaseError(u"Missing end comment mark '*/'."_s);
        return end + 2;
    }
    return i;
}

} // namespace

SqlTokens TokenizeSql(const QString &text)
{
    SqlTokens tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' || c == u'/') {
            const qsizetype afterComment = skipComment(text, i);
            if (afterComment != i) {
                i = afterComment;
                continue;
            }
        }
        SqlToken token;
        token.position = i;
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
        } else if (c == u'[') {
            token.kind = SqlToken::QuotedIdentifier;
            i = readQuoted(text, i + 1, u']', token.text);
        } else if (c == u':' && i + 1 < n && isWordStart(text.at(i + 1))) {
            token.kind = SqlToken::Parameter;
            qsizetype j = i + 1;
            while (j < n && isWordPart(text.at(j)))
                ++j;
            token.text = text.mid(i + 1, j - i - 1);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text.at(i + 1).isDigit())) {
            token.kind = SqlToken::Number;
            qsizetype j = i;
            while (j < n && (text.at(j).isDigit() || text.at(j) == u'.'))
                ++j;
            if (j < n && (text.at(j) == u'e' || text.at(j) == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (text.at(k) == u'+' || text.at(k) == u'-'))
                    ++k;
                if (k < n && text.at(k).isDigit()) {
                    j = k;
                    while (j < n && text.at(j).isDigit())
                        ++j;
                }
            }
            token.text = text.mid(i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            token.kind = SqlToken::Word;
            qsizetype j = i;
            while (j < n && isWordPart(text.at(j)))
                ++j;
            token.text = text.mid(i, j - i);
            i = j;
        } else {
            token.kind = SqlToken::Symbol;
            const QStringView two = QStringView(text).mid(i, 2);
            if (two == u"<=" || two == u">=" || two == u"<>" || two == u"!=" || two == u"!<" || two == u"!>") {
                token.text = two.toString();
                i += 2;
            } else {
                token.text = QString(c);
                ++i;
            }
        }
        token.length = i - token.position;
        tokens.append(token);
    }
    return tokens;
}

bool IsReservedWord(const QString &word)
{
    static const QSet<QString> reserved = {
        u"ADD"_s, u"ALL"_s, u"ALTER"_s, u"AND"_s, u"ANY"_s, u"AS"_s, u"ASC"_s, u"BEGIN"_s, u"BETWEEN"_s,
        u"BY"_s, u"CASE"_s, u"CHECK"_s, u"COLLATE"_s, u"COMMIT"_s, u"CONSTRAINT"_s, u"CREATE"_s, u"CROSS"_s,
        u"DATABASE"_s, u"DEFAULT"_s, u"DELETE"_s, u"DESC"_s, u"DISTINCT"_s, u"DROP"_s, u"ELSE"_s, u"END"_s,
        u"ESCAPE"_s, u"EXEC"_s, u"EXISTS"_s, u"FOREIGN"_s, u"FROM"_s, u"FULL"_s, u"GROUP"_s, u"HAVING"_s,
        u"IDENTITY"_s, u"IN"_s, u"INNER"_s, u"INSERT"_s, u"INTO"_s, u"IS"_s, u"JOIN"_s, u"KEY"_s, u"LEFT"_s,
        u"LIKE"_s, u"NOT"_s, u"NULL"_s, u"ON"_s, u"OR"_s, u"ORDER"_s, u"OUTER"_s, u"PRIMARY"_s, u"REFERENCES"_s,
        u"RIGHT"_s, u"ROLLBACK"_s, u"SELECT"_s, u"SET"_s, u"TABLE"_s, u"THEN"_s, u"TOP"_s, u"TRAN"_s,
        u"TRANSACTION"_s, u"UNION"_s, u"UNIQUE"_s, u"UPDATE"_s, u"USE"_s, u"VALUES"_s, u"WHEN"_s, u"WHERE"_s,
    };
    return reserved.contains(word.toUpper());
}

QStringList ParameterNamesOf(const QString &text)
{
    QStringList names;
    for (const SqlToken &token : TokenizeSql(text)) {
        if (token.kind == SqlToken::Parameter && !names.contains(token.text, Qt::CaseInsensitive))
            names.append(token.text);
    }
    return names;
}
