/*
 * Builds the page that chooses between the desktop's file dialog and the program's own file dialog
 * for adding content files. Only the second radio button is connected. Both buttons share a parent
 * and are therefore auto-exclusive, so checking either one toggles the second, and its handler
 * stores the checked state through setUseQuillanexDialog.
 */
#include "SettingsPages.h"

#include "config/ProgramSettings.h"
#include "shell/Named.h"

#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SettingsPageDialogs::SettingsPageDialogs(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxDialogs"_s, u" Dialogs: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    RadioButtonWindowsDialog =
        named(new QRadioButton(u"Desktop Dialogs"_s, this), u"RadioButtonWindowsDialog"_s);
    RadioButtonWindowsDialog->setToolTip(
        u"Use the desktop's own file dialog when adding content file(s) in the content manager."_s);
    RadioButtonQuillanexDialog = named(new QRadioButton(u"Quillanex™"_s, this), u"RadioButtonQuillanexDialog"_s);
    RadioButtonQuillanexDialog->setToolTip(
        u"Use Quillanex™ file dialog when adding content file(s) in the content manager."_s);
    layout->addWidget(RadioButtonWindowsDialog);
    layout->addWidget(RadioButtonQuillanexDialog);
    layout->addStretch(1);

    connect(RadioButtonQuillanexDialog, &QRadioButton::toggled, this,
            [this](bool checked) { this->settings().setUseQuillanexDialog(checked); });
}

void SettingsPageDialogs::showSettings()
{
    // Only this button needs blocking: checking the desktop button unchecks it, and that toggle
    // would otherwise store the value just read. The desktop button has no handler.
    const QSignalBlocker blocker(RadioButtonQuillanexDialog);
    (settings().useQuillanexDialog() ? RadioButtonQuillanexDialog : RadioButtonWindowsDialog)->setChecked(true);
}
