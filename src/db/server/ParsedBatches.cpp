/*
 * Keeps parses keyed by the batch text with the digits of numbered names masked, so texts that
 * differ only in those digits share one entry. maskedText gives the key and the places of the
 * names, keep links each place to its token or marks the entry as valid for one exact text, and
 * parsed copies a matching entry's statements and writes each place's real name into its token.
 * When the cache reaches Capacity it is cleared whole before the next insert.
 */
#include "ParsedBatches.h"

#include "NumberedTables.h"

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A character no name or number holds: a digit masked with it can be told
// from anything written in a text.
constexpr char16_t MaskedDigit = 0xFFFF;

} // namespace

QString ParsedBatches::maskedText(const QString &batch, QList<NumberPlace> &places)
{
    QString masked;
    for (const QString &stem : NumberedTables::stems()) {
        qsizetype from = 0;
        // Finds each occurrence in any letter case; the next search starts after the digits, so
        // one name is never found twice.
        for (qsizetype at; (at = batch.indexOf(stem, from, Qt::CaseInsensitive)) >= 0;) {
            qsizetype end = at + stem.size();
            while (end < batch.size() && isAsciiDigit(batch[end]))
                ++end;
            from = end;
            // A stem with no digit after it is neither masked nor recorded.
            if (end == at + stem.size())
                continue;
            // The copy is made only when the first digit is masked; a batch with no numbered name
            // is returned as is.
            if (masked.isNull())
                masked = batch;
            for (qsizetype i = at + stem.size(); i < end; ++i)
                masked[i] = QChar(MaskedDigit);
            // A place covers the stem and its digits: in "SELECT * FROM OrderDetails17" it starts
            // at 14 and is 14 long.
            places.append({at, end - at});
        }
    }
    // Places are appended stem by stem, so they are sorted by position. The same text then always
    // gives the same list, and place i pairs with token i in parsed.
    std::sort(places.begin(), places.end(),
              [](const NumberPlace &a, const NumberPlace &b) { return a.start < b.start; });
    return masked.isNull() ? batch : masked;
}

ParsedBatches::Kept ParsedBatches::keep(const QString &batch, QList<SqlStatement> statements,
                                        QList<NumberPlace> places)
{
    Kept kept{std::move(statements), std::move(places), {}, {}};
    for (const NumberPlace &place : std::as_const(kept.places)) {
        bool found = false;
        for (qsizetype s = 0; s < kept.statements.size() && !found; ++s) {
            const SqlTokens &tokens = kept.statements[s].tokens;
            for (qsizetype t = 0; t < tokens.size() && !found; ++t) {
                const SqlToken &token = tokens[t];
                // Only a Word token that starts and ends exactly at the place counts; the same
                // characters inside a string, a comment or a longer word match no token.
                if (token.kind == SqlToken::Word && token.position == place.start && token.length == place.length) {
                    kept.tokens.append({s, t});
                    found = true;
                }
            }
        }
        // One unmatched place makes the whole entry valid for this exact text only; the token list
        // is cleared, so no name is ever rewritten.
        if (!found) {
            kept.tokens.clear();
            kept.onlyFor = batch;
            break;
        }
    }
    return kept;
}

QList<SqlStatement> ParsedBatches::parsed(const QString &batch)
{
    QList<NumberPlace> places;
    const QString key = maskedText(batch, places);
    if (const auto found = m_kept.constFind(key); found != m_kept.constEnd()) {
        // A rewritable entry needs the same places, which the equal masked key already implies for
        // the same digit counts; an exact-text entry needs the identical batch. "…OrderDetails17"
        // and "…OrderDetails18" share an entry.
        if (found->onlyFor.isNull() ? found->places == places : found->onlyFor == batch) {
            QList<SqlStatement> statements = found->statements;
            for (qsizetype i = 0; i < found->tokens.size(); ++i) {
                const TokenPlace &token = found->tokens[i];
                // Each name token gets the whole name as written in this batch; the token
                // positions were taken from the first text and still hold, because the places are
                // equal.
                statements[token.statement].tokens[token.token].text =
                    batch.mid(places[i].start, places[i].length);
            }
            return statements;
        }
    }
    QList<SqlStatement> statements = ParseBatch(batch);
    // Clearing everything is a simple bound: at most Capacity texts are kept, and the next ones
    // fill the cache again.
    if (m_kept.size() >= Capacity)
        m_kept.clear();
    // Replaces an entry with the same key whose places or text did not match.
    m_kept.insert(key, keep(batch, statements, std::move(places)));
    return statements;
}
