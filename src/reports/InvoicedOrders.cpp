/*
 * Counts each order's "Normal" and "Storno" invoices once, in a single query that is limited to an
 * inclusive date range when enabled. The per-order questions are then answered from the hash
 * alone.
 */
#include "reports/InvoicedOrders.h"

#include "db/DatabaseAccess.h"

using namespace Qt::Literals::StringLiterals;

InvoicedOrders InvoicedOrders::read(DatabaseFrame &frame, const ReportInterval &interval)
{
    QStringList lines{u"SELECT * FROM Invoices"_s};
    Parameters parameters;
    if (interval.enabled) {
        lines.append(u"WHERE Date >= :StartDate AND Date <= :EndDate"_s);
        parameters = {Parameter::dateTime(u"StartDate"_s, interval.start),
                      Parameter::dateTime(u"EndDate"_s, interval.end)};
    }
    QueryResult result = frame.open(lines, parameters);
    InvoicedOrders invoiced;
    for (result.first(); !result.eof(); result.next()) {
        const QString type = result.field(u"Type"_s).asText();
        // operator[] makes a zero entry for every order seen, even when its type counts as
        // neither.
        Counts &counts = invoiced.m_counts[result.field(u"OrderID"_s).asInteger()];
        if (type == u"Normal")
            ++counts.normal;
        else if (type == u"Storno")
            ++counts.storno;
    }
    return invoiced;
}

bool InvoicedOrders::OrderHasNoActiveInvoice(qint32 orderId) const
{
    const Counts counts = m_counts.value(orderId);
    // An order not in the hash has 0 and 0, so it has no active invoice. Two Normal and one Storno
    // is active; one of each is not.
    return counts.storno >= counts.normal;
}
