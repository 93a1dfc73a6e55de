/*
 * Edits the expenditure item list held in an ExpenditureItemCatalogue on the base editor's
 * DatabaseHolder. It follows the same pattern as the item-type editor, with the unit and code
 * fields hidden. Add and Edit run the shared item dialogs with a duplicate-ID check and act only
 * when ModlResult is 1, then pass the entered texts to the catalogue and redraw the list.
 */
#include "ExpenditureEditItemTypes.h"

#include "ItemDialogs.h"

#include "money/NumberFormat.h"
#include "shell/MessageBox.h"
#include "shell/ModalDialogs.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

// The base editor is built first, so holder() exists when the catalogue is made from it.
TFormExpenditureEditItemTypes::TFormExpenditureEditItemTypes(ProgramSettings &settings, QWidget *parent)
    : CatalogueEditor(settings,
                      {u"FormExpenditureEditItemTypes"_s, u"Edit Expenditure Item Types"_s,
                       u" Edit Expenditure Item Types: "_s, u"Delete selected item(s)..."_s,
                       u"Edit selected item..."_s, u"Really delete expenditure item: "_s,
                       u"Really delete selected expenditure items ("_s},
                      parent)
    , m_catalogue(holder())
{
    // Four columns (name, ID, price and VAT), with the number columns right-aligned.
    setUpList({{u"Item Name"_s, ListerColumnKind::Text, 250},
               {u"ID"_s, ListerColumnKind::Integer, 50, Qt::AlignRight | Qt::AlignVCenter},
               {u"Price"_s, ListerColumnKind::Decimal, 100, Qt::AlignRight | Qt::AlignVCenter},
               {u"VAT %"_s, ListerColumnKind::Decimal, 55, Qt::AlignRight | Qt::AlignVCenter}});
}

// Returns false after an error box when the catalogue already holds the ID; only a true result
// makes callers redraw.
bool TFormExpenditureEditItemTypes::ListAddItem(qint32 ItemID, const QString &ItemName, double Price, double VAT)
{
    if (m_catalogue.ListAddItem(ItemID, ItemName, Price, VAT))
        return true;
    MessageBox::show(this,
                     u"Can not add expenditure item \""_s + ItemName + u"\" as \""_s + QString::number(ItemID) +
                         u"\", an item with the same ID is already in the list."_s,
                     MessageKind::Error, MessageButton::Cancel);
    return false;
}

// The IDs of the other rows, and the error box for one of them.
ItemDialogCheck TFormExpenditureEditItemTypes::checkFor(int editedRow, const QString &duplicateText)
{
    return {m_catalogue.idsExcept(editedRow), [this, duplicateText](const QString &name, const QString &idText) {
                MessageBox::show(this, duplicateText.arg(name, idText), MessageKind::Error, MessageButton::Cancel);
            }};
}

void TFormExpenditureEditItemTypes::fillDialog(ItemDialog &dialog, const ExpenditureItemRow &row) const
{
    dialog.EditItemID->setText(row.ItemID);
    dialog.EditItemName->setText(row.Name);
    dialog.EditPrice->setText(row.Price);
    dialog.ComboBoxVAT->setEditText(row.VAT);
}

void TFormExpenditureEditItemTypes::ButtonAddClick()
{
    TFormAddNewItem &dialog = AddNewItemDialog();
    dialog.prepare();
    // Hiding the unit and code also shrinks the shared dialog, which the item-type editor may have
    // left showing them.
    dialog.setUnitAndCodeShown(false);
    offerSettingsChoices(dialog);
    // The first selected row serves as a template; its ID is a duplicate until changed.
    const QList<int> selected = selectedRows();
    if (!selected.isEmpty())
        fillDialog(dialog, m_catalogue.row(selected.first()));
    dialog.setCheck(checkFor(-1, u"Can not add expenditure item \"%1\" as \"%2\", an item with the same ID is "
                                 u"already in the list."_s));
    ModalDialogs::exec(dialog);
    if (dialog.ModlResult != 1)
        return;
    // One default locale reads the ID, price and VAT alike, matching the dialog's check.
    const QLocale locale;
    const CatalogueEntryTexts entry = dialog.entryTexts();
    if (ListAddItem(*ReadItemIdText(entry.id, locale), entry.name, ParseFloat(entry.price, locale),
                    ParseFloat(entry.vat, locale)))
        showAddedRows();
}

void TFormExpenditureEditItemTypes::ButtonEditClick()
{
    // Only a single selected row can be edited.
    const int row = singleSelectedRow();
    if (row < 0)
        return;
    TFormEditItem &dialog = EditItemDialog();
    dialog.prepare();
    dialog.setUnitAndCodeShown(false);
    offerSettingsChoices(dialog);
    fillDialog(dialog, m_catalogue.row(row));
    dialog.setCheck(checkFor(row, u"Can not change the ID of expenditure item \"%1\" to \"%2\", an item with the "
                                  u"same ID is already in the list."_s));
    ModalDialogs::exec(dialog);
    if (dialog.ModlResult != 1)
        return;
    const CatalogueEntryTexts entry = dialog.entryTexts();
    // The ID is stored as its number's text, the price and VAT as typed. The row keeps its place
    // and is reselected after the list is rebuilt.
    m_catalogue.replaceRow(row, {entry.name, QString::number(*ReadItemIdText(entry.id)), entry.price, entry.vat});
    showRows();
    ListViewItemTypes->selectRow(row);
}

void TFormExpenditureEditItemTypes::ButtonAddTaviskItemsClick()
{
    // Presets go in with VAT 0; an ID already listed is reported and skipped, and the list is
    // redrawn once after the loop.
    for (const PresetExpenditureItem &item : TaviskExpenditureItems())
        ListAddItem(item.ItemID, QString::fromUtf16(item.Description), item.Price, 0);
    showAddedRows();
}
