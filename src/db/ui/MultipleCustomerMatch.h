#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class ListerView;
class QGroupBox;
class QPushButton;

// "Multiple Customers Match": the user picks one of several customers that
// a search of the customer list found.
class TFormMultipleCustomerMatch : public QDialog {
    Q_OBJECT
public:
    // ModlResult after each way of closing the dialog.
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancel = 2;

    explicit TFormMultipleCustomerMatch(QWidget *parent = nullptr);

    QGroupBox *GroupBoxMultipleCustomersMatch = nullptr;
    ListerView *ListViewCustomers = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    // 1 after OK; 2 after Cancel, Esc or closing the window.
    int ModlResult = ResultCancel;

    // Lists the customers, given as rows of the customer list, in their
    // order; none is selected.
    void setCustomers(const QList<QStringList> &customerRows);
    // The ID text of the selected customer, empty when none is selected.
    QString selectedCustomerId() const;

    void ButtonOKClick();
    void ButtonCancelClick();
    void ListViewCustomersDblClick();

public Q_SLOTS:
    void reject() override;

private:
    void updateOkButton();
};
