/*
 * Sorts a list view's rows by one column and tracks which column and direction are in force. A
 * header click yields the next state, and the captions get a "+ " or "- " marker on the sorted
 * column. ListerSortOrder returns row indices in display order: each cell is read once into an
 * integer, decimal or collation key, and a stable sort orders them. Numbers that cannot be read
 * count as zero.
 */
#include "app/shell/ListerSorting.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

// Clicking the sorted column flips its direction; any other column becomes the sorted one,
// ascending. For example, {2, ascending} clicked on 2 gives {2, descending}, and clicked on 0
// gives {0, ascending}.
ListerSortState ListerStateAfterClick(ListerSortState state, int column)
{
    if (column == state.columnToSort)
        state.sortAscending = !state.sortAscending;
    else
        state = ListerSortState{column, true};
    return state;
}

QStringList ListerHeaderCaptions(const QStringList &plainCaptions, const ListerSortState &state)
{
    QStringList captions = plainCaptions;
    // A column of -1 or one past the last caption leaves every caption plain.
    if (state.columnToSort >= 0 && state.columnToSort < captions.size()) {
        const QString marker = state.sortAscending ? QStringLiteral("+ ") : QStringLiteral("- ");
        captions[state.columnToSort].prepend(marker);
    }
    return captions;
}

qint64 ListerIntegerValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Text that is not a whole number, such as "12.5" or an empty cell, sorts as 0.
    return ok ? value : 0;
}

double ListerDecimalValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The user's locale is tried first, so "1,5" reads as 1.5 where the comma is the decimal sign;
    // the C locale's dot form is the fallback.
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // NaN has no place in an ordering; it sorts like any unreadable text.
    return ok && !std::isnan(value) ? value : 0.0;
}

namespace {

std::vector<int> identityOrder(qsizetype count)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Sorts the row indices by precomputed keys. `less` is a strict weak ordering
// of keys; descending uses the same ordering reversed, so that equal keys
// stay in their original order either way.
template<typename Key, typename Less>
std::vector<int> orderByKeys(const std::vector<Key> &keys, bool ascending, Less less)
{
    std::vector<int> order = identityOrder(static_cast<qsizetype>(keys.size()));
    if (ascending)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[a], keys[b]); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[b], keys[a]); });
    return order;
}

template<typename Value, typename Read>
std::vector<int> orderByNumbers(const QStringList &texts, bool ascending, Read read)
{
    std::vector<Value> keys;
    keys.reserve(static_cast<size_t>(texts.size()));
    for (const QString &text : texts)
        keys.push_back(read(text));
    return orderByKeys(keys, ascending, std::less<Value>());
}

std::vector<int> orderByText(const QStringList &texts, bool ascending)
{
    // Case-insensitive collation in the user's locale. The sort keys are made once per row, so the
    // sort does not collate both strings again at every comparison.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(texts.size()));
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    return orderByKeys(keys, ascending, [](const QCollatorSortKey &a, const QCollatorSortKey &b) {
        return a.compare(b) < 0;
    });
}

} // namespace

std::vector<int> ListerSortOrder(const QStringList &columnTexts, ListerColumnKind kind,
                                 bool ascending)
{
    // The Text case and any value of kind outside the listed cases both end in the text ordering.
    switch (kind) {
    case ListerColumnKind::Integer:
        return orderByNumbers<qint64>(columnTexts, ascending, &ListerIntegerValue);
    case ListerColumnKind::Decimal:
        return orderByNumbers<double>(columnTexts, ascending, &ListerDecimalValue);
    case ListerColumnKind::Text:
        break;
    }
    return orderByText(columnTexts, ascending);
}
