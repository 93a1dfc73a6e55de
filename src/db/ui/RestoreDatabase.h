#pragma once

#include "db/server/ServerBackup.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Restore Database": shows what a backup file holds and asks for the name
// of the database it is restored into.
class TFormRestoreDatabase : public QDialog {
    Q_OBJECT
public:
    TFormRestoreDatabase(const QString &backupFile, const ServerBackup::Header &header, QWidget *parent = nullptr);

    QGroupBox *GroupBoxBackup = nullptr;
    QLabel *LabelBackupFile = nullptr;
    QLabel *LabelBackupFileValue = nullptr;
    QLabel *LabelBackupSource = nullptr;
    QLabel *LabelBackupSourceValue = nullptr;
    QLabel *LabelBackupTaken = nullptr;
    QLabel *LabelBackupTakenValue = nullptr;
    QLabel *LabelDatabaseName = nullptr;
    QLineEdit *EditDatabaseName = nullptr;
    QPushButton *ButtonRestore = nullptr;
    QPushButton *ButtonCancel = nullptr;

    QString databaseName() const;
};
