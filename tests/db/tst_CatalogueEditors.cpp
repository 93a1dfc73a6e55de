/*
 * Drives the item-type editor (TFormEditItemTypes) and the expenditure editor on their real
 * widgets, against a database created once on the embedded server. ScriptedDialogs answers the add
 * and edit dialogs and ScriptedMessageBoxes answers the message boxes. initTestCase creates
 * EditorsDb with fixed units and VAT rates. Before each test, init empties both item tables and
 * builds fresh seams and a shown editor; cleanup destroys the editor first, then fails the test if
 * a dialog opened that no expect had queued. A scripted dialog is queued with expect before its
 * button is clicked, and storedItems reads back what OK actually wrote.
 */
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"
#include "db/ui/EditItemTypes.h"
#include "db/ui/ExpenditureEditItemTypes.h"
#include "db/ui/ItemDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The texts typed into an item dialog, all kept as strings so that input such as "14,49" or "abc"
// can be typed as it stands; an empty code is typed as empty text.
struct TypedItem {
    QString id;
    QString name;
    QString unit;
    QString price;
    QString vat;
    QString code;
};

// The unit is chosen through findText, so a unit the combo box lacks gives index -1 and leaves no
// unit selected. The VAT is set as edit text, so any string can be typed there, listed or not.
void type(ItemDialog &dialog, const TypedItem &item)
{
    dialog.EditItemID->setText(item.id);
    dialog.EditItemName->setText(item.name);
    dialog.ComboBoxUnit->setCurrentIndex(dialog.ComboBoxUnit->findText(item.unit));
    dialog.EditPrice->setText(item.price);
    dialog.ComboBoxVAT->setEditText(item.vat);
    dialog.EditCode->setText(item.code);
}

// Texts of one column of the lister's model, top row first; in these tests column 1 holds the IDs.
QStringList column(const ListerView *view, int column)
{
    return view->listerModel()->columnTexts(column);
}

// Replaces the selection with whole rows, one select call per row, so the rows need not be
// adjacent; an empty list leaves nothing selected.
void selectRows(ListerView *view, const QList<int> &rows)
{
    view->clearSelection();
    for (int row : rows) {
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace

// The two catalogue editors and the item dialogs on their real widgets and
// the real embedded server, with the user played by the scripted seams.
class TestCatalogueEditors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addEditAndDeleteThroughTheItemDialogs();
    void itemDialogsOfferTheSettingsLists();
    void addDialogStaysOpenUntilTheValuesCanBeStored();
    void editDialogRefusesTheIdOfAnotherRow();
    void editKeepsAUnitTheSettingsDoNotList();
    void upAndDownMoveTheSelectedRows();
    void okSavesInListOrderAndCancelDropsTheEdits();
    void failedSaveKeepsTheEditorOpenWithTheEdits();
    void presetTwiceShowsOneMessagePerListedItem();
    void windowIsNotCramped();

    void expenditureEditorAddsDeletesAndSaves();
    void expenditurePresetTwiceShowsOneMessagePerListedItem();

private:
    void addThroughDialog(const TypedItem &item);
    QStringList storedItems(const QString &table);

    // Shared by the holder and every editor. Some tests change its database name to make calls
    // fail, and init sets the name back.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Created once in initTestCase from the filled-in settings and kept for the whole run.
    std::unique_ptr<DatabaseHolder> m_holder;
    // Rebuilt in init for each test. cleanup drops the editor before checking this seam's
    // unexpected list and before the seams themselves are destroyed.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<TFormEditItemTypes> m_editor;
};

// With the US English locale, "14.49" is a valid price and "14,49" is not. The units and VAT list
// set here are what the dialogs offer, and index 1 ("18") is the default rate.
void TestCatalogueEditors::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // If the instance cannot be ensured, initTestCase fails and QtTest runs none of the test
    // functions.
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"EditorsDb"_s);
    m_settings.setUnits({u"piece"_s, u"kg."_s, u"box"_s});
    m_settings.setVatList({u"27"_s, u"18"_s, u"5"_s});
    m_settings.setVatDefaultIndex(1);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    // The database is created once for the whole run, under the test data folder, with a fixed
    // file name.
    CreateProgramDatabase(*m_holder, u"EditorsDb"_s, m_settings.dataFolder() + u"EditorsDb.mdf"_s, 5);
}

