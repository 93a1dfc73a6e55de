#pragma once

#include "CatalogueEditor.h"
#include "ItemDialogs.h"

#include "db/ExpenditureItemCatalogue.h"

// "Edit Expenditure Item Types": the editor of the things the studio buys,
// created at start and kept until the end. Its catalogue is the one the
// Expenditure page and the expenditure report read.
class TFormExpenditureEditItemTypes : public CatalogueEditor {
    Q_OBJECT
public:
    explicit TFormExpenditureEditItemTypes(ProgramSettings &settings, QWidget *parent = nullptr);

    const ExpenditureItemCatalogue &items() const { return m_catalogue; }
    int ItemsIDToIndex(qint32 ItemID) const { return m_catalogue.ItemsIDToIndex(ItemID); }

    // Appends an item unless its ID is listed already, which is reported
    // ("Can not add expenditure item ..."). Returns whether it was added.
    bool ListAddItem(qint32 ItemID, const QString &ItemName, double Price, double VAT);

    void ButtonAddClick() override;
    void ButtonEditClick() override;
    void ButtonAddTaviskItemsClick() override;

protected:
    EditableCatalogue &catalogue() override { return m_catalogue; }
    const EditableCatalogue &catalogue() const override { return m_catalogue; }

private:
    ItemDialogCheck checkFor(int editedRow, const QString &duplicateText);
    void fillDialog(ItemDialog &dialog, const ExpenditureItemRow &row) const;

    ExpenditureItemCatalogue m_catalogue;
};
