/*
 * Implements the settings dialog whose controls hold the program's live settings. The constructor
 * builds and wires the controls, fills built-in defaults, loads the icons and the language list,
 * then reads the settings file on top, so stored values override the defaults. Only then does it
 * register itself as FormSettings, as the database settings source and as the success notice
 * switches; the destructor undoes these. Accessors read the controls directly. SaveSettings writes
 * every section through writeSettings, Cancel re-reads the file, and the thumbnail preset box and
 * the two size spin edits keep each other in step.
 */
#include "Settings.h"

#include "IniFile.h"
#include "SettingsFile.h"
#include "SettingsIcons.h"

#include "app/shell/MessageBox.h"
#include "app/shell/ProgramFiles.h"
#include "db/DatabaseAccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUrl>

#include "app/shell/LinkLabel.h"

// Set by the constructor; the destructor clears it only while it still points to that dialog.
TFormSettings *FormSettings = nullptr;

namespace {

const QString settingsSection = QStringLiteral("Settings");
const QString thumbnailsSection = QStringLiteral("Thumbnails");
const QString ordersSection = QStringLiteral("Orders");
const QString printingSection = QStringLiteral("Printing");
const QString vatSection = QStringLiteral("VAT");
const QString paymentModesSection = QStringLiteral("PaymentModes");
const QString defaultIndexKey = QStringLiteral("DefaultIndex");

struct ThumbnailDimension {
    int width;
    int height;
};
// The entries of ComboBoxThumbnailDimensions before "Custom".
constexpr ThumbnailDimension thumbnailDimensions[] = {{100, 80}, {120, 100}, {160, 120}, {450, 400}};
// The index of "Custom", equal to the number of presets. The preset handler ignores it, and the
// size handler selects it when no preset matches.
constexpr int customDimensionEntry = 4;

// The entry texts in list order; an empty box gives an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

TFormSettings::IconProvider &iconProvider()
{
    // A function-local static, so the provider exists from its first use and is shared by
    // setIconProvider and LoadIcons.
    static TFormSettings::IconProvider provider = SettingsIcon;
    return provider;
}

// The icon drawn centred on a square of `side` pixels, so that every entry
// of the page list has its caption at the same place.
QIcon squareIcon(const QIcon &icon, int side)
{
    QPixmap square(side, side);
    // Margins left uncovered by a non-square icon stay transparent.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    icon.paint(&painter, QRect(0, 0, side, side), Qt::AlignCenter);
    painter.end();
    return QIcon(square);
}

} // namespace

TFormSettings::Environment TFormSettings::Environment::current()
{
    return {ComputerName(), PrintingLanguagesFolder()};
}

void TFormSettings::setIconProvider(IconProvider provider)
{
    // A null provider restores SettingsIcon. The new provider is used only by later LoadIcons
    // calls, that is by dialogs created afterwards.
    iconProvider() = provider ? std::move(provider) : IconProvider(SettingsIcon);
}

TFormSettings::TFormSettings(QWidget *parent)
    : TFormSettings(Environment::current(), parent)
{
}

TFormSettings::TFormSettings(const Environment &environment, QWidget *parent)
    : QDialog(parent)
    , m_environment(environment)
{
    buildFrame();
    connectHandlers();
    disableDatabaseControls();

    // These defaults must be in the controls before LoadSettings, because every read there falls
    // back to the control's current value.
    EditDataFolder->setText(DefaultDataFolder());
    // The default data folder is created even when the settings file names another one.
    QDir().mkpath(DefaultDataFolder());
    EditMySQLConnectionString->setText(DefaultConnectionString(m_environment.computerName));
    EditDatabaseNameToUse->setText(DefaultDatabaseName());
    LoadIcons();
    // The language list must be filled before LoadSettings, since readPrintingLanguage selects
    // among its entries.
    LoadPrintingLanguageFiles();
    LoadSettings();
    LoadSettingsVATAndPaymentModeDefaultIndex();
    // setValue emits valueChanged only on a change, so a loaded size equal to the initial one
    // would leave the preset box unsynced without this call.
    SpinEditThumbnailWidthChange();
    selectCategory(0);

    // Registered last, so other code never sees a half-loaded dialog.
    FormSettings = this;
    setDatabaseSettings(this);
    setSuccessNoticeSwitches(this);
}

