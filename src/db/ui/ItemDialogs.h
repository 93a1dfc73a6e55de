#pragma once

#include "db/CatalogueList.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the catalogue that opens an item dialog checks: the IDs the other
// rows have, and how it reports an ID that one of them has already.
struct ItemDialogCheck {
    QList<qint32> otherIds;
    std::function<void(const QString &name, const QString &idText)> showDuplicateId;
};

// The fields of the two item dialogs ("Add New Item", "Edit Item"), shared
// by the item type and the expenditure item catalogues. A dialog is created
// on first use and reused, so it shows the values of its last use unless
// they are set anew.
//
// OK closes the dialog only when the values can be stored: the price and
// the VAT rate are numbers in the user's format, the ID is a whole number
// that no other row of the catalogue has, and the name is not empty.
// Otherwise a message tells what to correct and the dialog stays open.
class ItemDialog : public QDialog {
    Q_OBJECT
public:
    QGroupBox *GroupBoxParameters = nullptr;
    QLineEdit *EditItemID = nullptr;
    QLineEdit *EditItemName = nullptr;
    QLabel *LabelUnit = nullptr;
    QComboBox *ComboBoxUnit = nullptr;
    QLineEdit *EditPrice = nullptr;
    QComboBox *ComboBoxVAT = nullptr;
    QLabel *LabelCode = nullptr;
    QLineEdit *EditCode = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // 1 after a successful OK, 2 after Cancel, 0 before either.
    int ModlResult = 0;

    // The units offered and the VAT rates offered with `vatIndex` chosen.
    void setChoices(const QStringList &units, const QStringList &vatRates, int vatIndex);
    // The unit chosen by its text; one that is not offered is added to the
    // choices for this showing.
    void chooseUnit(const QString &unit);
    // The expenditure catalogue has neither units nor codes.
    void setUnitAndCodeShown(bool shown);
    void setCheck(ItemDialogCheck check);

    // Prepares a showing: ModlResult back to 0.
    void prepare();

    CatalogueEntryTexts entryTexts() const;

    void ButtonOKClick();
    void ButtonCancelClick();

protected:
    ItemDialog(const QString &objectName, const QString &caption, QWidget *parent);

    // The warning for a price that is not a number.
    virtual QString invalidPriceText() const = 0;

private:
    void showProblem(CatalogueEntryProblem problem);

    ItemDialogCheck m_check;
};

// "Add New Item".
class TFormAddNewItem : public ItemDialog {
    Q_OBJECT
public:
    explicit TFormAddNewItem(QWidget *parent = nullptr);

protected:
    QString invalidPriceText() const override;
};

// "Edit Item".
class TFormEditItem : public ItemDialog {
    Q_OBJECT
public:
    explicit TFormEditItem(QWidget *parent = nullptr);

protected:
    QString invalidPriceText() const override;
};

// Created on first use and kept until the program ends.
extern TFormAddNewItem *FormAddNewItem;
extern TFormEditItem *FormEditItem;
TFormAddNewItem &AddNewItemDialog();
TFormEditItem &EditItemDialog();
