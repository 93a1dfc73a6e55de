/*
 * Implements the row moves, entry checks and number reading of the catalogue editors, and the
 * table rewrite that saves a catalogue. The move functions only compute a permutation, which
 * CatalogueList::reorder then applies. Text is read in the given locale. Failures come back as
 * nullopt, as a CatalogueEntryProblem or as a DatabaseError, depending on the function.
 */
#include "CatalogueList.h"

#include "DatabaseAccess.h"
#include "ReferenceListsStore.h"
#include "money/Money.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"

#include <limits>
#include <numeric>

namespace {

std::vector<int> identityOrder(int rowCount)
{
    // A negative count gives an empty order.
    std::vector<int> order(std::size_t(std::max(rowCount, 0)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

QList<int> sortedUnique(QList<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

bool isMoney(const QString &text, const QLocale &locale)
{
    // A money amount is a number that Money::fromDouble accepts without a MoneyError.
    const std::optional<double> value = TryParseFloat(text, locale);
    if (!value)
        return false;
    try {
        Money::fromDouble(*value);
    } catch (const MoneyError &) {
        return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<int>> MoveUpOrder(int rowCount, QList<int> selected)
{
    // Sorting makes the swaps run from the top down, and dropping duplicates keeps a row from
    // swapping twice. E.g. 5 rows, selected {3, 1, 3}: this gives {1, 3}, and the swaps give [1,
    // 0, 3, 2, 4]. Adjacent rows {1, 2} give [1, 2, 0]: the block moves up together and row 0 goes
    // below it.
    selected = sortedUnique(std::move(selected));
    if (selected.isEmpty() || selected.first() <= 0 || selected.last() >= rowCount)
        return std::nullopt;
    std::vector<int> order = identityOrder(rowCount);
    for (int row : selected)
        std::swap(order[std::size_t(row) - 1], order[std::size_t(row)]);
    return order;
}

std::optional<std::vector<int>> MoveDownOrder(int rowCount, QList<int> selected)
{
    selected = sortedUnique(std::move(selected));
    if (selected.isEmpty() || selected.first() < 0 || selected.last() >= rowCount - 1)
        return std::nullopt;
    std::vector<int> order = identityOrder(rowCount);
    // Runs from the bottom up, for the same reason MoveUpOrder runs from the top down: a block of
    // adjacent rows moves as one.
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        std::swap(order[std::size_t(*row)], order[std::size_t(*row) + 1]);
    return order;
}

std::optional<qint32> ReadItemIdText(const QString &text, const QLocale &locale)
{
    const std::optional<qint64> value = TryParseInteger(text, locale);
    // Parsed as 64-bit first, so out-of-range text is refused rather than wrapped: "3000000000"
    // gives nullopt.
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*value);
}

CatalogueEntryProblem CheckCatalogueEntry(const CatalogueEntryTexts &entry, const QList<qint32> &otherIds,
                                          const QLocale &locale)
{
    if (!isMoney(entry.price, locale))
        return CatalogueEntryProblem::Price;
    const std::optional<qint32> id = ReadItemIdText(entry.id, locale);
    if (!id)
        return CatalogueEntryProblem::Id;
    if (otherIds.contains(*id))
        return CatalogueEntryProblem::DuplicateId;
    if (entry.name.trimmed().isEmpty())
        return CatalogueEntryProblem::Name;
    if (!ReadVATText(entry.vat, locale))
        return CatalogueEntryProblem::VAT;
    return CatalogueEntryProblem::None;
}

std::optional<CatalogueNumbers> TryReadCatalogueNumbers(const QString &id, const QString &price, const QString &vat,
                                                        const QLocale &locale)
{
    try {
        // Only a DatabaseError turns into nullopt; other exceptions pass through.
        return ReadCatalogueNumbers(id, price, vat, locale);
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

CatalogueNumbers ReadCatalogueNumbers(const QString &id, const QString &price, const QString &vat,
                                      const QLocale &locale)
{
    const std::optional<qint32> number = ReadItemIdText(id, locale);
    if (!number)
        throw DatabaseError(QStringLiteral("'") + id + QStringLiteral("' is not a valid integer value"));
    try {
        // Callers see a MoneyError from the price as a DatabaseError with the same message.
        return {*number, Money::fromDouble(ParseFloat(price, locale)), ParseFloat(vat, locale)};
    } catch (const MoneyError &error) {
        throw DatabaseError(error.message());
    }
}

void ReplaceCatalogueTable(DatabaseHolder &holder, const QString &table, const QStringList &insertLines,
                           const QList<Parameters> &rows)
{
    // The deletion and every insert run in one unit of work, committed only after the last insert;
    // an exception before that leaves commit unreached.
    RunUnitOfWork([&] {
        UnitOfWork unit(holder);
        unit.execute({QStringLiteral("DELETE FROM ") + table});
        for (const Parameters &row : rows)
            unit.execute(insertLines, row);
        unit.commit();
    });
}
