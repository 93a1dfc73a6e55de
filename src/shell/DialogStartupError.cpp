/*
 * Builds the start-up error dialog on the shared frame: the error label, then three hints, each a
 * wrapped label followed by a link, with a stretch below. Each link records its Choice and accepts
 * the dialog, so the owner reads choice() after the modal run and acts then. Closing with OK
 * leaves the choice unchanged, which is None on a fresh dialog. Showing the dialog first closes
 * the splash.
 */
#include "DialogStartupError.h"

#include "AboutBox.h"
#include "LinkLabel.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

TFormErrorDialogStartup::TFormErrorDialogStartup(QWidget *parent)
    : InformationDialogFrame(QStringLiteral("Kalvora Error Occured"), QSize(474, 327), QStyle::SP_MessageBoxWarning,
                             parent)
{
    setObjectName(QStringLiteral("FormErrorDialogStartup"));
    // Reuses the frame's icon label under this dialog's own object name.
    ImageWarningIcon = iconLabel();
    ImageWarningIcon->setObjectName(QStringLiteral("ImageWarningIcon"));
    LabelErrorString = makeWrappingLabel(QStringLiteral("LabelErrorString"), informationGroup());
    contentColumn()->addWidget(LabelErrorString);

    // The first hint starts without a folder; setDataFolder rewrites its text once the folder is
    // known.
    LabelHint1Link = addHint(LabelHint1, QStringLiteral("LabelHint1"), DatabaseFolderHint(QString()),
                             QStringLiteral("About the database"));
    LabelHint2Link = addHint(LabelHint2, QStringLiteral("LabelHint2"),
                             QStringLiteral("2. Check the connection string in the database settings: \"Data "
                                            "Source=(local)\\SQLEXPRESS\" (or this computer's name) is the built-in "
                                            "server. Several workstations share one database on a PostgreSQL server: "
                                            "\"Provider=PostgreSQL;Data Source=SERVER:5432;User ID=name;"
                                            "Password=password\" (the README and the help tell how to set it up)."),
                             QStringLiteral("Open database settings"));
    LabelHint3Link = addHint(LabelHint3, QStringLiteral("LabelHint3"),
                             QStringLiteral("3. If this is the first time running Kalvora, use the menu: Options/Create "
                                            "New Database... to create a new database."),
                             QStringLiteral("Create new database now"));
    // Keeps the texts at the top when the dialog is taller than they need.
    contentColumn()->addStretch(1);
    ButtonOK = okButton();

    connect(LabelHint1Link, &LinkLabel::clicked, this, [this] { closeWith(Choice::DatabaseHelp); });
    connect(LabelHint2Link, &LinkLabel::clicked, this, [this] { closeWith(Choice::OpenSqlSettings); });
    connect(LabelHint3Link, &LinkLabel::clicked, this, [this] { closeWith(Choice::CreateDatabase); });
}

void TFormErrorDialogStartup::setErrorMessage(const QString &message)
{
    LabelErrorString->setText(message);
}

void TFormErrorDialogStartup::setDataFolder(const QString &folder)
{
    LabelHint1->setText(DatabaseFolderHint(folder));
}

QString TFormErrorDialogStartup::DatabaseFolderHint(const QString &dataFolder)
{
    // An empty folder reads "the data folder". Otherwise the folder is appended after a comma,
    // with native separators (backslashes on Windows).
    const QString where = dataFolder.isEmpty() ? QStringLiteral("the data folder")
                                               : QStringLiteral("the data folder, ") + QDir::toNativeSeparators(dataFolder);
    return QStringLiteral("1. Kalvora keeps its database on its own built-in server: nothing else needs installing. "
                          "The database is a file in ") +
           where + QStringLiteral(" (see the settings).");
}

LinkLabel *TFormErrorDialogStartup::addHint(QLabel *&hint, const QString &name, const QString &text,
                                            const QString &linkText)
{
    // Written through the reference, so the caller's member points at the new label; the link is
    // returned so it can be connected.
    hint = makeWrappingLabel(name, informationGroup());
    hint->setText(text);
    auto *link = new LinkLabel(linkText, informationGroup());
    link->setObjectName(name + QStringLiteral("Link"));
    contentColumn()->addWidget(hint);
    contentColumn()->addWidget(link);
    return link;
}

void TFormErrorDialogStartup::closeWith(Choice choice)
{
    // Stored before accept, so the choice is already set when the modal run returns to the owner.
    m_choice = choice;
    accept();
}

void TFormErrorDialogStartup::showEvent(QShowEvent *event)
{
    // Otherwise the splash could stay open over this dialog; if no splash is open, this does
    // nothing.
    CloseAboutBox();
    InformationDialogFrame::showEvent(event);
}
