/*
 * Keeps per-rate VAT buckets. InitVATList creates one zeroed bucket per rate text, and the Add
 * functions find a bucket by exact Money equality of its rate and accumulate into it.
 * MultiplyVATList scales every bucket's base and value.
 */
#include "money/VATFunctions.h"

#include "money/NumberFormat.h"

void InitVATList(TVATList &list, const QStringList &vatRates, const QLocale &locale)
{
    TVATList items;
    items.reserve(vatRates.size());
    for (const QString &rate : vatRates)
        items.append({Money::fromDouble(ParseFloat(rate, locale)), Money(), Money()});
    // The list is built aside and moved in, so a rate text that makes ParseFloat throw leaves the
    // old list in place.
    list = std::move(items);
}

int VATListIndexOf(const TVATList &list, Money vat)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).VAT == vat)
            return int(i);
    }
    return -1;
}

bool AddVATBase(TVATList &list, Money vat, Money amount)
{
    const int index = VATListIndexOf(list, vat);
    if (index < 0)
        return false;
    list[index].VATBase += amount;
    return true;
}

bool AddVATValue(TVATList &list, Money vat, Money amount)
{
    const int index = VATListIndexOf(list, vat);
    if (index < 0)
        return false;
    list[index].VATValue += amount;
    return true;
}

void MultiplyVATList(TVATList &list, double factor)
{
    TVATList multiplied = list;
    for (TVATItem &item : multiplied) {
        item.VATBase = item.VATBase.multipliedBy(factor);
        item.VATValue = item.VATValue.multipliedBy(factor);
    }
    list = std::move(multiplied);
}
