/*
 * Keeps the item price list in memory as text rows and moves it to and from the Items table.
 * ReloadItems reads every table row as text into the list, and ListAddItem appends a row unless
 * its ID is already present. save first converts all rows into typed insert parameters, then, in
 * one unit of work, empties the table and reinserts the rows, so a text that does not convert
 * throws before anything is written. valuesAt reads a single row back as numbers and returns
 * nullopt instead of throwing. TaviskItems supplies a fixed preset list.
 */
#include "ItemTypeCatalogue.h"

#include "DatabaseAccess.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The placeholder :ItemUnit fills the Unit column; the parameter names built in insertValues must
// match these placeholders exactly.
const QStringList insertItemLines{
    u"INSERT INTO Items"_s,
    u"(ItemNo, ItemID, Description, Unit, Price, VAT, Code) VALUES (:ItemNo, :ItemID, :Description, :ItemUnit, "
    u":Price, :VAT, :Code)"_s};

// Reads an ID text with ReadItemIdText and throws a DatabaseError that quotes the text when it
// does not read, so save's caller sees one error type.
qint32 idOf(const QString &text, const QLocale &locale)
{
    if (const std::optional<qint32> id = ReadItemIdText(text, locale))
        return *id;
    throw DatabaseError(u"'"_s + text + u"' is not a valid integer value"_s);
}

// ParseFloat reports bad text as MoneyError; it is rethrown as DatabaseError with the same
// message.
double numberOf(const QString &text, const QLocale &locale)
{
    try {
        return ParseFloat(text, locale);
    } catch (const MoneyError &error) {
        throw DatabaseError(error.message());
    }
}

// Both the parse and Money::fromDouble can throw MoneyError; either one becomes a DatabaseError
// with its message.
Money moneyOf(const QString &text, const QLocale &locale)
{
    try {
        return Money::fromDouble(ParseFloat(text, locale));
    } catch (const MoneyError &error) {
        throw DatabaseError(error.message());
    }
}

// The insert of every row, converted before anything is written.
QList<Parameters> insertValues(const QList<ItemTypeRow> &rows)
{
    // The default QLocale, the same one ListAddItem writes with and valuesAt reads with, so texts
    // round-trip.
    const QLocale locale;
    QList<Parameters> values;
    values.reserve(rows.size());
    // ItemNo is the catalogue position and does not depend on ItemID: three rows get 1, 2 and 3 in
    // list order, whatever their IDs.
    qint32 itemNo = 0;
    for (const ItemTypeRow &row : rows) {
        // The price goes to the currency column as an integer count of ten-thousandths.
        values.append({Parameter::integer(u"ItemNo"_s, ++itemNo),
                       Parameter::integer(u"ItemID"_s, idOf(row.ItemID, locale)),
                       Parameter::wideString(u"Description"_s, row.Name),
                       Parameter::wideString(u"ItemUnit"_s, row.Unit),
                       Parameter::currency(u"Price"_s, moneyOf(row.Price, locale).tenThousandths()),
                       Parameter::floating(u"VAT"_s, numberOf(row.VAT, locale)),
                       Parameter::wideString(u"Code"_s, row.Code)});
    }
    return values;
}

} // namespace

ItemTypeCatalogue::ItemTypeCatalogue(DatabaseHolder &holder)
    : m_holder(holder)
{
}

void ItemTypeCatalogue::ReloadItems()
{
    // Ordering by ItemNo restores the list order that save wrote.
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM Items ORDER BY ItemNo"_s});
    QList<ItemTypeRow> rows;
    rows.reserve(result.rowCount());
    // The rows are collected locally and replace the list only at setRows, so an error while
    // reading leaves the previous rows in place.
    for (result.first(); !result.eof(); result.next()) {
        rows.append({result.field(u"Description"_s).asText(), result.field(u"ItemID"_s).asText(),
                     result.field(u"Unit"_s).asText(), result.field(u"Price"_s).asText(),
                     result.field(u"VAT"_s).asText(), result.field(u"Code"_s).asText()});
    }
    setRows(std::move(rows));
}

bool ItemTypeCatalogue::ListAddItem(qint32 ItemID, const QString &ItemName, const QString &ItemUnit, double Price,
                                    double VAT, const QString &Code)
{
    // ItemsIDToIndex is negative when no row has the ID; a duplicate ID is refused without any
    // change.
    if (ItemsIDToIndex(ItemID) >= 0)
        return false;
    const QLocale locale;
    // The texts go in ItemTypeRow order: name, ID, unit, price, VAT and code.
    appendRow({ItemName, QString::number(ItemID), ItemUnit, FormatFloatGeneral(Price, locale),
               FormatFloatGeneral(VAT, locale), Code});
    return true;
}

void ItemTypeCatalogue::save()
{
    // Converting before the unit opens means a bad text throws while the table is still untouched.
    const QList<Parameters> values = insertValues(rows());
    UnitOfWork unit(m_holder);
    // Emptying the table and reinserting within one unit makes the table match the list exactly;
    // commit comes only after every insert.
    unit.execute({u"DELETE FROM Items"_s});
    for (const Parameters &row : values)
        unit.execute(insertItemLines, row);
    unit.commit();
}