// Restores the database name that failedSaveKeepsTheEditorOpenWithTheEdits changes, and empties
// both tables so each test starts with no stored rows. The seams are made before the editor is
// built.
void TestCatalogueEditors::init()
{
    m_settings.setDatabaseName(u"EditorsDb"_s);
    ExecuteStatement(*m_holder, {u"DELETE FROM Items"_s});
    ExecuteStatement(*m_holder, {u"DELETE FROM ExpenditureItems"_s});
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_editor = std::make_unique<TFormEditItemTypes>(m_settings);
    m_editor->show();
}

// The unexpected list names each dialog that opened with no expect queued for it; it is joined
// with commas into the failure message.
void TestCatalogueEditors::cleanup()
{
    m_editor.reset();
    QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(u',')));
    m_boxes.reset();
    m_dialogs.reset();
}

// Queues an add dialog that types item and presses OK. The selection is cleared so that the add
// dialog opens without a selected row as its template. The lambda returns the dialog's result as
// its modal result.
void TestCatalogueEditors::addThroughDialog(const TypedItem &item)
{
    m_dialogs->expect<TFormAddNewItem>([item](TFormAddNewItem &dialog) {
        type(dialog, item);
        dialog.ButtonOK->click();
        return dialog.result();
    });
    m_editor->ListViewItemTypes->clearSelection();
    m_editor->ButtonAdd->click();
}

// "ItemNo:ItemID" of every row, by ItemNo.
QStringList TestCatalogueEditors::storedItems(const QString &table)
{
    // Reads the table, not the editor, so the result shows only what a save wrote; for example, ID
    // 30 saved first gives "1:30".
    QueryResult result = OpenQuery(*m_holder, {u"SELECT * FROM "_s + table + u" ORDER BY ItemNo"_s});
    QStringList stored;
    for (result.first(); !result.eof(); result.next())
        stored.append(result.field(u"ItemNo"_s).asText() + u':' + result.field(u"ItemID"_s).asText());
    return stored;
}

void TestCatalogueEditors::addEditAndDeleteThroughTheItemDialogs()
{
    ListerView *list = m_editor->ListViewItemTypes;
    // An empty list has nothing selected, so Edit and Delete start disabled.
    QVERIFY(!m_editor->ButtonEdit->isEnabled());
    QVERIFY(!m_editor->ButtonDelete->isEnabled());
    addThroughDialog({u"5"_s, u"Print 10 x 15"_s, u"piece"_s, u"14.49"_s, u"5"_s, u"P5"_s});
    addThroughDialog({u"8"_s, u"Album"_s, u"box"_s, u"450"_s, u"27"_s, QString()});
    // The model's row texts run name, ID, unit, price, VAT, code, which is not TypedItem's field
    // order.
    QCOMPARE(list->listerModel()->row(0),
             (QStringList{u"Print 10 x 15"_s, u"5"_s, u"piece"_s, u"14.49"_s, u"5"_s, u"P5"_s}));
    QCOMPARE(m_editor->items().count(), 2);

    list->selectRow(0);
    QVERIFY(m_editor->ButtonEdit->isEnabled());
    QVERIFY(m_editor->MenuEdit->isEnabled());
    QStringList filledFromRow;
    // The edit dialog must open filled from the selected row. It then gets the ID " 05 ", which
    // after OK shows as "5" and still maps to row 0, so the ID is read as a number.
    m_dialogs->expect<TFormEditItem>([&](TFormEditItem &dialog) {
        filledFromRow = {dialog.EditItemName->text(), dialog.ComboBoxUnit->currentText(),
                         dialog.ComboBoxVAT->currentText()};
        dialog.EditItemName->setText(u"Print 10 x 15 matt"_s);
        dialog.EditItemID->setText(u" 05 "_s);
        dialog.EditPrice->setText(u"15.5"_s);
        dialog.ButtonOK->click();
        return dialog.result();
    });
    m_editor->ButtonEdit->click();
    QCOMPARE(filledFromRow, (QStringList{u"Print 10 x 15"_s, u"piece"_s, u"5"_s}));
    QCOMPARE(list->listerModel()->row(0),
             (QStringList{u"Print 10 x 15 matt"_s, u"5"_s, u"piece"_s, u"15.5"_s, u"5"_s, u"P5"_s}));
    QCOMPARE(m_editor->ItemsIDToIndex(5), 0);

    // The add dialog takes the selected row as its template.
    QStringList template_;
    m_dialogs->expect<TFormAddNewItem>([&](TFormAddNewItem &dialog) {
        template_ = {dialog.EditItemName->text(), dialog.EditCode->text()};
        dialog.ButtonCancel->click();
        return dialog.result();
    });
    // Cancel leaves the count at 2, and AddNewItemDialog().ModlResult is 2 afterwards.
    m_editor->ButtonAdd->click();
    QCOMPARE(template_, (QStringList{u"Print 10 x 15 matt"_s, u"P5"_s}));
    QCOMPARE(m_editor->items().count(), 2);
    QCOMPARE(AddNewItemDialog().ModlResult, 2);

    // With a No answer the row stays. The box offers Yes and No and names the one selected item.
    m_boxes->setNextAnswer(MessageButton::No);
    m_editor->ButtonDelete->click();
    QCOMPARE(m_boxes->lastText(), u"Really delete item: Print 10 x 15 matt?"_s);
    QCOMPARE(m_boxes->requests().last().buttons, MessageButton::Yes | MessageButton::No);
    QCOMPARE(m_editor->items().count(), 2);
    // With two rows selected, Edit is disabled but Delete is not, and the confirmation counts the
    // rows instead of naming one.
    selectRows(list, {0, 1});
    QVERIFY(!m_editor->ButtonEdit->isEnabled());
    QVERIFY(m_editor->ButtonDelete->isEnabled());
    m_boxes->setNextAnswer(MessageButton::Yes);
    m_editor->ButtonDelete->click();
    QCOMPARE(m_boxes->lastText(), u"Really delete selected items (2)?"_s);
    QCOMPARE(m_editor->items().count(), 0);
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(!m_editor->ButtonDelete->isEnabled());
    QVERIFY(storedItems(u"Items"_s).isEmpty()); // nothing stored before OK
}

