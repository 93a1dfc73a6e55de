#pragma once

#include "config/ProgramSettings.h"
#include "db/ReferenceListsStore.h"

#include <QByteArray>
#include <QGroupBox>

class LinkLabel;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// One page of the settings dialog. Its controls show the program's
// settings and write every change straight into them, so that a change
// takes effect at once, saved or not.
class SettingsPage : public QGroupBox {
    Q_OBJECT
public:
    SettingsPage(const QString &objectName, const QString &caption, ProgramSettings &settings,
                 QWidget *parent = nullptr);

    // Shows the current settings in the controls.
    virtual void showSettings() = 0;

protected:
    ProgramSettings &settings() const { return m_settings; }

private:
    ProgramSettings &m_settings;
};

// "Database": the connection string, its test and the database name.
class SettingsPageMySQL : public SettingsPage {
    Q_OBJECT
public:
    SettingsPageMySQL(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    QLineEdit *EditMySQLConnectionString = nullptr;
    QPushButton *Button2 = nullptr;
    QLineEdit *EditDatabaseNameToUse = nullptr;
};

// "Data Folder": where the order content files are kept.
class SettingsPageDataFolder : public SettingsPage {
    Q_OBJECT
public:
    SettingsPageDataFolder(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    // Lets the user choose the folder.
    void Button1Click();

    QLineEdit *EditDataFolder = nullptr;
    QPushButton *Button1 = nullptr;
    QGroupBox *GroupBoxAutomaticBackups = nullptr;
private:
    QGroupBox *automaticBackupsBox();

public:
    QCheckBox *CheckBoxAutomaticBackups = nullptr;
    QLabel *LabelBackupsToKeep = nullptr;
    QSpinBox *SpinEditBackupsToKeep = nullptr;
};

// "Photo Studio Details": the studio's own details printed on orders.
class SettingsPagePhotoStudioDetails : public SettingsPage {
    Q_OBJECT
public:
    SettingsPagePhotoStudioDetails(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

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

private:
    // Every edit with the field of the details it shows.
    QList<std::pair<QLineEdit *, QString StudioDetails::*>> fields() const;
};

// "Dialogs": which file dialog the content manager uses.
class SettingsPageDialogs : public SettingsPage {
    Q_OBJECT
public:
    SettingsPageDialogs(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    QRadioButton *RadioButtonWindowsDialog = nullptr;
    QRadioButton *RadioButtonQuillanexDialog = nullptr;
};

// "Currency and Orders": currency, due interval, invoice number prefix and
// the reference lists.
class SettingsPageCurrency : public SettingsPage {
    Q_OBJECT
public:
    SettingsPageCurrency(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    // Either due interval spin edit changed.
    void SpinEditDefaultDueHoursChange();

    // The box of a reference list, and the list as the settings hold it.
    QComboBox *listBox(ReferenceList list) const;
    QStringList listEntries(ReferenceList list) const;
    // Appends an entry to the list in the settings and in its box, keeping
    // the box's selection and typed text.
    void appendToList(ReferenceList list, const QString &entry);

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

private:
    QGroupBox *referenceListGroup(const QString &caption, const QString &labelText, const QString &hint,
                                  QComboBox *list, QPushButton *addButton, QPushButton *clearButton,
                                  bool percentSign);
};

// "Thumbnails": the size of the content manager's thumbnails.
class SettingsPageThumbnails : public SettingsPage {
    Q_OBJECT
public:
    SettingsPageThumbnails(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    // A size chosen from the list sets both spin edits.
    void ComboBoxThumbnailDimensionsChange();
    // Either spin edit changed: the list shows the matching size or "Custom".
    void SpinEditThumbnailWidthChange();

    QComboBox *ComboBoxThumbnailDimensions = nullptr;
    QSpinBox *SpinEditThumbnailWidth = nullptr;
    QSpinBox *SpinEditThumbnailHeight = nullptr;
};

// "Printing Options": report header, printing language, copies, logo and
// the note printed below orders.
class SettingsPagePrintingOptions : public SettingsPage {
    Q_OBJECT
public:
    SettingsPagePrintingOptions(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    // Opens the help page's section on customising the printing language.
    void LabelLinkCustomizeLanguageClick();

    QCheckBox *CheckBoxPrintingPrintHeaderOnReport = nullptr;
    QComboBox *ComboBoxPrintingLanguage = nullptr;
    LinkLabel *LabelLinkCustomizeLanguage = nullptr;
    QSpinBox *SpinEditPrintingCopies = nullptr;
    QFrame *PanelCompanyLogo = nullptr;
    QLabel *ImageCompanyLogo = nullptr;
    QPushButton *ButtonSelectCompanyLogo = nullptr;
    QPushButton *ButtonLogoClear = nullptr;
    QPlainTextEdit *MemoPSOrderPrintNote = nullptr;

private:
    QGroupBox *logoGroup();
    QGroupBox *notesGroup();
    void showLogo();

    // The stored picture now shown, so that it is decoded once.
    QByteArray m_shownLogo;
    bool m_logoShown = false;
};

// "Notices": which success notices show.
class SettingsPageNotices : public SettingsPage {
    Q_OBJECT
public:
    SettingsPageNotices(ProgramSettings &settings, QWidget *parent = nullptr);
    void showSettings() override;

    QCheckBox *CheckBoxNoticeSuccesAddDB = nullptr;
    QCheckBox *CheckBoxNoticeSuccesUpdateDB = nullptr;
};
