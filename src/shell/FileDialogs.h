#pragma once

#include "Seam.h"

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogRequest {
    enum Kind { OpenFile, OpenFiles, SaveFile, Folder };
    Kind kind = OpenFile;
    QWidget *parent = nullptr;
    QString caption;
    QString directory; // the folder or file name offered first
    QString filter;    // "Pictures (*.png *.jpg)"; empty for folders
};

// The file and folder choices of the program. An empty answer means the
// user cancelled.
class FileDialogs : public Seam<FileDialogs, FileDialogRequest, QStringList> {
public:
    static QString openFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
    static QStringList openFiles(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter);
    static QString saveFile(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter);
    static QString folder(QWidget *parent, const QString &caption, const QString &directory);

private:
    static QStringList showReal(const FileDialogRequest &request);
};
