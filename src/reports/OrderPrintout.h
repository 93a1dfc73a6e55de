#pragma once

#include "db/CustomersStore.h"
#include "db/OrdersStore.h"
#include "money/Money.h"
#include "money/OrderLinePricing.h"
#include "money/VATFunctions.h"
#include "reports/PrintingLanguage.h"
#include "reports/ReportRun.h"
#include "reports/StudioHeader.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class ReportEngine;

// One row of the Orders table: its ID and the values the orders store reads.
struct PrintoutOrder : OrderValues {
    qint32 OrderID = 0;
};

// The customer the printout is addressed to.
using PrintoutCustomer = TCustomerInfo;

// What the printout reads of one item of the price list (the Items table).
struct PrintoutItem {
    qint32 ItemID = 0;
    QString Code;
};

// Everything one order printout reads. The lines are the order's lines
// table as stored (OrderLineFields of the money rules), in list order.
struct OrderPrintoutData {
    PrintoutOrder order;
    QList<OrderLineFields> lines;
    // The order's customer; nullopt when no customer has its CustomerID,
    // which leaves the customer block out.
    std::optional<PrintoutCustomer> customer;
    QList<PrintoutItem> items; // the price list, for the items' codes
    PrintoutStudioDetails studio;
    PrintoutStudioLogo logo;
    QStringList vatRates; // the settings' VAT rates as texts in the user's number format
    QString currency; // the Currency setting, e.g. "USD America (United States of America), Dollars"
    int copies = 2; // the Printing copies setting, 1 to 100

    // The invoice just issued for this printout.
    qint32 PrintingInvoiceNumber = 0;
    QDateTime PrintingInvoiceDate;
    bool PrintingInvoiceIsStorno = false;
    qint32 PrintingStornoInvoiceNumber = 0; // for a cancellation: the invoice it cancels

    PrintingLanguage language; // built-in English unless a file is given
    QLocale locale; // the user's number and date formats
#ifdef KALVORA_VERSION_TEXT
    QString programVersion = QStringLiteral(KALVORA_VERSION_TEXT);
#else
    QString programVersion;
#endif
    QString productHomePage; // printed under the footer line when not empty
};

// The texts of one order line on the printout: the main row, and the second
// row (code and discount) when the line has one.
struct PrintoutLineRow {
    QStringList main; // nine cells
    std::optional<QStringList> second; // nine cells
};

// The figures of an order printout, signed as printed (negative on a
// cancellation).
struct OrderPrintoutFigures {
    QList<PrintoutLineRow> rows;
    // Every rate of the settings, in their order, then each further rate
    // that a line uses, in the order of the lines; sums multiplied by the
    // order quantity and not yet signed.
    TVATList vatSummary;
    Money net; // signed totals, multiplied by the order quantity
    Money vat;
    Money gross;
    QString grossInWords; // the sentence of the amount in words; empty when none is printed
};

// The order and invoice printout: prepares every text and figure once from
// the data, then draws any copy through a report engine.
//
// The amounts follow the order pricing rules; the totals and the VAT summary
// are the lines' discounted amounts, rounded to money line by line and then
// multiplied by the order quantity. A VAT rate that the settings do not
// list still gets its summary row, so that the summary always adds up to
// the totals. A VAT rate text of the settings that is not a number is
// skipped.
//
// Pages: a copy that does not fit on one page breaks before the footer
// area; each further page repeats the title, the invoice number and page
// line and, within the line table, the column headings; every page ends
// with the footer.
class OrderPrintout {
public:
    // Throws MoneyMathError for amounts beyond the money range.
    explicit OrderPrintout(OrderPrintoutData data);

    const OrderPrintoutData &data() const { return m_data; }
    const OrderPrintoutFigures &figures() const { return m_figures; }
    // The decoded logo, null when there is none to print.
    const QImage &logo() const { return m_logo; }
    // The number of copies, the setting limited to 1..100.
    int copies() const;

    // Draws copy `copy` (from 1) from the engine's current page on, which
    // must be empty; the copy's page numbers start at 1.
    void printCopy(ReportEngine &engine, int copy) const;
    // Draws every copy, each starting on a new page: one engine run for all
    // copies.
    void printAllCopies(ReportEngine &engine) const;

    // The same as report functions for RunReport and CountReportPages; they
    // refer to this printout, which must outlive them.
    ReportFunction copyReport(int copy) const;
    ReportFunction allCopiesReport() const;

private:
    class CopyWriter;

    void prepareFigures();

    OrderPrintoutData m_data;
    OrderPrintoutFigures m_figures;
    QImage m_logo;
    int m_sign = 1;
};

// The amount in words for a gross total, as the printout words it in the
// language's sentence (line 36): English words with "ENG" (in dollars and
// cents for the currency code "USD", else the code and the number read out),
// Hungarian words with "HUN" (the whole amount, whole hundredths as
// "NN/100" when there are any, and the code). Empty for any other language
// code, and when the amount cannot be written in words (a Hungarian amount of
// one milliárd or more, an English one of 10^18 or more): the figures above
// it stand alone.
QString PrintoutAmountInWords(const PrintingLanguage &language, Money signedGross, const QString &currencyCode);
