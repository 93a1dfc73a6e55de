#pragma once

#include <QDialog>

class ContentCategorySuggestions;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Add Category": the name of a new content category, typed or chosen
// from the names stored in the database. Made on first use and kept, so
// the box keeps the last name typed between uses.
class TFormContentCategoryAdd : public QDialog {
    Q_OBJECT

public:
    // Suggestions may be absent; the dialog then keeps its own names.
    explicit TFormContentCategoryAdd(ContentCategorySuggestions *Suggestions, QWidget *Parent = nullptr);

    QString CategoryName() const;

    QGroupBox *GroupBoxDetails = nullptr;
    QLabel *LabelCategoryName = nullptr;
    QComboBox *ComboBoxCategoryName = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // The names from the database, when it has any; any error is ignored.
    void ReloadCategories();
    void ButtonOKClick();
    void ButtonCancelClick();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void FormShow();

    ContentCategorySuggestions *fSuggestions;
};
