/*
 * Gathers from the stores and settings everything an order's invoice printout reads. It refuses
 * with a message for the user when the order, its lines, its customer or a complete printing
 * language is missing, or when the amounts overflow money. GatherInvoicePrintout does this before
 * any invoice number exists. InvoicePrintoutData later adds the issued number, date and optional
 * cancelled number to a copy of the gathered data. The studio details and logo are copied field by
 * field from the settings into the printout's own types.
 */
#include "reports/InvoicePrintout.h"

#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/ItemTypeCatalogue.h"
#include "db/OrdersStore.h"
#include "money/MoneyErrors.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

// Catalogue IDs are text: " 12 " is kept as 12, and a row such as "12a" is skipped. A null
// catalogue gives no codes, so lines then get a second row only for a discount.
QList<PrintoutItem> ItemCodes(const ItemTypeCatalogue *catalogue)
{
    QList<PrintoutItem> items;
    if (!catalogue)
        return items;
    for (const ItemTypeRow &row : catalogue->rows()) {
        bool isNumber = false;
        const qint32 id = row.ItemID.trimmed().toInt(&isNumber);
        if (isNumber)
            items.append({id, row.Code});
    }
    return items;
}

// An empty language setting gives a default-constructed language; otherwise the named file is
// loaded, and its completeness is checked by the caller.
PrintingLanguage ChosenLanguage(const ProgramSettings &settings)
{
    if (settings.printingLanguage().isEmpty())
        return PrintingLanguage();
    return PrintingLanguage::fromFile(settings.printingLanguageFileName());
}

} // namespace

PrintoutStudioDetails PrintoutStudio(const ProgramSettings &settings)
{
    const StudioDetails &studio = settings.studioDetails();
    PrintoutStudioDetails printout;
    printout.Name = studio.Name;
    printout.CompanyName = studio.CompanyName;
    printout.ContactName = studio.ContactName;
    printout.Address = studio.Address;
    printout.City = studio.City;
    printout.PostalCode = studio.PostalCode;
    printout.State = studio.State;
    printout.Telephone = studio.Telephone;
    printout.Mobile = studio.Mobile;
    printout.Fax = studio.Fax;
    printout.Email = studio.Email;
    printout.HomePage = studio.HomePage;
    printout.AdditionalInformation = studio.AdditionalInformation;
    printout.OrderPrintNote = studio.OrderPrintNote;
    printout.InvoiceNumberPrefix = studio.InvoiceNumberPrefix;
    return printout;
}

PrintoutStudioLogo PrintoutLogo(const ProgramSettings &settings)
{
    return {settings.studioLogo().Picture, settings.studioLogo().MIMEType};
}

GatheredInvoicePrintout GatherInvoicePrintout(qint32 orderId, OrdersStore &orders, CustomersStore &customers,
                                              const ItemTypeCatalogue *catalogue, const ProgramSettings &settings)
{
    GatheredInvoicePrintout gathered;
    const QString orderText = QString::number(orderId);
    // The checks run in order (order, lines, customer, language, amounts), and the first that
    // fails decides the refusal.
    const std::optional<OrderValues> order = orders.DatabaseGetOrder(orderId);
    if (!order) {
        gathered.refusal = u"Couldn't find order with ID: "_s + orderText;
        return gathered;
    }
    OrderPrintoutData data;
    data.order = PrintoutOrder{*order, orderId};
    data.lines = orders.DatabaseReadOrderDetails(orderId);
    if (data.lines.isEmpty()) {
        gathered.refusal = u"Order "_s + orderText + u" has no order lines: there is nothing to invoice."_s;
        return gathered;
    }
    TCustomerInfo customer;
    // The customer is filled through the out-parameter only when the lookup succeeds.
    if (!customers.DatabaseGetCustomer(order->CustomerID, customer)) {
        gathered.refusal = u"Couldn't find customer with ID: "_s + QString::number(order->CustomerID)
            + u". The customer of order "_s + orderText + u" no longer exists; please give the order a customer first."_s;
        return gathered;
    }
    data.customer = customer;
    data.language = ChosenLanguage(settings);
    if (!data.language.isComplete()) {
        gathered.refusal = data.language.fault()
            + u" Please choose another printing language in the settings or repair the file."_s;
        return gathered;
    }
    // These settings are read only after all lookups have passed.
    data.items = ItemCodes(catalogue);
    data.studio = PrintoutStudio(settings);
    data.logo = PrintoutLogo(settings);
    data.vatRates = settings.vatList();
    data.currency = settings.currency();
    data.copies = settings.printingCopies();
    data.locale = QLocale();
    // An empty picture never warns. An unreadable picture still travels with the data, and the
    // printout decodes it again to a null image and prints without it.
    if (!data.logo.Picture.isEmpty() && DecodeStudioLogo(data.logo).isNull())
        gathered.logoWarning = u"The studio's logo cannot be read as a picture."_s;
    try {
        // The figures are worked out once here, so that an order beyond the
        // range of money is refused before its invoice is issued.
        const OrderPrintout trial(data);
        Q_UNUSED(trial);
    } catch (const MoneyError &error) {
        gathered.refusal = u"Order "_s + orderText + u" cannot be printed: "_s + error.message();
        return gathered;
    }
    // data is moved out, so only gathered.data holds it from here on.
    gathered.data = std::move(data);
    return gathered;
}

OrderPrintoutData InvoicePrintoutData(OrderPrintoutData gathered, qint32 invoiceNumber, const QDateTime &invoiceDate,
                                      std::optional<qint32> cancelledNumber)
{
    // The data is taken by value, so one gathered copy can be stamped more than once.
    gathered.PrintingInvoiceNumber = invoiceNumber;
    gathered.PrintingInvoiceDate = invoiceDate;
    // Any cancelled number, even 0, makes a storno invoice; none makes a normal one with 0 as its
    // storno number.
    gathered.PrintingInvoiceIsStorno = cancelledNumber.has_value();
    gathered.PrintingStornoInvoiceNumber = cancelledNumber.value_or(0);
    return gathered;
}
