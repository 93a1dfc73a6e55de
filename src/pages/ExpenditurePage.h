#pragma once

#include "db/ExpendituresStore.h"
#include "shell/Page.h"

#include <memory>
#include <optional>

class ExpenditureItemCatalogue;
class ListerView;
class PendingEdits;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The Expenditure page: what the studio buys. A filter bar over the list
// of expenditures, and the details of one expenditure with the expenditure
// items of the catalogue.
class ExpenditurePage : public Page {
    Q_OBJECT
public:
    // The filter's choices, in the order of ComboBoxExpenditureFilterBy.
    enum FilterBy { Today, ThisWeek, ThisMonth, SpecifiedInterval, AllExpenditures };

    explicit ExpenditurePage(const PageContext &context, QWidget *parent = nullptr);
    ~ExpenditurePage() override;

    // The catalogue in memory whose items the page offers (the expenditure
    // item editor's); the page reads it at the moment of use.
    void setExpenditureItemCatalogue(const ExpenditureItemCatalogue *catalogue);

    // The filter choice remembered in the settings file.
    int filterBy() const;
    void setFilterBy(int index);

    // Filter bar.
    QLabel *LabelExpenditureFilterBy = nullptr;
    QComboBox *ComboBoxExpenditureFilterBy = nullptr;
    QLabel *LabelExpenditureInterval = nullptr;
    QDateEdit *DateTimePickerExpenditureStartDate = nullptr;
    QLabel *LabelExpenditureIntervalTo = nullptr;
    QDateEdit *DateTimePickerExpenditureEndDate = nullptr;
    QPushButton *ButtonExpenditureRefresh = nullptr;

    ListerView *ListViewExpenditures = nullptr;
    QMenu *PopupMenuExpenditures = nullptr;
    QAction *MenuItemExpendituresDelete = nullptr;
    QAction *MenuItemExpendituresExportList = nullptr;

    ListerView *exportableList() const override { return ListViewExpenditures; }

    // Details.
    QLineEdit *EditExpenditureID = nullptr;
    QListWidget *ListBoxExpenditureItemTypes = nullptr;
    QLineEdit *EditExpenditureItemPrice = nullptr;
    QSpinBox *SpinEditExpenditureQuantity = nullptr;
    QCheckBox *CheckBoxExpenditureQuantityIncludeInSearch = nullptr;
    QDateTimeEdit *DateTimePickerExpenditureDate = nullptr;
    QPushButton *ButtonExpenditureToday = nullptr;
    QCheckBox *CheckBoxExpenditureDateIncludeInSearch = nullptr;
    QPlainTextEdit *MemoExpenditureComments = nullptr;
    QToolButton *ButtonExpenditureSearch = nullptr;
    QToolButton *ButtonExpenditureClear = nullptr;
    QToolButton *ButtonExpenditureUpdate = nullptr;
    QToolButton *ButtonExpenditureAdd = nullptr;

    void ComboBoxExpenditureFilterBySelect();
    void ButtonExpenditureRefreshClick();
    void ListViewExpendituresSelectItem();
    void ListBoxExpenditureItemTypesClick();
    void ButtonExpenditureTodayClick();
    void ButtonExpenditureSearchClick();
    void ButtonExpenditureClearClick();
    void ButtonExpenditureUpdateClick();
    void ButtonExpenditureAddClick();
    void PopupMenuExpendituresPopup();
    void MenuItemExpendituresDeleteClick();
    void ClearExpenditureDetails();
    void ExpenditureCurrentUpdateToList(qint32 number, const ExpenditureValues &values);
    // Refills the item list from the catalogue; no item stays selected.
    void ReloadExpenditureItemTypes();

    // The text of the ID box at the last update.
    const QString &previousCurrentExpenditureID() const { return PreviousCurrentExpenditureID; }

protected:
    // An untouched date picker shows the clock again.
    void cameToFront() override;

private:
    struct ChosenItem {
        qint32 ItemID = 0;
        QString Description;
        double VAT = 0;
    };

    QWidget *buildFilterBar();
    QWidget *buildDetails();
    void connectControls();
    void watchExpenditureEdits();
    void showRecords(const QList<ExpenditureRecord> &records);
    // The item an add or update records: the one picked in the item list,
    // or, for the selected row when no other item was picked, the row's own.
    std::optional<ChosenItem> chosenItem(bool forSelectedRow) const;
    std::optional<ChosenItem> catalogueItem(int index) const;
    std::optional<Money> enteredPrice();
    // The details as entered, for Add and Update; nullopt (after telling the
    // user) when no item is chosen or the price does not read.
    std::optional<ExpenditureValues> enteredValues(bool forSelectedRow);
    int rowOfNumber(qint32 number) const;
    // The date picker follows the clock until the user picks a date (or a
    // row shows its own): untouched, it means the moment of Add.
    void showExpenditureDate(const QDateTime &value, bool picked);
    QDateTime expenditureDate() const;

    ExpendituresStore m_store;
    const ExpenditureItemCatalogue *m_catalogue = nullptr;
    // The details as last loaded, cleared or stored.
    std::unique_ptr<PendingEdits> m_expenditureEdits;
    QString PreviousCurrentExpenditureID;
    // The item of the selected row as recorded, until another item is picked.
    std::optional<ChosenItem> m_rowItem;
    // Whether the date picker holds a date picked by the user or shown from
    // a row, rather than the clock's.
    bool m_datePicked = false;
    bool m_showingDate = false;
};
