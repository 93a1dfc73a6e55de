// The frame and the eight pages of the settings dialog.
#include "Settings.h"

#include "CurrencyList.h"

#include "app/shell/LinkLabel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// One row of the page list: its caption and the position of its icon in the icon table. The
// iconIndex values repeat those from SettingsCategoryIconIndex, so both tables must change
// together.
struct Category {
    const char *caption;
    int iconIndex;
};

// The page list: caption and index into ImageListSettingsIcons.
constexpr Category categories[] = {
    {"MySQL", 0},
    {"Data Folder", 1},
    {"Photo Studio Details", 2},
    {"Dialogs", 3},
    {"Currency and Orders", 4},
    {"Thumbnails", 6},
    {"Printing Options", 7},
    {"Notices", 5},
};

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename Widget>
Widget *named(Widget *widget, const QString &objectName)
{
    widget->setObjectName(objectName);
    return widget;
}

// A tool tip is set only for a non-empty hint; leaving the hint out leaves the label without one.
QLabel *label(const QString &text, QWidget *parent, const QString &hint = QString())
{
    auto *result = new QLabel(text, parent);
    if (!hint.isEmpty())
        result->setToolTip(hint);
    return result;
}

// Top-left alignment keeps a wrapped note of several lines starting at the top of its cell instead
// of centred vertically.
QLabel *wrappingLabel(const QString &text, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return result;
}

QLineEdit *lineEdit(const QString &objectName, QWidget *parent, const QString &hint = QString())
{
    auto *edit = named(new QLineEdit(parent), objectName);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    return edit;
}

// In a QDialog, an auto-default button becomes the default while it has focus. Turning that off
// keeps Enter on the OK button even when a page button was last clicked.
QPushButton *button(const QString &objectName, const QString &text, QWidget *parent,
                    const QString &hint = QString())
{
    auto *result = named(new QPushButton(text, parent), objectName);
    result->setAutoDefault(false);
    if (!hint.isEmpty())
        result->setToolTip(hint);
    return result;
}

