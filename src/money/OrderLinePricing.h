#pragma once

#include "money/Money.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Columns of the order-lines list (ListViewOrderDetails), in list order;
// column 0 is the row's caption.
enum OrderDetailsColumn {
    OrderDetailsDescription = 0,
    OrderDetailsType,
    OrderDetailsUnit,
    OrderDetailsQuantity,
    OrderDetailsPrice,
    OrderDetailsSubtotal,
    OrderDetailsVATPercent,
    OrderDetailsVATValuePerItem,
    OrderDetailsTotalVATValue,
    OrderDetailsSubtotalWithVAT,
    OrderDetailsDiscountPercent,
    OrderDetailsPriceWithDiscount,
    OrderDetailsVATValuePerItemWithDiscount,
    OrderDetailsSubtotalWithDiscount,
    OrderDetailsTotalVATValueWithDiscount,
    OrderDetailsSubtotalWithVATAndDiscount,
    OrderDetailsComments,
    OrderDetailsColumnCount
};

// The column captions, in list order ("Description", "Type", ... "Comments").
QStringList OrderDetailsColumnCaptions();

// The computed amounts of one order line. None is rounded to money; only the
// price is.
struct OrderLineAmounts {
    double subtotal = 0;
    double vatValuePerItem = 0;
    double totalVATValue = 0;
    double subtotalWithVAT = 0;
    double priceWithDiscount = 0;
    double vatValuePerItemWithDiscount = 0;
    double subtotalWithDiscount = 0;
    double totalVATValueWithDiscount = 0;
    double subtotalWithVATAndDiscount = 0;
};

// Prices one line from its quantity Q, unit price P (money, net of VAT), VAT
// rate V and discount D (both in percent; pass 0 for a missing discount).
// VAT amounts are gross minus net.
OrderLineAmounts PriceOrderLine(qint64 quantity, Money price, double vatPercent, double discountPercent);

// The stored values of one line, as the lines table holds them.
struct OrderLineFields {
    QString description;
    QString type;
    QString unit;
    qint64 quantity = 0;
    Money price;
    double vatPercent = 0;
    std::optional<double> discountPercent; // nullopt for a NULL discount
    QString comments;
};

// The full row of the order-lines list for one line (OrderDetailsColumnCount
// texts, index = OrderDetailsColumn): the stored values as texts, the
// computed columns as general floating-point text; an empty "Discount %"
// for a NULL discount, which prices as 0.
QStringList OrderLineRowTexts(const OrderLineFields &line, const QLocale &locale);

// The texts of a list row that the totals read back.
struct OrderLineTexts {
    QString quantity;
    QString price;
    QString vatPercent;
    QString discountPercent;
};

// Picks the "Quantity", "Price", "VAT %" and "Discount %" texts out of a full
// list row (at least OrderDetailsDiscountPercent + 1 texts).
OrderLineTexts OrderLineTextsFromRow(const QStringList &row);

struct OrderTotals {
    Money net;
    Money gross;
};

// The two totals of an order: per line, the net amount m = q × p × 10000 and
// the discounted amount t = m − m × D / 100, each rounded to money; the net
// total sums t, the gross total adds t × (V / 100 + 1) and rounds after each
// addition; both are multiplied by the order quantity. An empty discount
// text counts as no discount. Throws MoneyConversionError when another text
// does not read as a number in the locale.
OrderTotals CalculateOrderDetailTotals(const QList<OrderLineTexts> &lines, qint64 orderQuantity,
                                       const QLocale &locale);
// The same, with the order quantity as the order list's "Quantity" text.
OrderTotals CalculateOrderDetailTotals(const QList<OrderLineTexts> &lines, const QString &orderQuantity,
                                       const QLocale &locale);

// The currency code shown beside amounts: the first three characters of the
// currency setting ("USD America (United States of America), Dollars" -> "USD").
QString CurrencyCode(const QString &currencySetting);

// A total as the order details boxes show it: the currency code, a blank and
// the amount as general floating-point text ("USD 99.3724", "HUF 0").
QString FormatOrderTotal(Money total, const QString &currencySetting, const QLocale &locale);
