#pragma once

#include "db/CatalogueList.h"
#include "db/DatabaseAccess.h"
#include "shell/ListerView.h"

#include <QDialog>

class ItemDialog;
class ProgramSettings;
class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QToolButton;

// What the two catalogue editors (item types, expenditure items) share:
// the list of the catalogue's rows, the Add/Edit/Delete buttons and their
// context menu, Up and Down, the preset button, OK and Cancel.
//
// The editor's catalogue is the program's catalogue in memory. The editor
// is created at start and lives until the end; it reloads the catalogue
// from the table every time it is shown. OK writes the list as one unit of
// work and reloads it; when the write fails the message is shown and the
// editor stays open with the user's edits, the table keeping its previous
// rows. Cancel, and closing the window by its frame or Escape, reload the
// list, so that unsaved edits never reach the rest of the program.
class CatalogueEditor : public QDialog {
    Q_OBJECT
public:
    QGroupBox *GroupBoxItemTypes = nullptr;
    ListerView *ListViewItemTypes = nullptr;
    QPushButton *ButtonAdd = nullptr;
    QPushButton *ButtonDelete = nullptr;
    QPushButton *ButtonEdit = nullptr;
    QPushButton *ButtonAddTaviskItems = nullptr;
    QToolButton *ToolButtonUp = nullptr;
    QToolButton *ToolButtonDown = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *MenuAdd = nullptr;
    QAction *MenuEdit = nullptr;
    QAction *MenuDelete = nullptr;

    // Replaces the list by the table's rows. Throws DatabaseError; the list
    // is then unchanged.
    void ReloadItems();

    // Move the selected rows of `view` by one; the selection moves with
    // them and the first (last) selected row is scrolled into view.
    void ListViewUpItems(ListerView *view);
    void ListViewDownItems(ListerView *view);

    virtual void ButtonAddClick() = 0;
    virtual void ButtonEditClick() = 0;
    virtual void ButtonAddTaviskItemsClick() = 0;
    void ButtonDeleteClick();
    void ToolButtonUpClick();
    void ToolButtonDownClick();
    void ListViewItemTypesSelectItem();
    void ListViewItemTypesDblClick();
    void ButtonOKClick();
    void ButtonCancelClick();

    // Cancel, whichever way the window is closed without OK.
    void reject() override;

    // The selected rows, top down.
    QList<int> selectedRows() const;

protected:
    struct Texts {
        QString objectName;
        QString caption;
        QString groupCaption;
        QString deleteHint;
        QString editHint;
        // "Really delete item: " + name + "?" and the like.
        QString deleteOneQuestion;
        QString deleteSeveralQuestion;
    };

    CatalogueEditor(ProgramSettings &settings, const Texts &texts, QWidget *parent);

    // Called by the derived editor's constructor, once its catalogue exists.
    void setUpList(const QList<ListerColumn> &columns);
    virtual EditableCatalogue &catalogue() = 0;
    virtual const EditableCatalogue &catalogue() const = 0;

    ProgramSettings &settings() const { return m_settings; }
    DatabaseHolder &holder() { return m_holder; }

    // Shows the catalogue's rows in the list.
    void showRows();
    // Shows the rows after one was added and brings the last into view.
    void showAddedRows();
    // The one selected row, or -1.
    int singleSelectedRow() const;
    // The dialog's VAT and unit lists from the settings.
    void offerSettingsChoices(ItemDialog &dialog) const;

    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets(const Texts &texts);
    void connectHandlers();
    void moveSelected(ListerView *view, bool up);

    ProgramSettings &m_settings;
    DatabaseHolder m_holder;
    Texts m_texts;
    // Whether the rows shown are unsaved edits to be dropped on closing.
    bool m_open = false;
};
