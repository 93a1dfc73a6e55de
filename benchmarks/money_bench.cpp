// Speed of the money rules on the sizes the pages meet: pricing and writing
// the order-lines list rows, reading them back for the totals, the general
// floating-point text, amounts in words and date texts.
#include "money/NumberFormat.h"
#include "money/NumberToWords.h"
#include "money/OrderLinePricing.h"
#include "money/UtilsHungarian.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

namespace {

// Runs work(i) for i = 0..count-1 under one timer and prints the total and the mean per run. For
// example, 100,000 runs in 50 ms print 0.50 us/run. The loop and lambda call overhead are
// included.
template <typename Work>
void Measure(const char *what, int count, Work work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        work(i);
    const qint64 nanoseconds = timer.nsecsElapsed();
    std::printf("%-44s %8d runs  %10.3f ms  %9.2f us/run\n", what, count, double(nanoseconds) / 1e6,
                double(nanoseconds) / 1e3 / count);
}

// The type cycles "0".."49" and the quantity 1..20. The price is 1,000 + 37·i ten-thousandths. VAT
// is 27 when i is a multiple of 3 and 5.5 otherwise, and the discount cycles 0, 2.5, 5, 7.5.
OrderLineFields SampleLine(int i)
{
    OrderLineFields line;
    line.description = QStringLiteral("Photo print 10x15");
    line.type = QString::number(i % 50);
    line.unit = QStringLiteral("pcs");
    line.quantity = 1 + i % 20;
    line.price = Money::fromTenThousandths(1000 + 37 * i);
    line.vatPercent = (i % 3 == 0) ? 27 : 5.5;
    line.discountPercent = double(i % 4) * 2.5;
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QLocale locale(QLocale::Hungarian, QLocale::Hungary);
    // Every measured result is folded into this volatile value, and the exit code reads it, so the
    // calls' results are used.
    volatile qsizetype sink = 0;

    constexpr int Lines = 10000;
    QList<OrderLineTexts> texts;
    texts.reserve(Lines);
    // Must run first: it fills texts with the 10,000 rows that the totals and number-reading
    // measures read back.
    Measure("price and write an order-lines row", Lines, [&](int i) {
        const QStringList row = OrderLineRowTexts(SampleLine(i), locale);
        texts.append(OrderLineTextsFromRow(row));
    });
    // Ten passes over the whole 10,000-line list. Taking % 7 of the gross keeps the sink small.
    Measure("totals of a 10000-line order", 10, [&](int) {
        sink = sink + CalculateOrderDetailTotals(texts, 3, locale).gross.tenThousandths() % 7;
    });
    Measure("general floating-point text", 100000, [&](int i) {
        sink = sink + FormatFloatGeneral(double(i) * 1.0137 / 7.0, locale).size();
    });
    Measure("strict number reading", 100000, [&](int i) {
        // Reads back the price texts written above, cycling through them with i % Lines. A failed
        // parse counts as 0.
        sink = sink + qsizetype(TryParseFloat(texts.at(i % Lines).price, locale).value_or(0));
    });
    Measure("English amount in words", 100000, [&](int i) {
        sink = sink + EnglishNumberToWords(double(i) * 123.45, true).size();
    });
    Measure("Hungarian amount in words", 100000, [&](int i) {
        sink = sink + HungarianNumberToWords(i * 9973).size();
    });
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 30));
    Measure("short date and long time text", 100000, [&](int i) {
        sink = sink + FormatDateTimeShort(start.addSecs(i * 61), locale).size();
    });
    return sink < 0 ? 1 : 0;
}
