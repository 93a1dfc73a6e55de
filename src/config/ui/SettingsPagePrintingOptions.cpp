/*
 * Builds the printing page: a report header checkbox, a printing language list with a help link, a
 * copy count, the company logo preview and the order note. The constructor creates the logo and
 * notes groups through logoGroup and notesGroup, then connects each control so it writes straight
 * into ProgramSettings. The note is written by read-modify-write of StudioDetails, the same record
 * the studio details page edits. showSettings reloads every control with its own signals blocked
 * and ends with showLogo, which decodes the stored logo only when its bytes have changed since it
 * was last shown.
 */
#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "reports/StudioHeader.h"
#include "shell/LinkLabel.h"
#include "shell/Named.h"
#include "shell/ProgramFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace SettingsControls;

SettingsPagePrintingOptions::SettingsPagePrintingOptions(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxPrintingOptions"_s, u" Printing Options: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    CheckBoxPrintingPrintHeaderOnReport = named(new QCheckBox(u"Print company details on reports"_s, this),
                                                u"CheckBoxPrintingPrintHeaderOnReport"_s);
    CheckBoxPrintingPrintHeaderOnReport->setToolTip(u"Print company details as header on printed reports."_s);
    layout->addWidget(CheckBoxPrintingPrintHeaderOnReport);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(3, 1);
    ComboBoxPrintingLanguage = named(new QComboBox(this), u"ComboBoxPrintingLanguage"_s);
    // The list keeps room for at least twelve characters, however short its entries are.
    ComboBoxPrintingLanguage->setMinimumContentsLength(12);
    ComboBoxPrintingLanguage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(caption(u"Printing language:"_s, ComboBoxPrintingLanguage, this), 0, 0);
    grid->addWidget(ComboBoxPrintingLanguage, 0, 1);
    LabelLinkCustomizeLanguage =
        named(new LinkLabel(u"Click here on how to customize the language"_s, this), u"LabelLinkCustomizeLanguage"_s);
    grid->addWidget(LabelLinkCustomizeLanguage, 0, 2, 1, 2);
    SpinEditPrintingCopies = spinEdit(u"SpinEditPrintingCopies"_s, this, PrintingCopiesRange.minimum,
                                      PrintingCopiesRange.maximum, 1);
    grid->addWidget(caption(u"Order/invoice copies:"_s, SpinEditPrintingCopies, this), 1, 0);
    grid->addWidget(SpinEditPrintingCopies, 1, 1, Qt::AlignLeft);
    layout->addLayout(grid);

    auto *lowerRow = new QHBoxLayout;
    lowerRow->addWidget(logoGroup(), 0);
    // notesGroup creates MemoPSOrderPrintNote, so it must run before the connect below that uses
    // it. Only the notes group takes the spare width.
    lowerRow->addWidget(notesGroup(), 1);
    layout->addLayout(lowerRow, 1);

    connect(CheckBoxPrintingPrintHeaderOnReport, &QCheckBox::toggled, this,
            [this](bool print) { this->settings().setPrintHeaderOnReport(print); });
    connect(ComboBoxPrintingLanguage, &QComboBox::currentTextChanged, this,
            [this](const QString &language) { this->settings().setPrintingLanguage(language); });
    connect(SpinEditPrintingCopies, &QSpinBox::valueChanged, this,
            [this](int copies) { this->settings().setPrintingCopies(copies); });
    connect(LabelLinkCustomizeLanguage, &LinkLabel::clicked, this,
            &SettingsPagePrintingOptions::LabelLinkCustomizeLanguageClick);
    // The handler reads the current details instead of keeping a copy, so changes made on the
    // studio details page are not lost when the note is written.
    connect(MemoPSOrderPrintNote, &QPlainTextEdit::textChanged, this, [this] {
        StudioDetails details = this->settings().studioDetails();
        details.OrderPrintNote = MemoPSOrderPrintNote->toPlainText();
        this->settings().setStudioDetails(details);
    });
}

