/*
 * Builds the item dialog used by both catalogue editors, with fields for ID, name, unit, price,
 * VAT and code, and the two subclasses that differ only in their name, caption and price message.
 * Each subclass has one instance, returned by AddNewItemDialog or EditItemDialog. Callers call
 * prepare, choose which fields show, set the choices, fill the fields, call setCheck, run the
 * dialog, then read ModlResult and the texts. OK checks the entry with CheckCatalogueEntry against
 * the IDs from setCheck, and only a passing entry sets ModlResult to 1 and accepts.
 */
#include "ItemDialogs.h"

#include "db/ReferenceListsStore.h"
#include "shell/CreateOnce.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// Start null; the factory functions at the end pass these pointers to CreateOnce.
TFormAddNewItem *FormAddNewItem = nullptr;
TFormEditItem *FormEditItem = nullptr;

namespace {

// What a text column of the catalogue tables holds.
constexpr int longestText = 255;

// The label's buddy gets the focus when the label's shortcut is used.
QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

ItemDialog::ItemDialog(const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    auto *outer = new QVBoxLayout(this);
    GroupBoxParameters = named(new QGroupBox(u" Parameters: "_s, this), u"GroupBoxParameters"_s);
    auto *grid = new QGridLayout(GroupBoxParameters);
    grid->setColumnStretch(1, 1);

    // The prompts are real field text, not placeholders. The dialog is reused and prepare does not
    // clear it, so a later use starts with whatever an earlier one left.
    EditItemID = named(new QLineEdit(u"Please enter a number..."_s, GroupBoxParameters), u"EditItemID"_s);
    EditItemName = named(new QLineEdit(u"Please enter a name..."_s, GroupBoxParameters), u"EditItemName"_s);
    // The name and code are capped at 255 characters, what a text column holds.
    EditItemName->setMaxLength(longestText);
    ComboBoxUnit = named(new QComboBox(GroupBoxParameters), u"ComboBoxUnit"_s);
    EditPrice =
        named(new QLineEdit(u"Please enter a price as \"14.49\"..."_s, GroupBoxParameters), u"EditPrice"_s);
    ComboBoxVAT = named(new QComboBox(GroupBoxParameters), u"ComboBoxVAT"_s);
    ComboBoxVAT->setEditable(true);
    // A typed rate is never added to the combo's list.
    ComboBoxVAT->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxVAT->setEditText(u"0"_s);
    EditCode = named(new QLineEdit(GroupBoxParameters), u"EditCode"_s);
    EditCode->setMaxLength(longestText);

    grid->addWidget(captionFor(u"Item ID:"_s, EditItemID, GroupBoxParameters), 0, 0);
    grid->addWidget(EditItemID, 0, 1, 1, 2);
    grid->addWidget(captionFor(u"Item Name:"_s, EditItemName, GroupBoxParameters), 1, 0);
    grid->addWidget(EditItemName, 1, 1, 1, 2);
    LabelUnit = captionFor(u"Unit:"_s, ComboBoxUnit, GroupBoxParameters);
    grid->addWidget(LabelUnit, 2, 0);
    grid->addWidget(ComboBoxUnit, 2, 1, 1, 2);
    grid->addWidget(captionFor(u"Price:"_s, EditPrice, GroupBoxParameters), 3, 0);
    grid->addWidget(EditPrice, 3, 1, 1, 2);
    grid->addWidget(captionFor(u"VAT:"_s, ComboBoxVAT, GroupBoxParameters), 4, 0);
    grid->addWidget(ComboBoxVAT, 4, 1);
    grid->addWidget(new QLabel(u"%"_s, GroupBoxParameters), 4, 2);
    LabelCode = captionFor(u"Code:"_s, EditCode, GroupBoxParameters);
    grid->addWidget(LabelCode, 5, 0);
    grid->addWidget(EditCode, 5, 1, 1, 2);
    outer->addWidget(GroupBoxParameters);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonOK->setDefault(true);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    // Enter goes to OK, never to Cancel.
    ButtonCancel->setAutoDefault(false);
    for (QPushButton *button : {ButtonOK, ButtonCancel}) {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);

    // The prompts that the fields start with can be read whole.
    const int editWidth = fontMetrics().horizontalAdvance(u"Please enter a price as \"14.49\"..."_s) + 24;
    for (QWidget *field : {static_cast<QWidget *>(EditItemName), static_cast<QWidget *>(EditPrice)})
        field->setMinimumWidth(editWidth);

    connect(ButtonOK, &QPushButton::clicked, this, &ItemDialog::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &ItemDialog::ButtonCancelClick);
}

// Signals are blocked while both lists are rebuilt. The current unit stays selected if the new
// list has it; otherwise findText returns -1 and no unit is chosen. A vatIndex inside vatRates
// selects that rate; for example 3 with three rates is out of range, and the previously typed text
// is put back.
void ItemDialog::setChoices(const QStringList &units, const QStringList &vatRates, int vatIndex)
{
    const QSignalBlocker unitBlocker(ComboBoxUnit);
    const QString unit = ComboBoxUnit->currentText();
    ComboBoxUnit->clear();
    ComboBoxUnit->addItems(units);
    ComboBoxUnit->setCurrentIndex(ComboBoxUnit->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive));

