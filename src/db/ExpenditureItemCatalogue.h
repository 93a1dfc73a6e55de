#pragma once

#include "db/CatalogueList.h"
#include "money/Money.h"

#include <QString>

#include <optional>

class DatabaseHolder;

// One thing the studio buys, as the editor's list shows it: the name (the
// row's caption), then the ID, price and VAT rate, all as texts.
struct ExpenditureItemRow {
    QString Name;
    QString ItemID;
    QString Price;
    QString VAT;

    QStringList texts() const { return {Name, ItemID, Price, VAT}; }
};

// An expenditure item's values read as numbers, for the Expenditure page.
struct ExpenditureItemValues {
    qint32 ItemID = 0;
    QString Name;
    Money Price;
    double VAT = 0;
};

// The expenditure item catalogue in memory: the rows of ExpenditureItems in
// catalogue order. The expenditure item editor edits it; the Expenditure
// page and the expenditure report read it.
class ExpenditureItemCatalogue : public CatalogueList<ExpenditureItemRow> {
public:
    explicit ExpenditureItemCatalogue(DatabaseHolder &holder);

    // Replaces the rows by the table's ("SELECT * FROM ExpenditureItems
    // ORDER BY ItemNo"). Throws DatabaseError; the rows are then unchanged.
    void ReloadItems() override;

    // Appends an item unless a row has the ID already (then false). Price
    // and rate are written in their shortest decimal form in the user's
    // format.
    bool ListAddItem(qint32 ItemID, const QString &ItemName, double Price, double VAT);

    // Writes the rows to the table as one unit of work (every row deleted,
    // the list inserted with ItemNo from 1); the texts are converted first.
    // Throws DatabaseError with the message for the user; the table then
    // keeps its previous rows.
    void save() override;

    std::optional<ExpenditureItemValues> valuesAt(int index) const;

private:
    DatabaseHolder &m_holder;
};

struct PresetExpenditureItem {
    qint32 ItemID;
    const char16_t *Description;
    double Price;
};

// The 22 preset expenditure items, in the order they are added (VAT 0).
const QList<PresetExpenditureItem> &TaviskExpenditureItems();
