#pragma once

#include "app/shell/DialogSuccess.h"
#include "db/DatabaseSettings.h"

#include <QDateTime>
#include <QDialog>
#include <QIcon>

#include <functional>

class IniFile;
class LinkLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QFrame;

// "Kalvora Settings": created once at start and alive until the end. Its
// controls ARE the program's in-memory settings; every part of the program
// reads the current value from here at the moment it needs it (through the
// accessors below), whether or not it has been saved yet.
//
// OK saves the settings file and emits settingsConfirmed(); Cancel re-reads
// the settings file and emits settingsCancelled(); closing by the title bar
// (or Escape) keeps whatever the user changed, without saving.
class TFormSettings : public QDialog, public DatabaseSettingsSource, public SuccessNoticeSwitches {
    Q_OBJECT
public:
    // What differs between machines and test runs.
    struct Environment {
        QString computerName;     // for the default connection string
        QString languagesFolder;  // the printing language files, ending in "/"
        static Environment current();
    };

    explicit TFormSettings(QWidget *parent = nullptr);
    TFormSettings(const Environment &environment, QWidget *parent = nullptr);
    ~TFormSettings() override;

    // The icons of the page list, by resource name ("13DATABASE", ...). The
    // program may set its own provider before the dialog is created.
    using IconProvider = std::function<QIcon(const QString &resourceName)>;
    static void setIconProvider(IconProvider provider);

    // DatabaseSettingsSource
    QString connectionString() const override;
    QString databaseName() const override;
    QString dataFolder() const override;
    void useDatabaseAndSave(const QString &name) override;

    // SuccessNoticeSwitches
    bool isNoticeEnabled(SuccessNoticeKind kind) const override;
    void switchNoticeOffAndSave(SuccessNoticeKind kind) override;

    // The current settings.
    bool useQuillanexDialog() const;
    QString currency() const;      // the currency box's text
    QString currencyCode() const;  // its first three characters
    int thumbnailWidth() const;
    int thumbnailHeight() const;
    int defaultDueDays() const;
    int defaultDueHours() const;
    // The default due interval of a new order in days: DefaultDueDays days
    // plus DefaultDueHours hours.
    double defaultDueTime() const { return DefaultDueTime; }
    // The due date of an order made at `start`.
    QDateTime defaultDueDate(const QDateTime &start) const;
    bool printHeaderOnReport() const;
    QString printingLanguage() const;
    int printingCopies() const;
    QStringList vatList() const;
    int vatDefaultIndex() const;
    QStringList paymentModes() const;
    int paymentModeDefaultIndex() const;
    QStringList units() const;
    QString invoiceNumberPrefix() const;
    QString orderPrintNote() const;

    // The printing language file: the languages folder + the chosen
    // language + ".txt".
    QString GetPrintingLanguageFileName() const;
    QString languagesFolder() const { return m_environment.languagesFolder; }

    // Reads the sections Settings, Thumbnails, Orders, VAT and Printing of
    // the settings file into the controls; missing or damaged keys keep the
    // controls' values.
    void LoadSettings();
    void LoadSettingsVATAndPaymentModeDefaultIndex();
    // Writes the dialog's six sections, creating the file in UTF-16 when it
    // does not exist. A file that cannot be written is reported in an error
    // message box; returns false then.
    bool SaveSettings();
    void LoadPrintingLanguageFiles();
    void LoadIcons();

    // Handlers of the controls.
    void JvImageListBoxCategoriesClick();
    void Button1Click();
    void Button2Click();
    void ComboBoxThumbnailDimensionsChange();
    void SpinEditThumbnailWidthChange();
    void SpinEditDefaultDueHoursChange();
    void LabelLinkCustomizeLanguageClick();
    void ButtonOKClick();
    void ButtonCancelClick();

Q_SIGNALS:
    // After OK closed the dialog: the main window rebuilds the content
    // thumbnails (a new size) and copies the VAT and payment mode lists
    // into the Orders page.
    void settingsConfirmed();
    // After Cancel closed the dialog: the lists are copied again.
    void settingsCancelled();

public:
    // The controls, named as everywhere in the program.
    QGroupBox *GroupBoxSettings = nullptr;
    QListWidget *JvImageListBoxCategories = nullptr;
    QStackedWidget *PageStack = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    QGroupBox *GroupBoxMySQL = nullptr;
    QLineEdit *EditMySQLConnectionString = nullptr;
    QPushButton *Button2 = nullptr;
    QLineEdit *EditDatabaseNameToUse = nullptr;

