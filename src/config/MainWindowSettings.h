#pragma once

#include <QString>
#include <Qt>

class IniFile;

// The main window's own sections of the settings file, "Window" and
// "Options". The main window reads them once at creation and writes them
// once at exit; a failed write is ignored there.

inline const QString WindowStyleMaximized = QStringLiteral("wsMaximized");
inline const QString WindowStyleNormal = QStringLiteral("wsNormal");

// Section "Window". Left, Top, Width and Height are the outer geometry of
// the window in screen pixels.
struct MainWindowPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 1024;
    int Height = 768;
    QString Style = WindowStyleMaximized;
    int PanelCustomersOrdersContainerHeight = 448;

    // Only the exact text "wsMaximized" opens the window maximized; any
    // other text opens it normal at Left, Top, Width, Height.
    bool opensMaximized() const { return Style == WindowStyleMaximized; }
};

// The Style stored at exit: "wsMaximized" when the window is maximized or
// minimized, "wsNormal" otherwise.
QString WindowStyleAtExit(Qt::WindowStates states);

// Reads the section; every missing or damaged key keeps the value of
// `current` (the window's own state), except Style, whose default is
// "wsMaximized".
MainWindowPlacement ReadWindowSection(const IniFile &ini, const MainWindowPlacement &current);
void WriteWindowSection(IniFile &ini, const MainWindowPlacement &placement);

// Section "Options": the pages' remembered criteria (combo box indices).
struct MainWindowOptions {
    bool DisplayOnlyMatching = true;  // CheckBoxCustomersDisplayOnlyMatching
    int OrdersFilterBy = 1;           // ComboBoxOrdersFilterBy, "Today"
    int OrdersFilterListStatus = 2;   // ComboBoxOrdersFilterListStatus, "All"
    int ExpendituresFilterBy = 0;     // ComboBoxExpenditureFilterBy, "Today"
    int InvoicesFilterBy = 3;         // ComboBoxInvoicesFilterBy, "Specified interval"
};

// Missing or damaged keys keep the values of `current`.
MainWindowOptions ReadOptionsSection(const IniFile &ini, const MainWindowOptions &current);
void WriteOptionsSection(IniFile &ini, const MainWindowOptions &options);

// Both sections from the settings file of the running program.
struct MainWindowSettings {
    MainWindowPlacement placement;
    MainWindowOptions options;
};
MainWindowSettings LoadMainWindowSettings(const MainWindowSettings &current);
// Writes both sections into the settings file of the running program. A
// file that does not exist yet is created as 8-bit text. Returns false
// (with `errorString` set) when the file cannot be written.
bool SaveMainWindowSettings(const MainWindowSettings &settings, QString *errorString = nullptr);
