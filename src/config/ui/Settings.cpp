#include "Settings.h"

#include "SettingsIcons.h"

#include "config/ProgramSettings.h"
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
const char *const categoryCaptions[] = {"MySQL",   "Data Folder", "Photo Studio Details", "Dialogs",
                                        "Currency and Orders", "Thumbnails", "Printing Options", "Notices"};

// The icon drawn centred on a square of `side` pixels, so that every entry
// of the page list has its caption at the same place.
QIcon squareIcon(const QIcon &icon, int side)
{
    QPixmap square(side, side);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    icon.paint(&painter, QRect(0, 0, side, side), Qt::AlignCenter);
    painter.end();
    return QIcon(square);
}

} // namespace

TFormSettings::TFormSettings(ProgramSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_holder(settings)
{
    buildFrame();
    connectHandlers();
    disableDatabaseControls();

    QDir().mkpath(m_settings.dataFolder());
    LoadIcons();
    LoadPrintingLanguageFiles();
    LoadSettings();
    LoadSettingsVATAndPaymentModeDefaultIndex();
    selectCategory(0);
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
    JvImageListBoxCategories->setFixedWidth(176);
    for (const char *caption : categoryCaptions) {
        auto *item = new QListWidgetItem(QString::fromUtf8(caption), JvImageListBoxCategories);
        item->setSizeHint(QSize(0, 34));
    }
    settingsLayout->addWidget(JvImageListBoxCategories);

    PageStack = named(new QStackedWidget(GroupBoxSettings), u"PageStack"_s);
    settingsLayout->addWidget(PageStack, 1);
    outer->addWidget(GroupBoxSettings, 1);
    buildPages();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonOK->setDefault(true);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonCancel->setAutoDefault(false);
    for (QPushButton *frameButton : {ButtonOK, ButtonCancel}) {
        frameButton->setMinimumWidth(90);
        buttons->addWidget(frameButton);
    }
    outer->addLayout(buttons);

    applyFrameFonts();
    resize(QSize(724, 426).expandedTo(minimumSizeHint()));
}

void TFormSettings::buildPages()
{
    PageMySQL = new SettingsPageMySQL(m_settings, PageStack);
    PageDataFolder = new SettingsPageDataFolder(m_settings, PageStack);
    PagePhotoStudioDetails = new SettingsPagePhotoStudioDetails(m_settings, PageStack);
    PageDialogs = new SettingsPageDialogs(m_settings, PageStack);
    PageCurrency = new SettingsPageCurrency(m_settings, PageStack);
    PageThumbnails = new SettingsPageThumbnails(m_settings, PageStack);
    PagePrintingOptions = new SettingsPagePrintingOptions(m_settings, PageStack);
    PageNotices = new SettingsPageNotices(m_settings, PageStack);
    for (SettingsPage *page : pages())
        PageStack->addWidget(page);
}

QList<SettingsPage *> TFormSettings::pages() const
{
    return {PageMySQL,      PageDataFolder, PagePhotoStudioDetails, PageDialogs,
            PageCurrency,   PageThumbnails, PagePrintingOptions,    PageNotices};
}

void TFormSettings::connectHandlers()
{
    connect(JvImageListBoxCategories, &QListWidget::currentRowChanged, this,
            &TFormSettings::JvImageListBoxCategoriesClick);
    connect(PageMySQL->Button2, &QPushButton::clicked, this, &TFormSettings::Button2Click);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormSettings::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormSettings::ButtonCancelClick);
}

// The studio details, the logo and the reference lists work on the
// database; they stay in place, disabled, until the dialog reaches it.
void TFormSettings::disableDatabaseControls()
{
    const SettingsPagePhotoStudioDetails *studio = PagePhotoStudioDetails;
    const SettingsPageCurrency *currency = PageCurrency;
    const SettingsPagePrintingOptions *printing = PagePrintingOptions;
    const QList<QWidget *> controls{
        studio->EditPSName,           studio->EditPSCompany,        studio->EditPSContactName,
        studio->EditPSAddress,        studio->EditPSCity,           studio->EditPSPostalCode,
        studio->EditPSState,          studio->EditPSTelephone,      studio->EditPSMobilePhone,
        studio->EditPSFax,            studio->EditPSEmail,          studio->EditPSHomePage,
        studio->EditPSAdditionalInfo, currency->EditInvoiceNumberPrefix, currency->ButtonVATAdd,
        currency->ButtonVATListClear, currency->ButtonPaymentModeAdd, currency->ButtonPaymentModesClear,
        currency->ButtonUnitsAdd,     currency->ButtonUnitsClear,   printing->ButtonSelectCompanyLogo,
        printing->ButtonLogoClear,    printing->MemoPSOrderPrintNote,
    };
    for (QWidget *control : controls)
        control->setEnabled(false);
}

// Frames in bold, every other control in the regular weight.
void TFormSettings::applyFrameFonts()
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QFont font = widget->font();
        font.setBold(qobject_cast<QGroupBox *>(widget) != nullptr);
        widget->setFont(font);
    }
}

void TFormSettings::showEvent(QShowEvent *event)
{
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
    m_settings.loadDefaultIndexes();
    PageCurrency->showSettings();
}

bool TFormSettings::SaveSettings()
{
    QString error;
    if (m_settings.save(&error))
        return true;
    MessageBox::error(this, error);
    return false;
}

void TFormSettings::LoadPrintingLanguageFiles()
{
    m_settings.reloadPrintingLanguages();
    PagePrintingOptions->showSettings();
}

QString TFormSettings::GetPrintingLanguageFileName() const
{
    return m_settings.printingLanguageFileName();
}

void TFormSettings::LoadIcons()
{
    ImageListSettingsIcons.clear();
    for (const QString &name : SettingsIconNames()) {
        const QIcon icon = SettingsIcon(name);
        if (icon.isNull())
            break;
        ImageListSettingsIcons.append(squareIcon(icon, 32));
    }
    for (int entry = 0; entry < JvImageListBoxCategories->count(); ++entry) {
        const int index = SettingsCategoryIconIndex(entry);
        if (index < ImageListSettingsIcons.size())
            JvImageListBoxCategories->item(entry)->setIcon(ImageListSettingsIcons.at(index));
    }
}

void TFormSettings::selectCategory(int entry)
{
    JvImageListBoxCategories->setCurrentRow(entry);
    JvImageListBoxCategoriesClick();
}

void TFormSettings::JvImageListBoxCategoriesClick()
{
    const int entry = JvImageListBoxCategories->currentRow();
    if (entry >= 0 && entry < PageStack->count())
        PageStack->setCurrentIndex(entry);
}

void TFormSettings::Button2Click()
{
    const ConnectionTestResult result = TestConnection(m_holder, m_settings.connectionString());
    if (result.succeeded)
        MessageBox::information(this, result.message);
    else
        MessageBox::error(this, result.message);
}

void TFormSettings::ButtonOKClick()
{
    SaveSettings();
    accept();
    Q_EMIT settingsConfirmed();
}

void TFormSettings::ButtonCancelClick()
{
    LoadSettings();
    LoadSettingsVATAndPaymentModeDefaultIndex();
    reject();
    Q_EMIT settingsCancelled();
}
