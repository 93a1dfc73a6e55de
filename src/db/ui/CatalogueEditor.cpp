/*
 * Edits a list of items held by catalogue(), shown in one list view with Add, Edit, Delete, Up,
 * Down and a preset button beside it. showEvent reloads the items from the database and keeps a
 * copy, and showRows rebuilds the view from the catalogue after each change. Every selection
 * change sets which commands are enabled. OK saves and reloads before it accepts; Cancel, Escape
 * and closing the window go through reject, which reloads and falls back to the kept copy when the
 * reload fails.
 */
#include "CatalogueEditor.h"

#include "ItemDialogs.h"

#include "config/ProgramSettings.h"
#include "shell/DialogError.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"
#include "shell/ProgramIcons.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

CatalogueEditor::CatalogueEditor(ProgramSettings &settings, const Texts &texts, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_holder(settings)
    , m_texts(texts)
{
    // Texts supplies the object name, caption, hints and delete questions, so the same dialog can
    // carry different wording.
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    setSizeGripEnabled(true);
    // The widgets must exist before connectHandlers, which connects their pointers.
    buildWidgets(texts);
    connectHandlers();
    // At least 390×500, or larger if the layout needs it; the first size is 720×540 unless the
    // minimum is bigger.
    setMinimumSize(QSize(390, 500).expandedTo(minimumSizeHint()));
    resize(QSize(720, 540).expandedTo(minimumSize()));
}

void CatalogueEditor::buildWidgets(const Texts &texts)
{
    auto *outer = new QVBoxLayout(this);
    GroupBoxItemTypes = named(new QGroupBox(texts.groupCaption, this), u"GroupBoxItemTypes"_s);

    auto *listRow = new QHBoxLayout(GroupBoxItemTypes);
    ListViewItemTypes = new ListerView(u"ListViewItemTypes"_s, GroupBoxItemTypes);
    // Several rows can be chosen for Delete and the arrows; Edit needs exactly one.
    ListViewItemTypes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With a custom policy, the view emits customContextMenuRequested, which connectHandlers turns
    // into PopupMenu.
    ListViewItemTypes->setContextMenuPolicy(Qt::CustomContextMenu);
    ListViewItemTypes->setAccessibleName(u"Items"_s);
    listRow->addWidget(ListViewItemTypes, 1);

    // The commands in a column beside the list: Add, Edit, Delete, the
    // arrows, and the preset at the bottom.
    auto *commands = new QVBoxLayout;
    ButtonAdd = named(new QPushButton(u"Add..."_s, GroupBoxItemTypes), u"ButtonAdd"_s);
    ButtonAdd->setToolTip(u"Add a new item..."_s);
    ButtonEdit = named(new QPushButton(u"Edit..."_s, GroupBoxItemTypes), u"ButtonEdit"_s);
    ButtonEdit->setToolTip(texts.editHint);
    ButtonDelete = named(new QPushButton(u"Delete"_s, GroupBoxItemTypes), u"ButtonDelete"_s);
    ButtonDelete->setToolTip(texts.deleteHint);
    for (QPushButton *button : {ButtonAdd, ButtonEdit, ButtonDelete}) {
        // With auto-default off, focus on a command button does not make it the default, so Enter
        // still presses OK.
        button->setAutoDefault(false);
        commands->addWidget(button);
    }
    commands->addSpacing(12);
    ToolButtonUp = named(new QToolButton(GroupBoxItemTypes), u"ToolButtonUp"_s);
    ToolButtonUp->setText(u"Up"_s);
    ToolButtonUp->setIcon(ProgramIcon(u"10ARROWUP"_s));
    ToolButtonUp->setToolTip(u"Move selected item(s) up in the list."_s);
    ToolButtonDown = named(new QToolButton(GroupBoxItemTypes), u"ToolButtonDown"_s);
    ToolButtonDown->setText(u"Down"_s);
    ToolButtonDown->setIcon(ProgramIcon(u"11ARROWDOWN"_s));
    ToolButtonDown->setToolTip(u"Move selected item(s) down in the list."_s);
    for (QToolButton *arrow : {ToolButtonUp, ToolButtonDown}) {
        arrow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Expanding lets the arrows fill the width of the command column.
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        commands->addWidget(arrow);
    }
    // The stretch pushes the preset button to the bottom of the column.
    commands->addStretch(1);
    ButtonAddTaviskItems =
        named(new QPushButton(u"Add Tavisk Items"_s, GroupBoxItemTypes), u"ButtonAddTaviskItems"_s);
    ButtonAddTaviskItems->setAutoDefault(false);
    commands->addWidget(ButtonAddTaviskItems);
    listRow->addLayout(commands);
    outer->addWidget(GroupBoxItemTypes, 1);

    auto *closing = new QHBoxLayout;
    closing->addStretch(1);
    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonOK->setDefault(true);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonCancel->setAutoDefault(false);
    for (QPushButton *button : {ButtonOK, ButtonCancel}) {
        button->setMinimumWidth(80);
        closing->addWidget(button);
    }
    outer->addLayout(closing);

    // The menu entries run the same handlers as the buttons, and ListViewItemTypesSelectItem
    // enables them together.
    PopupMenu = named(new QMenu(this), u"PopupMenu"_s);
    MenuAdd = PopupMenu->addAction(u"Add..."_s);
    MenuAdd->setObjectName(u"MenuAdd"_s);
    MenuEdit = PopupMenu->addAction(u"Edit..."_s);
    MenuEdit->setObjectName(u"MenuEdit"_s);
    MenuDelete = PopupMenu->addAction(u"Delete..."_s);
    MenuDelete->setObjectName(u"MenuDelete"_s);
}

void CatalogueEditor::connectHandlers()
{
    connect(ButtonAdd, &QPushButton::clicked, this, &CatalogueEditor::ButtonAddClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &CatalogueEditor::ButtonEditClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &CatalogueEditor::ButtonDeleteClick);
    connect(ButtonAddTaviskItems, &QPushButton::clicked, this, &CatalogueEditor::ButtonAddTaviskItemsClick);
    connect(ToolButtonUp, &QToolButton::clicked, this, &CatalogueEditor::ToolButtonUpClick);
    connect(ToolButtonDown, &QToolButton::clicked, this, &CatalogueEditor::ToolButtonDownClick);
    connect(ButtonOK, &QPushButton::clicked, this, &CatalogueEditor::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &CatalogueEditor::ButtonCancelClick);
    connect(MenuAdd, &QAction::triggered, this, &CatalogueEditor::ButtonAddClick);
    connect(MenuEdit, &QAction::triggered, this, &CatalogueEditor::ButtonEditClick);
    connect(MenuDelete, &QAction::triggered, this, &CatalogueEditor::ButtonDeleteClick);
    connect(ListViewItemTypes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CatalogueEditor::ListViewItemTypesSelectItem);
    connect(ListViewItemTypes, &QAbstractItemView::doubleClicked, this, &CatalogueEditor::ListViewItemTypesDblClick);
    connect(ListViewItemTypes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PopupMenu->popup(ListViewItemTypes->viewport()->mapToGlobal(position)); });
    // The Delete key follows the button's enabled state, so it does nothing when no row is
    // selected.
    SetListerDeleteCommand(ListViewItemTypes, [this] {
        if (ButtonDelete->isEnabled())
            ButtonDeleteClick();
    });
}