// Opened with nothing selected, the add dialog shows the units and VAT rates of the settings in
// their order and preselects the rate at index 1. Its unit combo box is not editable and its code
// field is shown.
void TestCatalogueEditors::itemDialogsOfferTheSettingsLists()
{
    QStringList units;
    QStringList rates;
    QString rate;
    bool unitEditable = true;
    bool codeShown = false;
    m_dialogs->expect<TFormAddNewItem>([&](TFormAddNewItem &dialog) {
        for (int i = 0; i < dialog.ComboBoxUnit->count(); ++i)
            units.append(dialog.ComboBoxUnit->itemText(i));
        for (int i = 0; i < dialog.ComboBoxVAT->count(); ++i)
            rates.append(dialog.ComboBoxVAT->itemText(i));
        rate = dialog.ComboBoxVAT->currentText();
        unitEditable = dialog.ComboBoxUnit->isEditable();
        // isVisibleTo asks whether the field would be shown along with the dialog, whether or not
        // the dialog itself is on screen.
        codeShown = dialog.EditCode->isVisibleTo(&dialog);
        dialog.ButtonCancel->click();
        return dialog.result();
    });
    m_editor->ButtonAdd->click();
    QCOMPARE(units, (QStringList{u"piece"_s, u"kg."_s, u"box"_s}));
    QCOMPARE(rates, (QStringList{u"27"_s, u"18"_s, u"5"_s}));
    QCOMPARE(rate, u"18"_s); // the default rate
    QVERIFY(!unitEditable);
    QVERIFY(codeShown);
}

