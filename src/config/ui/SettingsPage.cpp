/*
 * Base of each settings page: a captioned group box holding the shared settings.
 */
#include "SettingsPages.h"

SettingsPage::SettingsPage(const QString &objectName, const QString &caption, ProgramSettings &settings,
                           QWidget *parent)
    : QGroupBox(caption, parent)
    , m_settings(settings)
{
    setObjectName(objectName);
}
