/*
 * Compares and matches text for SQLite with the rules the header gives. compare() drops trailing
 * blanks and asks a per-thread English collator that ignores case, while like() case-folds the
 * value and the pattern into code points and matches them against a compiled pattern. registerOn
 * installs the collation and the like and kv_len functions on one handle. The SQLite callbacks
 * decode their UTF-8 arguments through StoredText first. A LIKE pattern is compiled once per
 * statement and kept in SQLite's auxdata; each value is then matched by a greedy scan that
 * backtracks only to the latest %.
 */
#include "TextCollation.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>

#include "StoredText.h"

#include <sqlite3.h>

namespace {

// One collator per thread: QCollator is not safe to share between threads.
// The locale is fixed so that the order kept in index files never changes
// with the user's locale.
QCollator &collator()
{
    // Built once per thread by the lambda. With numeric mode off, digits compare as characters, so
    // "a10" sorts before "a9"; with punctuation kept, "a-b" and "ab" differ.
    thread_local QCollator instance = [] {
        QCollator c(QLocale(QLocale::English, QLocale::UnitedStates));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}

// Reads one code point at i, joins a surrogate pair into a single value and moves i past both
// units; a lone surrogate is folded as it stands. Folding makes 'A' and 'a' one code point, so
// Literal and Set checks need no collator.
char32_t foldedAt(QStringView text, qsizetype &i)
{
    char32_t code = text[i].unicode();
    if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        ++i;
    }
    ++i;
    return QChar::toCaseFolded(code);
}

// Reads "[...]" starting after '['; returns false when there is no closing ']'
// (the '[' is then an ordinary character).
bool readSet(const QList<char32_t> &pattern, qsizetype &i, TextCollation::PatternElement &element)
{
    qsizetype j = i;
    element.kind = TextCollation::PatternElement::Set;
    if (j < pattern.size() && pattern[j] == U'^') {
        element.negated = true;
        ++j;
    }
    bool first = true;
    // `first` lets a ']' right after '[' or '[^' be a member instead of the end, so "[]a]" holds
    // ']' and 'a'.
    while (j < pattern.size() && (pattern[j] != U']' || first)) {
        const char32_t low = pattern[j];
        // A '-' makes a range only when an upper end follows and it is not ']': "[a-z]" gives (a,
        // z), while "[a-]" gives 'a' and '-' as single members.
        if (j + 2 < pattern.size() && pattern[j + 1] == U'-' && pattern[j + 2] != U']') {
            element.ranges.append({low, pattern[j + 2]});
            j += 3;
        } else {
            element.ranges.append({low, low});
            ++j;
        }
        first = false;
    }
    // Running out of pattern means there is no closing ']'; the element is already partly filled,
    // and compileLike resets it.
    if (j >= pattern.size())
        return false;
    i = j + 1;
    return true;
}

} // namespace

namespace TextCollation {

bool PatternElement::matches(char32_t c) const
{
    switch (kind) {
    case One:
        return true;
    case Literal:
        return c == literal;
    case Set: {
        bool inSet = false;
        for (const auto &[low, high] : ranges) {
            if (c >= low && c <= high) {
                inSet = true;
                break;
            }
        }
        // Comparing with `negated` flips the answer for "[^...]"; a range written high to low,
        // such as "[z-a]", holds nothing.
        return inSet != negated;
    }
    // Any never matches a single character here; matchCompiled deals with % before it calls
    // matches.
    case Any:
        break;
    }
    return false;
}

QStringView withoutTrailingBlanks(QStringView text)
{
    // Only U+0020 counts as a blank; tabs and other spaces stay.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.first(end);
}

QList<PatternElement> compileLike(QStringView pattern)
{
    // Blanks are cut before folding, so "abc  " compiles like "abc", while a '%' after the blanks
    // keeps them.
    pattern = withoutTrailingBlanks(pattern);
    QList<char32_t> chars;
    for (qsizetype i = 0; i < pattern.size();)
        chars.append(foldedAt(pattern, i));
    QList<PatternElement> elements;
    for (qsizetype i = 0; i < chars.size();) {
        PatternElement element;
        const char32_t c = chars[i];
        if (c == U'%') {
            element.kind = PatternElement::Any;
            ++i;
        } else if (c == U'_') {
            element.kind = PatternElement::One;
            ++i;
        } else if (c == U'[') {
            qsizetype next = i + 1;
            if (readSet(chars, next, element)) {
                i = next;
            } else {
                // The reset drops the ranges and negation that readSet filled in, leaving a
                // Literal '['; the characters after it are compiled one at a time on later passes.
                element = PatternElement{};
                element.literal = c;
                ++i;
            }
        } else {
            element.literal = c;
            ++i;
        }
        elements.append(element);
    }
    return elements;
}

} // namespace TextCollation

