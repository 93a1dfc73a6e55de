/*
 * Reads and writes the Expenditure table and writes its rows as texts for the expenditure list.
 * Values go to the server as named parameters built by ValueParameters and come back through
 * ReadRecord. Every statement goes through the store's own DatabaseHolder, and list() runs the
 * queries shared by listing and searching. An update checks and writes in one unit of work, and an
 * insert finds the new row's ItemNo by matching what was inserted. ExpenditureRowWriter works out
 * the list columns, sums included, from the values.
 */
#include "db/ExpendituresStore.h"

#include "money/NumberFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The order of these parameters matters: DatabaseAddExpenditure picks entries 0, 1, 2, 3 and 5 by
// position for its look-up.
Parameters ValueParameters(const ExpenditureValues &values)
{
    return {Parameter::integer(u"ItemID"_s, values.ItemID),
            Parameter::wideString(u"Description"_s, values.Description),
            Parameter::integer(u"Quantity"_s, values.Quantity),
            Parameter::currency(u"Price"_s, values.Price.tenThousandths()),
            Parameter::floating(u"VAT"_s, values.VAT),
            Parameter::dateTime(u"ExpenditureDate"_s, values.ExpenditureDate),
            Parameter::wideString(u"Comments"_s, values.Comments)};
}

ExpenditureRecord ReadRecord(const QueryResult &result)
{
    ExpenditureRecord record;
    record.ItemNo = result.field(u"ItemNo"_s).asInteger();
    ExpenditureValues &values = record.values;
    values.ItemID = result.field(u"ItemID"_s).asInteger();
    values.Description = result.field(u"Description"_s).asText();
    values.Quantity = result.field(u"Quantity"_s).asInteger();
    // The price is stored as ten-thousandths and read back into Money the same way.
    values.Price = Money::fromTenThousandths(result.field(u"Price"_s).asCurrency());
    values.VAT = result.field(u"VAT"_s).asFloat();
    values.ExpenditureDate = result.field(u"ExpenditureDate"_s).asDateTime();
    values.Comments = result.field(u"Comments"_s).asText();
    return record;
}

} // namespace

bool ExpenditureSearchCriteria::isEmpty() const
{
    // A zero number or price, an empty text and a missing date are the values the search skips, so
    // true here means the search has no condition.
    return ExpenditureID == 0 && ItemID == 0 && Description.isEmpty() && Quantity == 0 && Price.isZero()
        && !ExpenditureDate && Comments.isEmpty();
}

QStringList ExpendituresColumnCaptions()
{
    // The order of these captions is the order of ExpendituresListColumn.
    return {u"ID"_s,  u"Item No.:"_s,         u"Description"_s, u"Quantity"_s, u"Price"_s,
            u"Sum Total"_s, u"VAT %"_s, u"Subtotal with VAT"_s, u"Date"_s, u"Comments"_s};
}

QStringList ExpenditureListRow(qint32 number, const ExpenditureValues &values, const QLocale &locale)
{
    // Makes a writer for each call; a long list reuses one ExpenditureRowWriter so the date
    // formats are worked out only once.
    return ExpenditureRowWriter(locale).row(number, values);
}

ExpenditureRowWriter::ExpenditureRowWriter(const QLocale &locale)
    : m_locale(locale)
    , m_dateFormat(ShortDateFormat(locale))
    , m_dateTimeFormat(m_dateFormat + u' ' + LongTimeFormat(locale))
{
}

QStringList ExpenditureRowWriter::row(qint32 number, const ExpenditureValues &values) const
{
    // For example, price 2.50 × quantity 4 is 10, and with VAT 27 the subtotal is (0.27 + 1) × 10
    // = 12.7.
    const double sumTotal = values.Price.toDouble() * double(values.Quantity);
    const double withVAT = (values.VAT / 100 + 1) * sumTotal;
    // An invalid date gives an empty text.
    const QDateTime &date = values.ExpenditureDate;
    // As every list writes dates: the time is left out at exactly midnight.
    const QString dateText = !date.isValid()          ? QString()
        : date.time() == QTime(0, 0) ? m_locale.toString(date.date(), m_dateFormat)
                                     : m_locale.toString(date, m_dateTimeFormat);
    // Ten texts, in the order of ExpendituresListColumn.
    return {QString::number(number),
            QString::number(values.ItemID),
            values.Description,
            QString::number(values.Quantity),
            values.Price.toString(m_locale),
            FormatFloatGeneral(sumTotal, m_locale),
            FormatFloatGeneral(values.VAT, m_locale),
            FormatFloatGeneral(withVAT, m_locale),
            dateText,
            values.Comments};
}

ExpendituresStore::ExpendituresStore(const ProgramSettings &settings, EmbeddedServer &server)
    : m_holder(settings, server)
{
}

qint32 ExpendituresStore::DatabaseAddExpenditure(const ExpenditureValues &values)
{
    // Built once and used both for the insert and for finding the new row.
    const Parameters parameters = ValueParameters(values);
    DatabaseFrame frame(m_holder);
    frame.execute({u"INSERT INTO Expenditure"_s,
                   u"(ItemID, Description, Quantity, Price, VAT, ExpenditureDate, Comments) VALUES (:ItemID, "
                   u":Description, :Quantity, :Price, :VAT, :ExpenditureDate, :Comments)"_s},
                  parameters);
    // VAT and Comments are left out of the match: entries 0, 1, 2, 3 and 5 are ItemID,
    // Description, Quantity, Price and ExpenditureDate.
    const Parameters match{parameters[0], parameters[1], parameters[2], parameters[3], parameters[5]};
    // The new row's ItemNo is found, in the same frame as the insert, by these five conditions.
    return frame.findInsertedIdentity(u"Expenditure"_s,
                                      {u"ItemID=:ItemID"_s, u"Description=:Description"_s, u"Quantity=:Quantity"_s,
                                       u"Price=:Price"_s, u"ExpenditureDate=:ExpenditureDate"_s},
                                      match, u"ItemNo"_s);
}