// The range is set before the value because QSpinBox clamps setValue into the current range. With
// the default 0..99 range, a start of 160 would be cut to 99 if the order were reversed.
QSpinBox *spinEdit(const QString &objectName, QWidget *parent, int minimum, int maximum, int step, int value)
{
    auto *spin = named(new QSpinBox(parent), objectName);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

// NoInsert keeps typed text out of the item list when Enter is pressed; the text stays only as the
// edit text.
QComboBox *editableList(const QString &objectName, QWidget *parent, const QStringList &items)
{
    auto *combo = named(new QComboBox(parent), objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    return combo;
}

} // namespace

// Builds the whole dialog: the page-caption list on the left, the page stack on the right, and OK
// and Cancel below. It then fixes the fonts and the starting size.
void TFormSettings::buildFrame()
{
    setWindowTitle(QStringLiteral("Kalvora Settings"));
    setObjectName(QStringLiteral("FormSettings"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);

    GroupBoxSettings = named(new QGroupBox(QStringLiteral(" Settings: "), this), QStringLiteral("GroupBoxSettings"));
    auto *settingsLayout = new QHBoxLayout(GroupBoxSettings);
    settingsLayout->setSpacing(8);

    JvImageListBoxCategories =
        named(new QListWidget(GroupBoxSettings), QStringLiteral("JvImageListBoxCategories"));
    JvImageListBoxCategories->setIconSize(QSize(32, 32));
    JvImageListBoxCategories->setUniformItemSizes(true);
    JvImageListBoxCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    JvImageListBoxCategories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    JvImageListBoxCategories->setFixedWidth(176);
    // One row per categories entry, in table order. Each row is 34 pixels high, just above the
    // 32-pixel icon size; a width of 0 leaves the row width to the list.
    for (const Category &category : categories) {
        auto *item = new QListWidgetItem(QString::fromUtf8(category.caption), JvImageListBoxCategories);
        item->setSizeHint(QSize(0, 34));
    }
    settingsLayout->addWidget(JvImageListBoxCategories);

    PageStack = named(new QStackedWidget(GroupBoxSettings), QStringLiteral("PageStack"));
    settingsLayout->addWidget(PageStack, 1);
    outer->addWidget(GroupBoxSettings, 1);

    // Each build call appends its page to PageStack through makePage, so the stack index follows
    // this call order. This order keeps page N of the stack at the same position as row N of the
    // list.
    buildMySQLPage();
    buildDataFolderPage();
    buildPhotoStudioDetailsPage();
    buildDialogsPage();
    buildCurrencyPage();
    buildThumbnailsPage();
    buildPrintingOptionsPage();
    buildNoticesPage();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // OK is created directly rather than through button(), so it keeps auto-default and is made
    // the dialog's default button.
    ButtonOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = button(QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"), this);
    // Both buttons share a 90-pixel minimum width, so their sizes match whatever their captions.
    for (QPushButton *frameButton : {ButtonOK, ButtonCancel}) {
        frameButton->setMinimumWidth(90);
        buttons->addWidget(frameButton);
    }
    outer->addLayout(buttons);

    // Fonts are applied last because applyFrameFonts reaches only widgets that already exist; a
    // widget added after this call keeps its inherited font.
    applyFrameFonts();
    // The preferred 724 x 426 size grows to the layout's minimum where that is larger. For a
    // minimum of 800 x 400, the dialog opens at 800 x 426.
    resize(QSize(724, 426).expandedTo(minimumSizeHint()));
}

// Every page is a group box parented to PageStack and appended to it, so pages take stack indexes
// 0, 1, 2 and so on in the order they are built.
QGroupBox *TFormSettings::makePage(const QString &objectName, const QString &caption)
{
    auto *page = named(new QGroupBox(caption, PageStack), objectName);
    PageStack->addWidget(page);
    return page;
}

void TFormSettings::buildMySQLPage()
{
    GroupBoxMySQL = makePage(QStringLiteral("GroupBoxMySQL"), QStringLiteral(" MySQL: "));
    auto *layout = new QVBoxLayout(GroupBoxMySQL);

    layout->addWidget(label(QStringLiteral("Connection String:"), GroupBoxMySQL));
    EditMySQLConnectionString = lineEdit(QStringLiteral("EditMySQLConnectionString"), GroupBoxMySQL);
    layout->addWidget(EditMySQLConnectionString);
    // The note names the expected Data Source form, matching what DefaultConnectionString
    // produces.
    layout->addWidget(wrappingLabel(
        QStringLiteral("\"Data Source\" use \"Data Source=\"ComputerName\\SQLEXPRESS\"\" value (change ComputerName "
                       "to your computer name and \"SQLEXPRESS\" to the MSSQL server instance name)."),
        GroupBoxMySQL));

    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Test Connection"), GroupBoxMySQL,
                     QStringLiteral("Test the MySQL database connection with the specified connection string."));
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(Button2);
    testRow->addStretch(1);
    layout->addLayout(testRow);
    // The spacing separates the connection test from the database-name fields below.
    layout->addSpacing(12);

    const QString nameHint = QStringLiteral("MySQL database name to use.");
    layout->addWidget(label(QStringLiteral("Database name to use:"), GroupBoxMySQL, nameHint));
    EditDatabaseNameToUse = lineEdit(QStringLiteral("EditDatabaseNameToUse"), GroupBoxMySQL, nameHint);
    layout->addWidget(EditDatabaseNameToUse);
    layout->addStretch(1);
}

void TFormSettings::buildDataFolderPage()
{
    GroupBoxDataFolder = makePage(QStringLiteral("GroupBoxDataFolder"), QStringLiteral(" Data Folder: "));
    auto *layout = new QVBoxLayout(GroupBoxDataFolder);

    layout->addWidget(label(QStringLiteral("Data Folder:"), GroupBoxDataFolder));
    auto *folderRow = new QHBoxLayout;
    EditDataFolder = lineEdit(QStringLiteral("EditDataFolder"), GroupBoxDataFolder);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("..."), GroupBoxDataFolder);
    // The browse button is sized to its text: the width of four dots plus 24 pixels for frame and
    // padding, instead of a normal button's width.
    Button1->setFixedWidth(Button1->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
    folderRow->addWidget(EditDataFolder, 1);
    folderRow->addWidget(Button1);
    layout->addLayout(folderRow);
    layout->addWidget(wrappingLabel(
        QStringLiteral("Data Folder is the folder where all the order content files are stored. It's also the "
                       "default path where the database file is stored. It's advised to keep the content files "
                       "and the database file in the same folder."),
        GroupBoxDataFolder));
    layout->addStretch(1);
}

void TFormSettings::buildPhotoStudioDetailsPage()
{
    GroupBoxPhotoStudioDetails =
        makePage(QStringLiteral("GroupBoxPhotoStudioDetails"), QStringLiteral(" Photo Studio Details: "));
    // Column 1 holds the field edits with stretch 2, column 2 the Postal Code caption, and column
    // 3 the postal code edit with stretch 1. Full-width rows span columns 1 to 3.
    auto *grid = new QGridLayout(GroupBoxPhotoStudioDetails);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    QWidget *page = GroupBoxPhotoStudioDetails;
    int row = 0;
    // Adds a caption in column 0 and an edit spanning columns 1 to 3 on the current row. It stores
    // the new edit through the reference member and advances row. Because row is captured by
    // reference, rows built by hand between calls stay in sequence.
    auto addRow = [&](const QString &caption, QLineEdit *&edit, const QString &objectName,
                      const QString &hint = QString()) {
        grid->addWidget(label(caption, page, hint), row, 0);
        edit = lineEdit(objectName, page, hint);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
    };
    addRow(QStringLiteral("Photo Studio Name:"), EditPSName, QStringLiteral("EditPSName"));
    addRow(QStringLiteral("Company:"), EditPSCompany, QStringLiteral("EditPSCompany"));
    addRow(QStringLiteral("Contact Name:"), EditPSContactName, QStringLiteral("EditPSContactName"));
    addRow(QStringLiteral("Address:"), EditPSAddress, QStringLiteral("EditPSAddress"));

    // City and Postal Code share one row, so they are laid out by hand instead of with addRow, and
    // row must be advanced by hand after them.
    grid->addWidget(label(QStringLiteral("City:"), page), row, 0);
    EditPSCity = lineEdit(QStringLiteral("EditPSCity"), page);
    grid->addWidget(EditPSCity, row, 1);
    grid->addWidget(label(QStringLiteral("Postal Code:"), page), row, 2, Qt::AlignRight);
    EditPSPostalCode = lineEdit(QStringLiteral("EditPSPostalCode"), page);
    grid->addWidget(EditPSPostalCode, row, 3);
    ++row;

    addRow(QStringLiteral("State:"), EditPSState, QStringLiteral("EditPSState"));
    addRow(QStringLiteral("Telephone:"), EditPSTelephone, QStringLiteral("EditPSTelephone"));
    addRow(QStringLiteral("Mobile Phone:"), EditPSMobilePhone, QStringLiteral("EditPSMobilePhone"));
    addRow(QStringLiteral("Fax:"), EditPSFax, QStringLiteral("EditPSFax"));
    addRow(QStringLiteral("E-mail:"), EditPSEmail, QStringLiteral("EditPSEmail"));
    addRow(QStringLiteral("Home Page:"), EditPSHomePage, QStringLiteral("EditPSHomePage"));
    addRow(QStringLiteral("Additional Info.:"), EditPSAdditionalInfo, QStringLiteral("EditPSAdditionalInfo"),
           QStringLiteral("Additional info that will appear on the printed orders. For example company's VAT "
                          "number, etc."));
    // The stretch goes on the row after the last field, keeping all fields packed at the top of
    // the page.
    grid->setRowStretch(row, 1);
}

void TFormSettings::buildDialogsPage()
{
    GroupBoxDialogs = makePage(QStringLiteral("GroupBoxDialogs"), QStringLiteral(" Dialogs: "));
    auto *layout = new QVBoxLayout(GroupBoxDialogs);
    // Both radio buttons have GroupBoxDialogs as parent, so Qt's auto-exclusive behaviour allows
    // only one to be checked; the second starts checked.
    RadioButtonWindowsDialog = named(new QRadioButton(QStringLiteral("Windows Dialogs"), GroupBoxDialogs),
                                     QStringLiteral("RadioButtonWindowsDialog"));
    RadioButtonWindowsDialog->setToolTip(
        QStringLiteral("Use default Windows file dialog when adding content file(s) in the content manager."));
    RadioButtonQuillanexDialog = named(new QRadioButton(QStringLiteral("Quillanex™"), GroupBoxDialogs),
                                       QStringLiteral("RadioButtonQuillanexDialog"));
    RadioButtonQuillanexDialog->setToolTip(
        QStringLiteral("Use Quillanex™ file dialog when adding content file(s) in the content manager."));
    RadioButtonQuillanexDialog->setChecked(true);
    layout->addWidget(RadioButtonWindowsDialog);
    layout->addWidget(RadioButtonQuillanexDialog);
    layout->addStretch(1);
}

// Places an already created list and its Add and Clear buttons into a new titled group box, all in
// one horizontal row, and sets their tool tips. The widgets are reparented to the group, so they
// must not be null. GroupBoxCurrency must already exist, because it becomes the group's parent.
// The list's tool tip is labelHint, the same as its caption.
QGroupBox *TFormSettings::buildReferenceListGroup(const QString &caption, const QString &labelText,
                                                  const QString &labelHint, QComboBox *&list,
                                                  QPushButton *&addButton, const QString &addHint,
                                                  QPushButton *&clearButton, const QString &clearHint,
                                                  bool percentSign)
{
    auto *group = new QGroupBox(caption, GroupBoxCurrency);
    auto *row = new QHBoxLayout(group);
    auto *caption_ = label(labelText, group, labelHint);
    // Every caption gets the width of the longest one, Payment modes:, plus 8 pixels, so the three
    // lists on this page start at the same x position.
    caption_->setMinimumWidth(caption_->fontMetrics().horizontalAdvance(QStringLiteral("Payment modes:")) + 8);
    row->addWidget(caption_);
    list->setParent(group);
    list->setToolTip(labelHint);
    list->setMinimumContentsLength(14);
    row->addWidget(list, 1);
    // The percent sign sits between the list and the buttons; only the VAT group asks for it.
    if (percentSign)
        row->addWidget(new QLabel(QStringLiteral("%"), group));
    addButton->setParent(group);
    addButton->setToolTip(addHint);
    clearButton->setParent(group);
    clearButton->setToolTip(clearHint);
    row->addWidget(addButton);
    row->addWidget(clearButton);
    return group;
}

void TFormSettings::buildCurrencyPage()
{
    GroupBoxCurrency = makePage(QStringLiteral("GroupBoxCurrency"), QStringLiteral(" Currency and Orders: "));
    QWidget *page = GroupBoxCurrency;
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    // Column 3 takes the spare width, so the columns of captions and spin boxes stay at their
    // natural widths.
    grid->setColumnStretch(3, 1);

    const QString currencyHint =
        QStringLiteral("Select a currency that will be displayed and printed on the order and reporting pages.");
    grid->addWidget(label(QStringLiteral("Currency:"), page, currencyHint), 0, 0);
    // On an editable combo box, setCurrentText only sets the edit text. DefaultCurrency() is
    // therefore shown as typed, even when it matches no item.
    ComboBoxCurrency = editableList(QStringLiteral("ComboBoxCurrency"), page, CurrencyList());
    ComboBoxCurrency->setToolTip(currencyHint);
    ComboBoxCurrency->setMaxVisibleItems(32);
    ComboBoxCurrency->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxCurrency->setMinimumContentsLength(30);
    // The popup is made wider than the closed box, 44 widths of M against a minimum of 30
    // characters, so long currency names can be read in the list.
    ComboBoxCurrency->view()->setMinimumWidth(
        ComboBoxCurrency->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 44);
    ComboBoxCurrency->setCurrentText(DefaultCurrency());
    grid->addWidget(ComboBoxCurrency, 0, 1, 1, 3);

    // No range limit: any whole number of days and hours.
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    const QString dueHint = QStringLiteral("Default due date interval for new orders.");
    grid->addWidget(label(QStringLiteral("Default due time interval:"), page, dueHint), 1, 0);
    // Hours start at 0 and days at 7, so a new order defaults to DueTimeInDays(7, 0), which is
    // 7.0. With the full int range, hours are not held to 0..23: 1 day and 30 hours is accepted
    // and gives 2.25 days.
    SpinEditDefaultDueHours = spinEdit(QStringLiteral("SpinEditDefaultDueHours"), page, lowest, highest, 1, 0);
    SpinEditDefaultDueDays = spinEdit(QStringLiteral("SpinEditDefaultDueDays"), page, lowest, highest, 1, 7);
    for (QSpinBox *spin : {SpinEditDefaultDueHours, SpinEditDefaultDueDays}) {
        spin->setToolTip(dueHint);
        // The width is fixed to seven zeros plus 40 pixels for the arrows and frame, so both boxes
        // have the same width whatever their value.
        spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 40);
    }
    // Hours go on row 1 and days on row 2, each followed by its unit caption in column 2.
    grid->addWidget(SpinEditDefaultDueHours, 1, 1);
    grid->addWidget(label(QStringLiteral("Hours"), page, dueHint), 1, 2);
    grid->addWidget(SpinEditDefaultDueDays, 2, 1);
    grid->addWidget(label(QStringLiteral("Days"), page, dueHint), 2, 2);

    const QString prefixHint = QStringLiteral("Specify an invoice number prefix.");
    grid->addWidget(label(QStringLiteral("Invoice number prefix:"), page, prefixHint), 3, 0);
    EditInvoiceNumberPrefix = lineEdit(QStringLiteral("EditInvoiceNumberPrefix"), page,
                                       QStringLiteral("Specify a prefix for the printed invoices."));
    // The prefix edit spans columns 1 and 2 and carries its own tool tip, different from its
    // caption's.
    grid->addWidget(EditInvoiceNumberPrefix, 3, 1, 1, 2);
    layout->addLayout(grid);

    ComboBoxVATs = editableList(QStringLiteral("ComboBoxVATs"), page,
                                {QStringLiteral("25"), QStringLiteral("12.5"), QStringLiteral("10"),
                                 QStringLiteral("7.5"), QStringLiteral("5"), QStringLiteral("2.5"),
                                 QStringLiteral("0")});
    // Index 6 is the last item, 0, which is the starting VAT value.
    ComboBoxVATs->setCurrentIndex(6);
    ButtonVATAdd = button(QStringLiteral("ButtonVATAdd"), QStringLiteral("Add"), page);
    ButtonVATListClear = button(QStringLiteral("ButtonVATListClear"), QStringLiteral("Clear All..."), page);
    layout->addWidget(buildReferenceListGroup(
        QStringLiteral(" VAT Settings: "), QStringLiteral("VAT List:"), QStringLiteral("Select a default VAT value."),
        ComboBoxVATs, ButtonVATAdd, QStringLiteral("Add the entered VAT value to the VAT value list."),
        ButtonVATListClear, QStringLiteral("Clear all the VAT value list."), true));

    ComboBoxPaymentModes = editableList(QStringLiteral("ComboBoxPaymentModes"), page,
                                        {QStringLiteral("Cash"), QStringLiteral("Check"),
                                         QStringLiteral("Direct Bank Transfer"), QStringLiteral("PayPal")});
    // Index -1 clears the selection and, on an editable box, the edit text. setEditText must come
    // after it to show Cash without selecting the Cash item.
    ComboBoxPaymentModes->setCurrentIndex(-1);
    ComboBoxPaymentModes->setEditText(QStringLiteral("Cash"));
    ButtonPaymentModeAdd = button(QStringLiteral("ButtonPaymentModeAdd"), QStringLiteral("Add"), page);
    ButtonPaymentModesClear =
        button(QStringLiteral("ButtonPaymentModesClear"), QStringLiteral("Clear All..."), page);
    layout->addWidget(buildReferenceListGroup(
        QStringLiteral(" Payment Modes: "), QStringLiteral("Payment modes:"),
        QStringLiteral("Select/add a default payment mode."), ComboBoxPaymentModes, ButtonPaymentModeAdd,
        QStringLiteral("Add the entered payment mode to the payment modes list."), ButtonPaymentModesClear,
        QStringLiteral("Clear all the payment modes list."), false));

    // With no explicit index, the first item added, piece, becomes the current one.
    ComboBoxUnits = editableList(QStringLiteral("ComboBoxUnits"), page,
                                 {QStringLiteral("piece"), QStringLiteral("kg."), QStringLiteral("l.")});
    ButtonUnitsAdd = button(QStringLiteral("ButtonUnitsAdd"), QStringLiteral("Add"), page);
    ButtonUnitsClear = button(QStringLiteral("ButtonUnitsClear"), QStringLiteral("Clear All..."), page);
    layout->addWidget(buildReferenceListGroup(
        QStringLiteral(" Units: "), QStringLiteral("Units:"), QStringLiteral("Add a unit."), ComboBoxUnits,
        ButtonUnitsAdd, QStringLiteral("Add the entered unit to the unit list."), ButtonUnitsClear,
        QStringLiteral("Clear all the unit list."), false));
    layout->addStretch(1);
}

void TFormSettings::buildThumbnailsPage()
{
    GroupBoxThumbnails = makePage(QStringLiteral("GroupBoxThumbnails"), QStringLiteral(" Thumbnails: "));
    QWidget *page = GroupBoxThumbnails;
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(4, 1);
    const QString hint = QStringLiteral("Specify content manager thumbnail dimensions.");

    grid->addWidget(label(QStringLiteral("Dimensions:"), page, hint), 0, 0);
    ComboBoxThumbnailDimensions = named(new QComboBox(page), QStringLiteral("ComboBoxThumbnailDimensions"));
    ComboBoxThumbnailDimensions->addItems({QStringLiteral("Tiny 100 x 80"), QStringLiteral("Small 120 x 100"),
                                           QStringLiteral("Default 160 x 120"), QStringLiteral("Large 450 x 400"),
                                           QStringLiteral("Custom")});
    // Index 2 is the Default 160 x 120 entry, matching the starting values of the custom-size spin
    // boxes below.
    ComboBoxThumbnailDimensions->setCurrentIndex(2);
    ComboBoxThumbnailDimensions->setToolTip(hint);
    grid->addWidget(ComboBoxThumbnailDimensions, 0, 1, 1, 3);

    grid->addWidget(label(QStringLiteral("Custom size:"), page, hint), 1, 0);
    // Width allows 50 to 2560 and height 50 to 2048, in steps of 10, the same limits as
    // ThumbnailWidthRange and ThumbnailHeightRange.
    SpinEditThumbnailWidth = spinEdit(QStringLiteral("SpinEditThumbnailWidth"), page, 50, 2560, 10, 160);
    SpinEditThumbnailHeight = spinEdit(QStringLiteral("SpinEditThumbnailHeight"), page, 50, 2048, 10, 120);
    SpinEditThumbnailWidth->setToolTip(hint);
    SpinEditThumbnailHeight->setToolTip(hint);
    grid->addWidget(SpinEditThumbnailWidth, 1, 1);
    grid->addWidget(label(QStringLiteral("x"), page, hint), 1, 2, Qt::AlignCenter);
    grid->addWidget(SpinEditThumbnailHeight, 1, 3);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(wrappingLabel(QStringLiteral("Note: Windows's thumbnails are limited to 256x256 pixels."), page));
    layout->addStretch(1);
}

void TFormSettings::buildPrintingOptionsPage()
{
    GroupBoxPrintingOptions =
        makePage(QStringLiteral("GroupBoxPrintingOptions"), QStringLiteral(" Printing Options: "));
    QWidget *page = GroupBoxPrintingOptions;
    auto *layout = new QVBoxLayout(page);

    CheckBoxPrintingPrintHeaderOnReport =
        named(new QCheckBox(QStringLiteral("Print company details on reports"), page),
              QStringLiteral("CheckBoxPrintingPrintHeaderOnReport"));
    CheckBoxPrintingPrintHeaderOnReport->setToolTip(
        QStringLiteral("Print company details as header on printed reports."));
    // Company details are printed on reports unless this is unchecked.
    CheckBoxPrintingPrintHeaderOnReport->setChecked(true);
    layout->addWidget(CheckBoxPrintingPrintHeaderOnReport);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(3, 1);
    grid->addWidget(label(QStringLiteral("Printing language:"), page), 0, 0);
    ComboBoxPrintingLanguage = named(new QComboBox(page), QStringLiteral("ComboBoxPrintingLanguage"));
    ComboBoxPrintingLanguage->setMinimumContentsLength(12);
    ComboBoxPrintingLanguage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(ComboBoxPrintingLanguage, 0, 1);
    LabelLinkCustomizeLanguage =
        named(new LinkLabel(QStringLiteral("Click here on how to customize the language"), page),
              QStringLiteral("LabelLinkCustomizeLanguage"));
    grid->addWidget(LabelLinkCustomizeLanguage, 0, 2, 1, 2);
    grid->addWidget(label(QStringLiteral("Order/invoice copies:"), page), 1, 0);
    // Copies range from 1 to 100, the same as PrintingCopiesRange, starting at 2.
    SpinEditPrintingCopies = spinEdit(QStringLiteral("SpinEditPrintingCopies"), page, 1, 100, 1, 2);
    grid->addWidget(SpinEditPrintingCopies, 1, 1, Qt::AlignLeft);
    layout->addLayout(grid);

    auto *lowerRow = new QHBoxLayout;
    auto *logoGroup = named(new QGroupBox(QStringLiteral(" Company Logo: "), page), QStringLiteral("GroupBoxCompanyLogo"));
    auto *logoLayout = new QHBoxLayout(logoGroup);
    PanelCompanyLogo = named(new QFrame(logoGroup), QStringLiteral("PanelCompanyLogo"));
    PanelCompanyLogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel is fixed at 122 pixels square, so the logo area keeps its size when the dialog is
    // resized.
    PanelCompanyLogo->setFixedSize(122, 122);
    ImageCompanyLogo = named(new QLabel(QStringLiteral("Logo"), PanelCompanyLogo), QStringLiteral("ImageCompanyLogo"));
    // The image label is placed by geometry, not by a layout. At 1,1 with 120 x 120, it leaves one
    // pixel on each side for the sunken frame, and scaled contents stretch any picture to fill
    // that square.
    ImageCompanyLogo->setGeometry(1, 1, 120, 120);
    ImageCompanyLogo->setAlignment(Qt::AlignCenter);
    ImageCompanyLogo->setScaledContents(true);
    logoLayout->addWidget(PanelCompanyLogo, 0, Qt::AlignTop);
    auto *logoColumn = new QVBoxLayout;
    auto *logoButtons = new QHBoxLayout;
    ButtonSelectCompanyLogo = button(QStringLiteral("ButtonSelectCompanyLogo"), QStringLiteral("..."), logoGroup);
    ButtonLogoClear = button(QStringLiteral("ButtonLogoClear"), QStringLiteral("Clear"), logoGroup);
    logoButtons->addWidget(ButtonSelectCompanyLogo);
    logoButtons->addWidget(ButtonLogoClear);
    logoColumn->addLayout(logoButtons);
    auto *logoText =
        wrappingLabel(QStringLiteral("Specify a company logo picture that will appear on the printed pages."), logoGroup);
    // The text's width is fixed to the phrase Specify a company logo plus 12 pixels, so it wraps
    // at that width instead of widening the logo group.
    logoText->setFixedWidth(logoText->fontMetrics().horizontalAdvance(QStringLiteral("Specify a company logo")) + 12);
    logoColumn->addWidget(logoText);
    logoColumn->addStretch(1);
    logoLayout->addLayout(logoColumn, 1);
    // The logo group gets stretch 0 and the notes group stretch 1, so extra width goes to the
    // notes.
    lowerRow->addWidget(logoGroup, 0);

    auto *notesGroup = named(new QGroupBox(QStringLiteral(" Notes: "), page), QStringLiteral("GroupBoxNotes"));
    auto *notesLayout = new QVBoxLayout(notesGroup);
    MemoPSOrderPrintNote = named(new QPlainTextEdit(notesGroup), QStringLiteral("MemoPSOrderPrintNote"));
    MemoPSOrderPrintNote->setPlainText(QStringLiteral("Thank you for your purchase."));
    MemoPSOrderPrintNote->setToolTip(
        QStringLiteral("Custom notes that will be printed below the order on the printed page."));
    notesLayout->addWidget(MemoPSOrderPrintNote);
    lowerRow->addWidget(notesGroup, 1);
    // Stretch 1 lets this lower row take the page's remaining height.
    layout->addLayout(lowerRow, 1);
}

void TFormSettings::buildNoticesPage()
{
    GroupBoxNotices = makePage(QStringLiteral("GroupBoxNotices"), QStringLiteral(" Notices: "));
    auto *layout = new QVBoxLayout(GroupBoxNotices);
    CheckBoxNoticeSuccesAddDB =
        named(new QCheckBox(QStringLiteral("Successful entry adding to the database"), GroupBoxNotices),
              QStringLiteral("CheckBoxNoticeSuccesAddDB"));
    CheckBoxNoticeSuccesUpdateDB =
        named(new QCheckBox(QStringLiteral("Successful updated entry in the database"), GroupBoxNotices),
              QStringLiteral("CheckBoxNoticeSuccesUpdateDB"));
    // Both notices start checked.
    for (QCheckBox *box : {CheckBoxNoticeSuccesAddDB, CheckBoxNoticeSuccesUpdateDB}) {
        box->setChecked(true);
        layout->addWidget(box);
    }
    layout->addStretch(1);
}

// Frames in bold, every other control in the regular weight.
void TFormSettings::applyFrameFonts()
{
    // findChildren searches recursively, so it reaches every descendant widget, including those on
    // pages not currently shown. The dialog itself is not in the list and keeps its own font.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QFont font = widget->font();
        // Each widget gets an explicit font, so controls inside a bold group box are set back to
        // regular instead of inheriting bold from their parent.
        font.setBold(qobject_cast<QGroupBox *>(widget) != nullptr);
        widget->setFont(font);
    }
}
