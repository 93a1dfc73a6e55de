/*
 * Maps the main window's placement and filter options to and from the "Window" and "Options"
 * sections of the settings file. Loading reads the file once through IniFile and asks each key
 * with the caller's current value as its default, so a missing file, section or key leaves that
 * value as it was. Saving reads the file anew, lets the two Write functions replace their keys in
 * the in-memory copy, then stores it with IniFile::save(); every other line of the file keeps its
 * content. Reader and writer share the same section-name constants, so both sides address the same
 * keys.
 */
#include "MainWindowSettings.h"

#include "IniFile.h"
#include "SettingsFile.h"

namespace {
const QString windowSection = QStringLiteral("Window");
const QString optionsSection = QStringLiteral("Options");
} // namespace

// A minimized window counts as maximized here, so Qt::WindowMinimized alone gives "wsMaximized";
// only states with neither flag, such as Qt::WindowNoState or Qt::WindowFullScreen alone, give
// "wsNormal".
QString WindowStyleAtExit(Qt::WindowStates states)
{
    if (states.testFlag(Qt::WindowMaximized) || states.testFlag(Qt::WindowMinimized))
        return WindowStyleMaximized;
    return WindowStyleNormal;
}

MainWindowPlacement ReadWindowSection(const IniFile &ini, const MainWindowPlacement &current)
{
    MainWindowPlacement placement = current;
    // A value such as "Left=abc" is not a decimal integer, so current.Left is kept, just as for a
    // missing key.
    placement.Left = ini.readInteger(windowSection, QStringLiteral("Left"), current.Left);
    placement.Top = ini.readInteger(windowSection, QStringLiteral("Top"), current.Top);
    placement.Width = ini.readInteger(windowSection, QStringLiteral("Width"), current.Width);
    placement.Height = ini.readInteger(windowSection, QStringLiteral("Height"), current.Height);
    placement.Style = ini.readString(windowSection, QStringLiteral("Style"), WindowStyleMaximized);
    placement.PanelCustomersOrdersContainerHeight = ini.readInteger(
        windowSection, QStringLiteral("PanelCustomersOrdersContainerHeight"),
        current.PanelCustomersOrdersContainerHeight);
    return placement;
}

void WriteWindowSection(IniFile &ini, const MainWindowPlacement &placement)
{
    ini.writeInteger(windowSection, QStringLiteral("Left"), placement.Left);
    ini.writeInteger(windowSection, QStringLiteral("Top"), placement.Top);
    ini.writeInteger(windowSection, QStringLiteral("Width"), placement.Width);
    ini.writeInteger(windowSection, QStringLiteral("Height"), placement.Height);
    ini.writeString(windowSection, QStringLiteral("Style"), placement.Style);
    ini.writeInteger(windowSection, QStringLiteral("PanelCustomersOrdersContainerHeight"),
                     placement.PanelCustomersOrdersContainerHeight);
}

MainWindowOptions ReadOptionsSection(const IniFile &ini, const MainWindowOptions &current)
{
    // Built from the struct's defaults rather than copied from `current`; each of its five fields
    // is assigned below, so the result still depends only on the file and `current`.
    MainWindowOptions options;
    options.DisplayOnlyMatching =
        ini.readBool(optionsSection, QStringLiteral("DisplayOnlyMatching"), current.DisplayOnlyMatching);
    options.OrdersFilterBy =
        ini.readInteger(optionsSection, QStringLiteral("OrdersFilterBy"), current.OrdersFilterBy);
    options.OrdersFilterListStatus = ini.readInteger(
        optionsSection, QStringLiteral("OrdersFilterListStatus"), current.OrdersFilterListStatus);
    options.ExpendituresFilterBy = ini.readInteger(
        optionsSection, QStringLiteral("ExpendituresFilterBy"), current.ExpendituresFilterBy);
    options.InvoicesFilterBy =
        ini.readInteger(optionsSection, QStringLiteral("InvoicesFilterBy"), current.InvoicesFilterBy);
    return options;
}

void WriteOptionsSection(IniFile &ini, const MainWindowOptions &options)
{
    // Stored as "1" or "0"; since readBool takes any non-zero integer as true, a hand-edited "2"
    // reads as true and is written back as "1".
    ini.writeBool(optionsSection, QStringLiteral("DisplayOnlyMatching"), options.DisplayOnlyMatching);
    ini.writeInteger(optionsSection, QStringLiteral("OrdersFilterBy"), options.OrdersFilterBy);
    ini.writeInteger(optionsSection, QStringLiteral("OrdersFilterListStatus"), options.OrdersFilterListStatus);
    ini.writeInteger(optionsSection, QStringLiteral("ExpendituresFilterBy"), options.ExpendituresFilterBy);
    ini.writeInteger(optionsSection, QStringLiteral("InvoicesFilterBy"), options.InvoicesFilterBy);
}

MainWindowSettings LoadMainWindowSettings(const MainWindowSettings &current)
{
    // A file that is missing or could not be read gives no values, so `current` comes back
    // unchanged.
    const IniFile ini(GetSettingsFileName());
    return {ReadWindowSection(ini, current.placement), ReadOptionsSection(ini, current.options)};
}

bool SaveMainWindowSettings(const MainWindowSettings &settings, QString *errorString)
{
    // The file is read again at save time rather than reused from loading, so sections stored by
    // other code in the meantime are kept and only the keys written below change.
    IniFile ini(GetSettingsFileName());
    WriteWindowSection(ini, settings.placement);
    WriteOptionsSection(ini, settings.options);
    // save() also fails when the file existed but could not be read; the writes above are then
    // dropped and the file is left as it was. `errorString` is touched only on failure.
    if (ini.save())
        return true;
    if (errorString)
        *errorString = ini.errorString();
    return false;
}
