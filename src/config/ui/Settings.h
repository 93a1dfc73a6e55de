#pragma once

#include "SettingsPages.h"

#include "db/DatabaseAccess.h"

#include <QDialog>
#include <QIcon>

class ProgramSettings;
class QGroupBox;
class QListWidget;
class QPushButton;
class QStackedWidget;

// "Kalvora Settings": created once at start and alive until the end; edits
// the program's settings in place. Every change in its controls takes effect
// at once. OK saves the settings file and emits settingsConfirmed(); Cancel
// reads the file again and emits settingsCancelled(); closing by the title
// bar (or Escape) keeps whatever the user changed, without saving.
class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(ProgramSettings &settings, QWidget *parent = nullptr);

    ProgramSettings &settings() const { return m_settings; }

    // Reads the settings file's sections into the settings and shows them.
    void LoadSettings();
    void LoadSettingsVATAndPaymentModeDefaultIndex();
    // Writes the settings file; a file that cannot be written is reported
    // in an error message box. Returns whether it was written.
    bool SaveSettings();
    void LoadPrintingLanguageFiles();
    void LoadIcons();
    // The printing language file: the languages folder + the chosen
    // language + ".txt".
    QString GetPrintingLanguageFileName() const;

    void JvImageListBoxCategoriesClick();
    // "Test Connection" with the connection string as it stands.
    void Button2Click();
    void ButtonOKClick();
    void ButtonCancelClick();

    // Shows the current settings in every page.
    void showSettings();

Q_SIGNALS:
    // After OK closed the dialog: the main window rebuilds the content
    // thumbnails (a new size) and copies the VAT and payment mode lists
    // into the Orders page.
    void settingsConfirmed();
    // After Cancel closed the dialog: the lists are copied again.
    void settingsCancelled();

public:
    QGroupBox *GroupBoxSettings = nullptr;
    QListWidget *JvImageListBoxCategories = nullptr;
    QStackedWidget *PageStack = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // The pages, in the order of the page list.
    SettingsPageMySQL *PageMySQL = nullptr;
    SettingsPageDataFolder *PageDataFolder = nullptr;
    SettingsPagePhotoStudioDetails *PagePhotoStudioDetails = nullptr;
    SettingsPageDialogs *PageDialogs = nullptr;
    SettingsPageCurrency *PageCurrency = nullptr;
    SettingsPageThumbnails *PageThumbnails = nullptr;
    SettingsPagePrintingOptions *PagePrintingOptions = nullptr;
    SettingsPageNotices *PageNotices = nullptr;

    QList<QIcon> ImageListSettingsIcons;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFrame();
    void buildPages();
    void connectHandlers();
    void disableDatabaseControls();
    void applyFrameFonts();
    void selectCategory(int entry);
    QList<SettingsPage *> pages() const;

    ProgramSettings &m_settings;
    // The dialog's own connection: the connection test, the reference lists
    // and the studio details.
    DatabaseHolder m_holder;
};
