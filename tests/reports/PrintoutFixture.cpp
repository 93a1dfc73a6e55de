/*
 * Builds the fixed inputs that the printout tests share: the folder of the shipped language files,
 * one fully filled small order with its customer, studio and settings, a generated list of order
 * lines, and the encoded bytes of a plain picture. Each function builds and returns a new value
 * and keeps no state, so a test may change its copy without affecting other tests. Only
 * ShippedLanguage depends on another function here, LanguagesFolder, to find its file.
 */
#include "PrintoutFixture.h"

#include <QBuffer>
#include <QImage>

namespace reportstest {

// KALVORA_SOURCE_LANGUAGES must expand to a string literal, since QStringLiteral only accepts a
// literal. The folder is returned without a trailing slash, so callers add their own separator.
QString LanguagesFolder()
{
    return QStringLiteral(KALVORA_SOURCE_LANGUAGES);
}

PrintingLanguage ShippedLanguage(const QString &name)
{
    // The name becomes the file name, so "Hungarian" reads <folder>/Hungarian.txt.
    return PrintingLanguage::fromFile(LanguagesFolder() + u'/' + name + QStringLiteral(".txt"));
}

OrderPrintoutData SmallOrder()
{
    OrderPrintoutData data;
    data.order.OrderID = 42;
    data.order.CustomerID = 7;
    data.order.Quantity = 2;
    // Payment date is after the due date, and the invoice date (6 March) falls between the order
    // date and the due date.
    data.order.OrderDate = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    data.order.DueDate = QDateTime(QDate(2024, 3, 12), QTime(0, 0));
    data.order.PaymentDate = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    data.order.PaymentMode = QStringLiteral("Cash");

    // Prices are in ten-thousandths: 144900 is 14.49 and 200000 is 20.00. The 27 and 5 are VAT
    // percents, and 10.0 and 0.0 are the discount percents.
    data.lines = {
        {QStringLiteral("Portrait session"), QStringLiteral("1"), QStringLiteral("pcs"), 3,
         Money::fromTenThousandths(144900), 27, 10.0, QString()},
        {QStringLiteral("Album"), QStringLiteral("2"), QStringLiteral("pcs"), 1, Money::fromTenThousandths(200000), 5,
         0.0, QString()},
    };

    PrintoutCustomer customer;
    customer.ID = 7;
    customer.Name = QStringLiteral("Anna Smith");
    customer.CompanyName = QStringLiteral("Smith & Co.");
    customer.Address = QStringLiteral("12 Elm Street");
    customer.City = QStringLiteral("Springfield");
    customer.PostalCode = QStringLiteral("62701");
    customer.State = QStringLiteral("IL");
    customer.VATNumber = QStringLiteral("US-123");
    data.customer = customer;

    // Item 2 has an empty code, so each test sees both a line with a code and a line without one.
    data.items = {{1, QStringLiteral("PS-01")}, {2, QString()}, {3, QStringLiteral("FR-3")}};

    data.studio.Name = QStringLiteral("Brightlight Studio");
    data.studio.CompanyName = QStringLiteral("Brightlight Ltd.");
    data.studio.Address = QStringLiteral("1 Main Street");
    data.studio.City = QStringLiteral("Springfield");
    data.studio.PostalCode = QStringLiteral("62704");
    data.studio.State = QStringLiteral("IL");
    data.studio.Telephone = QStringLiteral("555-0100");
    data.studio.Fax = QStringLiteral("555-0101");
    data.studio.Mobile = QStringLiteral("555-0102");
    data.studio.Email = QStringLiteral("hello@brightlight.example");
    data.studio.HomePage = QStringLiteral("www.brightlight.example");
    data.studio.AdditionalInformation = QStringLiteral("VAT no. 99-1234567");
    data.studio.OrderPrintNote = QStringLiteral("Thank you for your purchase.");
    data.studio.InvoiceNumberPrefix = QStringLiteral("INV-");

    // Only 27 and 5 appear on the lines, so 18 is a settings rate with no line of its own.
    data.vatRates = {QStringLiteral("27"), QStringLiteral("5"), QStringLiteral("18")};
    data.currency = QStringLiteral("USD America (United States of America), Dollars");
    // Two copies, so the all-copies report repeats the invoice.
    data.copies = 2;
    data.PrintingInvoiceNumber = 17;
    data.PrintingInvoiceDate = QDateTime(QDate(2024, 3, 6), QTime(9, 15, 30));
    data.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    data.programVersion = QStringLiteral("1.0.0");
    return data;
}

QList<OrderLineFields> ManyLines(int count)
{
    QList<OrderLineFields> lines;
    for (int i = 1; i <= count; ++i) {
        OrderLineFields line;
        // Values cycle with the index. For i = 5 the type is "3" (5 % 3 + 1), the quantity is 2 (5
        // % 4 + 1) and the price is 10625 ten-thousandths, or 1.0625. The description is long
        // because 5 % 5 == 0, and there is no discount because 5 % 3 != 0.
        line.type = QString::number(i % 3 + 1);
        line.description = QStringLiteral("Item %1").arg(i);
        if (i % 5 == 0)
            line.description += QStringLiteral(" with a long description that needs two lines or more");
        line.unit = QStringLiteral("pcs");
        line.quantity = i % 4 + 1;
        line.price = Money::fromTenThousandths(10000 + 125 * i);
        line.vatPercent = 27;
        line.discountPercent = i % 3 == 0 ? 15.0 : 0.0;
        lines.append(line);
    }
    return lines;
}

QByteArray PictureBytes(int width, int height, const char *format)
{
    // RGB32 has no alpha channel, so the encoded picture is opaque whatever the format.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 20));
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so once save has run, `bytes` holds the encoded
    // file in `format` (for example "PNG").
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace reportstest
