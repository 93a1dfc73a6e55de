#pragma once

#include "money/Money.h"
#include "reports/InvoicedOrders.h"
#include "reports/ReportingProgress.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class DatabaseHolder;

// The two reports of the Reporting page.
enum class ReportKind { OrderedItems, ExpenditureItems };

// The status filter of the ordered items (ComboBoxReportingOptionStatus,
// in the order of its items).
enum class ReportStatusFilter { Completed = 0, Pending = 1, All = 2 };

// What a report reads of a catalogue row (the price list for the ordered
// items, the expenditure items for the expenditures): the ID as its text
// and the name, in catalogue order.
struct ReportCatalogueItem {
    QString ItemID;
    QString Name;
};

// A catalogue as its table holds it, in catalogue order: the price list
// (Items) for the ordered items, the expenditure items (ExpenditureItems)
// for the expenditures. For when the catalogue editor's list is not at hand.
QList<ReportCatalogueItem> ReadReportCatalogue(DatabaseHolder &holder, ReportKind kind);

// One row of a report: the summed quantity and the summed net and gross
// amounts.
struct ReportRow {
    QString Item;
    qint64 Quantity = 0;
    Money Net;
    Money Gross;
};

// A generated report: one row per catalogue item in catalogue order (also
// when its sums are 0), then "Miscellaneous" for the items that are not (or
// no longer) in the catalogue, and the "Sum Total" of both.
struct GeneratedReport {
    ReportKind kind = ReportKind::OrderedItems;
    ReportInterval interval;
    ReportStatusFilter status = ReportStatusFilter::All;
    QList<ReportRow> rows; // the catalogue's rows, then "Miscellaneous"
    ReportRow total; // "Sum Total"

    // The rows of the result list, four texts each: the item, the quantity,
    // and the two amounts in their shortest decimal form in the locale; the
    // "Sum Total" row last, its amounts after the currency code and a blank.
    QList<QStringList> listRows(const QLocale &locale, const QString &currencyCode) const;
};

inline const QString MiscellaneousRowName = QStringLiteral("Miscellaneous");
inline const QString SumTotalRowName = QStringLiteral("Sum Total");

// The computation of the Reporting page. Each report reads in one database
// frame; every sum is kept in money (ten-thousandths) and each addition of
// a floating-point product is rounded half to even. Sums beyond the money
// range throw MoneyMathError; server errors (a missing lines table among
// them) pass on as DatabaseError.
class Reporting {
public:
    explicit Reporting(DatabaseHolder &holder, RowProgress progress = {});

    // The order lines of the orders dated within the interval that pass the
    // status filter and are actively invoiced by invoices issued within the
    // interval. A line counts its quantity times the order's quantity, at
    // its discounted unit price, gross with its VAT rate.
    GeneratedReport GenerateOrderedItemsReport(const ReportInterval &interval, ReportStatusFilter status,
                                               const QList<ReportCatalogueItem> &items);
    // The expenditures dated within the interval: quantity, price × quantity
    // and that with VAT.
    GeneratedReport GenerateExpenditureItemsReport(const ReportInterval &interval,
                                                   const QList<ReportCatalogueItem> &items);

private:
    DatabaseHolder &m_holder;
    RowProgress m_progress;
};
