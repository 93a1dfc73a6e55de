/*
 * Builds the settings dialog: a page list on the left picks one of eight pages held in a stack,
 * with OK and Cancel below. The constructor builds the frame and wires the handlers first, then
 * loads the icons, printing languages, settings file and database parts, and shows every page.
 * Each page is given the shared ProgramSettings. The reference lists, the logo and the studio
 * details go through DatabaseSettings, which works on the dialog's own DatabaseHolder. showEvent
 * rereads the database parts that failed before; OK saves and Cancel rereads, and each ends by
 * emitting its signal.
 */
#include "Settings.h"

#include "SettingsIcons.h"

#include "config/ProgramSettings.h"
#include "config/RecentFolders.h"
#include "content/LogoPicture.h"
#include "db/StudioDetailsStore.h"
#include "reports/StudioHeader.h"
#include "shell/BusyCursor.h"
#include "shell/FileDialogs.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The captions of the page list, in the order of the pages.
const char *const categoryCaptions[] = {"Database", "Data Folder", "Photo Studio Details", "Dialogs",
                                        "Currency and Orders", "Thumbnails", "Printing Options", "Notices"};

// The icon drawn centred on a square of `side` pixels, so that every entry
// of the page list has its caption at the same place.
QIcon squareIcon(const QIcon &icon, int side)
{
    // The icon is painted centred on a transparent square, so an icon whose best size is smaller
    // than the square keeps equal empty margins instead of moving its caption.
    QPixmap square(side, side);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    icon.paint(&painter, QRect(0, 0, side, side), Qt::AlignCenter);
    // The painter must be finished before the pixmap is turned into an icon, or the icon could
    // take a pixmap that is still being painted.
    painter.end();
    return QIcon(square);
}

} // namespace

// m_holder is declared before m_databaseSettings, so it is built first and can be handed to it;
// swapping those two members would pass on a holder not yet constructed.
TFormSettings::TFormSettings(ProgramSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_holder(settings)
    , m_databaseSettings(settings, m_holder)
{
    // The pages and their buttons must exist before connectHandlers reaches into them, for example
    // PageMySQL->Button2 and the currency page's buttons.
    buildFrame();
    connectHandlers();

    // Creates the data folder and any missing parents; an existing folder is left as it is, and a
    // failure is not reported.
    QDir().mkpath(m_settings.dataFolder());
    // LoadIcons needs the list entries that buildFrame made.
    LoadIcons();
    LoadPrintingLanguageFiles();
    LoadSettings();
    loadDatabaseSettingsAtCreation();
    // Comes after the database lists are read, so the default VAT and payment mode positions are
    // set against the loaded lists, as showEvent does when those lists arrive later.
    LoadSettingsVATAndPaymentModeDefaultIndex();
    showSettings();
    // Opens on the first page.
    selectCategory(0);
}

// The program's first database access: each of the studio details, the
// logo and the three lists on its own, failures silent. What could not be
// read keeps its design values and is read again when the dialog is shown.
void TFormSettings::loadDatabaseSettingsAtCreation()
{
    m_databaseSettings.loadEachIgnoringErrors();
}

void TFormSettings::buildFrame()
{
    setWindowTitle(u"Kalvora Settings"_s);
    setObjectName(u"FormSettings"_s);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);

    GroupBoxSettings = named(new QGroupBox(u" Settings: "_s, this), u"GroupBoxSettings"_s);
    auto *settingsLayout = new QHBoxLayout(GroupBoxSettings);
    settingsLayout->setSpacing(8);

    JvImageListBoxCategories = named(new QListWidget(GroupBoxSettings), u"JvImageListBoxCategories"_s);
    JvImageListBoxCategories->setAccessibleName(u"Settings pages"_s);
    JvImageListBoxCategories->setIconSize(QSize(32, 32));
    JvImageListBoxCategories->setUniformItemSizes(true);
    JvImageListBoxCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    JvImageListBoxCategories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed width keeps the pages from pushing the list narrower or wider when the dialog is
    // resized.
    JvImageListBoxCategories->setFixedWidth(176);
    // The caption order must match pages(), because a list row is used directly as the stack
    // index.
    for (const char *caption : categoryCaptions) {
        auto *item = new QListWidgetItem(QString::fromUtf8(caption), JvImageListBoxCategories);
        // A height of 34 fits the 32-pixel icons with one pixel above and below; uniform item
        // sizes let the view take this from one item.
        item->setSizeHint(QSize(0, 34));
    }
    settingsLayout->addWidget(JvImageListBoxCategories);

    PageStack = named(new QStackedWidget(GroupBoxSettings), u"PageStack"_s);
    // Stretch factor 1 gives all spare width to the page stack.
    settingsLayout->addWidget(PageStack, 1);
    outer->addWidget(GroupBoxSettings, 1);
    buildPages();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    // OK is the default button, so Enter confirms the dialog.
    ButtonOK->setDefault(true);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    // Without this, Cancel would become Enter's target whenever it has focus.
    ButtonCancel->setAutoDefault(false);
    for (QPushButton *frameButton : {ButtonOK, ButtonCancel}) {
        frameButton->setMinimumWidth(90);
        buttons->addWidget(frameButton);
    }
    outer->addLayout(buttons);

    // Runs after every page is built, so the fonts reach all of their controls.
    applyFrameFonts();
    // 724 by 426 unless the layouts need more, in which case the minimum size hint wins.
    resize(QSize(724, 426).expandedTo(minimumSizeHint()));
}