TFormSettings::~TFormSettings()
{
    // Another dialog may have replaced this one as the source; that one is left in place.
    if (databaseSettings() == this)
        setDatabaseSettings(nullptr);
    setSuccessNoticeSwitches(nullptr);
    if (FormSettings == this)
        FormSettings = nullptr;
}

void TFormSettings::connectHandlers()
{
    connect(JvImageListBoxCategories, &QListWidget::currentRowChanged, this,
            &TFormSettings::JvImageListBoxCategoriesClick);
    connect(Button1, &QPushButton::clicked, this, &TFormSettings::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormSettings::Button2Click);
    // Only a choice of the user changes the spin edits; setting the entry
    // from the spin edits must not.
    connect(ComboBoxThumbnailDimensions, &QComboBox::activated, this,
            &TFormSettings::ComboBoxThumbnailDimensionsChange);
    // Both spin edits go to one handler, which looks at the width and the height together.
    connect(SpinEditThumbnailWidth, &QSpinBox::valueChanged, this, &TFormSettings::SpinEditThumbnailWidthChange);
    connect(SpinEditThumbnailHeight, &QSpinBox::valueChanged, this, &TFormSettings::SpinEditThumbnailWidthChange);
    // Days and hours both feed DefaultDueTime through one handler.
    connect(SpinEditDefaultDueHours, &QSpinBox::valueChanged, this, &TFormSettings::SpinEditDefaultDueHoursChange);
    connect(SpinEditDefaultDueDays, &QSpinBox::valueChanged, this, &TFormSettings::SpinEditDefaultDueHoursChange);
    connect(LabelLinkCustomizeLanguage, &LinkLabel::clicked, this, &TFormSettings::LabelLinkCustomizeLanguageClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormSettings::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormSettings::ButtonCancelClick);
}

// The studio details, the logo and the reference lists work on the
// database; they stay in place, disabled, until the dialog reaches it.
void TFormSettings::disableDatabaseControls()
{
    // Each of these controls is disabled here; none of them is enabled again in this file.
    const QList<QWidget *> controls{
        EditPSName,         EditPSCompany,          EditPSContactName,    EditPSAddress,
        EditPSCity,      EditPSPostalCode,   EditPSState,            EditPSTelephone,      EditPSMobilePhone,
        EditPSFax,       EditPSEmail,        EditPSHomePage,         EditPSAdditionalInfo, EditInvoiceNumberPrefix,
        ButtonVATAdd,    ButtonVATListClear, ButtonPaymentModeAdd,   ButtonPaymentModesClear,
        ButtonUnitsAdd,  ButtonUnitsClear,   ButtonSelectCompanyLogo, ButtonLogoClear,     MemoPSOrderPrintNote,
    };
    for (QWidget *control : controls)
        control->setEnabled(false);
}

// ---- The current settings -------------------------------------------------

QString TFormSettings::connectionString() const
{
    return EditMySQLConnectionString->text();
}

QString TFormSettings::databaseName() const
{
    return EditDatabaseNameToUse->text();
}

QString TFormSettings::dataFolder() const
{
    return EditDataFolder->text();
}

void TFormSettings::useDatabaseAndSave(const QString &name)
{
    EditDatabaseNameToUse->setText(name);
    SaveSettings();
}

bool TFormSettings::isNoticeEnabled(SuccessNoticeKind kind) const
{
    return (kind == SuccessNoticeKind::Add ? CheckBoxNoticeSuccesAddDB : CheckBoxNoticeSuccesUpdateDB)->isChecked();
}

