#pragma once

#include "money/Money.h"

#include <QString>

// English words of a group of one to three decimal digits ("105" -> "one
// hundred and five ", "021" -> "twenty one ", "0" -> empty). Every word ends
// with one space. Anything but one to three digits gives an empty text.
QString EnglishGroupToWords(const QString &digits);

// English words of a number. With `currency` set, an amount in dollars and
// cents ("one thousand, two hundred and thirty four dollars and fifty
// cents."; cents are cut to two digits, not rounded; a "-" gives "minus ").
// With it clear, the fraction is read digit by digit after "decimal " and a
// negative number starts with "negative "; such a result ends with a space.
// Zero gives an empty text. A magnitude of 10^18 or more, infinity or NaN
// gives "ERROR:". The user's group separator does not change the words.
QString EnglishNumberToWords(double value, bool currency);
// The same for an exact money amount (its four decimals are the fraction).
QString EnglishNumberToWords(Money value, bool currency);
