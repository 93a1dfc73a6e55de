/*
 * Builds the parts of an invoice e-mail from an OrderPrintout: the number text, the title, the PDF
 * file name and subject made from them, the filtered recipients, the xdg-email argument list, and
 * the PDF bytes. InvoiceNumberText feeds both the title and the subject, and the title feeds the
 * file name. InvoicePdf draws only copy 1 into an in-memory buffer, so no file is written here.
 */
#include "InvoiceEmail.h"

#include "reports/OrderPrintout.h"
#include "reports/ReportRun.h"

#include <QBuffer>
#include <QLocale>
#include <QPdfWriter>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

QString InvoiceNumberText(const OrderPrintout &printout)
{
    const OrderPrintoutData &data = printout.data();
    // The number is plain decimal with no grouping or padding: prefix "A/" and 7 give "A/7", which
    // InvoicePdfFileName turns into "Invoice A_7.pdf". An empty prefix leaves the bare number.
    return data.studio.InvoiceNumberPrefix + QString::number(data.PrintingInvoiceNumber);
}

QString InvoiceDocumentTitle(const OrderPrintout &printout)
{
    return (printout.data().PrintingInvoiceIsStorno ? u"Storno invoice "_s : u"Invoice "_s)
        + InvoiceNumberText(printout);
}

QString InvoicePdfFileName(const OrderPrintout &printout)
{
    QString name = InvoiceDocumentTitle(printout);
    // Only these characters and control characters are replaced; spaces and other punctuation stay
    // in the name.
    static const QString notInFileNames = u"\\/:*?\"<>|"_s;
    for (QChar &c : name) {
        if (notInFileNames.contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return name + u".pdf"_s;
}

QString InvoiceEmailSubject(const OrderPrintout &printout)
{
    const QString studio = printout.data().studio.Name.trimmed();
    const QString number = InvoiceNumberText(printout);
    // A name of only blanks counts as empty because it is trimmed first.
    return studio.isEmpty() ? number : number + u" \u2013 "_s + studio;
}

QStringList InvoiceEmailAddresses(const QString &emailField)
{
    static const QRegularExpression separators(u"[,;]"_s);
    static const QRegularExpression notInAddresses(u"[\\s\\x00-\\x1f\\x7f]"_s);
    QStringList addresses;
    for (const QString &part : emailField.split(separators, Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        // A piece with an inner blank is dropped whole rather than repaired.
        if (address.contains(u'@') && !address.startsWith(u'-') && !address.contains(notInAddresses))
            addresses.append(address);
    }
    return addresses;
}

QStringList InvoiceEmailArguments(const QString &subject, const QString &attachment, const QStringList &addresses)
{
    // The addresses come after the options, each as its own argument; an empty list ends the
    // arguments at the attachment.
    return QStringList{u"--subject"_s, subject, u"--attach"_s, attachment} + addresses;
}

QPageSize InvoicePdfPageSize()
{
    // The default QLocale at the time of the call decides the paper.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

QByteArray InvoicePdf(const OrderPrintout &printout, const QPageSize &pageSize, const QString &title,
                      const QString &creator)
{
    QByteArray bytes;
    {
        // The buffer and writer live in this block, so they are destroyed before the bytes are
        // returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(pageSize);
        writer.setTitle(title);
        writer.setCreator(creator);
        // A run that does not finish returns an empty array and discards whatever was already
        // written.
        if (!RunReport(writer, printout.copyReport(1)).finished())
            return {};
    }
    return bytes;
}
