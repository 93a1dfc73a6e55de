/*
 * A dialog that asks for a new category name in an editable combo box. Each time it is shown, its
 * list is replaced by LoadCategorySuggestions, which is given the items already present, and the
 * text is selected for overtyping. OK or Enter records the typed name with
 * RememberCategorySuggestion and accepts. The caller reads CategoryName once the dialog has
 * closed.
 */
#include "ContentCategoryAdd.h"

#include "content/ContentCategories.h"
#include "shell/BusyCursor.h"
#include "shell/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TFormContentCategoryAdd::TFormContentCategoryAdd(ContentCategorySuggestions *Suggestions, QWidget *Parent)
    : QDialog(Parent)
    , fSuggestions(Suggestions)
{
    setObjectName(u"FormContentCategoryAdd"_s);
    setWindowTitle(u"Add Category"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBoxDetails = named(new QGroupBox(u" Details: "_s, this), u"GroupBoxDetails"_s);
    LabelCategoryName = named(new QLabel(u"Category Name:"_s, GroupBoxDetails), u"LabelCategoryName"_s);
    ComboBoxCategoryName = named(new QComboBox(GroupBoxDetails), u"ComboBoxCategoryName"_s);
    ComboBoxCategoryName->setEditable(true);
    // Typing or pressing Enter never adds the text as an item, so the list only ever holds the
    // suggestions.
    ComboBoxCategoryName->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxCategoryName->addItems({u"Drafts"_s, u"Published"_s});
    // This starting text is selected on show, so typing replaces it.
    ComboBoxCategoryName->setEditText(u"New category"_s);
    ComboBoxCategoryName->setMinimumWidth(260);
    LabelCategoryName->setBuddy(ComboBoxCategoryName);

    ButtonOK = named(new QPushButton(u"OK"_s, this), u"ButtonOK"_s);
    ButtonCancel = named(new QPushButton(u"Cancel"_s, this), u"ButtonCancel"_s);
    ButtonOK->setDefault(true);
    ButtonCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(GroupBoxDetails);
    grid->addWidget(LabelCategoryName, 0, 0);
    grid->addWidget(ComboBoxCategoryName, 0, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxDetails);
    layout->addLayout(buttons);
    // The dialog is fixed at its layout's preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormContentCategoryAdd::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormContentCategoryAdd::ButtonCancelClick);
    // Enter in the box acts as OK.
    connect(ComboBoxCategoryName->lineEdit(), &QLineEdit::returnPressed, this, &TFormContentCategoryAdd::ButtonOKClick);
}

QString TFormContentCategoryAdd::CategoryName() const
{
    // The edit text as typed, which may be empty; nothing here checks it.
    return ComboBoxCategoryName->currentText();
}

void TFormContentCategoryAdd::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void TFormContentCategoryAdd::FormShow()
{
    ReloadCategories();
    ComboBoxCategoryName->lineEdit()->selectAll();
    ComboBoxCategoryName->setFocus();
}

void TFormContentCategoryAdd::ReloadCategories()
{
    QStringList current;
    for (int i = 0; i < ComboBoxCategoryName->count(); ++i)
        current.append(ComboBoxCategoryName->itemText(i));
    QStringList names;
    {
        // The busy cursor shows only while the suggestions load and is reset when the block ends.
        BusyCursor busy;
        names = LoadCategorySuggestions(fSuggestions, current);
    }
    // An unchanged list leaves the box alone, keeping its text and selection.
    if (names == current)
        return;
    // clear() also wipes the edit text, so it is saved and put back.
    const QString text = ComboBoxCategoryName->currentText();
    ComboBoxCategoryName->clear();
    ComboBoxCategoryName->addItems(names);
    ComboBoxCategoryName->setEditText(text);
}

void TFormContentCategoryAdd::ButtonOKClick()
{
    // Once accepted and hidden, a second trigger, such as Enter and a click both firing, returns
    // without recording the name again.
    if (result() == Accepted && !isVisible())
        return;
    // The current items are passed alongside the name as typed.
    QStringList known;
    for (int i = 0; i < ComboBoxCategoryName->count(); ++i)
        known.append(ComboBoxCategoryName->itemText(i));
    // The name as typed; the folder's name is decided afterwards.
    RememberCategorySuggestion(fSuggestions, CategoryName(), known);
    accept();
}

void TFormContentCategoryAdd::ButtonCancelClick()
{
    reject();
}
