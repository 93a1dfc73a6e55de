#pragma once

#include "db/DatabaseAccess.h"

#include <QDialog>

class ProgramSettings;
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
    explicit TFormCreateDatabase(const ProgramSettings &settings, QWidget *parent = nullptr);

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

    void ButtonCreateDatabaseClick();
    void ButtonSelectDatabaseClick();
    void ButtonCloseClick();
    // Sets the proposed file name: the data folder + "KalvoraDatabase.mdf".
    void FormShow();

Q_SIGNALS:
    // The user chose to use the new database: it becomes the database in
    // use and the settings are saved.
    void databaseChosen(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void offerToUse(const QString &name, const QString &fileName);

    DatabaseHolder m_holder;
};

// Created on first use and kept until the program ends.
extern TFormCreateDatabase *FormCreateDatabase;
