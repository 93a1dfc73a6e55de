#pragma once

#include "reports/OrderPrintout.h"

#include <QByteArray>
#include <QString>

namespace reportstest {

// The shipped printing language files.
QString LanguagesFolder();
PrintingLanguage ShippedLanguage(const QString &name); // "English", "Hungarian"

// A small order of a studio in Springfield: order 42 of customer 7, order
// quantity 2, invoice 17 with the prefix "INV-", two copies, currency USD,
// VAT rates 27, 5 and 18 in the settings, and two lines:
//   item 1 "Portrait session" (code "PS-01"), 3 pcs at 14.49, VAT 27, discount 10;
//   item 2 "Album" (no code), 1 pcs at 20, VAT 5, no discount.
OrderPrintoutData SmallOrder();

// `count` lines of items 1 to 3 at VAT 27 with short descriptions, every
// third with a discount, every fifth with a description long enough to wrap.
QList<OrderLineFields> ManyLines(int count);

// A picture file's bytes: a solid dark `width` x `height` picture.
QByteArray PictureBytes(int width, int height, const char *format);

} // namespace reportstest
