#pragma once

#include "reports/OrderPrintout.h"

#include <QString>

#include <optional>

class CustomersStore;
class ItemTypeCatalogue;
class OrdersStore;
class ProgramSettings;

// The studio details and logo of the settings as the printouts read them.
PrintoutStudioDetails PrintoutStudio(const ProgramSettings &settings);
PrintoutStudioLogo PrintoutLogo(const ProgramSettings &settings);

// Everything an order's invoice printout reads, gathered before any invoice
// is issued for it, so that a print run that cannot start records nothing.
struct GatheredInvoicePrintout {
    // Set when the printout can be made; its invoice fields are still empty.
    std::optional<OrderPrintoutData> data;
    // Why it cannot be made, for the user: the order or its customer is
    // gone, the order has no lines, the printing language file is missing
    // or short, or an amount is beyond the range of money.
    QString refusal;
    // A stored logo that cannot be read: the printout would go without it.
    QString logoWarning;
};

// Gathers the printout of order `orderId`: the order and its lines, its
// customer, the price list's codes, the studio details and logo, the VAT
// rates, the currency, the number of copies and the printing language of
// the settings. Throws DatabaseError when the database fails.
GatheredInvoicePrintout GatherInvoicePrintout(qint32 orderId, OrdersStore &orders, CustomersStore &customers,
                                              const ItemTypeCatalogue *catalogue, const ProgramSettings &settings);

// The printout of an issued invoice: the gathered data with the invoice's
// number and date, and for a cancellation the number it cancels.
OrderPrintoutData InvoicePrintoutData(OrderPrintoutData gathered, qint32 invoiceNumber, const QDateTime &invoiceDate,
                                      std::optional<qint32> cancelledNumber);