// Sets the columns before their order and header font, then sets the command states for the empty
// selection.
void CatalogueEditor::setUpList(const QList<ListerColumn> &columns)
{
    ListViewItemTypes->setColumns(columns);
    SetListerColumnOrder(ListViewItemTypes);
    SetListerHeaderFont(ListViewItemTypes, u"Tahoma"_s, 8);
    ListViewItemTypesSelectItem();
}

void CatalogueEditor::showEvent(QShowEvent *event)
{
    try {
        ReloadItems();
    } catch (const DatabaseError &error) {
        MessageBox::error(this, error.message());
    }
    catalogue().keepCopy();
    QDialog::showEvent(event);
}

void CatalogueEditor::ReloadItems()
{
    catalogue().ReloadItems();
    showRows();
}

void CatalogueEditor::showRows()
{
    QList<QStringList> rows;
    const EditableCatalogue &items = catalogue();
    rows.reserve(items.count());
    for (int row = 0; row < items.count(); ++row)
        rows.append(items.rowTexts(row));
    // The view's rows are replaced as a whole, and the command states are then set for whatever
    // selection remains.
    ListViewItemTypes->listerModel()->setRows(std::move(rows));
    ListViewItemTypesSelectItem();
}

void CatalogueEditor::showAddedRows()
{
    showRows();
    ListViewItemTypes->scrollToBottom();
}

