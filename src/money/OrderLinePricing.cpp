/*
 * Builds the order-lines list and its totals. PriceOrderLine computes a line's amounts in double
 * arithmetic, and OrderLineRowTexts turns the stored fields and those amounts into a
 * locale-formatted row. OrderLineTextsFromRow picks four texts back out of that row for
 * CalculateOrderDetailTotals, which parses them in a locale and sums Money values. Because the
 * totals re-read the displayed texts, the row and the totals need the same locale.
 */
#include "money/OrderLinePricing.h"

#include "money/NumberFormat.h"

QStringList OrderDetailsColumnCaptions()
{
    return {
        QStringLiteral("Description"),
        QStringLiteral("Type"),
        QStringLiteral("Unit"),
        QStringLiteral("Quantity"),
        QStringLiteral("Price"),
        QStringLiteral("Subtotal"),
        QStringLiteral("VAT %"),
        QStringLiteral("VAT Value per Item"),
        QStringLiteral("Total VAT Value"),
        QStringLiteral("Subtotal with VAT"),
        QStringLiteral("Discount %"),
        QStringLiteral("Price with Discount"),
        QStringLiteral("VAT Value per Item with Discount"),
        QStringLiteral("Subtotal with Discount"),
        QStringLiteral("Total VAT Value with Discount"),
        QStringLiteral("Subtotal with VAT and Discount"),
        QStringLiteral("Comments"),
    };
}

OrderLineAmounts PriceOrderLine(qint64 quantity, Money price, double vatPercent, double discountPercent)
{
    // Evaluated in this order, in ten-thousandths, divided by 10000 last.
    const double q = double(quantity);
    const double pc = double(price.tenThousandths());
    const double k = vatPercent / 100 + 1;
    const double d = discountPercent / 100;
    // The discounted unit count: 10.00 is 100000 here, and a 10% discount makes m 90000.
    const double m = pc - pc * d;
    const double scale = double(Money::Scale);

    OrderLineAmounts amounts;
    // With quantity 2, that price and 25% VAT (k = 1.25), the columns are subtotal 20, VAT per
    // item 2.5, total VAT 5 and subtotal with VAT 25. The discounted columns use m and give 9,
    // 2.25, 18, 4.5 and 22.5.
    amounts.subtotal = q * pc / scale;
    amounts.vatValuePerItem = (k * pc - pc) / scale;
    amounts.totalVATValue = (k * (q * pc) - q * pc) / scale;
    amounts.subtotalWithVAT = k * (q * pc) / scale;
    amounts.priceWithDiscount = m / scale;
    amounts.vatValuePerItemWithDiscount = (k * m - m) / scale;
    amounts.subtotalWithDiscount = q * m / scale;
    amounts.totalVATValueWithDiscount = (k * (q * m) - q * m) / scale;
    amounts.subtotalWithVATAndDiscount = k * (q * m) / scale;
    return amounts;
}