bool ExpendituresStore::DatabaseUpdateExpenditure(qint32 number, const ExpenditureValues &values)
{
    // The look-up and the update run as one unit, so that a row deleted in
    // between cannot be reported as updated.
    return RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        const QueryResult existing =
            unit.open({u"SELECT ItemNo FROM Expenditure WHERE ItemNo = "_s + QString::number(number)});
        // Returning before the update means nothing is written for a missing number.
        if (existing.isEmpty())
            return false;
        unit.execute({u"UPDATE Expenditure"_s, u"SET "_s, u"ItemID = :ItemID,"_s, u"Description = :Description,"_s,
                      u"Quantity = :Quantity,"_s, u"Price = :Price,"_s, u"VAT = :VAT,"_s,
                      u"ExpenditureDate = :ExpenditureDate,"_s, u"Comments = :Comments"_s,
                      u"WHERE ItemNo = "_s + QString::number(number)},
                     ValueParameters(values));
        // true is returned only after the commit.
        unit.commit();
        return true;
    });
}

void ExpendituresStore::DatabaseDeleteExpenditure(qint32 number)
{
    // No existence check: a number that does not exist simply affects no row.
    ExecuteStatement(m_holder, {u"DELETE FROM Expenditure WHERE ItemNo = "_s + QString::number(number)});
}

QList<ExpenditureRecord> ExpendituresStore::DatabaseListAllExpenditures()
{
    // No ORDER BY, so the rows come in whatever order the server returns them.
    return list({u"SELECT * FROM Expenditure"_s}, {});
}

QList<ExpenditureRecord> ExpendituresStore::DatabaseListExpendituresInterval(const QDateTime &start,
                                                                            const QDateTime &end)
{
    // Both ends are compared inclusively, with the times as the caller gave them.
    return list({u"SELECT * FROM Expenditure"_s,
                 u"WHERE ExpenditureDate >= :StartDate AND ExpenditureDate <= :EndDate"_s},
                {Parameter::dateTime(u"StartDate"_s, start), Parameter::dateTime(u"EndDate"_s, end)});
}

QList<ExpenditureRecord> ExpendituresStore::DatabaseSearchExpenditures(const ExpenditureSearchCriteria &criteria)
{
    QStringList lines{u"SELECT * FROM Expenditure WHERE "_s};
    Parameters parameters;
    bool first = true;
    // Puts " AND " before every condition after the first and collects its parameters; for ItemID
    // 5 and quantity 2 the lines are "SELECT … WHERE ", "ItemID = :ItemID", " AND ", "Quantity =
    // :Quantity".
    auto add = [&](const QString &condition, std::initializer_list<Parameter> values) {
        if (!first)
            lines.append(u" AND "_s);
        first = false;
        lines.append(condition);
        parameters += QList<Parameter>(values);
    };
    if (criteria.ExpenditureID != 0)
        add(u"ItemNo=:ExpenditureID"_s, {Parameter::integer(u"ExpenditureID"_s, criteria.ExpenditureID)});
    if (criteria.ItemID != 0)
        add(u"ItemID = :ItemID"_s, {Parameter::integer(u"ItemID"_s, criteria.ItemID)});
    if (!criteria.Description.isEmpty())
        add(u"Description = :Description"_s, {Parameter::wideString(u"Description"_s, criteria.Description)});
    if (criteria.Quantity != 0)
        add(u"Quantity = :Quantity"_s, {Parameter::integer(u"Quantity"_s, criteria.Quantity)});
    if (!criteria.Price.isZero())
        add(u"Price = :Price"_s, {Parameter::currency(u"Price"_s, criteria.Price.tenThousandths())});
    if (criteria.ExpenditureDate) {
        // An interval from the day to itself covers that one whole day.
        const DayInterval day = DaysInterval(*criteria.ExpenditureDate, *criteria.ExpenditureDate);
        add(u"ExpenditureDate >= :StartDate AND ExpenditureDate <= :EndDate"_s,
            {Parameter::dateTime(u"StartDate"_s, day.start), Parameter::dateTime(u"EndDate"_s, day.end)});
    }
    if (!criteria.Comments.isEmpty())
        add(u"Comments LIKE :Comments"_s, {Parameter::wideString(u"Comments"_s, u'%' + criteria.Comments + u'%')});
    return list(lines, parameters);
}

QList<ExpenditureRecord> ExpendituresStore::list(const QStringList &lines, const Parameters &parameters)
{
    const QueryResult result = OpenQuery(m_holder, lines, parameters);
    QList<ExpenditureRecord> records;
    records.reserve(result.rowCount());
    // result is const, so this copy is the one whose cursor is moved.
    QueryResult rows = result;
    for (rows.first(); !rows.eof(); rows.next())
        records.append(ReadRecord(rows));
    return records;
}
