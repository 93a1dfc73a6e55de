/*
 * Loads, saves and clears three single-column lookup tables (VAT rates, payment modes and units),
 * each described by a ListTexts record. save replaces every row of a table in one unit of work,
 * and VAT entries are parsed before anything is deleted. ReferenceListAddRefusal gives the message
 * that turns down a new entry: empty, already listed by text, or for VATs not a number or equal to
 * a listed rate at three decimals.
 */
#include "ReferenceListsStore.h"

#include "DatabaseAccess.h"
#include "money/NumberFormat.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The SQL and the user-facing texts of one list. For units, the parameter name differs from the
// column name.
struct ListTexts {
    QString table;
    QString column;
    QString selectLine;
    QStringList insertLines;
    QString parameter;
    QString duplicatePrefix; // "VAT value \"" and the like
    QString emptyText;
    QString saveError;
    QString clearQuestion;
};

// The records are built once on first use. Any value other than VATs or PaymentModes gets the
// units record. The VAT select has no ORDER BY, so those rows come in server order.
const ListTexts &textsOf(ReferenceList list)
{
    static const ListTexts vats{u"VATs"_s,
                                u"VAT"_s,
                                u"SELECT * FROM VATs"_s,
                                {u"INSERT INTO VATs"_s, u"(VAT) VALUES (:VAT)"_s},
                                u"VAT"_s,
                                u"VAT value \""_s,
                                u"Please enter a VAT value to add."_s,
                                u"Error saving VAT values."_s,
                                u"Are you sure you want to clear all the VAT values?"_s};
    static const ListTexts paymentModes{u"PaymentModes"_s,
                                        u"PaymentMode"_s,
                                        u"SELECT * FROM PaymentModes ORDER BY PaymentMode"_s,
                                        {u"INSERT INTO PaymentModes"_s, u"(PaymentMode) VALUES (:PaymentMode)"_s},
                                        u"PaymentMode"_s,
                                        u"Payment mode \""_s,
                                        u"Please enter a payment mode to add."_s,
                                        u"Error saving payment mode values."_s,
                                        u"Are you sure you want to clear all the payment modes?"_s};
    static const ListTexts units{u"Units"_s,
                                 u"Unit"_s,
                                 u"SELECT * FROM Units ORDER BY Unit"_s,
                                 {u"INSERT INTO Units"_s, u"(Unit) VALUES (:UnitDescription)"_s},
                                 u"UnitDescription"_s,
                                 u"Unit \""_s,
                                 u"Please enter a unit to add."_s,
                                 u"Error saving units values."_s,
                                 u"Are you sure you want to clear all the units?"_s};
    switch (list) {
    case ReferenceList::VATs:
        return vats;
    case ReferenceList::PaymentModes:
        return paymentModes;
    case ReferenceList::Units:
        break;
    }
    return units;
}

// The table keeps three decimals: values equal there are one rate.
qint64 storedThousandths(double rate)
{
    // 12.5 and 12.5004 both give 12500, so they count as one rate.
    return std::llround(rate * 1000.0);
}

// The VAT rates as the table takes them; the first entry that is not a
// number stops the save before anything is written.
QList<double> vatValues(const QStringList &entries)
{
    // Runs before the unit of work in save, so a bad entry throws before the DELETE.
    QList<double> values;
    for (const QString &entry : entries) {
        const std::optional<double> value = ReadVATText(entry);
        if (!value)
            throw DatabaseError(u"'"_s + entry + u"' is not a valid floating point value"_s);
        values.append(*value);
    }
    return values;
}

} // namespace

ReferenceListsStore::ReferenceListsStore(DatabaseHolder &holder)
    : m_holder(holder)
{
}

QStringList ReferenceListsStore::load(ReferenceList list) const
{
    const ListTexts &texts = textsOf(list);
    QueryResult result = OpenQuery(m_holder, {texts.selectLine});
    QStringList entries;
    // Values come through asText, so VAT rates appear in the user's decimal form.
    for (result.first(); !result.eof(); result.next())
        entries.append(result.field(texts.column).asText());
    return entries;
}

void ReferenceListsStore::save(ReferenceList list, const QStringList &entries) const
{
    const ListTexts &texts = textsOf(list);
    // rates has one value per entry, in the same order, so rates.at(i) matches entries.at(i).
    const QList<double> rates = list == ReferenceList::VATs ? vatValues(entries) : QList<double>();
    // Everything is deleted first and the entries are then inserted in list order; commit is
    // reached only when every insert has succeeded.
    RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        unit.execute({u"DELETE FROM "_s + texts.table});
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Parameter value = list == ReferenceList::VATs ? Parameter::floating(texts.parameter, rates.at(i))
                                                                : Parameter::wideString(texts.parameter, entries.at(i));
            unit.execute(texts.insertLines, {value});
        }
        unit.commit();
    });
}

void ReferenceListsStore::clear(ReferenceList list) const
{
    // A single statement, run outside a unit of work.
    ExecuteStatement(m_holder, {u"DELETE FROM "_s + textsOf(list).table});
}

std::optional<double> ReadVATText(const QString &text, const QLocale &locale)
{
    const std::optional<double> value = TryParseFloat(text, locale);
    // NUMERIC(8,3): five integer digits.
    if (!value || !std::isfinite(*value) || std::abs(storedThousandths(*value)) >= 100000000LL)
        return std::nullopt;
    return value;
}

QString VATText(double rate, const QLocale &locale)
{
    return FormatFloatGeneral(rate, locale);
}

// Returns the refusal text, or nullopt to accept. The checks run in this order: empty, then a
// duplicate by trimmed text in any letter case, then (VATs only) not a number, then a numeric
// duplicate, so "12.50" is refused next to "12.5". Listed entries that do not parse are skipped in
// that last comparison.
std::optional<QString> ReferenceListAddRefusal(ReferenceList list, const QStringList &entries,
                                               const QString &candidate, const QLocale &locale)
{
    const ListTexts &texts = textsOf(list);
    const QString text = candidate.trimmed();
    if (text.isEmpty())
        return texts.emptyText;
    const QString duplicate = texts.duplicatePrefix + text + u"\" is already in the list."_s;
    for (const QString &entry : entries) {
        if (entry.trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return duplicate;
    }
    if (list != ReferenceList::VATs)
        return std::nullopt;
    const std::optional<double> rate = ReadVATText(text, locale);
    if (!rate) {
        return texts.duplicatePrefix + text + u"\" is not a number. Please enter a rate such as \""_s +
               VATText(12.5, locale) + u"\"."_s;
    }
    for (const QString &entry : entries) {
        const std::optional<double> existing = ReadVATText(entry, locale);
        if (existing && storedThousandths(*existing) == storedThousandths(*rate))
            return duplicate;
    }
    return std::nullopt;
}

// The message to show when save fails for this list.
QString ReferenceListSaveErrorText(ReferenceList list)
{
    return textsOf(list).saveError;
}

// The confirmation to ask before clear.
QString ReferenceListClearQuestion(ReferenceList list)
{
    return textsOf(list).clearQuestion;
}