void TFormSettings::switchNoticeOffAndSave(SuccessNoticeKind kind)
{
    (kind == SuccessNoticeKind::Add ? CheckBoxNoticeSuccesAddDB : CheckBoxNoticeSuccesUpdateDB)->setChecked(false);
    SaveSettings();
}

bool TFormSettings::useQuillanexDialog() const
{
    return RadioButtonQuillanexDialog->isChecked();
}

QString TFormSettings::currency() const
{
    return ComboBoxCurrency->currentText();
}

QString TFormSettings::currencyCode() const
{
    // For "EUR Euro" this is "EUR"; a text shorter than three characters comes back whole.
    return currency().left(3);
}

int TFormSettings::thumbnailWidth() const
{
    return SpinEditThumbnailWidth->value();
}

int TFormSettings::thumbnailHeight() const
{
    return SpinEditThumbnailHeight->value();
}

int TFormSettings::defaultDueDays() const
{
    return SpinEditDefaultDueDays->value();
}

int TFormSettings::defaultDueHours() const
{
    return SpinEditDefaultDueHours->value();
}

QDateTime TFormSettings::defaultDueDate(const QDateTime &start) const
{
    // qint64 keeps large day counts from overflowing int. For 2 days and 5 hours: 2*86400 + 5*3600
    // = 190800 seconds.
    const qint64 seconds = qint64(defaultDueDays()) * 24 * 3600 + qint64(defaultDueHours()) * 3600;
    return start.addSecs(seconds);
}

bool TFormSettings::printHeaderOnReport() const
{
    return CheckBoxPrintingPrintHeaderOnReport->isChecked();
}

QString TFormSettings::printingLanguage() const
{
    return ComboBoxPrintingLanguage->currentText();
}

int TFormSettings::printingCopies() const
{
    return SpinEditPrintingCopies->value();
}

QStringList TFormSettings::vatList() const
{
    return itemsOf(ComboBoxVATs);
}

int TFormSettings::vatDefaultIndex() const
{
    return ComboBoxVATs->currentIndex();
}

QStringList TFormSettings::paymentModes() const
{
    return itemsOf(ComboBoxPaymentModes);
}

int TFormSettings::paymentModeDefaultIndex() const
{
    return ComboBoxPaymentModes->currentIndex();
}

QStringList TFormSettings::units() const
{
    return itemsOf(ComboBoxUnits);
}

QString TFormSettings::invoiceNumberPrefix() const
{
    return EditInvoiceNumberPrefix->text();
}

QString TFormSettings::orderPrintNote() const
{
    return MemoPSOrderPrintNote->toPlainText();
}

QString TFormSettings::GetPrintingLanguageFileName() const
{
    return PrintingLanguageFileName(m_environment.languagesFolder, printingLanguage());
}

QString GetPrintingLanguageFileName()
{
    // Without a dialog, the language part is empty and the default languages folder is used.
    if (FormSettings)
        return FormSettings->GetPrintingLanguageFileName();
    return PrintingLanguageFileName(PrintingLanguagesFolder(), QString());
}

// ---- The settings file ------------------------------------------------------

