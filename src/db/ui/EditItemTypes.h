#pragma once

#include "CatalogueEditor.h"
#include "ItemDialogs.h"

#include "db/ItemTypeCatalogue.h"

// "Edit Item Types": the editor of the studio's price list, created at start
// and kept until the end. Its catalogue is the price list the Orders page,
// the printout and the reports read.
class TFormEditItemTypes : public CatalogueEditor {
    Q_OBJECT
public:
    explicit TFormEditItemTypes(ProgramSettings &settings, QWidget *parent = nullptr);

    const ItemTypeCatalogue &items() const { return m_catalogue; }
    // The list index of the first item with the ID, or -1.
    int ItemsIDToIndex(qint32 ItemID) const { return m_catalogue.ItemsIDToIndex(ItemID); }

    // Appends an item unless its ID is listed already, which is reported
    // ("Can not add item ..."). Returns whether it was added.
    bool ListAddItem(qint32 ItemID, const QString &ItemName, const QString &ItemUnit, double Price, double VAT,
                     const QString &Code);

    void ButtonAddClick() override;
    void ButtonEditClick() override;
    void ButtonAddTaviskItemsClick() override;

protected:
    EditableCatalogue &catalogue() override { return m_catalogue; }
    const EditableCatalogue &catalogue() const override { return m_catalogue; }

private:
    ItemDialogCheck checkFor(int editedRow, const QString &duplicateText);
    void fillDialog(ItemDialog &dialog, const ItemTypeRow &row) const;

    ItemTypeCatalogue m_catalogue;
};
