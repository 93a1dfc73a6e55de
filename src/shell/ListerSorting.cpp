#include "shell/ListerSorting.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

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
    if (state.columnToSort >= 0 && state.columnToSort < captions.size()) {
        const QString marker = state.sortAscending ? QStringLiteral("+ ") : QStringLiteral("- ");
        captions[state.columnToSort].prepend(marker);
    }
    return captions;
}

namespace {

// Plain numbers ("-12", "3,75" with the given decimal point) as ASCII for
// std::from_chars: most cells of a numeric column are of this form, and
// reading them this way is many times faster than through QLocale. Anything
// else (group separators, exponents, blanks) gives an empty result.
std::string plainNumberAscii(QStringView text, QChar decimalPoint)
{
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            ascii.push_back(static_cast<char>(c.unicode()));
        else if (c == u'-' && i == 0)
            ascii.push_back('-');
        else if (c == decimalPoint && !decimalPoint.isNull())
            ascii.push_back('.');
        else
            return {};
    }
    return ascii;
}

template<typename Number>
bool readPlainNumber(QStringView text, QChar decimalPoint, Number &value)
{
    const std::string ascii = plainNumberAscii(text, decimalPoint);
    if (ascii.empty())
        return false;
    const char *end = ascii.data() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.data(), end, value);
    return error == std::errc() && stop == end;
}

QChar singleDecimalPoint(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return point.size() == 1 ? point.front() : QChar();
}

} // namespace

qint64 ListerIntegerValue(const QString &text)
{
    qint64 value = 0;
    if (readPlainNumber(QStringView(text), QChar(), value))
        return value;
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

double ListerDecimalValue(const QString &text)
{
    const QLocale locale;
    double value = 0.0;
    if (readPlainNumber(QStringView(text), singleDecimalPoint(locale), value))
        return value;
    const QString trimmed = text.trimmed();
    bool ok = false;
    value = locale.toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // NaN has no place in an ordering; it sorts like any unreadable text.
    return ok && !std::isnan(value) ? value : 0.0;
}

namespace {

// Sorts the rows by precomputed keys. `less` is a strict weak ordering of
// keys; descending uses the same ordering reversed, so that rows with equal
// keys keep their original order either way. Each key travels with its row
// index, which keeps the comparisons close together in memory.
template<typename Key, typename Less>
std::vector<int> orderByKeys(std::vector<std::pair<Key, int>> keyed, bool ascending, Less less)
{
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto &a, const auto &b) { return less(b.first, a.first); });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto &entry : keyed)
        order.push_back(entry.second);
    return order;
}

template<typename Key, typename MakeKey>
std::vector<std::pair<Key, int>> keyedRows(const QStringList &texts, MakeKey makeKey)
{
    std::vector<std::pair<Key, int>> keyed;
    keyed.reserve(static_cast<size_t>(texts.size()));
    for (int row = 0; row < texts.size(); ++row)
        keyed.emplace_back(makeKey(texts.at(row)), row);
    return keyed;
}

std::vector<int> orderByText(const QStringList &texts, bool ascending)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto keyed = keyedRows<QCollatorSortKey>(
        texts, [&collator](const QString &text) { return collator.sortKey(text); });
    return orderByKeys(std::move(keyed), ascending,
                       [](const QCollatorSortKey &a, const QCollatorSortKey &b) {
                           return a.compare(b) < 0;
                       });
}

} // namespace

std::vector<int> ListerSortOrder(const QStringList &columnTexts, ListerColumnKind kind,
                                 bool ascending)
{
    switch (kind) {
    case ListerColumnKind::Integer:
        return orderByKeys(keyedRows<qint64>(columnTexts, &ListerIntegerValue), ascending,
                           std::less<qint64>());
    case ListerColumnKind::Decimal:
        return orderByKeys(keyedRows<double>(columnTexts, &ListerDecimalValue), ascending,
                           std::less<double>());
    case ListerColumnKind::Text:
        break;
    }
    return orderByText(columnTexts, ascending);
}