    QGroupBox *GroupBoxDataFolder = nullptr;
    QLineEdit *EditDataFolder = nullptr;
    QPushButton *Button1 = nullptr;

    QGroupBox *GroupBoxPhotoStudioDetails = nullptr;
    QLineEdit *EditPSName = nullptr;
    QLineEdit *EditPSCompany = nullptr;
    QLineEdit *EditPSContactName = nullptr;
    QLineEdit *EditPSAddress = nullptr;
    QLineEdit *EditPSCity = nullptr;
    QLineEdit *EditPSPostalCode = nullptr;
    QLineEdit *EditPSState = nullptr;
    QLineEdit *EditPSTelephone = nullptr;
    QLineEdit *EditPSMobilePhone = nullptr;
    QLineEdit *EditPSFax = nullptr;
    QLineEdit *EditPSEmail = nullptr;
    QLineEdit *EditPSHomePage = nullptr;
    QLineEdit *EditPSAdditionalInfo = nullptr;

    QGroupBox *GroupBoxDialogs = nullptr;
    QRadioButton *RadioButtonWindowsDialog = nullptr;
    QRadioButton *RadioButtonQuillanexDialog = nullptr;

    QGroupBox *GroupBoxCurrency = nullptr;
    QComboBox *ComboBoxCurrency = nullptr;
    QSpinBox *SpinEditDefaultDueHours = nullptr;
    QSpinBox *SpinEditDefaultDueDays = nullptr;
    QLineEdit *EditInvoiceNumberPrefix = nullptr;
    QComboBox *ComboBoxVATs = nullptr;
    QPushButton *ButtonVATAdd = nullptr;
    QPushButton *ButtonVATListClear = nullptr;
    QComboBox *ComboBoxPaymentModes = nullptr;
    QPushButton *ButtonPaymentModeAdd = nullptr;
    QPushButton *ButtonPaymentModesClear = nullptr;
    QComboBox *ComboBoxUnits = nullptr;
    QPushButton *ButtonUnitsAdd = nullptr;
    QPushButton *ButtonUnitsClear = nullptr;

    QGroupBox *GroupBoxThumbnails = nullptr;
    QComboBox *ComboBoxThumbnailDimensions = nullptr;
    QSpinBox *SpinEditThumbnailWidth = nullptr;
    QSpinBox *SpinEditThumbnailHeight = nullptr;

    QGroupBox *GroupBoxPrintingOptions = nullptr;
    QCheckBox *CheckBoxPrintingPrintHeaderOnReport = nullptr;
    QComboBox *ComboBoxPrintingLanguage = nullptr;
    LinkLabel *LabelLinkCustomizeLanguage = nullptr;
    QSpinBox *SpinEditPrintingCopies = nullptr;
    QFrame *PanelCompanyLogo = nullptr;
    QLabel *ImageCompanyLogo = nullptr;
    QPushButton *ButtonSelectCompanyLogo = nullptr;
    QPushButton *ButtonLogoClear = nullptr;
    QPlainTextEdit *MemoPSOrderPrintNote = nullptr;

    QGroupBox *GroupBoxNotices = nullptr;
    QCheckBox *CheckBoxNoticeSuccesAddDB = nullptr;
    QCheckBox *CheckBoxNoticeSuccesUpdateDB = nullptr;

    QList<QIcon> ImageListSettingsIcons;

private:
    void buildFrame();
    QGroupBox *makePage(const QString &objectName, const QString &caption);
    void buildMySQLPage();
    void buildDataFolderPage();
    void buildPhotoStudioDetailsPage();
    void buildDialogsPage();
    void buildCurrencyPage();
    QGroupBox *buildReferenceListGroup(const QString &caption, const QString &labelText, const QString &labelHint,
                                       QComboBox *&list, QPushButton *&addButton, const QString &addHint,
                                       QPushButton *&clearButton, const QString &clearHint, bool percentSign);
    void buildThumbnailsPage();
    void buildPrintingOptionsPage();
    void buildNoticesPage();
    void applyFrameFonts();
    void connectHandlers();
    void disableDatabaseControls();
    void selectCategory(int entry);
    void readCurrency(const IniFile &ini);
    void readPrintingLanguage(const IniFile &ini);
    void writeSettings(IniFile &ini) const;

    Environment m_environment;
    // DefaultDueDays days plus DefaultDueHours hours, in days.
    double DefaultDueTime = 0.0;
};

// The settings dialog of the running program (set while one exists).
extern TFormSettings *FormSettings;

// The printing language file of the current settings.
QString GetPrintingLanguageFileName();
