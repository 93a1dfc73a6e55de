#pragma once

#include <QString>

#include <memory>

class ProgramSettings;
class TFormCreateDatabase;
class TFormMain;
class TFormSettings;

// The program's long-lived windows and its settings, made in their fixed
// order at start and kept until the end: the settings, the main window, the
// settings dialog, the progress window, then the first database access,
// whose failure shows the start-up error dialog.
class ProgramWindows {
public:
    ProgramWindows();
    // The main window saves its settings on the way out.
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    void showMainWindow();

    ProgramSettings &settings() const { return *m_settings; }
    TFormMain &mainWindow() const { return *m_main; }
    TFormSettings &settingsDialog() const { return *m_settingsDialog; }

    // The start-up database error dialog with `message` + "."; runs the
    // action of the link the user followed once the dialog has closed.
    void ShowStartupError(const QString &message);
    // Shows the settings dialog modally.
    void showSettingsDialog();
    // Creates the database creation dialog on first use and shows it
    // modally.
    void showCreateDatabaseDialog();

private:
    void probeDatabase();
    void useNewDatabase(const QString &name);

    std::unique_ptr<ProgramSettings> m_settings;
    std::unique_ptr<TFormMain> m_main;
    TFormSettings *m_settingsDialog = nullptr; // a child of the main window
    TFormCreateDatabase *m_createDatabase = nullptr; // a child of the main window, made on first use
};
