#include "PostgresTestServer.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "config/ui/Settings.h"
#include "config/ui/SettingsPages.h"
#include "db/DatabaseAccess.h"
#include "db/ReferenceListsStore.h"
#include "db/ui/CreateDatabase.h"
#include "shell/DialogStartupError.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(MessageButton)

// OK in the settings while the configured database does not exist yet (a
// fresh PostgreSQL server, or the embedded server before its first
// database): the program says so once and offers to create it.
class SettingsNewDatabaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Each start reads the default settings.
    void init() { QFile::remove(GetSettingsFileName()); }
    void okOffersToCreateTheMissingDatabase_data();
    void okOffersToCreateTheMissingDatabase();

private:
    PostgresTestServer m_postgres;
};

void SettingsNewDatabaseTest::initTestCase()
{
    QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorText()));
}

void SettingsNewDatabaseTest::okOffersToCreateTheMissingDatabase_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<MessageButton>("answer");
    // Every start is on the embedded server without a database: its
    // "create it" row, which makes one, comes last.
    QTest::newRow("PostgreSQL, not now") << true << MessageButton::No;
    QTest::newRow("PostgreSQL, create it") << true << MessageButton::Yes;
    QTest::newRow("embedded server, not now") << false << MessageButton::No;
    QTest::newRow("embedded server, create it") << false << MessageButton::Yes;
}

void SettingsNewDatabaseTest::okOffersToCreateTheMissingDatabase()
{
    QFETCH(bool, postgres);
    QFETCH(MessageButton, answer);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    // At start on the embedded server (no database yet): the start-up error.
    dialogs.expect<TFormErrorDialogStartup>([](TFormErrorDialogStartup &dialog) {
        QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        return dialog.result();
    });
    ProgramWindows windows;
    windows.showMainWindow();

    const QString connection = postgres ? m_postgres.connectionString() : windows.settings().connectionString();
    dialogs.expect<TFormSettings>([&](TFormSettings &dialog) {
        QLineEdit *edit = dialog.PageMySQL->EditMySQLConnectionString;
        edit->selectAll();
        QTest::keyClicks(edit, connection);
        QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        return dialog.result();
    });
    boxes.setNextAnswer(answer);
    if (answer == MessageButton::Yes) {
        dialogs.expect<TFormCreateDatabase>([](TFormCreateDatabase &dialog) {
            QTest::mouseClick(dialog.ButtonCreateDatabase, Qt::LeftButton);
            return dialog.result();
        });
        boxes.setNextAnswer(MessageButton::Yes); // use the new database
    }
    windows.mainWindow().Settings1->trigger();

    QCOMPARE(windows.settings().connectionString(), connection);
    // One question, no error: neither the lists nor the studio details
    // report the missing database.
    QVERIFY2(dialogs.errorTexts().isEmpty(), qPrintable(dialogs.errorTexts().join(u'|')));
    QVERIFY(dialogs.unexpected().isEmpty());
    QVERIFY(boxes.requests().size() >= 1);
    const MessageRequest &question = boxes.requests().first();
    QCOMPARE(question.kind, MessageKind::Confirmation);
    QCOMPARE(question.buttons, MessageButton::Yes | MessageButton::No);
    QVERIFY2(question.text.startsWith(u"The database 'KalvoraDatabase' does not exist yet"_s), qPrintable(question.text));
    QVERIFY2(question.text.endsWith(u"Create it now?"_s), qPrintable(question.text));

    ProgramSettings reader;
    reader.setConnectionString(connection);
    reader.setDatabaseName(u"KalvoraDatabase"_s);
    DatabaseHolder holder(reader);
    const ReferenceListsStore lists(holder);
    if (answer == MessageButton::No) {
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(dialogs.shown().size(), 2); // the start-up error, the settings
        QVERIFY_THROWS_EXCEPTION(DatabaseError, lists.load(ReferenceList::Units));
        return;
    }
    // Created, taken into use, and the lists the settings hold stored in it.
    QCOMPARE(dialogs.shown().last(), u"FormCreateDatabase"_s);
    QCOMPARE(boxes.requests().size(), 2);
    QVERIFY(boxes.texts().last().contains(u"Set to use this database?"_s));
    QCOMPARE(lists.load(ReferenceList::Units), (QStringList{u"kg."_s, u"l."_s, u"piece"_s}));
    QCOMPARE(lists.load(ReferenceList::PaymentModes),
             (QStringList{u"Cash"_s, u"Check"_s, u"Direct Bank Transfer"_s, u"PayPal"_s}));
}

KALVORA_TEST_MAIN(SettingsNewDatabaseTest)
#include "tst_SettingsNewDatabase.moc"
