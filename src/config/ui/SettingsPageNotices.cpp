/*
 * Builds the page with two checkboxes that turn the success notices for adding and for updating a
 * database entry on or off. Each checkbox maps to one SuccessNoticeKind, Add or Update, and its
 * toggled signal writes the new state at once through setNoticeEnabled.
 */
#include "SettingsPages.h"

#include "config/ProgramSettings.h"
#include "shell/Named.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SettingsPageNotices::SettingsPageNotices(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxNotices"_s, u" Notices: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    CheckBoxNoticeSuccesAddDB = named(new QCheckBox(u"Successful entry adding to the database"_s, this),
                                      u"CheckBoxNoticeSuccesAddDB"_s);
    CheckBoxNoticeSuccesUpdateDB = named(new QCheckBox(u"Successful updated entry in the database"_s, this),
                                         u"CheckBoxNoticeSuccesUpdateDB"_s);
    layout->addWidget(CheckBoxNoticeSuccesAddDB);
    layout->addWidget(CheckBoxNoticeSuccesUpdateDB);
    layout->addStretch(1);

    connect(CheckBoxNoticeSuccesAddDB, &QCheckBox::toggled, this,
            [this](bool on) { this->settings().setNoticeEnabled(SuccessNoticeKind::Add, on); });
    connect(CheckBoxNoticeSuccesUpdateDB, &QCheckBox::toggled, this,
            [this](bool on) { this->settings().setNoticeEnabled(SuccessNoticeKind::Update, on); });
}

void SettingsPageNotices::showSettings()
{
    // Signals are blocked while loading, so that setChecked does not call setNoticeEnabled with
    // the value just read from the settings.
    const QSignalBlocker addBlocker(CheckBoxNoticeSuccesAddDB);
    const QSignalBlocker updateBlocker(CheckBoxNoticeSuccesUpdateDB);
    CheckBoxNoticeSuccesAddDB->setChecked(settings().isNoticeEnabled(SuccessNoticeKind::Add));
    CheckBoxNoticeSuccesUpdateDB->setChecked(settings().isNoticeEnabled(SuccessNoticeKind::Update));
}