QStringList OrderLineRowTexts(const OrderLineFields &line, const QLocale &locale)
{
    const OrderLineAmounts amounts = PriceOrderLine(line.quantity, line.price, line.vatPercent,
                                                    line.discountPercent.value_or(0.0));
    const auto general = [&locale](double value) { return FormatFloatGeneral(value, locale); };

    // Sized up front so each column index can be assigned directly; every index below
    // OrderDetailsColumnCount gets a text.
    QStringList row(OrderDetailsColumnCount);
    row[OrderDetailsDescription] = line.description;
    row[OrderDetailsType] = line.type;
    row[OrderDetailsUnit] = line.unit;
    // QString::number writes the C locale, and LocalizeCNumberText turns that into the locale's
    // digits and sign.
    row[OrderDetailsQuantity] = LocalizeCNumberText(QString::number(line.quantity), locale);
    row[OrderDetailsPrice] = line.price.toString(locale);
    row[OrderDetailsSubtotal] = general(amounts.subtotal);
    row[OrderDetailsVATPercent] = general(line.vatPercent);
    row[OrderDetailsVATValuePerItem] = general(amounts.vatValuePerItem);
    row[OrderDetailsTotalVATValue] = general(amounts.totalVATValue);
    row[OrderDetailsSubtotalWithVAT] = general(amounts.subtotalWithVAT);
    // A missing discount leaves the cell empty, which the totals read as no discount; the priced
    // columns above already used 0.
    row[OrderDetailsDiscountPercent] = line.discountPercent ? general(*line.discountPercent) : QString();
    row[OrderDetailsPriceWithDiscount] = general(amounts.priceWithDiscount);
    row[OrderDetailsVATValuePerItemWithDiscount] = general(amounts.vatValuePerItemWithDiscount);
    row[OrderDetailsSubtotalWithDiscount] = general(amounts.subtotalWithDiscount);
    row[OrderDetailsTotalVATValueWithDiscount] = general(amounts.totalVATValueWithDiscount);
    row[OrderDetailsSubtotalWithVATAndDiscount] = general(amounts.subtotalWithVATAndDiscount);
    row[OrderDetailsComments] = line.comments;
    return row;
}

OrderLineTexts OrderLineTextsFromRow(const QStringList &row)
{
    return {row.value(OrderDetailsQuantity), row.value(OrderDetailsPrice), row.value(OrderDetailsVATPercent),
            row.value(OrderDetailsDiscountPercent)};
}

OrderTotals CalculateOrderDetailTotals(const QList<OrderLineTexts> &lines, qint64 orderQuantity,
                                       const QLocale &locale)
{
    const double scale = double(Money::Scale);
    Money net;
    Money gross;
    for (const OrderLineTexts &line : lines) {
        const double q = ParseFloat(line.quantity, locale);
        const double p = ParseFloat(line.price, locale);
        const double v = ParseFloat(line.vatPercent, locale);
        // An empty discount comes from a NULL in the table: no discount, as
        // the line's own columns are priced.
        const double discount = line.discountPercent.trimmed().isEmpty() ? 0.0
                                                                         : ParseFloat(line.discountPercent, locale);
        const double d = discount / 100;

        // The line amount is rounded to Money before the discount and again after it: quantity 2
        // at 10 with 10% off gives m = 200000 and t = 180000.
        const Money m = Money::fromTenThousandthsDouble(q * p * scale);
        const double mCount = double(m.tenThousandths());
        const Money t = Money::fromTenThousandthsDouble(mCount - mCount * d);

        net += t;
        // Gross is rounded after each addition, so per-line rounding accumulates; with 25% VAT the
        // line above adds 225000, that is 22.5.
        gross = Money::fromTenThousandthsDouble(double(gross.tenThousandths())
                                                + double(t.tenThousandths()) * (v / 100 + 1));
    }
    // Both sums are scaled by the order quantity only at the end: with quantity 3, net 18 becomes
    // 54 and gross 22.5 becomes 67.5.
    return {net.multipliedBy(double(orderQuantity)), gross.multipliedBy(double(orderQuantity))};
}

OrderTotals CalculateOrderDetailTotals(const QList<OrderLineTexts> &lines, const QString &orderQuantity,
                                       const QLocale &locale)
{
    // A quantity text that is not a whole number throws MoneyConversionError before any line is
    // read.
    return CalculateOrderDetailTotals(lines, ParseInteger(orderQuantity, locale), locale);
}

QString CurrencyCode(const QString &currencySetting)
{
    // A setting shorter than three characters is returned whole.
    return currencySetting.left(3);
}

QString FormatOrderTotal(Money total, const QString &currencySetting, const QLocale &locale)
{
    // The amount goes through double, so like the other general texts it shows at most 15
    // significant digits.
    return CurrencyCode(currencySetting) + QLatin1Char(' ')
        + FormatFloatGeneral(double(total.tenThousandths()) / double(Money::Scale), locale);
}
