#pragma once

#include "db/DatabaseAccess.h"
#include "db/ListFill.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class ProgramSettings;

// The two kinds of invoice, as the Type column holds them.
inline const QString NormalInvoiceType = QStringLiteral("Normal");
inline const QString StornoInvoiceType = QStringLiteral("Storno");

// One row of the Invoices table.
struct InvoiceRecord {
    qint32 Number = 0;
    qint32 OrderID = 0;
    QDateTime Date;
    QString Type;
    qint32 StornoInvoiceNo = 0; // the invoice a "Storno" cancels; 0 for a "Normal" one
    QString Comments;
};

// Columns of the invoice list (ListViewInvoices); column 0 is the row's caption.
enum InvoicesListColumn {
    InvoicesOrderID = 0,
    InvoicesNumber,
    InvoicesCustomerID,
    InvoicesCustomerName,
    InvoicesDate,
    InvoicesType,
    InvoicesStornoInvoiceNo,
    InvoicesComments,
    InvoicesColumnCount
};

// "Order ID", "Invoice Number", ... "Comments", in list order.
QStringList InvoicesColumnCaptions();

// The criteria of the multi-field invoice search. A number counts when it is
// not 0, a text when it is not empty, the date when it is given; the date
// matches its whole day, the comments anywhere (as a LIKE pattern).
struct InvoiceSearchCriteria {
    qint32 Number = 0;
    qint32 OrderID = 0;
    qint32 CustomerID = 0; // keeps the invoices of this customer's orders
    std::optional<QDate> Date = std::nullopt;
    QString Type = QString();
    qint32 StornoInvoiceNo = 0;
    QString Comments = QString();
};

// How an order stands with its invoices. It counts as invoiced while its
// "Normal" invoices outnumber its "Storno" invoices (types compared
// exactly; other types count as neither).
struct OrderInvoicing {
    int normal = 0;
    int storno = 0;
    bool isActivelyInvoiced() const { return normal > storno; }
};

// Why a cancellation cannot be issued; the text is for the user.
struct StornoRefusal {
    QString message;
};

// The invoices store: the Invoices table. An invoice is issued, listed,
// searched and given comments; it is never changed otherwise nor deleted.
// Every operation runs in a database frame of the store's own holder; errors
// pass on as DatabaseError.
class InvoicesStore {
public:
    explicit InvoicesStore(const ProgramSettings &settings, EmbeddedServer &server = EmbeddedServer::shared());

    // Issues a "Normal" invoice for the order; returns its number, the
    // identity this insert was given (never another row's with equal
    // values).
    qint32 DatabaseAddNormalInvoice(qint32 orderId, const QDateTime &date);
    // Issues a "Storno" invoice cancelling invoice `cancelledNumber`, for the
    // same order, as one unit of work. Refused, with nothing written, when
    // that invoice does not exist, is itself a "Storno", or was cancelled
    // already. Returns the new invoice's number or the refusal.
    std::variant<qint32, StornoRefusal> DatabaseAddStornoInvoice(qint32 cancelledNumber, const QDateTime &date);
    // Whether a cancellation of `cancelledNumber` would be refused now, and why.
    std::optional<StornoRefusal> StornoRefusalFor(qint32 cancelledNumber);

    // One invoice, nullopt when no invoice has that number.
    std::optional<InvoiceRecord> DatabaseGetInvoice(qint32 number);

    // The lists, one row per invoice in the server's order: order ID
    // (caption), number, the order's customer ID (0 when the order is gone),
    // that customer's name (empty when there is none), the date (short date
    // and long time, the time left out at exactly midnight), type, cancelled
    // number (empty when not stored) and comments.
    // `type` filters by the exact type when given.
    void DatabaseListInvoicesInterval(const QDateTime &start, const QDateTime &end,
                                      const std::optional<QString> &type, ListFill &list);
    void DatabaseListAllInvoices(ListFill &list);
    // Lists the invoices matching every given criterion (all of them with
    // none); true when at least one was listed.
    bool DatabaseSearchInvoices(const InvoiceSearchCriteria &criteria, ListFill &list);

    // Rewrites the comments of invoice `number`; false, with nothing
    // written, when no invoice has that number.
    bool DatabaseUpdateInvoiceComments(qint32 number, const QString &comments);

    // The order's invoices counted.
    OrderInvoicing DatabaseOrderInvoicing(qint32 orderId);

    // The text the progress window shows while a long list fills.
    static QString loadingText();

    DatabaseHolder &holder() { return m_holder; }

private:
    int fillList(const QStringList &lines, const Parameters &parameters, qint32 customerId, ListFill &list);

    DatabaseHolder m_holder;
};
