#pragma once

#include "Seam.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

struct PrintDialogRequest {
    enum Kind { ChoosePrinter, Preview };
    Kind kind = ChoosePrinter;
    QWidget *parent = nullptr;
    QPrinter *printer = nullptr;
    QString caption;
    // Preview: draws the document onto the printer it is given.
    std::function<void(QPrinter &)> paint;
};

// The print dialog (printer, copies, PDF file) and the print preview.
// Answers true when the user chose to print.
class PrintDialogs : public Seam<PrintDialogs, PrintDialogRequest, bool> {
public:
    static bool choosePrinter(QWidget *parent, QPrinter &printer, const QString &caption);
    static bool preview(QWidget *parent, QPrinter &printer, const QString &caption,
                        std::function<void(QPrinter &)> paint);

private:
    static bool showReal(const PrintDialogRequest &request);
};
