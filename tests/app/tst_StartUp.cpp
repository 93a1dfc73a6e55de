#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "app/shell/AboutBox.h"
#include "app/shell/DialogStartupError.h"
#include "app/shell/LinkLabel.h"
#include "app/shell/ScriptedMessageBoxes.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "db/CreateDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

namespace {

// What the modal windows of one start looked like, in the order they came.
struct StartRecord {
    QStringList modalWindows;
    QString startupError;
    bool splashOpenDuringError = true;
};

// Answers each modal window of the start the way a first-time user would:
// follows "Create new database now", presses "Create Database".
void answerModalsAsFirstTimeUser(StartRecord &record, QTimer &poll)
{
    QObject::connect(&poll, &QTimer::timeout, &poll, [&record] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || record.modalWindows.contains(modal->objectName()))
            return;
        record.modalWindows.append(modal->objectName());
        if (auto *startup = qobject_cast<TFormErrorDialogStartup *>(modal)) {
            record.startupError = startup->LabelErrorString->text();
            record.splashOpenDuringError = IsAboutBoxShown();
            QTest::mouseClick(startup->LabelHint3Link, Qt::LeftButton);
        } else if (auto *create = qobject_cast<TFormCreateDatabase *>(modal)) {
            create->ButtonCreateDatabase->click();
        }
    });
    poll.start(20);
}

QStringList tablesOf(const QString &databaseFile)
{
    QStringList tables;
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return tables;
}

} // namespace

class StartUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesTheDatabaseAndNextStartIsClean();
};

void StartUpTest::firstStartCreatesTheDatabaseAndNextStartIsClean()
{
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Yes);
    StartRecord first;
    {
        QTimer poll;
        answerModalsAsFirstTimeUser(first, poll);
        CreateProgramWindows();
        ShowMainWindow();
        QVERIFY(FormMain && FormSettings);
        QCOMPARE(FormMain->currentPage(), TFormMain::PageCustomers);
        DestroyProgramWindows();
    }
    QCOMPARE(first.modalWindows,
             (QStringList{QStringLiteral("FormErrorDialogStartup"), QStringLiteral("FormCreateDatabase")}));
    QVERIFY2(first.startupError.startsWith(QStringLiteral("Database 'KalvoraDatabase' does not exist.")),
             qPrintable(first.startupError));
    QVERIFY(first.startupError.endsWith(QLatin1Char('.')));
    QVERIFY(!first.splashOpenDuringError);
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(boxes.lastText().contains(QStringLiteral("Set to use this database?")));

    const QString databaseFile = DefaultDataFolder() + QStringLiteral("KalvoraDatabase.mdf");
    QVERIFY2(QFile::exists(databaseFile), qPrintable(databaseFile));
    QVERIFY(tablesOf(databaseFile).size() >= 13);
    IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("SQLDatabaseToUse"), QString()),
             QStringLiteral("KalvoraDatabase"));

    // The next start reaches the database: no error dialog, no question.
    StartRecord second;
    {
        QTimer poll;
        answerModalsAsFirstTimeUser(second, poll);
        CreateProgramWindows();
        ShowMainWindow();
        DestroyProgramWindows();
    }
    QVERIFY2(second.modalWindows.isEmpty(), qPrintable(second.modalWindows.join(QLatin1Char(','))));
    QCOMPARE(boxes.requests().size(), 1);
}

KALVORA_TEST_MAIN(StartUpTest)
#include "tst_StartUp.moc"
