#pragma once

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/ui/CreateDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The database creation dialog over settings of the test's own: a new
// dialog and data folder for every test case.
class CreateDatabaseDialogFixture {
public:
    // Shows a new dialog; false when it could not be shown.
    bool show()
    {
        using namespace Qt::Literals::StringLiterals;
        settings.setDataFolder(QDir::homePath() + u"/Data "_s + QString::number(++showings) + u"/"_s);
        dialog = std::make_unique<TFormCreateDatabase>(settings);
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get());
    }

    void close() { dialog.reset(); }

    // Fills the dialog and presses "Create Database".
    void create(const QString &name)
    {
        using namespace Qt::Literals::StringLiterals;
        dialog->findChild<QLineEdit *>(u"EditDatabaseName"_s)->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"ButtonCreateDatabase"_s), Qt::LeftButton);
    }

    // The rows of a table of the database, read through the program's client.
    QueryResult read(const QString &database, const QString &table)
    {
        using namespace Qt::Literals::StringLiterals;
        DatabaseHolder holder(settings);
        DatabaseFrame frame(holder, database);
        return frame.open({u"SELECT * FROM "_s + table});
    }

    ProgramSettings settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<TFormCreateDatabase> dialog;
    int showings = 0; // numbers the test cases' names and folders
};
