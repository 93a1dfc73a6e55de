/*
 * Asks the user for files and folders through Qt's standard dialogs, by giving showReal to the
 * Seam base's ask. Each request is one FileDialogRequest and each answer a QStringList. showReal
 * wraps single answers in a one-element list and firstOf unwraps them, and an empty list stands
 * for a cancel in every case.
 */
#include "FileDialogs.h"

#include <QFileDialog>

namespace {

QString firstOf(const QStringList &answer)
{
    // An empty list (a cancel) becomes an empty string; any entries after the first are ignored.
    return answer.isEmpty() ? QString() : answer.first();
}

} // namespace

QStringList FileDialogs::showReal(const FileDialogRequest &request)
{
    QString chosen;
    switch (request.kind) {
    case FileDialogRequest::OpenFiles:
        // The multi-file answer is already a list and is returned as it is; when the user cancels
        // it is empty.
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.directory, request.filter);
    case FileDialogRequest::OpenFile:
        chosen = QFileDialog::getOpenFileName(request.parent, request.caption, request.directory, request.filter);
        break;
    case FileDialogRequest::SaveFile:
        chosen = QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter);
        break;
    case FileDialogRequest::Folder:
        chosen = QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory);
        break;
    }
    // Qt returns an empty string on cancel, which becomes an empty list rather than a list holding
    // one empty entry, so a cancel looks the same for every kind.
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

QString FileDialogs::openFile(QWidget *parent, const QString &caption, const QString &directory,
                              const QString &filter)
{
    return firstOf(ask({FileDialogRequest::OpenFile, parent, caption, directory, filter}, &showReal));
}

QStringList FileDialogs::openFiles(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter)
{
    return ask({FileDialogRequest::OpenFiles, parent, caption, directory, filter}, &showReal);
}

QString FileDialogs::saveFile(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter)
{
    return firstOf(ask({FileDialogRequest::SaveFile, parent, caption, fileName, filter}, &showReal));
}

QString FileDialogs::folder(QWidget *parent, const QString &caption, const QString &directory)
{
    // Folders take no filter, so the request's filter stays empty.
    return firstOf(ask({FileDialogRequest::Folder, parent, caption, directory, {}}, &showReal));
}