std::optional<ItemTypeValues> ItemTypeCatalogue::valuesAt(int index) const
{
    // An out-of-range index gives nullopt rather than failing.
    if (index < 0 || index >= count())
        return std::nullopt;
    const ItemTypeRow &item = row(index);
    const QLocale locale;
    const std::optional<qint32> id = ReadItemIdText(item.ItemID, locale);
    const std::optional<double> price = TryParseFloat(item.Price, locale);
    const std::optional<double> vat = TryParseFloat(item.VAT, locale);
    // Any text that does not read as a number gives nullopt, with no error raised.
    if (!id || !price || !vat)
        return std::nullopt;
    // Money::fromDouble can still refuse a parsed price, for example one out of its range; that
    // also gives nullopt.
    try {
        return ItemTypeValues{*id, item.Name, item.Unit, Money::fromDouble(*price), *vat, item.Code};
    } catch (const MoneyError &) {
        return std::nullopt;
    }
}

const QList<PresetItem> &TaviskItems()
{
    // A function-local static, built once on the first call, so the returned reference stays valid
    // for the life of the program.
    static const QList<PresetItem> items{
        {1, u"Izrada fotografija 10 x 15", 20},
        {2, u"Izrada fotografija 13 x 18", 50},
        {3, u"Izrada fotografija 15 x 23", 90},
        {6, u"Izrada fotografija 21 x 30", 200},
        {8, u"Hitna izrada fotografija za dokument - 4 kom.", 300},
        {9, u"Fotografisanje u ateljeu 10 x 15", 100},
        {10, u"Fotografisanje u ateljeu 13 x 18", 150},
        {11, u"Fotografisanje u ateljeu 15 x 23", 200},
        {13, u"Fotografisanje u ateljeu 21 x 30", 300},
        {14, u"Presnimavanje VHS na DVD (max. 2 h/DVD)", 250},
        {15, u"Presnimavanje, meni, omot sa natpisom", 500},
        {30, u"Skeniranje fotografije", 70},
        {31, u"Presnimavanje sa VHS na DVD sa editovanjem", 1000},
        {18, u"DVD, CD ili MemCard kopiranje", 150},
        {20, u"Izrada omota za DVD ili CD", 150},
        {21, u"Štampanje etiketa na licu DVD-a ili CD-a", 70},
        {140, u"Kalendar", 400},
        {139, u"Montaža od slika", 250},
        {133, u"Obrada slike", 100},
        {32, u"Fotografisanje modela u ateljeu 1 h", 1500},
        {33, u"Fotografisanje van studija 1 h", 1000},
        {138, u"Snimanje na terenu 1h", 1500},
        {141, u"Izlaz na terenu", 100},
        {25, u"Osnovno retuširanje (15 minuta retuširanja po slici)", 100},
        {26, u"Umereno retuširanje (30 minuta rada na retuširanju slike)", 250},
        {27, u"Dodatno retuširanje (40 minuta rada na retuširanju slike)", 500},
        {28, u"Detaljno retuširanje (dugotrajno i detaljno retuširanje slike)", 1500},
        {22, u"Snimanje venčanja - Osnovni paket", 10000},
        {23, u"Snimanje venčanja - Normalni paket", 15000},
        {24, u"Snimanje venčanja - Normalni paket HD", 20000},
        {38, u"Nikon CoolpixL21", 8990},
        {39, u"Nikon CoolpixL22", 10990},
        {40, u"Nikon CoolpixS3000", 13990},
        {34, u"Memory Card takeMS SD 2 GB", 950},
        {35, u"Memory Card SanDisk microSD 2 GB", 909},
        {36, u"Memory Card SanDisk SD 2GB (Securite Digital)", 1179},
        {37, u"Memory Card SanDisk SD 2GB Micro bez adaptera", 1128},
        {41, u"USB SanDisk Cruzer Slice micro 2GB skeleton", 1298},
        {42, u"Sanyo Li bat. CR2025-1BP", 79},
        {43, u"Sanyo Li bat. CR2032-1BP", 79},
        {44, u"Sanyo Alkalne bat. LR03/2B (AAA)", 79},
        {45, u"Sanyo Alkalne bat. LR03/4B (AAA)", 149},
        {46, u"Sanyo Alkalne bat. LR6/4B (AA)", 149},
        {47, u"LowePro Ridge 10 futrola (siva)", 599},
        {48, u"LowePro Ridge 20 futrola (Arctic plava)", 649},
        {49, u"LowePro Ridge 30 (Sage zelena)", 699},
        {50, u"LowePro Rezo 30 futrola (crna, crvena, siva)", 599},
        {51, u"Verbatim DVD-R", 35},
        {52, u"CD/DVD kutije", 15},
        {131, u"Verbatim CD-R", 16},
        {132, u"CD/DVD kutije classic", 20},
        {149, u"Crni album 10x15", 330},
        {150, u"Crni kožni album 10x15", 485},
        {151, u"Beli album 13x18", 585},
        {152, u"Crni album 13x18", 630},
        {153, u"Crni kožni album 13x18", 975},
        {154, u"Crni album 15x20", 680},
        {155, u"Crni kožni album 15x20", 1090},
        {156, u"Beli album 21x30", 950},
        {157, u"Crni album 21x30", 950},
        {134, u"Mini šolja", 400},
        {135, u"Standard bela šolja", 450},
        {136, u"Standard crvena, plava i mala konusna šolja", 500},
        {137, u"Velika konusna šolja i šolja sa figurom", 600},
        {158, u"Puzzle A4", 450},
        {159, u"Jastuk 35x35", 530},
        {160, u"Podlog za miš 25x22", 320},
        {170, u"Magnet 5x5", 190},
        {171, u"Privezak", 200},
        {172, u"Ogledalo 5x6", 250},
        {168, u"Kecelja", 750},
        {173, u"Majica", 980},
    };
    return items;
}