void TFormSettings::buildPages()
{
    // Each page is created with the stack as parent and with the same settings object, so edits on
    // any page land in the one ProgramSettings.
    PageMySQL = new SettingsPageMySQL(m_settings, PageStack);
    PageDataFolder = new SettingsPageDataFolder(m_settings, PageStack);
    PagePhotoStudioDetails = new SettingsPagePhotoStudioDetails(m_settings, PageStack);
    PageDialogs = new SettingsPageDialogs(m_settings, PageStack);
    PageCurrency = new SettingsPageCurrency(m_settings, PageStack);
    PageThumbnails = new SettingsPageThumbnails(m_settings, PageStack);
    PagePrintingOptions = new SettingsPagePrintingOptions(m_settings, PageStack);
    PageNotices = new SettingsPageNotices(m_settings, PageStack);
    // Added in pages() order, so page i of the stack is row i of the list.
    for (SettingsPage *page : pages())
        PageStack->addWidget(page);
}

QList<SettingsPage *> TFormSettings::pages() const
{
    // The one order shared by the captions, the stack and showSettings.
    return {PageMySQL,      PageDataFolder, PagePhotoStudioDetails, PageDialogs,
            PageCurrency,   PageThumbnails, PagePrintingOptions,    PageNotices};
}

void TFormSettings::connectHandlers()
{
    // The row number sent by the signal is dropped; the handler reads currentRow itself.
    connect(JvImageListBoxCategories, &QListWidget::currentRowChanged, this,
            &TFormSettings::JvImageListBoxCategoriesClick);
    connect(PageMySQL->Button2, &QPushButton::clicked, this, &TFormSettings::Button2Click);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormSettings::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormSettings::ButtonCancelClick);
    const SettingsPageCurrency *currency = PageCurrency;
    connect(currency->ButtonVATAdd, &QPushButton::clicked, this, &TFormSettings::ButtonVATAddClick);
    connect(currency->ButtonPaymentModeAdd, &QPushButton::clicked, this, &TFormSettings::ButtonPaymentModeAddClick);
    connect(currency->ButtonUnitsAdd, &QPushButton::clicked, this, &TFormSettings::ButtonUnitsAddClick);
    connect(currency->ButtonVATListClear, &QPushButton::clicked, this, &TFormSettings::ButtonVATListClearClick);
    connect(currency->ButtonPaymentModesClear, &QPushButton::clicked, this,
            &TFormSettings::ButtonPaymentModesClearClick);
    connect(currency->ButtonUnitsClear, &QPushButton::clicked, this, &TFormSettings::ButtonUnitsClearClick);
    connect(PagePrintingOptions->ButtonSelectCompanyLogo, &QPushButton::clicked, this,
            &TFormSettings::ButtonSelectCompanyLogoClick);
    connect(PagePrintingOptions->ButtonLogoClear, &QPushButton::clicked, this, &TFormSettings::ButtonLogoClearClick);
}

