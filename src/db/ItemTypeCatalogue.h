#pragma once

#include "db/CatalogueList.h"
#include "money/Money.h"

#include <QString>

#include <optional>

class DatabaseHolder;

// One item of the price list, as the editor's list shows it: the name (the
// row's caption), then the ID, unit, price, VAT rate and code, all as texts.
struct ItemTypeRow {
    QString Name;
    QString ItemID;
    QString Unit;
    QString Price;
    QString VAT;
    QString Code;

    QStringList texts() const { return {Name, ItemID, Unit, Price, VAT, Code}; }
};

// An item's values read as numbers, for the pages that price order lines.
struct ItemTypeValues {
    qint32 ItemID = 0;
    QString Name;
    QString Unit;
    Money Price;
    double VAT = 0;
    QString Code;
};

// The item type catalogue (the studio's price list) in memory: the rows of
// the Items table in catalogue order. It is what the item type editor edits
// and what the Orders page, the printout and the reports read; row i is the
// item at catalogue position i, whatever its ID.
class ItemTypeCatalogue : public CatalogueList<ItemTypeRow> {
public:
    explicit ItemTypeCatalogue(DatabaseHolder &holder);

    // Replaces the rows by the table's ("SELECT * FROM Items ORDER BY
    // ItemNo"), each column as its text (price and rate in their shortest
    // decimal form in the user's format). Throws DatabaseError; the rows are
    // then unchanged.
    void ReloadItems() override;

    // Appends an item unless a row has the ID already (then false and
    // nothing changes). Price and rate are written as general floating-point
    // text in the user's format.
    bool ListAddItem(qint32 ItemID, const QString &ItemName, const QString &ItemUnit, double Price, double VAT,
                     const QString &Code);

    // Writes the rows to the table as one unit of work: every row of Items
    // is deleted and the rows are inserted in list order with ItemNo running
    // from 1. The texts are read as numbers in the user's format before
    // anything is written. Throws DatabaseError with the message for the
    // user (a text that is not a number, a duplicate ID, a lost connection);
    // the table then keeps its previous rows.
    void save() override;

    // The row's values as numbers; nullopt when a text does not read as one.
    std::optional<ItemTypeValues> valuesAt(int index) const;

private:
    DatabaseHolder &m_holder;
};

// One item of the preset price list of the "Add Tavisk Items" button.
struct PresetItem {
    qint32 ItemID;
    const char16_t *Description;
    double Price;
};

// The 72 preset items, in the order they are added (unit "kom.", VAT 0, no
// code).
const QList<PresetItem> &TaviskItems();