// Each value that could not be stored keeps the dialog open with a message
// until it is put right; nothing already listed changes.
void TestCatalogueEditors::addDialogStaysOpenUntilTheValuesCanBeStored()
{
    // The row with ID 1 that the duplicate check below runs against.
    addThroughDialog({u"1"_s, u"Print"_s, u"piece"_s, u"20"_s, u"0"_s, QString()});
    m_editor->ListViewItemTypes->clearSelection();
    QStringList warnings;
    QList<bool> openAfterOk;
    int nameLength = 0;
    m_dialogs->expect<TFormAddNewItem>([&](TFormAddNewItem &dialog) {
        // Each press adds one entry to openAfterOk, and adds a warning only if the click requested
        // a new message box.
        auto pressOk = [&] {
            const qsizetype before = m_boxes->requests().size();
            dialog.ButtonOK->click();
            if (m_boxes->requests().size() > before)
                warnings.append(m_boxes->lastText());
            openAfterOk.append(dialog.isVisible());
        };
        // Both the price and the VAT are wrong here, yet only the price is reported. The duplicate
        // ID is reported on the second press while VAT "abc" is still typed, so the price is
        // checked before the ID and the ID before the VAT.
        type(dialog, {u"01"_s, u"Copy"_s, u"piece"_s, u"14,49"_s, u"abc"_s, QString()});
        pressOk(); // the price
        dialog.EditPrice->setText(u"14.49"_s);
        pressOk(); // ID 01 is ID 1
        dialog.EditItemID->setText(u"Please enter a number..."_s);
        pressOk();
        dialog.EditItemID->setText(u"2"_s);
        pressOk(); // the rate
        dialog.ComboBoxVAT->setEditText(u"5"_s);
        dialog.EditItemName->clear();
        pressOk();
        // 300 characters are typed but the line edit keeps 255, so the field itself cuts an
        // overlong name and no check refuses it.
        dialog.EditItemName->setText(QString(300, u'n'));
        nameLength = int(dialog.EditItemName->text().size());
        pressOk();
        return dialog.result();
    });
    m_editor->ButtonAdd->click();
    // Only the sixth press, with every value valid, closes the dialog.
    QCOMPARE(openAfterOk, (QList<bool>{true, true, true, true, true, false}));
    QCOMPARE(nameLength, 255);
    QCOMPARE(warnings,
             (QStringList{u"The \"price\" value entered is invalid.\r\nPlease enter a value based on you currency "
                          u"localization settings.\r\nFor example in US: \"14.49\"."_s,
                          u"The \"Item ID\" value entered is invalid.\r\nPlease enter a whole number.\r\nFor example: "
                          u"\"12\"."_s,
                          u"The \"VAT\" value entered is invalid.\r\nPlease enter a percentage based on your "
                          u"localization settings.\r\nFor example: \"12.5\"."_s,
                          u"Please enter the item's name."_s}));
    // The duplicate ID is shown through the dialogs seam's error texts, not through a message box,
    // and it is quoted as typed, "01".
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"Can not add item \"Copy\" as \"01\", an item with the same ID is "
                                                  u"already on the list."_s});
    // The new row holds the ID 2 and VAT 5 of the last press.
    QCOMPARE(m_editor->items().count(), 2);
    QCOMPARE(m_editor->items().row(1).ItemID, u"2"_s);
    QCOMPARE(m_editor->items().row(1).VAT, u"5"_s);
}

// The first OK, with ID 1 (row 0's ID), shows the duplicate error and the dialog stays open. The
// second OK has the ID back at 2 but a comma price, so the dialog stays open on the price warning.
// Cancel then closes it. The lambda returns -1 if either press closed the dialog, and the IDs are
// unchanged afterwards.
void TestCatalogueEditors::editDialogRefusesTheIdOfAnotherRow()
{
    addThroughDialog({u"1"_s, u"Print"_s, u"piece"_s, u"20"_s, u"0"_s, QString()});
    addThroughDialog({u"2"_s, u"Album"_s, u"piece"_s, u"450"_s, u"0"_s, QString()});
    m_editor->ListViewItemTypes->selectRow(1);
    m_dialogs->expect<TFormEditItem>([](TFormEditItem &dialog) {
        dialog.EditItemID->setText(u"1"_s);
        dialog.ButtonOK->click();
        const bool stayedOpen = dialog.isVisible();
        dialog.EditPrice->setText(u"4,5"_s);
        dialog.EditItemID->setText(u"2"_s);
        dialog.ButtonOK->click();
        const bool stayedOpenAgain = dialog.isVisible();
        dialog.ButtonCancel->click();
        return stayedOpen && stayedOpenAgain ? dialog.result() : -1;
    });
    m_editor->ButtonEdit->click();
    QCOMPARE(m_dialogs->errorTexts(), QStringList{u"Can not change the ID of item \"Album\" to \"1\", an item with the "
                                                  u"same ID is already on the list."_s});
    QCOMPARE(m_boxes->lastText(), u"The \"price\" value entered is invalid.\r\nPlease enter a value based on you "
                                  u"currency localisation settings.\r\nFor example in US: \"14.49\"."_s);
    QCOMPARE(EditItemDialog().ModlResult, 2);
    QCOMPARE(column(m_editor->ListViewItemTypes, 1), (QStringList{u"1"_s, u"2"_s}));
}