QGroupBox *SettingsPagePrintingOptions::logoGroup()
{
    auto *group = named(new QGroupBox(u" Company Logo: "_s, this), u"GroupBoxCompanyLogo"_s);
    auto *layout = new QHBoxLayout(group);
    PanelCompanyLogo = named(new QFrame(group), u"PanelCompanyLogo"_s);
    PanelCompanyLogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel is 122 pixels square, so the 120-pixel image label placed at (1,1) leaves a
    // one-pixel edge on each side for the sunken frame.
    PanelCompanyLogo->setFixedSize(122, 122);
    ImageCompanyLogo = named(new QLabel(u"Logo"_s, PanelCompanyLogo), u"ImageCompanyLogo"_s);
    ImageCompanyLogo->setGeometry(1, 1, 120, 120);
    ImageCompanyLogo->setAlignment(Qt::AlignCenter);
    layout->addWidget(PanelCompanyLogo, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    ButtonSelectCompanyLogo = button(u"ButtonSelectCompanyLogo"_s, u"..."_s, group);
    ButtonSelectCompanyLogo->setAccessibleName(u"Choose the company logo picture"_s);
    ButtonLogoClear = button(u"ButtonLogoClear"_s, u"Clear"_s, group);
    buttons->addWidget(ButtonSelectCompanyLogo);
    buttons->addWidget(ButtonLogoClear);
    column->addLayout(buttons);
    QLabel *text = wrappingText(u"Specify a company logo picture that will appear on the printed pages."_s, group);
    // The text is fixed to the width of "Specify a company logo" plus 12 pixels, so its lines wrap
    // at about that phrase.
    text->setFixedWidth(text->fontMetrics().horizontalAdvance(u"Specify a company logo"_s) + 12);
    column->addWidget(text);
    column->addStretch(1);
    layout->addLayout(column, 1);
    return group;
}

QGroupBox *SettingsPagePrintingOptions::notesGroup()
{
    auto *group = named(new QGroupBox(u" Notes: "_s, this), u"GroupBoxNotes"_s);
    auto *layout = new QVBoxLayout(group);
    MemoPSOrderPrintNote = named(new QPlainTextEdit(group), u"MemoPSOrderPrintNote"_s);
    MemoPSOrderPrintNote->setToolTip(u"Custom notes that will be printed below the order on the printed page."_s);
    MemoPSOrderPrintNote->setAccessibleName(u"Notes"_s);
    layout->addWidget(MemoPSOrderPrintNote);
    return group;
}

void SettingsPagePrintingOptions::showSettings()
{
    {
        const QSignalBlocker blocker(CheckBoxPrintingPrintHeaderOnReport);
        CheckBoxPrintingPrintHeaderOnReport->setChecked(settings().printHeaderOnReport());
    }
    {
        // The blocker is needed because clear() and addItems change the current text. Without it,
        // the intermediate texts, such as the empty one after clear, would be stored as the
        // printing language.
        const QSignalBlocker blocker(ComboBoxPrintingLanguage);
        ComboBoxPrintingLanguage->clear();
        ComboBoxPrintingLanguage->addItems(settings().printingLanguages());
        // findText returns -1 when the stored language is not in the list, which leaves no entry
        // selected.
        ComboBoxPrintingLanguage->setCurrentIndex(
            ComboBoxPrintingLanguage->findText(settings().printingLanguage(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    {
        const QSignalBlocker blocker(SpinEditPrintingCopies);
        SpinEditPrintingCopies->setValue(settings().printingCopies());
    }
    // The note is replaced only when it differs, because setPlainText resets the cursor and the
    // undo history. Every keystroke already stores the note, so while the user is typing the texts
    // match and the memo is left alone.
    if (MemoPSOrderPrintNote->toPlainText() != settings().studioDetails().OrderPrintNote) {
        const QSignalBlocker blocker(MemoPSOrderPrintNote);
        MemoPSOrderPrintNote->setPlainText(settings().studioDetails().OrderPrintNote);
    }
    showLogo();
}

// The stored logo fitted into the panel with its proportions; the caption
// "Logo" when there is none or its bytes are not a picture.
void SettingsPagePrintingOptions::showLogo()
{
    const StudioLogo &logo = settings().studioLogo();
    // m_logoShown makes the first call always decode, whatever m_shownLogo held. Later calls skip
    // decoding when the bytes equal those shown last.
    if (m_logoShown && logo.Picture == m_shownLogo)
        return;
    m_logoShown = true;
    m_shownLogo = logo.Picture;
    const QImage picture = DecodeStudioLogo({logo.Picture, logo.MIMEType});
    // A null image covers both a missing picture and bytes that do not decode. The pixmap is
    // cleared so that the caption shows instead.
    if (picture.isNull()) {
        ImageCompanyLogo->setPixmap(QPixmap());
        ImageCompanyLogo->setText(u"Logo"_s);
        return;
    }
    const QImage fitted =
        picture.scaled(ImageCompanyLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ImageCompanyLogo->setPixmap(QPixmap::fromImage(fitted));
}

void SettingsPagePrintingOptions::LabelLinkCustomizeLanguageClick()
{
    // The topic name passed here selects the help page's section on the printing language.
    OpenHelpPage(this, u"printing-language"_s);
}