// Frames in bold, every other control in the regular weight.
void TFormSettings::applyFrameFonts()
{
    // findChildren searches recursively, so the nested reference list groups of the currency page
    // are reached too.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QFont font = widget->font();
        // Every widget gets its own explicit font; otherwise the controls inside a bold group box
        // would inherit bold.
        font.setBold(qobject_cast<QGroupBox *>(widget) != nullptr);
        widget->setFont(font);
    }
}

void TFormSettings::showEvent(QShowEvent *event)
{
    // loadUnread returns the parts it has now read, which are the ones that failed at creation or
    // at an earlier showing.
    const QList<DatabaseSettings::Part> read = m_databaseSettings.loadUnread();
    // The default indexes point into the VAT and payment mode lists, so they are reread only when
    // one of those lists has just arrived.
    if (read.contains(DatabaseSettings::Part::VATs) || read.contains(DatabaseSettings::Part::PaymentModes))
        m_settings.loadDefaultIndexes();
    // Done before the base handler, so the pages already hold current values when the dialog
    // appears.
    showSettings();
    QDialog::showEvent(event);
}

void TFormSettings::showSettings()
{
    for (SettingsPage *page : pages())
        page->showSettings();
}

void TFormSettings::LoadSettings()
{
    m_settings.load();
    showSettings();
}

void TFormSettings::LoadSettingsVATAndPaymentModeDefaultIndex()
{
    // Only the currency page shows these indexes, so only it is refreshed.
    m_settings.loadDefaultIndexes();
    PageCurrency->showSettings();
}

bool TFormSettings::SaveSettings()
{
    // Each list is saved on its own; a failing list shows its own error and does not stop the
    // others or the file.
    for (ReferenceList list : {ReferenceList::VATs, ReferenceList::PaymentModes, ReferenceList::Units})
        saveList(list);
    QString error;
    // The return value reflects the settings file alone, not the lists.
    if (m_settings.save(&error))
        return true;
    MessageBox::error(this, error);
    return false;
}

void TFormSettings::LoadPrintingLanguageFiles()
{
    // The language files are reread before the printing page shows the choice among them.
    m_settings.reloadPrintingLanguages();
    PagePrintingOptions->showSettings();
}

QString TFormSettings::GetPrintingLanguageFileName() const
{
    return m_settings.printingLanguageFileName();
}

void TFormSettings::LoadIcons()
{
    // Cleared first, so calling LoadIcons again does not append a second set.
    ImageListSettingsIcons.clear();
    for (const QString &name : SettingsIconNames()) {
        const QIcon icon = SettingsIcon(name);
        // Loading stops at the first name without an icon, so the icons after it stay unloaded
        // even if they exist.
        if (icon.isNull())
            break;
        ImageListSettingsIcons.append(squareIcon(icon, 32));
    }
    for (int entry = 0; entry < JvImageListBoxCategories->count(); ++entry) {
        const int index = SettingsCategoryIconIndex(entry);
        // With all eight icons loaded every entry gets one; if loading stopped after five, the
        // entries mapped to positions 5 to 7 keep no icon.
        if (index < ImageListSettingsIcons.size())
            JvImageListBoxCategories->item(entry)->setIcon(ImageListSettingsIcons.at(index));
    }
}

