/*
 * Edits the item-type price list held in an ItemTypeCatalogue built on the base editor's
 * DatabaseHolder. Add and Edit reuse the shared item dialogs: the editor shows the unit and code
 * fields, fills them, hands over a duplicate-ID check, runs the dialog modally and acts only when
 * ModlResult is 1. Accepted texts are then parsed in the default locale and passed to the
 * catalogue, and the list is redrawn.
 */
#include "EditItemTypes.h"

#include "ItemDialogs.h"

#include "money/NumberFormat.h"
#include "shell/DialogError.h"
#include "shell/MessageBox.h"
#include "shell/ModalDialogs.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

// The texts follow the order of Texts's fields: object name, caption, group caption, delete and
// edit hints, then the two delete questions. The catalogue is built after the base class, so
// holder() already exists.
TFormEditItemTypes::TFormEditItemTypes(ProgramSettings &settings, QWidget *parent)
    : CatalogueEditor(settings,
                      {u"FormEditItemTypes"_s, u"Edit Item Types"_s, u" Edit Item Types: "_s,
                       u"Delete selected item(s)."_s, u"Edit selected item."_s, u"Really delete item: "_s,
                       u"Really delete selected items ("_s},
                      parent)
    , m_catalogue(holder())
{
    // Six columns, with the number columns right-aligned; setUpList is called only now because the
    // catalogue exists from this point on.
    setUpList({{u"Item Name"_s, ListerColumnKind::Text, 220},
               {u"ID"_s, ListerColumnKind::Integer, 50, Qt::AlignRight | Qt::AlignVCenter},
               {u"Unit"_s, ListerColumnKind::Text, 60},
               {u"Price"_s, ListerColumnKind::Decimal, 80, Qt::AlignRight | Qt::AlignVCenter},
               {u"VAT %"_s, ListerColumnKind::Decimal, 55, Qt::AlignRight | Qt::AlignVCenter},
               {u"Code"_s, ListerColumnKind::Text, 80}});
}

// The catalogue refuses an ID it already holds. That is reported in an error box and false is
// returned, so callers redraw only after a real addition.
bool TFormEditItemTypes::ListAddItem(qint32 ItemID, const QString &ItemName, const QString &ItemUnit, double Price,
                                     double VAT, const QString &Code)
{
    if (m_catalogue.ListAddItem(ItemID, ItemName, ItemUnit, Price, VAT, Code))
        return true;
    MessageBox::show(this,
                     u"Can not add item \""_s + ItemName + u"\" as \""_s + QString::number(ItemID) +
                         u"\", an item with the same ID is already in the list."_s,
                     MessageKind::Error, MessageButton::Cancel);
    return false;
}

// The IDs of the other rows, and the error dialog for one of them.
ItemDialogCheck TFormEditItemTypes::checkFor(int editedRow, const QString &duplicateText)
{
    return {m_catalogue.idsExcept(editedRow), [duplicateText](const QString &name, const QString &idText) {
                ShowErrorDialog(duplicateText.arg(name, idText), true);
            }};
}

void TFormEditItemTypes::fillDialog(ItemDialog &dialog, const ItemTypeRow &row) const
{
    dialog.EditItemID->setText(row.ItemID);
    dialog.EditItemName->setText(row.Name);
    // chooseUnit also offers a unit the settings no longer list.
    dialog.chooseUnit(row.Unit);
    dialog.EditPrice->setText(row.Price);
    dialog.ComboBoxVAT->setEditText(row.VAT);
    dialog.EditCode->setText(row.Code);
}

void TFormEditItemTypes::ButtonAddClick()
{
    // The same dialog instance serves every Add, so prepare resets its result. The first selected
    // row, when there is one, fills the fields as a template; its ID counts as a duplicate until
    // the user changes it.
    TFormAddNewItem &dialog = AddNewItemDialog();
    dialog.prepare();
    dialog.setUnitAndCodeShown(true);
    offerSettingsChoices(dialog);
    const QList<int> selected = selectedRows();
    if (!selected.isEmpty())
        fillDialog(dialog, m_catalogue.row(selected.first()));
    dialog.setCheck(checkFor(-1, u"Can not add item \"%1\" as \"%2\", an item with the same ID is already on the list."_s));
    ModalDialogs::exec(dialog);
    if (dialog.ModlResult != 1)
        return;
    // The ID, price and VAT are all read in the same default locale, the one the dialog's check
    // accepted them in.
    const QLocale locale;
    const CatalogueEntryTexts entry = dialog.entryTexts();
    const bool added = ListAddItem(*ReadItemIdText(entry.id, locale), entry.name, dialog.ComboBoxUnit->currentText(),
                                   ParseFloat(entry.price, locale), ParseFloat(entry.vat, locale),
                                   dialog.EditCode->text());
    // The list is redrawn and scrolled only when the catalogue took the item.
    if (added)
        showAddedRows();
}

void TFormEditItemTypes::ButtonEditClick()
{
    // Edit works on exactly one selected row; none or several do nothing.
    const int row = singleSelectedRow();
    if (row < 0)
        return;
    TFormEditItem &dialog = EditItemDialog();
    dialog.prepare();
    dialog.setUnitAndCodeShown(true);
    offerSettingsChoices(dialog);
    fillDialog(dialog, m_catalogue.row(row));
    dialog.setCheck(checkFor(row, u"Can not change the ID of item \"%1\" to \"%2\", an item with the same ID is "
                                  u"already on the list."_s));
    ModalDialogs::exec(dialog);
    if (dialog.ModlResult != 1)
        return;
    const CatalogueEntryTexts entry = dialog.entryTexts();
    // The ID as the list compares it with the IDs of order lines.
    const QString id = QString::number(*ReadItemIdText(entry.id));
    // Unlike Add, the price and VAT are stored as the typed texts rather than parsed numbers. The
    // row keeps its index, so it is selected again after showRows rebuilds the list.
    m_catalogue.replaceRow(row, {entry.name, id, dialog.ComboBoxUnit->currentText(), entry.price, entry.vat,
                                 dialog.EditCode->text()});
    showRows();
    ListViewItemTypes->selectRow(row);
}

void TFormEditItemTypes::ButtonAddTaviskItemsClick()
{
    // Each preset item gets the unit "kom.", VAT 0 and no code. Items whose ID is already listed
    // are reported one by one and skipped, and the list is redrawn once at the end.
    for (const PresetItem &item : TaviskItems())
        ListAddItem(item.ItemID, QString::fromUtf16(item.Description), u"kom."_s, item.Price, 0, QString());
    showAddedRows();
}
