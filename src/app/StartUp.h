#pragma once

#include <QString>

#include <memory>

class QThread;

class InvoicePrintRun;
class ProgramSettings;
class TFormCreateDatabase;
class TFormEditItemTypes;
class TFormExpenditureEditItemTypes;
class TFormMain;
class TFormSettings;

// The program's long-lived windows and its settings, made in their fixed
// order at start and kept until the end: the settings, the main window, the
// settings dialog (the first database access: studio details, logo and
// reference lists, failures silent), the progress window, the item type
// editor (whose failing load shows the start-up error dialog) and the
// expenditure item editor (a failing load is silent).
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
    TFormEditItemTypes &itemTypesEditor() const { return *m_itemTypesEditor; }
    TFormExpenditureEditItemTypes &expenditureItemTypesEditor() const { return *m_expenditureItemTypesEditor; }

    // The start-up database error dialog with `message` + "."; runs the
    // action of the link the user followed once the dialog has closed.
    void ShowStartupError(const QString &message);
    // Shows the settings dialog modally.
    void showSettingsDialog();
    // Creates the database creation dialog on first use and shows it
    // modally.
    void showCreateDatabaseDialog();
    // Options > "Back Up Database...": the database in use to a file the
    // user chooses, written on a worker thread.
    void backUpDatabase();
    // Options > "Restore Database...": a backup file into a database of a
    // new name, then the offer to use it.
    void restoreDatabase();
    // Show a catalogue editor modally; afterwards the pages refill their
    // item lists from it.
    void showItemTypesEditor();
    void showExpenditureItemTypesEditor();

private:
    void connectSettingsDialog();
    void createItemTypesEditor();
    void createExpenditureItemTypesEditor();
    void connectCataloguePages();
    void createContentCategorySelect();
    void connectInvoicePrinting();
    void useNewDatabase(const QString &name);
    void useRestoredDatabase(const QString &name);
    // At the first start of a day: the day's backup on a worker thread,
    // which the end of the program waits for.
    void startAutomaticBackup();

    std::unique_ptr<ProgramSettings> m_settings;
    std::unique_ptr<TFormMain> m_main;
    TFormSettings *m_settingsDialog = nullptr; // a child of the main window
    TFormCreateDatabase *m_createDatabase = nullptr; // a child of the main window, made on first use
    TFormEditItemTypes *m_itemTypesEditor = nullptr; // children of the main window
    TFormExpenditureEditItemTypes *m_expenditureItemTypesEditor = nullptr;
    std::unique_ptr<InvoicePrintRun> m_invoicePrintRun;
    QThread *m_automaticBackup = nullptr;
};