QList<int> CatalogueEditor::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : ListViewItemTypes->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted ascending whatever the order of clicking, so removeRows gets the rows in order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CatalogueEditor::singleSelectedRow() const
{
    const QList<int> rows = selectedRows();
    // -1 when no row or several rows are selected.
    return rows.size() == 1 ? rows.first() : -1;
}

void CatalogueEditor::offerSettingsChoices(ItemDialog &dialog) const
{
    dialog.setChoices(m_settings.units(), m_settings.vatList(), m_settings.vatDefaultIndex());
}

void CatalogueEditor::ListViewItemTypesSelectItem()
{
    const qsizetype selected = selectedRows().size();
    ButtonDelete->setEnabled(selected > 0);
    MenuDelete->setEnabled(selected > 0);
    ButtonEdit->setEnabled(selected == 1);
    MenuEdit->setEnabled(selected == 1);
}

void CatalogueEditor::ListViewItemTypesDblClick()
{
    if (singleSelectedRow() >= 0)
        ButtonEditClick();
}

void CatalogueEditor::ButtonDeleteClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // One row asks deleteOneQuestion + name + "?"; three rows ask deleteSeveralQuestion + "3)?",
    // so the text for several rows supplies the opening parenthesis.
    const QString question = rows.size() == 1
                                 ? m_texts.deleteOneQuestion + catalogue().name(rows.first()) + u"?"_s
                                 : m_texts.deleteSeveralQuestion + QString::number(rows.size()) + u")?"_s;
    if (!MessageBox::confirm(this, question))
        return;
    catalogue().removeRows(rows);
    showRows();
}

void CatalogueEditor::ToolButtonUpClick()
{
    ListViewUpItems(ListViewItemTypes);
}

void CatalogueEditor::ToolButtonDownClick()
{
    ListViewDownItems(ListViewItemTypes);
}

void CatalogueEditor::ListViewUpItems(ListerView *view)
{
    moveSelected(view, true);
}

void CatalogueEditor::ListViewDownItems(ListerView *view)
{
    moveSelected(view, false);
}

void CatalogueEditor::moveSelected(ListerView *view, bool up)
{
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    // An empty result leaves the view as it is.
    const std::optional<std::vector<int>> order = up ? catalogue().moveUp(rows) : catalogue().moveDown(rows);
    if (!order)
        return;
    // reorderRows moves the view's rows, so the selection is read again afterwards at the new
    // positions.
    view->listerModel()->reorderRows(*order);
    QList<int> moved;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        moved.append(index.row());
    if (moved.isEmpty())
        return;
    // After Up the topmost moved row is scrolled into view, and after Down the bottommost, so the
    // leading row stays visible.
    const int shown = up ? *std::min_element(moved.cbegin(), moved.cend()) : *std::max_element(moved.cbegin(), moved.cend());
    view->scrollTo(view->model()->index(shown, 0));
}

void CatalogueEditor::ButtonOKClick()
{
    try {
        catalogue().save();
    } catch (const DatabaseError &error) {
        // A failed save returns without accepting, so the dialog stays open with its edits.
        ShowErrorDialog(error.message(), true);
        return;
    }
    try {
        ReloadItems();
    } catch (const DatabaseError &error) {
        // A reload failure after a successful save is reported, but the dialog is still accepted.
        ShowErrorDialog(error.message(), true);
    }
    accept();
}

void CatalogueEditor::ButtonCancelClick()
{
    reject();
}

void CatalogueEditor::reject()
{
    // Overriding reject makes Escape and closing the window pass here too; QDialog::reject runs
    // whether or not the reload succeeds.
    try {
        ReloadItems();
    } catch (const DatabaseError &) {
        // The rows as they were when the editor was shown.
        catalogue().restoreCopy();
        showRows();
    }
    QDialog::reject();
}
