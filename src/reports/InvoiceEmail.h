#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringList>

class OrderPrintout;

// An issued invoice sent by e-mail: its printout's original as a PDF file,
// attached to a message that the desktop's mail composer opens
// (xdg-email).

// The invoice's number as printed: the studio's prefix and the number.
QString InvoiceNumberText(const OrderPrintout &printout);
// "Invoice INV-34" or "Storno invoice INV-35": the PDF file's title.
QString InvoiceDocumentTitle(const OrderPrintout &printout);
// The title as a file name ending in ".pdf", characters that a file name
// cannot hold replaced by "_".
QString InvoicePdfFileName(const OrderPrintout &printout);

// The message's subject: "INV-34 – Springfield Photo Studio" (the number
// alone when the studio has no name).
QString InvoiceEmailSubject(const OrderPrintout &printout);

// The addresses of a customer's e-mail field, which may hold several
// separated by commas or semicolons. Only texts that look like addresses
// are kept (an "@", no blanks or control characters, no leading "-" that
// the mail command would take for an option).
QStringList InvoiceEmailAddresses(const QString &emailField);

// The arguments of xdg-email: the subject, the attachment, then the
// addresses (none leaves the recipient to the user).
QStringList InvoiceEmailArguments(const QString &subject, const QString &attachment, const QStringList &addresses);

// The paper of the PDF file: Letter where the locale measures in inches
// (the United States), else A4.
QPageSize InvoicePdfPageSize();

// The printout's original (copy 1, with its copy line) as the bytes of a
// PDF file with the given title and creator; empty when it cannot be drawn.
// Throws what the printout throws.
QByteArray InvoicePdf(const OrderPrintout &printout, const QPageSize &pageSize, const QString &title,
                      const QString &creator);
