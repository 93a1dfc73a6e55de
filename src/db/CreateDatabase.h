#pragma once

#include "db/DatabaseAccess.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Create New Database": creates the program's database with its data file,
// its tables and their default rows, then offers to use it.
class TFormCreateDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TFormCreateDatabase(QWidget *parent = nullptr);

    void DatabaseAddDetail(const QString &DetailName, const QString &Value);
    void DatabaseAddCategory(const QString &Name);

    QGroupBox *GroupBoxOptions = nullptr;
    QLabel *LabelDatabaseName = nullptr;
    QLineEdit *EditDatabaseName = nullptr;
    QLabel *LabelDataBaseFileName = nullptr;
    QLineEdit *EditDatabaseFilename = nullptr;
    QPushButton *ButtonSelectDatabase = nullptr;
    QLabel *LabelDataBaseSize = nullptr;
    QSpinBox *SpinEditDatabaseSize = nullptr;
    QPushButton *ButtonCreateDatabase = nullptr;
    QPushButton *ButtonClose = nullptr;

    // The dialog's own connection holder.
    DatabaseHolder &holder() { return m_holder; }

public Q_SLOTS:
    void ButtonCreateDatabaseClick();
    void ButtonSelectDatabaseClick();
    void ButtonCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    // The save-file dialog; an empty text when the user cancels.
    virtual QString askForFileName(const QString &proposed);

private:
    void FormShow();
    void createDatabase(const QString &name, const QString &fileName, int sizeMB);
    void offerToUse(const QString &name, const QString &fileName);

    DatabaseHolder m_holder;
};

// Created on first use and kept until the program ends.
extern TFormCreateDatabase *FormCreateDatabase;

// Creates the creation dialog if it does not exist yet and shows it modally
// ("Create New Database..." of the Options menu and the start-up error
// dialog's "Create new database now").
void ShowCreateDatabaseDialog(QWidget *owner);
