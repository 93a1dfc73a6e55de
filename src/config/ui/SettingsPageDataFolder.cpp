/*
 * Builds the settings page for the data folder and the daily automatic database backup, and keeps
 * its controls in step with ProgramSettings. The constructor lays out the controls and connects
 * each one so that every edit goes straight to a settings setter. showSettings goes the other way:
 * it loads the stored values with the controls' signals blocked, so loading does not write them
 * back. Button1Click lets the user pick a folder and puts it in the edit, whose change signal then
 * stores it.
 */
#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "shell/FileDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace SettingsControls;

SettingsPageDataFolder::SettingsPageDataFolder(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxDataFolder"_s, u" Data Folder: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    EditDataFolder = lineEdit(u"EditDataFolder"_s, this);
    Button1 = button(u"Button1"_s, u"..."_s, this);
    Button1->setAccessibleName(u"Choose the data folder"_s);
    // The button is as wide as four dots in its font plus 24 pixels, so its three-dot text fits
    // with some margin.
    Button1->setFixedWidth(Button1->fontMetrics().horizontalAdvance(u"...."_s) + 24);
    layout->addWidget(caption(u"Data Folder:"_s, EditDataFolder, this));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(EditDataFolder, 1);
    folderRow->addWidget(Button1);
    layout->addLayout(folderRow);
    layout->addWidget(wrappingText(
        u"Data Folder is the folder where all the order content files are stored. It's also the default path where "
        "the database file is stored. It's advised to keep the content files and the database file in the same "
        "folder."_s,
        this));
    layout->addSpacing(8);
    // automaticBackupsBox creates CheckBoxAutomaticBackups and SpinEditBackupsToKeep, so it must
    // run before the connects below, which use those pointers; they are null until then.
    layout->addWidget(automaticBackupsBox());
    layout->addStretch(1);

    connect(EditDataFolder, &QLineEdit::textChanged, this,
            [this](const QString &text) { this->settings().setDataFolder(text); });
    // The backup count can only be edited while backups are on; showSettings applies the same rule
    // when loading.
    connect(CheckBoxAutomaticBackups, &QCheckBox::toggled, this, [this](bool on) {
        this->settings().setAutomaticBackups(on);
        SpinEditBackupsToKeep->setEnabled(on);
    });
    connect(SpinEditBackupsToKeep, &QSpinBox::valueChanged, this,
            [this](int count) { this->settings().setBackupsToKeep(count); });
    connect(Button1, &QPushButton::clicked, this, &SettingsPageDataFolder::Button1Click);
}

// The backup at the first start of each day into the Backups folder.
QGroupBox *SettingsPageDataFolder::automaticBackupsBox()
{
    GroupBoxAutomaticBackups = new QGroupBox(u" Automatic Backups: "_s, this);
    GroupBoxAutomaticBackups->setObjectName(u"GroupBoxAutomaticBackups"_s);
    CheckBoxAutomaticBackups = new QCheckBox(
        u"Back up the database at the first start of each day into the data folder's \"Backups\" folder"_s,
        GroupBoxAutomaticBackups);
    CheckBoxAutomaticBackups->setObjectName(u"CheckBoxAutomaticBackups"_s);
    // The count is bounded by BackupsToKeepRange and steps by one.
    SpinEditBackupsToKeep = spinEdit(u"SpinEditBackupsToKeep"_s, GroupBoxAutomaticBackups, BackupsToKeepRange.minimum,
                                     BackupsToKeepRange.maximum, 1);
    SpinEditBackupsToKeep->setToolTip(u"The older automatic backups are deleted."_s);
    LabelBackupsToKeep = caption(u"Backups to keep:"_s, SpinEditBackupsToKeep, GroupBoxAutomaticBackups);
    auto *box = new QVBoxLayout(GroupBoxAutomaticBackups);
    box->addWidget(CheckBoxAutomaticBackups);
    auto *keep = new QHBoxLayout;
    keep->addWidget(LabelBackupsToKeep);
    keep->addWidget(SpinEditBackupsToKeep);
    keep->addStretch(1);
    box->addLayout(keep);
    return GroupBoxAutomaticBackups;
}

void SettingsPageDataFolder::showSettings()
{
    // Each blocker silences its control until the method returns, so setting the stored values
    // does not fire the handlers above and write them straight back into the settings.
    const QSignalBlocker blocker(EditDataFolder);
    EditDataFolder->setText(settings().dataFolder());
    // Putting the cursor at the start makes a long path show its beginning rather than its end.
    EditDataFolder->setCursorPosition(0);
    const QSignalBlocker backupsBlocker(CheckBoxAutomaticBackups);
    const QSignalBlocker keepBlocker(SpinEditBackupsToKeep);
    CheckBoxAutomaticBackups->setChecked(settings().automaticBackups());
    SpinEditBackupsToKeep->setValue(settings().backupsToKeep());
    // The enabled state follows the stored flag directly, because the toggled handler that
    // normally sets it is blocked here.
    SpinEditBackupsToKeep->setEnabled(settings().automaticBackups());
}

void SettingsPageDataFolder::Button1Click()
{
    const QString folder = FileDialogs::folder(this, u"Data Folder"_s, EditDataFolder->text());
    // An empty result leaves the edit unchanged. Otherwise a missing trailing slash is added, so
    // "C:/Orders" becomes "C:/Orders/", and setText's textChanged then stores it through
    // setDataFolder.
    if (!folder.isEmpty())
        EditDataFolder->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}
