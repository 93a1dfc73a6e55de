#pragma once

#include <QString>

class OrderPrintout;
class QWidget;

// Writes the printout's original as a PDF file into the program's folder of
// the session's runtime files (kept until the user logs out, so that the
// mail program can still read it after Kalvora ends), in the background,
// and then opens the desktop's mail composer with it attached, the
// customer's addresses and a subject naming the invoice and the studio
// (xdg-email, started on its own, so that the windows never wait for the
// mail program). A missing xdg-email or a file that cannot be written is
// told to the user, with where the PDF file is when it was written.
void SendInvoiceByEmail(QWidget *parent, const OrderPrintout &printout);

// Where the invoices' PDF files for e-mails are written.
QString InvoiceEmailFolder();
