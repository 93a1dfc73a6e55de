#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QMimeType;
class QPushButton;

// A program of the desktop that opens files: its desktop entry
// (freedesktop .desktop file).
struct DesktopApplication {
    QString Id; // the desktop file's id, e.g. "org.gnome.eog.desktop"
    QString Name;
    QString Exec;
    QString Icon;
    QString EntryFile;
};

// The programs whose desktop entries say they open files of the type (or
// of a type it derives from), by name; the user's own entries hide the
// system's of the same id. Hidden and NoDisplay entries are left out.
QList<DesktopApplication> ApplicationsFor(const QMimeType &Type);

// The program's command line for the file, its field codes (%f %F %u %U
// ...) filled in as .desktop files define them (freedesktop.org).
QStringList ApplicationCommand(const DesktopApplication &Application, const QString &FileName);

// Starts the program on the file without waiting for it.
bool LaunchApplication(const DesktopApplication &Application, const QString &FileName);

// "Open With": the programs for the file's type to choose from.
class OpenWithDialog : public QDialog {
    Q_OBJECT

public:
    OpenWithDialog(const QString &FileName, const QList<DesktopApplication> &Applications, QWidget *Parent = nullptr);

    // The chosen program's position in the list, or -1.
    int Chosen() const;

    QListWidget *ListApplications = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
};