void TFormSettings::selectCategory(int entry)
{
    JvImageListBoxCategories->setCurrentRow(entry);
    // Called directly because setCurrentRow emits nothing when the row is already current.
    JvImageListBoxCategoriesClick();
}

void TFormSettings::JvImageListBoxCategoriesClick()
{
    const int entry = JvImageListBoxCategories->currentRow();
    // currentRow is -1 when nothing is selected; such a row, or one beyond the stack, leaves the
    // page as it is.
    if (entry >= 0 && entry < PageStack->count())
        PageStack->setCurrentIndex(entry);
}

void TFormSettings::Button2Click()
{
    // The test uses the dialog's own holder, and the result decides whether its message is shown
    // as information or as an error.
    const ConnectionTestResult result = TestConnection(m_holder, m_settings.connectionString());
    if (result.succeeded)
        MessageBox::information(this, result.message);
    else
        MessageBox::error(this, result.message);
}

void TFormSettings::ButtonOKClick()
{
    // With no database, the reference lists and the studio details are not saved at all.
    if (m_databaseSettings.databaseIsMissing()) {
        confirmWithoutDatabase();
        return;
    }
    // The dialog closes whatever SaveSettings returns; a file that could not be written has
    // already been reported.
    SaveSettings();
    accept();
    try {
        // A failure here is reported, and settingsConfirmed is still emitted below.
        SavePhotoStudioDetails();
    } catch (const DatabaseError &error) {
        MessageBox::error(this, u"Error: "_s + error.message());
    }
    Q_EMIT settingsConfirmed();
}

