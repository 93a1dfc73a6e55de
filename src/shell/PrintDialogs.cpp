/*
 * Shows the print dialog or the print preview for a PrintDialogRequest. The public functions build
 * a request and pass it, together with showReal, to ask from the Seam base. showReal runs the
 * matching dialog modally.
 */
#include "PrintDialogs.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

bool PrintDialogs::showReal(const PrintDialogRequest &request)
{
    if (request.kind == PrintDialogRequest::ChoosePrinter) {
        QPrintDialog dialog(request.printer, request.parent);
        dialog.setWindowTitle(request.caption);
        // Only Accepted counts as a choice to print.
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintPreviewDialog dialog(request.printer, request.parent);
    dialog.setWindowTitle(request.caption);
    // The preview asks for pages through paintRequested. Capturing request by reference holds
    // because the dialog runs and closes within this call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&request](QPrinter *printer) { request.paint(*printer); });
    return dialog.exec() == QDialog::Accepted;
}

bool PrintDialogs::choosePrinter(QWidget *parent, QPrinter &printer, const QString &caption)
{
    // Choosing a printer needs no paint function, so it is left empty.
    return ask({PrintDialogRequest::ChoosePrinter, parent, &printer, caption, {}}, &showReal);
}

bool PrintDialogs::preview(QWidget *parent, QPrinter &printer, const QString &caption,
                           std::function<void(QPrinter &)> paint)
{
    return ask({PrintDialogRequest::Preview, parent, &printer, caption, std::move(paint)}, &showReal);
}
