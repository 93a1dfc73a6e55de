#pragma once

#include "money/Money.h"

#include <QList>
#include <QLocale>
#include <QStringList>

// One row of an invoice's VAT summary: the sums of the lines at one rate.
struct TVATItem {
    Money VAT;      // the rate in percent
    Money VATBase;  // sum of the lines' net amounts at this rate
    Money VATValue; // sum of the lines' VAT amounts at this rate

    friend bool operator==(const TVATItem &, const TVATItem &) = default;
};

// One item per configured VAT rate, in the order of the settings' list.
using TVATList = QList<TVATItem>;

// Replaces the list's contents by one item per rate text (read as a number
// in the locale, converted to fixed point), with both sums 0. Throws
// MoneyConversionError for a rate text that is not a number; the list is
// then unchanged.
void InitVATList(TVATList &list, const QStringList &vatRates, const QLocale &locale);

// The index of the first item with exactly this rate, or -1.
int VATListIndexOf(const TVATList &list, Money vat);

// Add the amount to VATBase or VATValue of the item with this rate; return
// false and change nothing when the rate is not in the list.
bool AddVATBase(TVATList &list, Money vat, Money amount);
bool AddVATValue(TVATList &list, Money vat, Money amount);

// Multiplies every VATBase and VATValue by the factor (an order quantity),
// each product rounded to four decimals (exact for a whole factor).
void MultiplyVATList(TVATList &list, double factor);