namespace {

using TextCollation::PatternElement;
using TextCollation::withoutTrailingBlanks;

// Each element takes one value character. On a mismatch after a %, the scan goes back to just
// after that % and starts one character further on. Example: "xab" against "%ab": 'x' fails 'a',
// so the scan restarts at v = 1, 'a' and 'b' match, and p reaches the end.
bool matchCompiled(const QList<char32_t> &value, const QList<PatternElement> &pattern)
{
    qsizetype v = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starValue = 0;
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p].kind == PatternElement::Any) {
            starPattern = p++;
            starValue = v;
        } else if (p < pattern.size() && pattern[p].matches(value[v])) {
            ++p;
            ++v;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            v = ++starValue;
        } else {
            return false;
        }
    }
    // Trailing %s match the empty rest, so "abc" LIKE "abc%" holds.
    while (p < pattern.size() && pattern[p].kind == PatternElement::Any)
        ++p;
    return p == pattern.size();
}

// SQLite's own UTF-8 to UTF-16 conversion makes every lone surrogate
// U+FFFD; the server's text is read as StoredText instead.
QStringView textOf(sqlite3_value *value, StoredText::Buffer &buffer)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return StoredText::decodeInto(bytes, sqlite3_value_bytes(value), buffer);
}

int collationCallback(void *, int leftBytes, const void *left, int rightBytes, const void *right)
{
    // The two sides are decoded into separate buffers because both texts are compared in one call.
    StoredText::Buffer leftBuffer;
    StoredText::Buffer rightBuffer;
    return TextCollation::compare(StoredText::decodeInto(static_cast<const char *>(left), leftBytes, leftBuffer),
                                  StoredText::decodeInto(static_cast<const char *>(right), rightBytes, rightBuffer));
}

QList<char32_t> foldedValue(QStringView value)
{
    const QStringView trimmed = withoutTrailingBlanks(value);
    QList<char32_t> chars;
    // The reserve is counted in UTF-16 units, which is an upper bound for the code points.
    chars.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size();)
        chars.append(foldedAt(trimmed, i));
    return chars;
}

void deletePattern(void *pattern)
{
    delete static_cast<QList<PatternElement> *>(pattern);
}

void likeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // SQLite calls like(pattern, value[, escape]) for "value LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The compiled pattern is kept while the pattern stays the same (a bound
    // parameter over all rows of a search).
    const auto *cached = static_cast<const QList<PatternElement> *>(sqlite3_get_auxdata(context, 0));
    QList<PatternElement> compiled;
    StoredText::Buffer buffer;
    // On the first row, the compiled pattern is used from the local list, and a heap copy is
    // handed to SQLite, which frees it through deletePattern.
    if (!cached) {
        compiled = TextCollation::compileLike(textOf(argv[0], buffer));
        sqlite3_set_auxdata(context, 0, new QList<PatternElement>(compiled), deletePattern);
    }
    const QList<PatternElement> &pattern = cached ? *cached : compiled;
    // The buffer can be reused for the value because the compiled pattern holds its own code
    // points, not a view into the buffer.
    sqlite3_result_int(context, matchCompiled(foldedValue(textOf(argv[1], buffer)), pattern) ? 1 : 0);
}

void lenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    StoredText::Buffer buffer;
    // Counts UTF-16 units after the trailing spaces are cut: "ab  " gives 2, and a surrogate pair
    // counts as 2.
    sqlite3_result_int64(context, withoutTrailingBlanks(textOf(argv[0], buffer)).size());
}

} // namespace

namespace TextCollation {

int compare(QStringView left, QStringView right)
{
    const int result = collator().compare(withoutTrailingBlanks(left), withoutTrailingBlanks(right));
    // Clamps the collator's result to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool like(QStringView value, QStringView pattern)
{
    return matchCompiled(foldedValue(value), compileLike(pattern));
}

int registerOn(sqlite3 *handle)
{
    // Registration stops at the first failing call and returns its code; the steps after it are
    // not made.
    int rc = sqlite3_create_collation_v2(handle, Name, SQLITE_UTF8, nullptr, collationCallback, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    rc = sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_create_function_v2(handle, "kv_len", 1, flags | SQLITE_INNOCUOUS, nullptr, lenFunction, nullptr,
                                    nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // The three-argument form, like(pattern, value, escape), runs the same function as the
    // two-argument form.
    return sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace TextCollation