// The preset's unit "kom." is not one of the settings' units; changing the
// price of such an item keeps it.
void TestCatalogueEditors::editKeepsAUnitTheSettingsDoNotList()
{
    // The preset button fills the list with its items; row 3 is one of them.
    m_editor->ButtonAddTaviskItems->click();
    m_editor->ListViewItemTypes->selectRow(3);
    QString unitShown;
    m_dialogs->expect<TFormEditItem>([&](TFormEditItem &dialog) {
        // Although the unit combo box is not editable, it shows the row's "kom."; after OK the row
        // keeps that unit and takes the new price.
        unitShown = dialog.ComboBoxUnit->currentText();
        dialog.EditPrice->setText(u"210"_s);
        dialog.ButtonOK->click();
        return dialog.result();
    });
    m_editor->ButtonEdit->click();
    QCOMPARE(unitShown, u"kom."_s);
    QCOMPARE(m_editor->items().row(3).Unit, u"kom."_s);
    QCOMPARE(m_editor->items().row(3).Price, u"210"_s);
}

void TestCatalogueEditors::upAndDownMoveTheSelectedRows()
{
    for (int id = 1; id <= 5; ++id)
        addThroughDialog({QString::number(id), u"Item %1"_s.arg(id), u"piece"_s, u"1"_s, u"0"_s, QString()});
    ListerView *list = m_editor->ListViewItemTypes;
    // IDs 1 to 5 are in rows 0 to 4. Rows 1 and 2 (IDs 2 and 3) each move up past ID 1, and the
    // selection follows them to rows 0 and 1.
    selectRows(list, {1, 2});
    m_editor->ToolButtonUp->click();
    QCOMPARE(column(list, 1), (QStringList{u"2"_s, u"3"_s, u"1"_s, u"4"_s, u"5"_s}));
    QCOMPARE(m_editor->selectedRows(), (QList<int>{0, 1}));
    m_editor->ToolButtonUp->click(); // the first row is selected: nothing moves
    QCOMPARE(column(list, 1), (QStringList{u"2"_s, u"3"_s, u"1"_s, u"4"_s, u"5"_s}));

    // Rows 0 and 3 (IDs 2 and 4) each swap with the row below: 2,3 becomes 3,2 and 4,5 becomes
    // 5,4, and the selection moves to rows 1 and 4.
    selectRows(list, {0, 3});
    m_editor->ToolButtonDown->click();
    QCOMPARE(column(list, 1), (QStringList{u"3"_s, u"2"_s, u"1"_s, u"5"_s, u"4"_s}));
    QCOMPARE(m_editor->selectedRows(), (QList<int>{1, 4}));
    m_editor->ToolButtonDown->click(); // the last row is selected: nothing moves
    QCOMPARE(column(list, 1), (QStringList{u"3"_s, u"2"_s, u"1"_s, u"5"_s, u"4"_s}));
    // With nothing selected, Down does nothing either.
    list->clearSelection();
    m_editor->ToolButtonDown->click();
    QCOMPARE(column(list, 1), (QStringList{u"3"_s, u"2"_s, u"1"_s, u"5"_s, u"4"_s}));
    // The editor's items follow the view's order, so a save writes this order.
    QCOMPARE(m_editor->items().row(0).Name, u"Item 3"_s);
}

