#pragma once

#include <QStringList>

// The 307 currency entries of the currency box: an ISO 4217 code, a blank,
// a country or region and the currency's name. Only the first three
// characters of an entry are used as the currency code.
const QStringList &CurrencyList();

// The currency selected when no settings file says otherwise.
QString DefaultCurrency();
