#pragma once

#include <QDateTime>
#include <QHash>

class DatabaseFrame;

// A span of time that reports and charts count: from `start` to `end`,
// both included; not `enabled` means no limit.
struct ReportInterval {
    bool enabled = false;
    QDateTime start;
    QDateTime end;
};

// Which orders count as invoiced: read once from the Invoices table (those
// issued within the interval, when it is enabled), then asked per order.
// An order counts while its "Normal" invoices outnumber its "Storno"
// invoices; the types are compared exactly, other types count as neither.
class InvoicedOrders {
public:
    // Opens "SELECT * FROM Invoices" with the interval's line in the frame.
    static InvoicedOrders read(DatabaseFrame &frame, const ReportInterval &interval);

    bool OrderHasNoActiveInvoice(qint32 orderId) const;
    bool isActivelyInvoiced(qint32 orderId) const { return !OrderHasNoActiveInvoice(orderId); }

private:
    struct Counts {
        int normal = 0;
        int storno = 0;
    };
    QHash<qint32, Counts> m_counts;
};
