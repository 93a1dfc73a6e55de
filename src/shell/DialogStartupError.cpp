#include "DialogStartupError.h"

#include "AboutBox.h"
#include "LinkLabel.h"

#include <QLabel>
#include <QVBoxLayout>

TFormErrorDialogStartup::TFormErrorDialogStartup(QWidget *parent)
    : InformationDialogFrame(QStringLiteral("Kalvora Error Occured"), QSize(474, 327), QStyle::SP_MessageBoxWarning,
                             parent)
{
    setObjectName(QStringLiteral("FormErrorDialogStartup"));
    ImageWarningIcon = iconLabel();
    ImageWarningIcon->setObjectName(QStringLiteral("ImageWarningIcon"));
    LabelErrorString = makeWrappingLabel(QStringLiteral("LabelErrorString"), informationGroup());
    contentColumn()->addWidget(LabelErrorString);

    LabelHint1Link = addHint(LabelHint1, QStringLiteral("LabelHint1"),
                             QStringLiteral("1. Make sure Microsoft SQL Server 2008 R2 Express is installed and correctly "
                                            "configured."),
                             QStringLiteral("Download Microsoft SQL Server 2008 R2 Express "));
    LabelHint2Link = addHint(LabelHint2, QStringLiteral("LabelHint2"),
                             QStringLiteral("2. Adjust SQL connection string \"Data Source\" use \"Data "
                                            "Source=\"ComputerName\\SQLEXPRESS\"\" value (change ComputerName to "
                                            "your computer name)."),
                             QStringLiteral("Open SQL settings"));
    LabelHint3Link = addHint(LabelHint3, QStringLiteral("LabelHint3"),
                             QStringLiteral("3. If this is the first time running Kalvora, use the menu: Options/Create "
                                            "New Database... to create a new database."),
                             QStringLiteral("Create new database now"));
    contentColumn()->addStretch(1);
    ButtonOK = okButton();

    connect(LabelHint1Link, &LinkLabel::clicked, this, [this] { closeWith(Choice::DownloadServer); });
    connect(LabelHint2Link, &LinkLabel::clicked, this, [this] { closeWith(Choice::OpenSqlSettings); });
    connect(LabelHint3Link, &LinkLabel::clicked, this, [this] { closeWith(Choice::CreateDatabase); });
}

void TFormErrorDialogStartup::setErrorMessage(const QString &message)
{
    LabelErrorString->setText(message);
}

LinkLabel *TFormErrorDialogStartup::addHint(QLabel *&hint, const QString &name, const QString &text,
                                            const QString &linkText)
{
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
    m_choice = choice;
    accept();
}

void TFormErrorDialogStartup::showEvent(QShowEvent *event)
{
    CloseAboutBox();
    InformationDialogFrame::showEvent(event);
}
