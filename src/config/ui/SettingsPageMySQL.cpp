/*
 * Builds the database page: an edit for the connection string with help text on its forms, a test
 * button, and an edit for the database name. Each edit's textChanged signal writes its text into
 * the settings on every keystroke. showSettings loads both values with those signals blocked, so
 * loading does not write them back.
 */
#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/ProgramSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace SettingsControls;

SettingsPageMySQL::SettingsPageMySQL(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxMySQL"_s, u" Database: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    EditMySQLConnectionString = lineEdit(u"EditMySQLConnectionString"_s, this);
    layout->addWidget(caption(u"Connection String:"_s, EditMySQLConnectionString, this));
    layout->addWidget(EditMySQLConnectionString);
    layout->addWidget(wrappingText(
        u"\"Data Source=(local)\\SQLEXPRESS\" (or this computer's name instead of \"(local)\") is the server "
        "built into Kalvora: nothing else needs installing, and its database files are kept in the data folder."_s,
        this));
    auto *postgresHelp = wrappingText(
        u"Several workstations on one PostgreSQL server: \"Provider=PostgreSQL;Data Source=host:5432;User ID=name;"
        "Password=password\" (or \"Integrated Security=SSPI\" instead of User ID and Password, to log in as this "
        "computer's user). A value with a semicolon, a quote or blanks at its ends goes in double quotes, each "
        "double quote inside written twice: Password=\"it's; \"\"ok\"\"\"."_s,
        this);
    postgresHelp->setObjectName(u"LabelPostgreSQLConnectionString"_s);
    // Making the help text selectable lets the user copy an example connection string out of it.
    postgresHelp->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(postgresHelp);

    Button2 = button(u"Button2"_s, u"Test Connection"_s, this,
                     u"Test the database connection with the specified connection string."_s);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(Button2);
    testRow->addStretch(1);
    layout->addLayout(testRow);
    layout->addSpacing(12);

    const QString nameHint = u"Database name to use."_s;
    // The same hint goes to both the edit and its caption, so either one shows it.
    EditDatabaseNameToUse = lineEdit(u"EditDatabaseNameToUse"_s, this, nameHint);
    layout->addWidget(caption(u"Database name to use:"_s, EditDatabaseNameToUse, this, nameHint));
    layout->addWidget(EditDatabaseNameToUse);
    layout->addStretch(1);

    connect(EditMySQLConnectionString, &QLineEdit::textChanged, this,
            [this](const QString &text) { this->settings().setConnectionString(text); });
    connect(EditDatabaseNameToUse, &QLineEdit::textChanged, this,
            [this](const QString &text) { this->settings().setDatabaseName(text); });
}

void SettingsPageMySQL::showSettings()
{
    // Both blockers last until the method returns, covering the setText calls so the constructor's
    // handlers do not store the values just read.
    const QSignalBlocker connectionBlocker(EditMySQLConnectionString);
    const QSignalBlocker nameBlocker(EditDatabaseNameToUse);
    EditMySQLConnectionString->setText(settings().connectionString());
    EditDatabaseNameToUse->setText(settings().databaseName());
    // Long texts show their start.
    EditMySQLConnectionString->setCursorPosition(0);
    // Both edits are reset, because each setText leaves its cursor at the end of the text.
    EditDatabaseNameToUse->setCursorPosition(0);
}
