#pragma once

#include "Seam.h"

class QDialog;

struct ModalDialogRequest {
    QDialog *dialog = nullptr;
};

// Every window of the program that is shown modally (the shared notices,
// the settings dialog, the creation dialog, the item editors, ...) is shown
// through exec(), so that a test can act on the dialog instead of a user.
class ModalDialogs : public Seam<ModalDialogs, ModalDialogRequest, int> {
public:
    // Shows the dialog modally and returns its result (QDialog::Accepted,
    // QDialog::Rejected or the value given to done()).
    static int exec(QDialog &dialog);
};
