#pragma once

#include <QDialog>
#include <QStringList>

class ListerView;
class QGroupBox;
class QPushButton;

// "Select a Category": the category that added files go to, when no item
// of the content list is selected. Made at program start and kept; its
// list is filled with the listed categories before every showing.
class TFormContentCategorySelect : public QDialog {
    Q_OBJECT

public:
    explicit TFormContentCategorySelect(QWidget *Parent = nullptr);

    // The headers of the listed categories, in list order.
    void SetCategories(const QStringList &Headers);
    // The row chosen (the position in SetCategories' list), or -1.
    int ChosenCategory() const;

    QGroupBox *GroupBoxOptions = nullptr;
    ListerView *ListViewCategories = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

private:
    void UpdateButtons();
};