void TestCatalogueEditors::okSavesInListOrderAndCancelDropsTheEdits()
{
    // After rows 1 and 2 move up, the list is 12, 13, 11. OK numbers ItemNo by list position,
    // giving 1:12, 2:13, 3:11, and hides the editor with Accepted.
    for (int id : {11, 12, 13})
        addThroughDialog({QString::number(id), u"Item %1"_s.arg(id), u"piece"_s, u"1"_s, u"0"_s, QString()});
    selectRows(m_editor->ListViewItemTypes, {1, 2});
    m_editor->ToolButtonUp->click();
    m_editor->ButtonOK->click();
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->result(), int(QDialog::Accepted));
    QCOMPARE(storedItems(u"Items"_s), (QStringList{u"1:12"_s, u"2:13"_s, u"3:11"_s}));

    // Reopened on the stored rows: a delete followed by Cancel brings back all three rows in the
    // stored order, with 12 at row 0.
    m_editor->show();
    selectRows(m_editor->ListViewItemTypes, {0});
    m_boxes->setNextAnswer(MessageButton::Yes);
    m_editor->ButtonDelete->click();
    QCOMPARE(m_editor->items().count(), 2);
    m_editor->ButtonCancel->click();
    QCOMPARE(m_editor->items().count(), 3);
    QCOMPARE(m_editor->ItemsIDToIndex(12), 0);

    // Closing by Escape drops the edits as well.
    m_editor->show();
    // After ID 14 is added and Escape is pressed, 14 is gone from the list and the table still has
    // three rows.
    addThroughDialog({u"14"_s, u"Item 14"_s, u"piece"_s, u"1"_s, u"0"_s, QString()});
    QTest::keyClick(m_editor.get(), Qt::Key_Escape);
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->ItemsIDToIndex(14), -1);
    QCOMPARE(storedItems(u"Items"_s).size(), 3);
}

void TestCatalogueEditors::failedSaveKeepsTheEditorOpenWithTheEdits()
{
    // The first OK stores ID 1. ID 2 is then added in the reopened editor, so the failing save
    // below has one row stored and one not yet stored.
    addThroughDialog({u"1"_s, u"Print"_s, u"piece"_s, u"20"_s, u"0"_s, QString()});
    m_editor->ButtonOK->click();
    m_editor->show();
    addThroughDialog({u"2"_s, u"Album"_s, u"piece"_s, u"450"_s, u"0"_s, QString()});
    m_settings.setDatabaseName(u"LostDb"_s); // the connection is lost
    m_editor->ButtonOK->click();
    // The failed save gives a single error text, with the server's message about the missing
    // database. The editor stays visible and keeps both rows.
    QCOMPARE(m_dialogs->errorTexts().size(), 1);
    QVERIFY2(m_dialogs->errorTexts().first().startsWith(u"Database 'LostDb' does not exist."_s),
             qPrintable(m_dialogs->errorTexts().first()));
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->items().count(), 2);

    m_settings.setDatabaseName(u"EditorsDb"_s); // back again
    m_editor->ButtonOK->click();
    QVERIFY(!m_editor->isVisible());
    // The next OK, against EditorsDb again, stores both rows.
    QCOMPARE(storedItems(u"Items"_s), (QStringList{u"1:1"_s, u"2:2"_s}));
}

void TestCatalogueEditors::presetTwiceShowsOneMessagePerListedItem()
{
    // The first click adds the 72 preset items without any message.
    m_editor->ButtonAddTaviskItems->click();
    QCOMPARE(m_editor->items().count(), 72);
    QVERIFY(m_boxes->requests().isEmpty());
    QCOMPARE(m_editor->items().row(71).Name, u"Majica"_s);
    QCOMPARE(m_editor->items().row(71).Unit, u"kom."_s);

    // The second click adds nothing and asks one box per preset item, each with only a Cancel
    // button; the first box names the first preset item. OK then stores the 72 rows once.
    m_editor->ButtonAddTaviskItems->click();
    QCOMPARE(m_editor->items().count(), 72);
    QCOMPARE(m_boxes->requests().size(), 72);
    QCOMPARE(m_boxes->requests().first().buttons, MessageButtons(MessageButton::Cancel));
    QCOMPARE(m_boxes->texts().first(), u"Can not add item \"Izrada fotografija 10 x 15\" as \"1\", an item with the "
                                       u"same ID is already in the list."_s);
    m_editor->ButtonOK->click();
    QCOMPARE(storedItems(u"Items"_s).size(), 72);
}