    const QSignalBlocker vatBlocker(ComboBoxVAT);
    const QString typedRate = ComboBoxVAT->currentText();
    ComboBoxVAT->clear();
    ComboBoxVAT->addItems(vatRates);
    if (vatIndex >= 0 && vatIndex < vatRates.size())
        ComboBoxVAT->setCurrentIndex(vatIndex);
    else
        ComboBoxVAT->setEditText(typedRate);
}

// A unit that the settings no longer list (the preset's "kom.") is offered
// all the same, so that changing another field keeps it.
void ItemDialog::chooseUnit(const QString &unit)
{
    // A unit that is not listed and not empty is appended and selected; an empty unit that is not
    // found leaves index -1, so no unit is selected.
    int entry = ComboBoxUnit->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0 && !unit.isEmpty()) {
        ComboBoxUnit->addItem(unit);
        entry = ComboBoxUnit->count() - 1;
    }
    ComboBoxUnit->setCurrentIndex(entry);
}

void ItemDialog::setUnitAndCodeShown(bool shown)
{
    for (QWidget *widget : {static_cast<QWidget *>(LabelUnit), static_cast<QWidget *>(ComboBoxUnit),
                            static_cast<QWidget *>(LabelCode), static_cast<QWidget *>(EditCode)})
        widget->setVisible(shown);
    // Shrinks or grows the dialog to fit the rows that are now visible.
    adjustSize();
}

void ItemDialog::setCheck(ItemDialogCheck check)
{
    // Each use replaces the previous check, along with its other IDs and its callback.
    m_check = std::move(check);
}

void ItemDialog::prepare()
{
    // Only the result is reset; the fields keep their texts.
    ModlResult = 0;
}

CatalogueEntryTexts ItemDialog::entryTexts() const
{
    // The VAT is the editable combo's current text, whether chosen or typed. Unit and code are not
    // included; callers read those widgets directly.
    return {EditItemID->text(), EditItemName->text(), EditPrice->text(), ComboBoxVAT->currentText()};
}

void ItemDialog::ButtonOKClick()
{
    // A duplicate ID goes to the caller's callback with the ID trimmed, and the ID field gets the
    // focus; with no callback there is only the focus. Other problems are shown by showProblem.
    // Only an entry with no problem sets ModlResult to 1 and closes.
    const CatalogueEntryTexts entry = entryTexts();
    const CatalogueEntryProblem problem = CheckCatalogueEntry(entry, m_check.otherIds);
    if (problem == CatalogueEntryProblem::DuplicateId) {
        if (m_check.showDuplicateId)
            m_check.showDuplicateId(entry.name, entry.id.trimmed());
        EditItemID->setFocus();
        return;
    }
    if (problem != CatalogueEntryProblem::None) {
        showProblem(problem);
        return;
    }
    ModlResult = 1;
    accept();
}

void ItemDialog::showProblem(CatalogueEntryProblem problem)
{
    QString text;
    QWidget *field = nullptr;
    // Each problem picks a message and the field to focus. DuplicateId and None return without a
    // message because ButtonOKClick has already handled them.
    switch (problem) {
    case CatalogueEntryProblem::Price:
        text = invalidPriceText();
        field = EditPrice;
        break;
    case CatalogueEntryProblem::Id:
        text = u"The \"Item ID\" value entered is invalid.\r\nPlease enter a whole number.\r\nFor example: \"12\"."_s;
        field = EditItemID;
        break;
    case CatalogueEntryProblem::Name:
        text = u"Please enter the item's name."_s;
        field = EditItemName;
        break;
    case CatalogueEntryProblem::VAT:
        text = u"The \"VAT\" value entered is invalid.\r\nPlease enter a percentage based on your localization "
               u"settings.\r\nFor example: \""_s +
               VATText(12.5) + u"\"."_s;
        field = ComboBoxVAT;
        break;
    case CatalogueEntryProblem::DuplicateId:
    case CatalogueEntryProblem::None:
        return;
    }
    MessageBox::warning(this, text);
    field->setFocus();
}

void ItemDialog::ButtonCancelClick()
{
    // Cancel sets 2. Closing by Escape or the frame calls reject directly and leaves the 0 set by
    // prepare; callers test for 1, so both count as cancelled.
    ModlResult = 2;
    reject();
}

TFormAddNewItem::TFormAddNewItem(QWidget *parent)
    : ItemDialog(u"FormAddNewItem"_s, u"Add New Item"_s, parent)
{
}

// The price message is the only text each subclass supplies.
QString TFormAddNewItem::invalidPriceText() const
{
    return u"The \"price\" value entered is invalid.\r\nPlease enter a value based on you currency localization "
           u"settings.\r\nFor example in US: \"14.49\"."_s;
}

TFormEditItem::TFormEditItem(QWidget *parent)
    : ItemDialog(u"FormEditItem"_s, u"Edit Item"_s, parent)
{
}

QString TFormEditItem::invalidPriceText() const
{
    return u"The \"price\" value entered is invalid.\r\nPlease enter a value based on you currency localisation "
           u"settings.\r\nFor example in US: \"14.49\"."_s;
}

// Returns the single instance whose pointer is kept in FormAddNewItem; the editors rely on this
// reuse.
TFormAddNewItem &AddNewItemDialog()
{
    return *CreateOnce<TFormAddNewItem, FormAddNewItem>();
}

TFormEditItem &EditItemDialog()
{
    // The same as above for the Edit dialog, through FormEditItem.
    return *CreateOnce<TFormEditItem, FormEditItem>();
}
