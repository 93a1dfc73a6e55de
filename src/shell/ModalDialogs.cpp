/*
 * Hands ask the dialog, with its exec as the real answer.
 */
#include "ModalDialogs.h"

#include <QDialog>

int ModalDialogs::exec(QDialog &dialog)
{
    return ask({&dialog}, [](const ModalDialogRequest &request) { return request.dialog->exec(); });
}
