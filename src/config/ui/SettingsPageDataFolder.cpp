#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/ProgramSettings.h"
#include "shell/FileDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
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
    layout->addStretch(1);

    connect(EditDataFolder, &QLineEdit::textChanged, this,
            [this](const QString &text) { this->settings().setDataFolder(text); });
    connect(Button1, &QPushButton::clicked, this, &SettingsPageDataFolder::Button1Click);
}

void SettingsPageDataFolder::showSettings()
{
    const QSignalBlocker blocker(EditDataFolder);
    EditDataFolder->setText(settings().dataFolder());
    EditDataFolder->setCursorPosition(0);
}

void SettingsPageDataFolder::Button1Click()
{
    const QString folder = FileDialogs::folder(this, u"Data Folder"_s, EditDataFolder->text());
    if (!folder.isEmpty())
        EditDataFolder->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}
