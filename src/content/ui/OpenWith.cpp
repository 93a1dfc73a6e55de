/*
 * Finds the desktop applications that say they open a file's MIME type, builds the command line
 * for one of them, starts it, and offers a dialog to choose one. ApplicationsFor walks each
 * applications folder for .desktop files and reads each one with ReadDesktopEntry. It keeps the
 * shown entries that list the type, an alias or an ancestor, and sorts them by name.
 * LaunchApplication turns the entry's Exec line into arguments through ApplicationCommand and
 * starts the program detached. OpenWithDialog lists the applications in the order it is given, so
 * the row from Chosen indexes that same list.
 */
#include "OpenWith.h"

#include "shell/Named.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shown is true only for an entry of Type Application that has a Name and an Exec and is marked
// neither NoDisplay nor Hidden.
struct DesktopEntry {
    DesktopApplication Application;
    QStringList MimeTypes;
    bool Shown = false;
};

// A file that can't be opened or is over 256 KiB yields an entry with only Id and EntryFile, which
// Shown being false then rejects.
DesktopEntry ReadDesktopEntry(const QString &Path, const QString &Id)
{
    DesktopEntry entry;
    entry.Application.Id = Id;
    entry.Application.EntryFile = Path;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 256 * 1024)
        return entry;
    bool inEntry = false;
    bool application = false;
    bool hidden = false;
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        // Every group header switches reading on or off, so keys in other groups, such as action
        // groups, can't overwrite the main Name or Exec.
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips comment lines and lines with no '='. It also skips lines starting with '=', where
        // equals is 0 and the key would be empty.
        if (!inEntry || line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Type")
            application = value == u"Application";
        else if (key == u"Name")
            entry.Application.Name = value;
        else if (key == u"Exec")
            entry.Application.Exec = value;
        else if (key == u"Icon")
            entry.Application.Icon = value;
        else if (key == u"MimeType")
            entry.MimeTypes = value.split(u';', Qt::SkipEmptyParts);
        else if ((key == u"NoDisplay" || key == u"Hidden") && value == u"true")
            hidden = true;
    }
    entry.Shown = application && !hidden && !entry.Application.Name.isEmpty() && !entry.Application.Exec.isEmpty();
    return entry;
}

// Adding aliases and ancestors lets an application that lists only a parent type match, as
// text/plain does for many text types.
QStringList TypeNames(const QMimeType &Type)
{
    QStringList names{Type.name()};
    names += Type.aliases();
    names += Type.allAncestors();
    return names;
}

} // namespace

QList<DesktopApplication> ApplicationsFor(const QMimeType &Type)
{
    const QStringList names = TypeNames(Type);
    QSet<QString> seen;
    QList<DesktopApplication> applications;
    // Folders are taken in standardLocations order, and the first file with a given Id wins. The
    // Id is marked seen before the file is read, so a hidden entry in an earlier folder also hides
    // later entries with the same Id.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator files(folder, {u"*.desktop"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The Id is the path relative to the folder with '/' turned into '-', so
            // "sub/app.desktop" becomes "sub-app.desktop".
            const QString id = QDir(folder).relativeFilePath(path).replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const DesktopEntry entry = ReadDesktopEntry(path, id);
            const bool opens = std::any_of(entry.MimeTypes.begin(), entry.MimeTypes.end(),
                                           [&](const QString &type) { return names.contains(type); });
            if (entry.Shown && opens)
                applications.append(entry.Application);
        }
    }
    std::sort(applications.begin(), applications.end(), [](const DesktopApplication &a, const DesktopApplication &b) {
        return QString::localeAwareCompare(a.Name, b.Name) < 0;
    });
    return applications;
}

QStringList ApplicationCommand(const DesktopApplication &Application, const QString &FileName)
{
    const QString path = QFileInfo(FileName).absoluteFilePath();
    const QString url = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    QStringList command;
    bool fileGiven = false;
    for (const QString &argument : QProcess::splitCommand(Application.Exec)) {
        if (argument == u"%f" || argument == u"%F") {
            command.append(path);
            fileGiven = true;
        } else if (argument == u"%u" || argument == u"%U") {
            command.append(url);
            fileGiven = true;
        } else if (argument == u"%i") {
            if (!Application.Icon.isEmpty())
                command += {u"--icon"_s, Application.Icon};
        } else if (argument == u"%c") {
            command.append(Application.Name);
        } else if (argument == u"%k") {
            command.append(Application.EntryFile);
        } else if (argument.size() == 2 && argument.startsWith(u'%') && argument != u"%%") {
            // Field codes that are no longer used are dropped.
        } else {
            command.append(QString(argument).replace(u"%%"_s, u"%"_s));
        }
    }
    // When Exec names no file field, the path goes last. An empty Exec gives an empty command, so
    // LaunchApplication returns false.
    if (!fileGiven && !command.isEmpty())
        command.append(path);
    return command;
}

bool LaunchApplication(const DesktopApplication &Application, const QString &FileName)
{
    const QStringList command = ApplicationCommand(Application, FileName);
    if (command.isEmpty())
        return false;
    // The program runs in the file's folder, and the result is false when it could not be started.
    return QProcess::startDetached(command.first(), command.mid(1), QFileInfo(FileName).absolutePath());
}

OpenWithDialog::OpenWithDialog(const QString &FileName, const QList<DesktopApplication> &Applications,
                               QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormOpenWith"_s);
    setWindowTitle(u"Open With"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *label = new QLabel(u"Choose the program to open \""_s + QFileInfo(FileName).fileName() + u"\" with:"_s, this);
    label->setWordWrap(true);
    ListApplications = named(new QListWidget(this), u"ListApplications"_s);
    ListApplications->setAccessibleName(u"Programs"_s);
    label->setBuddy(ListApplications);
    for (const DesktopApplication &application : Applications) {
        auto *item = new QListWidgetItem(QIcon::fromTheme(application.Icon), application.Name, ListApplications);
        item->setToolTip(application.Exec);
    }
    ListApplications->setMinimumSize(360, 240);
    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonOK->setDefault(true);
    ButtonOK->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ListApplications, 1);
    layout->addLayout(buttons);
    // OK is enabled only once a row is current. Double-click or Enter, through itemActivated,
    // accepts at once.
    connect(ListApplications, &QListWidget::currentRowChanged, this, [this](int row) { ButtonOK->setEnabled(row >= 0); });
    connect(ListApplications, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns -1 when no row is current; otherwise it is an index into the Applications list given to
// the constructor.
int OpenWithDialog::Chosen() const
{
    return ListApplications->currentRow();
}