void TestCatalogueEditors::windowIsNotCramped()
{
    // At its minimum size, the editor must give every visible button at least its minimum size
    // hint's width and keep it wholly inside the window. The button's object name in the failure
    // message names the one that fails.
    QVERIFY(m_editor->minimumWidth() >= 390);
    QVERIFY(m_editor->minimumHeight() >= 500);
    m_editor->resize(m_editor->minimumSize());
    // Processes the pending events so that the layout has placed the buttons at the new size
    // before they are measured.
    QApplication::processEvents();
    for (QWidget *button : m_editor->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->objectName()));
        QVERIFY2(m_editor->rect().contains(QRect(button->mapTo(m_editor.get(), QPoint()), button->size())),
                 qPrintable(button->objectName()));
    }
}

void TestCatalogueEditors::expenditureEditorAddsDeletesAndSaves()
{
    // A separate TFormExpenditureEditItemTypes on the same settings and seams; m_editor is not
    // used here.
    TFormExpenditureEditItemTypes editor(m_settings);
    editor.show();
    QCOMPARE(editor.windowTitle(), u"Edit Expenditure Item Types"_s);
    bool unitOrCodeShown = false;
    for (const auto &[id, name] : {std::pair{u"1"_s, u"Paper"_s}, std::pair{u"2"_s, u"Ink"_s}, std::pair{u"3"_s, u"Mug"_s}}) {
        m_dialogs->expect<TFormAddNewItem>([&](TFormAddNewItem &dialog) {
            // Neither the code nor the unit is shown in the dialog for an expenditure item.
            unitOrCodeShown = unitOrCodeShown || dialog.EditCode->isVisibleTo(&dialog)
                              || dialog.ComboBoxUnit->isVisibleTo(&dialog);
            type(dialog, {id, name, QString(), u"12.5"_s, u"27"_s, QString()});
            dialog.ButtonOK->click();
            return dialog.result();
        });
        editor.ListViewItemTypes->clearSelection();
        editor.ButtonAdd->click();
    }
    QVERIFY(!unitOrCodeShown);
    // Expenditure rows show only name, ID, price and VAT.
    QCOMPARE(editor.ListViewItemTypes->listerModel()->row(1), (QStringList{u"Ink"_s, u"2"_s, u"12.5"_s, u"27"_s}));

    // An ID that is listed already: the catalogue's own message, the dialog open.
    m_dialogs->expect<TFormAddNewItem>([](TFormAddNewItem &dialog) {
        type(dialog, {u"3"_s, u"Frame"_s, QString(), u"9"_s, u"0"_s, QString()});
        dialog.ButtonOK->click();
        const bool open = dialog.isVisible();
        dialog.ButtonCancel->click();
        return open ? dialog.result() : -1;
    });
    editor.ButtonAdd->click();
    QCOMPARE(m_boxes->lastText(), u"Can not add expenditure item \"Frame\" as \"3\", an item with the same ID is "
                                  u"already in the list."_s);
    QCOMPARE(editor.items().count(), 3);

    // Rows 0 and 2 (IDs 1 and 3) are deleted, leaving ID 2. OK stores it as ItemNo 1, and it is
    // row 0 of the editor.
    selectRows(editor.ListViewItemTypes, {0, 2});
    m_boxes->setNextAnswer(MessageButton::Yes);
    editor.ButtonDelete->click();
    QCOMPARE(m_boxes->lastText(), u"Really delete selected expenditure items (2)?"_s);
    editor.ButtonOK->click();
    QCOMPARE(storedItems(u"ExpenditureItems"_s), QStringList{u"1:2"_s});
    QCOMPARE(editor.ItemsIDToIndex(2), 0);
}

void TestCatalogueEditors::expenditurePresetTwiceShowsOneMessagePerListedItem()
{
    TFormExpenditureEditItemTypes editor(m_settings);
    editor.show();
    // After two clicks the list holds the 22 preset expenditure items once, and the second click
    // asked one box for each of them, the last naming ID 22.
    editor.ButtonAddTaviskItems->click();
    editor.ButtonAddTaviskItems->click();
    QCOMPARE(editor.items().count(), 22);
    QCOMPARE(m_boxes->requests().size(), 22);
    QCOMPARE(m_boxes->texts().last(), u"Can not add expenditure item \"CD\" as \"22\", an item with the same ID is "
                                      u"already in the list."_s);
    QCOMPARE(editor.items().row(0).Name, u"Papír 10 x 15"_s);
}

KALVORA_TEST_MAIN(TestCatalogueEditors)
#include "tst_CatalogueEditors.moc"
