#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// How a list column compares its display texts when the list is sorted by it.
// Date and time columns are Text: their display texts are compared.
enum class ListerColumnKind {
    Text,    // case-insensitive, in the collation of the user's locale
    Integer, // read as decimal integers
    Decimal, // read as decimal numbers in the user's locale
};

// The sort state of one list: the logical column and its direction.
// Every list starts on column 1 (the identifier), ascending.
struct ListerSortState {
    int columnToSort = 1;
    bool sortAscending = true;

    friend bool operator==(const ListerSortState &, const ListerSortState &) = default;
};

// The state after a click on the header of `column`: the sort column turns
// round, any other column becomes the sort column, ascending.
ListerSortState ListerStateAfterClick(ListerSortState state, int column);

// The header captions to show: the plain captions, the sort column's caption
// prefixed with "+ " (ascending) or "- " (descending).
QStringList ListerHeaderCaptions(const QStringList &plainCaptions, const ListerSortState &state);

// The numeric values a column of the given kind sorts by. A text that does not
// read as a number counts as 0.
qint64 ListerIntegerValue(const QString &text);
double ListerDecimalValue(const QString &text);

// The order of rows sorted by the given column texts: element i is the index of
// the row that goes to position i. Rows that compare equal keep their relative
// order (in both directions), so the order is well defined and repeatable.
std::vector<int> ListerSortOrder(const QStringList &columnTexts, ListerColumnKind kind,
                                 bool ascending);
