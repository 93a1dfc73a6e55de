/*
 * A dialog that lists category headers and lets the user pick one row. SetCategories fills the
 * list and clears any selection, and ChosenCategory reports the selected row. OK is enabled only
 * while a row is selected: UpdateButtons checks this on every selection change and after each
 * refill. A double-click accepts the dialog only when OK is already enabled.
 */
#include "ContentCategorySelect.h"

#include "shell/ListerView.h"
#include "shell/Named.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TFormContentCategorySelect::TFormContentCategorySelect(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"FormContentCategorySelect"_s);
    setWindowTitle(u"Select a Category"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBoxOptions = named(new QGroupBox(u" Options: "_s, this), u"GroupBoxOptions"_s);
    ListViewCategories = new ListerView(u"ListViewCategories"_s, GroupBoxOptions);
    ListViewCategories->setColumns({{u"Category Name"_s, ListerColumnKind::Text, 400}});
    ListViewCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewCategories->setAccessibleName(u"Category Name"_s);
    ListViewCategories->setMinimumSize(420, 220);
    auto *groupLayout = new QVBoxLayout(GroupBoxOptions);
    groupLayout->addWidget(ListViewCategories);

    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxOptions, 1);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each selection change re-evaluates OK. A double-click goes through the same enabled check,
    // so it follows the same rule as the button.
    connect(ListViewCategories->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormContentCategorySelect::UpdateButtons);
    connect(ListViewCategories, &QAbstractItemView::doubleClicked, this, [this] {
        if (ButtonOK->isEnabled())
            accept();
    });
    // Sets OK's state for the list as it stands when the dialog is built.
    UpdateButtons();
}

void TFormContentCategorySelect::SetCategories(const QStringList &Headers)
{
    QList<QStringList> rows;
    for (const QString &header : Headers)
        rows.append({header});
    ListViewCategories->listerModel()->setRows(rows);
    // Clears the selection so that no row chosen during an earlier filling stays chosen against
    // the new list. Otherwise an old row number could point at a different header.
    ListViewCategories->clearSelection();
    UpdateButtons();
}

int TFormContentCategorySelect::ChosenCategory() const
{
    return ListViewCategories->selectedRow();
}

void TFormContentCategorySelect::UpdateButtons()
{
    // OK only while a row is selected.
    ButtonOK->setEnabled(ListViewCategories->selectedRow() >= 0);
}
