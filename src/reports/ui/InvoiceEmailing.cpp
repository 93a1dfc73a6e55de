/*
 * Turns an invoice printout into PDF bytes, writes them into a per-session folder in the
 * background, and opens the desktop's mail composer through xdg-email only from the write's
 * callback, once it reported no error. Each stage that fails ends the flow with a message box that
 * says what was not done.
 */
#include "InvoiceEmailing.h"

#include "OutputOptions.h"
#include "reports/InvoiceEmail.h"
#include "reports/OrderPrintout.h"
#include "shell/BackgroundFileWrite.h"
#include "shell/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both failure messages end with where the PDF was saved: the file is already written by now, so
// the user can still attach it by hand.
void OpenMailComposer(QWidget *parent, const QString &subject, const QString &pdf, const QStringList &addresses)
{
    const QString saved = u" The invoice was saved as \""_s + QDir::toNativeSeparators(pdf)
        + u"\"; attach it to an e-mail by hand."_s;
    // findExecutable searches PATH; an empty result means the program is absent, which is reported
    // apart from a program that exists but could not be launched.
    const QString program = QStandardPaths::findExecutable(u"xdg-email"_s);
    if (program.isEmpty()) {
        MessageBox::error(parent, u"The desktop's mail program cannot be opened: the command xdg-email (Debian "
                                  u"package xdg-utils) is not installed."_s
                                      + saved);
        return;
    }
    // startDetached returns without waiting for the mail program, which goes on running on its
    // own; false means it could not be launched at all.
    if (!QProcess::startDetached(program, InvoiceEmailArguments(subject, pdf, addresses)))
        MessageBox::error(parent, u"The desktop's mail program cannot be opened: xdg-email could not be started."_s
                                      + saved);
}

} // namespace

QString InvoiceEmailFolder()
{
    // When the platform reports no runtime folder (an empty path), the temporary folder is used
    // instead.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = QDir(base).filePath(u"kalvora/invoices"_s);
    // mkpath creates missing parent folders and does nothing when the folder already exists; its
    // result is not checked, so a folder that could not be made only shows up later as a write
    // error.
    QDir().mkpath(folder);
    return folder;
}

void SendInvoiceByEmail(QWidget *parent, const OrderPrintout &printout)
{
    const QString title = InvoiceDocumentTitle(printout);
    const QByteArray pdf = InvoicePdf(printout, InvoicePdfPageSize(), title, ReportCreator());
    if (pdf.isEmpty()) {
        MessageBox::error(parent, title + u" could not be drawn as a PDF file; no e-mail was started."_s);
        return;
    }
    const QString fileName = QDir(InvoiceEmailFolder()).filePath(InvoicePdfFileName(printout));
    const QString subject = InvoiceEmailSubject(printout);
    // A printout without a customer gives no addresses, and the composer then opens unaddressed.
    const QStringList addresses =
        printout.data().customer ? InvoiceEmailAddresses(printout.data().customer->Email) : QStringList();
    // The QPointer turns null if the parent widget is destroyed before the background write ends,
    // so the callback's message boxes get a null parent rather than a dangling one.
    const QPointer<QWidget> owner(parent);
    // The background write needs a living context object for its callback; without a parent widget
    // the application instance serves.
    QObject *context = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    WriteFileInBackground(context, fileName, pdf, [owner, fileName, subject, addresses](const QString &error) {
        if (!error.isEmpty()) {
            MessageBox::error(owner, u"The invoice's PDF file could not be written to \""_s
                                         + QDir::toNativeSeparators(fileName) + u"\": "_s + error
                                         + u". No e-mail was started."_s);
            return;
        }
        OpenMailComposer(owner, subject, fileName, addresses);
    });
}