void TFormSettings::LoadSettings()
{
    const IniFile ini(GetSettingsFileName());

    QString connectionDefault = EditMySQLConnectionString->text();
    // The default "(local)" server becomes, for a computer named STUDIO, "STUDIO\SQLEXPRESS". A
    // stored connection string still wins over it.
    connectionDefault.replace(QStringLiteral("(local)"), m_environment.computerName + QStringLiteral("\\SQLEXPRESS"));
    EditMySQLConnectionString->setText(
        ini.readString(settingsSection, QStringLiteral("SQLConnectionString"), connectionDefault));
    EditDatabaseNameToUse->setText(
        ini.readString(settingsSection, QStringLiteral("SQLDatabaseToUse"), EditDatabaseNameToUse->text()));
    EditDataFolder->setText(ini.readString(settingsSection, QStringLiteral("DataFolder"), EditDataFolder->text()));
    for (QLineEdit *edit : {EditMySQLConnectionString, EditDatabaseNameToUse, EditDataFolder})
        edit->setCursorPosition(0); // show the start of long texts

    // The current radio button state is the fallback, and exactly one of the two buttons is
    // checked afterwards.
    const bool quillanex =
        ini.readBool(settingsSection, QStringLiteral("Quillanex"), RadioButtonQuillanexDialog->isChecked());
    (quillanex ? RadioButtonQuillanexDialog : RadioButtonWindowsDialog)->setChecked(true);

    readCurrency(ini);
    CheckBoxNoticeSuccesAddDB->setChecked(
        ini.readBool(settingsSection, QStringLiteral("NoticeSuccesAddDB"), CheckBoxNoticeSuccesAddDB->isChecked()));
    CheckBoxNoticeSuccesUpdateDB->setChecked(ini.readBool(settingsSection, QStringLiteral("NoticeSuccesUpdateDB"),
                                                          CheckBoxNoticeSuccesUpdateDB->isChecked()));

    // Width, height and copies read from the file are clamped into their ranges, so a hand-edited
    // value cannot leave a spin edit out of range.
    SpinEditThumbnailWidth->setValue(ThumbnailWidthRange.clamp(
        ini.readInteger(thumbnailsSection, QStringLiteral("Width"), SpinEditThumbnailWidth->value())));
    SpinEditThumbnailHeight->setValue(ThumbnailHeightRange.clamp(
        ini.readInteger(thumbnailsSection, QStringLiteral("Height"), SpinEditThumbnailHeight->value())));

    SpinEditDefaultDueDays->setValue(
        ini.readInteger(ordersSection, QStringLiteral("DefaultDueDays"), SpinEditDefaultDueDays->value()));
    SpinEditDefaultDueHours->setValue(
        ini.readInteger(ordersSection, QStringLiteral("DefaultDueHours"), SpinEditDefaultDueHours->value()));

    ComboBoxVATs->setCurrentIndex(ini.readInteger(vatSection, defaultIndexKey, ComboBoxVATs->currentIndex()));

    CheckBoxPrintingPrintHeaderOnReport->setChecked(ini.readBool(
        printingSection, QStringLiteral("PrintHeaderOnReport"), CheckBoxPrintingPrintHeaderOnReport->isChecked()));
    readPrintingLanguage(ini);
    SpinEditPrintingCopies->setValue(PrintingCopiesRange.clamp(
        ini.readInteger(printingSection, QStringLiteral("Copies"), SpinEditPrintingCopies->value())));

    // Due days and hours may load unchanged and so emit no valueChanged; this recomputes
    // DefaultDueTime in every case.
    SpinEditDefaultDueHoursChange();
}

// The stored text is shown as it is, also when it is not in the list; an
// entry of the list that matches is selected.
void TFormSettings::readCurrency(const IniFile &ini)
{
    const QString text = ini.readString(settingsSection, QStringLiteral("Currency"), ComboBoxCurrency->currentText());
    // The file does not keep trailing blanks, which eight entries have.
    int index = ComboBoxCurrency->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Retries with one trailing blank to match the entries that end in one.
    if (index < 0 && !text.isEmpty())
        index = ComboBoxCurrency->findText(text + u' ', Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        ComboBoxCurrency->setCurrentIndex(index);
    } else {
        // Clearing the selection first keeps the stored text from being taken for whichever entry
        // was selected before.
        ComboBoxCurrency->setCurrentIndex(-1);
        ComboBoxCurrency->setEditText(text);
    }
}

