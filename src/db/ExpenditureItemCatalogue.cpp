/*
 * Keeps the expenditure item catalogue in memory as text rows and moves it to and from the
 * ExpenditureItems table. ReloadItems reads every row in ItemNo order into rows of name, ID, price
 * and VAT texts; the editor changes those texts through ListAddItem and the CatalogueList base.
 * save turns the texts into numbers and replaces the whole table, and valuesAt turns one row into
 * numbers for readers. A fixed list of preset items is also kept here.
 */
#include "ExpenditureItemCatalogue.h"

#include "DatabaseAccess.h"
#include "money/NumberFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The parameter names here are the ones expenditureItemInsertValues gives each row.
const QStringList insertExpenditureItemLines{
    u"INSERT INTO ExpenditureItems"_s,
    u"(ItemNo, ItemID, Description, Price, VAT) VALUES (:ItemNo, :ItemID, :Description, :Price, :VAT)"_s};

// Gives ItemNo 1, 2, 3… in list order, so the table's ItemNo order reproduces the list order on
// the next ReloadItems.
QList<Parameters> expenditureItemInsertValues(const QList<ExpenditureItemRow> &rows)
{
    // The default locale, the one ListAddItem writes price and rate with, reads the texts back.
    const QLocale locale;
    QList<Parameters> values;
    values.reserve(rows.size());
    qint32 itemNo = 0;
    for (const ExpenditureItemRow &row : rows) {
        const CatalogueNumbers numbers = ReadCatalogueNumbers(row.ItemID, row.Price, row.VAT, locale);
        // The price goes to the server as a whole number of ten-thousandths.
        values.append({Parameter::integer(u"ItemNo"_s, ++itemNo), Parameter::integer(u"ItemID"_s, numbers.id),
                       Parameter::wideString(u"Description"_s, row.Name),
                       Parameter::currency(u"Price"_s, numbers.price.tenThousandths()),
                       Parameter::floating(u"VAT"_s, numbers.vat)});
    }
    return values;
}

} // namespace

ExpenditureItemCatalogue::ExpenditureItemCatalogue(DatabaseHolder &holder)
    : m_holder(holder)
{
}

void ExpenditureItemCatalogue::ReloadItems()
{
    // Fields are read by name below, so the column order of SELECT * does not matter.
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM ExpenditureItems ORDER BY ItemNo"_s});
    QList<ExpenditureItemRow> rows;
    rows.reserve(result.rowCount());
    for (result.first(); !result.eof(); result.next()) {
        rows.append({result.field(u"Description"_s).asText(), result.field(u"ItemID"_s).asText(),
                     result.field(u"Price"_s).asText(), result.field(u"VAT"_s).asText()});
    }
    // The rows are set only after the loop, so a DatabaseError thrown while reading leaves the
    // current rows as they are.
    setRows(std::move(rows));
}

bool ExpenditureItemCatalogue::ListAddItem(qint32 ItemID, const QString &ItemName, double Price, double VAT)
{
    // A non-negative index means a row already has this ID; the list is then not changed.
    if (ItemsIDToIndex(ItemID) >= 0)
        return false;
    const QLocale locale;
    appendRow({ItemName, QString::number(ItemID), FormatFloatGeneral(Price, locale), FormatFloatGeneral(VAT, locale)});
    return true;
}

void ExpenditureItemCatalogue::save()
{
    // The parameter list is built before ReplaceCatalogueTable runs, so anything thrown while
    // converting happens before the table is touched.
    ReplaceCatalogueTable(m_holder, u"ExpenditureItems"_s, insertExpenditureItemLines, expenditureItemInsertValues(rows()));
}

std::optional<ExpenditureItemValues> ExpenditureItemCatalogue::valuesAt(int index) const
{
    // An index outside the list gives no values.
    if (index < 0 || index >= count())
        return std::nullopt;
    const ExpenditureItemRow &item = row(index);
    // A row whose ID, price or rate text does not read as a number also gives no values.
    const std::optional<CatalogueNumbers> numbers = TryReadCatalogueNumbers(item.ItemID, item.Price, item.VAT);
    if (!numbers)
        return std::nullopt;
    return ExpenditureItemValues{numbers->id, item.Name, numbers->price, numbers->vat};
}

const QList<PresetExpenditureItem> &TaviskExpenditureItems()
{
    // Built once, on the first call; the reference stays valid for the rest of the program.
    static const QList<PresetExpenditureItem> items{
        {1, u"Papír 10 x 15", 16},
        {2, u"Papír 13 x 18", 36},
        {3, u"Papír 15 x 23", 60},
        {4, u"Papír 21 x 30", 110},
        {5, u"Festékpatron C", 0},
        {6, u"Festékpatron M", 0},
        {7, u"Festékpatron Y", 0},
        {8, u"Festékpatron B", 0},
        {9, u"Sublimációs papír", 0},
        {10, u"Bögre", 0},
        {11, u"Egérpad", 0},
        {12, u"Kulcstartó", 0},
        {13, u"Puzzle", 0},
        {14, u"Párnahaj", 0},
        {15, u"Póló", 0},
        {16, u"Tükör", 0},
        {17, u"Díszléc", 0},
        {18, u"Paszpartu karton", 0},
        {19, u"Üveg", 0},
        {20, u"Karton", 0},
        {21, u"DVD", 0},
        {22, u"CD", 0},
    };
    return items;
}
