#pragma once

#include <QString>
#include <QtGlobal>

// The message of the error raised for a number of ten or more digits.
QString HungarianNumberTooLargeMessage();

// Hungarian words of a whole number below one milliárd in magnitude (taken
// as 64 bits so that a large amount is refused rather than wrapped around):
// 21 -> "huszonegy ", 2001 -> "kettőezer-egy ", -2500 -> "mínusz kettőezer
// ötszáz ", 0 -> "nulla". Apart from "nulla" the words end with one space,
// which callers trim. Groups are joined with "-" when the number is above
// 2000, else with a space. Throws MoneyMathError with
// HungarianNumberTooLargeMessage() when the number has ten or more digits.
QString HungarianNumberToWords(qint64 number);