void TFormSettings::confirmWithoutDatabase()
{
    QString error;
    // Only the settings file is written here, and its failure does not keep the dialog open.
    if (!m_settings.save(&error))
        MessageBox::error(this, error);
    accept();
    // Emitted before the question, so listeners update before the database creation is offered.
    Q_EMIT settingsConfirmed();
    const QString question = u"The database '"_s + m_settings.databaseName()
        + u"' does not exist yet on this server, so the VAT values, payment modes, units and studio details "
          "cannot be stored in it. Create it now?"_s;
    // Only Yes asks for the database; No or closing the box leaves it missing.
    if (MessageBox::show(this, question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        == MessageButton::Yes)
        Q_EMIT createDatabaseRequested();
}

void TFormSettings::ButtonCancelClick()
{
    // The file is reread first, then the database parts, then the default indexes that point into
    // the reread lists, and last every page is shown again.
    LoadSettings();
    // reloadAll returns an error message when a part could not be read, and nothing when all were.
    if (const std::optional<QString> error = m_databaseSettings.reloadAll())
        MessageBox::error(this, u"Error: "_s + *error);
    LoadSettingsVATAndPaymentModeDefaultIndex();
    showSettings();
    reject();
    Q_EMIT settingsCancelled();
}

void TFormSettings::SavePhotoStudioDetails()
{
    m_databaseSettings.saveStudioDetails();
}

// A list that was not read from the database in use is read first; one that
// cannot be read is not written over the stored rows.
void TFormSettings::saveList(ReferenceList list)
{
    try {
        // A failing list shows its own error text and does not end the caller's loop.
        m_databaseSettings.saveList(list);
    } catch (const DatabaseError &) {
        MessageBox::error(this, ReferenceListSaveErrorText(list));
    }
}

void TFormSettings::ButtonVATAddClick()
{
    addToList(ReferenceList::VATs);
}

void TFormSettings::ButtonPaymentModeAddClick()
{
    addToList(ReferenceList::PaymentModes);
}

void TFormSettings::ButtonUnitsAddClick()
{
    addToList(ReferenceList::Units);
}

// The typed text joins the list in memory; the list is stored when the
// dialog is confirmed.
void TFormSettings::addToList(ReferenceList list)
{
    QComboBox *box = PageCurrency->listBox(list);
    // The untrimmed text is checked against the list held in memory; the trimmed text is what is
    // appended, so " 19 " is checked as typed and added as "19".
    const QString candidate = box->currentText();
    QStringList entries = PageCurrency->listEntries(list);
    if (const std::optional<QString> refusal = ReferenceListAddRefusal(list, entries, candidate)) {
        // The refusal offers only Cancel, and the list stays as it was.
        MessageBox::show(this, *refusal, MessageKind::Error, MessageButton::Cancel);
        return;
    }
    PageCurrency->appendToList(list, candidate.trimmed());
}

void TFormSettings::ButtonVATListClearClick()
{
    clearList(ReferenceList::VATs);
}

void TFormSettings::ButtonPaymentModesClearClick()
{
    clearList(ReferenceList::PaymentModes);
}

void TFormSettings::ButtonUnitsClearClick()
{
    clearList(ReferenceList::Units);
}

// The table is emptied at once, whether the dialog is confirmed or not; the
// list follows once the table is empty.
void TFormSettings::clearList(ReferenceList list)
{
    const MessageButton answer = MessageBox::show(this, ReferenceListClearQuestion(list), MessageKind::Confirmation,
                                                  MessageButton::Yes | MessageButton::Cancel);
    // Only Yes clears; Cancel or closing the box leaves the table and the list untouched.
    if (answer != MessageButton::Yes)
        return;
    try {
        // The stored rows are deleted now; Cancel on the dialog does not bring them back.
        m_databaseSettings.clearList(list);
    } catch (const DatabaseError &error) {
        MessageBox::error(this, u"Error: "_s + error.message());
    }
    // The page is shown again even after a failure, so the combo box matches what the settings
    // hold.
    PageCurrency->showSettings();
}

bool TFormSettings::UpdatePhotoStudioCompanyLogo(const QString &FileName)
{
    // An empty file name stores an empty logo, which is the stored logo being deleted.
    if (FileName.isEmpty())
        return storeLogo({});
    LogoPicture picture;
    {
        // The busy cursor covers only the file read and is gone before any error box appears.
        const BusyCursor busy;
        // The MIME type is taken from the file name, not from the file's content.
        picture = ReadLogoPicture(FileName, LogoMimeTypeOf(FileName));
    }
    if (!picture.isValid()) {
        MessageBox::error(this, LogoProblemText(picture.problem, FileName));
        return false;
    }
    // Only the picture's bytes and type are passed on to storage.
    return storeLogo({picture.Picture, picture.MIMEType});
}

// The logo is written at once, whether the dialog is confirmed or not.
bool TFormSettings::storeLogo(const StudioLogo &logo)
{
    try {
        // A failure is reported and returns false before the printing page is refreshed.
        m_databaseSettings.saveLogo(logo);
    } catch (const DatabaseError &error) {
        MessageBox::error(this, error.message());
        return false;
    }
    // The printing page shows the logo now held in the settings.
    PagePrintingOptions->showSettings();
    return true;
}

bool TFormSettings::LoadPhotoStudioCompanyLogoFromDB(QImage &Bitmap)
{
    // The logo is read from the database on each call, into the settings, before it is decoded.
    m_databaseSettings.load(DatabaseSettings::Part::Logo);
    const StudioLogo &logo = m_settings.studioLogo();
    const QImage picture = DecodeStudioLogo({logo.Picture, logo.MIMEType});
    // An empty logo or bytes that do not decode give a null image; Bitmap is then left as it was.
    if (picture.isNull())
        return false;
    Bitmap = picture;
    return true;
}

void TFormSettings::ButtonSelectCompanyLogoClick()
{
    const QString fileName =
        FileDialogs::openFile(this, u"Company Logo"_s, RecentFolder(FolderKind::Documents), LogoFileFilter());
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // The folder is remembered before the picture is read, so it is kept even when the file proves
    // unusable.
    RememberFolder(FolderKind::Documents, fileName);
    UpdatePhotoStudioCompanyLogo(fileName);
}

void TFormSettings::ButtonLogoClearClick()
{
    UpdatePhotoStudioCompanyLogo(QString());
}
