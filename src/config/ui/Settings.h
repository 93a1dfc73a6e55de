#pragma once

#include "SettingsPages.h"

#include "db/DatabaseAccess.h"
#include "db/DatabaseSettings.h"

#include <QDialog>
#include <QIcon>
#include <QImage>

class ProgramSettings;
class QGroupBox;
class QListWidget;
class QPushButton;
class QStackedWidget;

// "Kalvora Settings": created once at start and alive until the end; edits
// the program's settings in place. Every change in its controls takes effect
// at once. OK saves the reference lists into the database, the settings
// file and the studio details, and emits settingsConfirmed(); Cancel reads
// the file and the database again and emits settingsCancelled(); closing by
// the title bar (or Escape) keeps whatever the user changed, without saving.
//
// The studio details, the logo and the reference lists live in the
// database. Each is read on its own at creation; what could not be read is
// read again when the dialog is shown, and is never saved over the stored
// rows (see DatabaseSettings).
class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(ProgramSettings &settings, QWidget *parent = nullptr);

    ProgramSettings &settings() const { return m_settings; }

    // Reads the settings file's sections into the settings and shows them.
    void LoadSettings();
    void LoadSettingsVATAndPaymentModeDefaultIndex();
    // Saves the three reference lists into the database, each on its own (a
    // failure shows "Error saving VAT values." or the like), then writes the
    // settings file; a file that cannot be written is reported in an error
    // message box. Returns whether the file was written.
    bool SaveSettings();
    void LoadPrintingLanguageFiles();
    void LoadIcons();
    // The printing language file: the languages folder + the chosen
    // language + ".txt".
    QString GetPrintingLanguageFileName() const;

    // The studio details and the logo (errors arrive as DatabaseError).
    void SavePhotoStudioDetails();
    // OK on a database that does not exist yet: the settings file is saved,
    // the rest waits for the database, whose creation is offered once.
    void confirmWithoutDatabase();
    // Reads the picture file and stores it as the logo; an empty file name
    // deletes the stored logo. A file that is not a usable picture is
    // reported and changes nothing; returns whether the logo was stored.
    bool UpdatePhotoStudioCompanyLogo(const QString &FileName);
    // Reads the stored logo into `Bitmap`; false, and `Bitmap` unchanged,
    // when no logo is stored or its bytes do not decode to a picture.
    bool LoadPhotoStudioCompanyLogoFromDB(QImage &Bitmap);

    void JvImageListBoxCategoriesClick();
    // "Test Connection" with the connection string as it stands.
    void Button2Click();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonVATAddClick();
    void ButtonPaymentModeAddClick();
    void ButtonUnitsAddClick();
    void ButtonVATListClearClick();
    void ButtonPaymentModesClearClick();
    void ButtonUnitsClearClick();
    void ButtonSelectCompanyLogoClick();
    void ButtonLogoClearClick();

    // Shows the current settings in every page.
    void showSettings();

Q_SIGNALS:
    // After OK closed the dialog and the studio details were saved: the main
    // window rebuilds the content thumbnails (a new size) and copies the VAT
    // and payment mode lists into the Orders page.
    void settingsConfirmed();
    // After Cancel closed the dialog: the lists are copied again.
    void settingsCancelled();
    // After OK found that the database does not exist yet and the user
    // chose to create it: the database creation dialog is shown.
    void createDatabaseRequested();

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
    void applyFrameFonts();
    void loadDatabaseSettingsAtCreation();
    void saveList(ReferenceList list);
    void addToList(ReferenceList list);
    void clearList(ReferenceList list);
    bool storeLogo(const StudioLogo &logo);
    void selectCategory(int entry);
    QList<SettingsPage *> pages() const;

    ProgramSettings &m_settings;
    // The dialog's own connection: the connection test, the reference lists
    // and the studio details.
    DatabaseHolder m_holder;
    DatabaseSettings m_databaseSettings;
};