void TFormSettings::readPrintingLanguage(const IniFile &ini)
{
    // The match ignores case. When no entry matches, index -1 leaves no language chosen and
    // printingLanguage() returns an empty text.
    const QString language = ini.readString(printingSection, QStringLiteral("PrintingLanguage"), QStringLiteral("English"));
    int selected = -1;
    for (int i = 0; i < ComboBoxPrintingLanguage->count(); ++i) {
        if (ComboBoxPrintingLanguage->itemText(i).compare(language, Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    ComboBoxPrintingLanguage->setCurrentIndex(selected);
}

// Reads only the default index keys of VAT and PaymentModes; it runs after LoadSettings at start
// and again on Cancel.
void TFormSettings::LoadSettingsVATAndPaymentModeDefaultIndex()
{
    const IniFile ini(GetSettingsFileName());
    ComboBoxVATs->setCurrentIndex(ini.readInteger(vatSection, defaultIndexKey, ComboBoxVATs->currentIndex()));
    ComboBoxPaymentModes->setCurrentIndex(
        ini.readInteger(paymentModesSection, defaultIndexKey, ComboBoxPaymentModes->currentIndex()));
}

// Uses the same sections and keys as LoadSettings, plus PaymentModes. Values come from the
// accessors, so whatever the controls show is written, changed or not.
void TFormSettings::writeSettings(IniFile &ini) const
{
    ini.writeString(settingsSection, QStringLiteral("SQLConnectionString"), connectionString());
    ini.writeString(settingsSection, QStringLiteral("SQLDatabaseToUse"), databaseName());
    ini.writeString(settingsSection, QStringLiteral("DataFolder"), dataFolder());
    ini.writeBool(settingsSection, QStringLiteral("Quillanex"), useQuillanexDialog());
    ini.writeString(settingsSection, QStringLiteral("Currency"), currency());
    ini.writeBool(settingsSection, QStringLiteral("NoticeSuccesAddDB"), CheckBoxNoticeSuccesAddDB->isChecked());
    ini.writeBool(settingsSection, QStringLiteral("NoticeSuccesUpdateDB"), CheckBoxNoticeSuccesUpdateDB->isChecked());
    ini.writeInteger(thumbnailsSection, QStringLiteral("Width"), thumbnailWidth());
    ini.writeInteger(thumbnailsSection, QStringLiteral("Height"), thumbnailHeight());
    ini.writeInteger(ordersSection, QStringLiteral("DefaultDueDays"), defaultDueDays());
    ini.writeInteger(ordersSection, QStringLiteral("DefaultDueHours"), defaultDueHours());
    ini.writeBool(printingSection, QStringLiteral("PrintHeaderOnReport"), printHeaderOnReport());
    ini.writeString(printingSection, QStringLiteral("PrintingLanguage"), printingLanguage());
    ini.writeInteger(printingSection, QStringLiteral("Copies"), printingCopies());
    ini.writeInteger(vatSection, defaultIndexKey, vatDefaultIndex());
    ini.writeInteger(paymentModesSection, defaultIndexKey, paymentModeDefaultIndex());
}

bool TFormSettings::SaveSettings()
{
    const QString fileName = GetSettingsFileName();
    QString error;
    // An existing file is never recreated; error is filled only when creating an empty file fails.
    bool saved = QFileInfo::exists(fileName) || IniFile::createEmptyUnicodeFile(fileName, &error);
    if (saved) {
        IniFile ini(fileName);
        writeSettings(ini);
        saved = ini.save();
        // The error text is taken after save, so it describes the write that just ran.
        error = ini.errorString();
    }
    if (!saved) {
        MessageBox::error(this, QStringLiteral("Error saving the settings file \"") + fileName
                                    + QStringLiteral("\": ") + error);
    }
    return saved;
}

// ---- Lists and icons --------------------------------------------------------

void TFormSettings::LoadPrintingLanguageFiles()
{
    // Cleared first, so loading again does not duplicate the entries.
    ComboBoxPrintingLanguage->clear();
    ComboBoxPrintingLanguage->addItems(ListPrintingLanguages(m_environment.languagesFolder));
}

void TFormSettings::LoadIcons()
{
    ImageListSettingsIcons.clear();
    for (const QString &name : SettingsIconNames()) {
        const QIcon icon = iconProvider()(name);
        // Loading stops at the first missing icon, so no icon ever lands at another icon's index.
        if (icon.isNull())
            break;
        // All icons share one 32-pixel square, which keeps the captions of the page list aligned.
        ImageListSettingsIcons.append(squareIcon(icon, 32));
    }
    for (int entry = 0; entry < JvImageListBoxCategories->count(); ++entry) {
        const int index = SettingsCategoryIconIndex(entry);
        // Entries whose icon index lies beyond the loaded icons keep no icon.
        if (index < ImageListSettingsIcons.size())
            JvImageListBoxCategories->item(entry)->setIcon(ImageListSettingsIcons.at(index));
    }
}

// ---- Handlers -----------------------------------------------------------------

void TFormSettings::selectCategory(int entry)
{
    JvImageListBoxCategories->setCurrentRow(entry);
    // setCurrentRow signals only when the row changes, so the handler is called directly to show
    // the page even when the row was already selected.
    JvImageListBoxCategoriesClick();
}

void TFormSettings::JvImageListBoxCategoriesClick()
{
    const int entry = JvImageListBoxCategories->currentRow();
    // A row without a page, or no row (-1), leaves the page as it is.
    if (entry >= 0 && entry < PageStack->count())
        PageStack->setCurrentIndex(entry);
}

void TFormSettings::Button1Click()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Data Folder"), EditDataFolder->text());
    if (folder.isEmpty())
        return;
    // The folder is stored with one trailing slash, so "D:/Photos" becomes "D:/Photos/".
    EditDataFolder->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}

void TFormSettings::Button2Click()
{
    TestConnection(connectionString(), this);
}

void TFormSettings::ComboBoxThumbnailDimensionsChange()
{
    const int entry = ComboBoxThumbnailDimensions->currentIndex();
    // "Custom" and no selection leave the sizes as they are.
    if (entry < 0 || entry >= customDimensionEntry)
        return;
    // Setting the width already re-runs the size handler, which may show "Custom" until the height
    // is set too. Because the box reacts only to activated, this cannot loop back.
    SpinEditThumbnailWidth->setValue(thumbnailDimensions[entry].width);
    SpinEditThumbnailHeight->setValue(thumbnailDimensions[entry].height);
}

void TFormSettings::SpinEditThumbnailWidthChange()
{
    int entry = customDimensionEntry;
    // The presets are distinct, so at most one can match; with none, "Custom" stays.
    for (int i = 0; i < customDimensionEntry; ++i) {
        if (thumbnailDimensions[i].width == thumbnailWidth() && thumbnailDimensions[i].height == thumbnailHeight())
            entry = i;
    }
    ComboBoxThumbnailDimensions->setCurrentIndex(entry);
}

void TFormSettings::SpinEditDefaultDueHoursChange()
{
    DefaultDueTime = DueTimeInDays(defaultDueDays(), defaultDueHours());
}

void TFormSettings::LabelLinkCustomizeLanguageClick()
{
    QUrl page = QUrl::fromLocalFile(HelpPagePath());
    // Opens the local help page at its printing language section in the system's default handler.
    page.setFragment(QStringLiteral("printing-language"));
    QDesktopServices::openUrl(page);
}

void TFormSettings::ButtonOKClick()
{
    // The dialog closes and settingsConfirmed is emitted whatever SaveSettings returns; a failure
    // has already been shown in its message box.
    SaveSettings();
    accept();
    Q_EMIT settingsConfirmed();
}

void TFormSettings::ButtonCancelClick()
{
    // Re-reading the file throws away unsaved edits before the dialog closes, including the VAT
    // and payment mode default indexes.
    LoadSettings();
    LoadSettingsVATAndPaymentModeDefaultIndex();
    reject();
    Q_EMIT settingsCancelled();
}
