/*
 * Drives the database creation dialog end to end through CreateDatabaseDialogFixture, which owns
 * the settings, the dialog and a count of showings. init shows the dialog before each test
 * function and cleanup closes it. Message boxes, error dialogs and file dialogs are replaced by
 * scripted objects that record what was asked and give set answers, so texts and buttons are
 * checked without a user. Database names are suffixed with the showing count, which keeps each
 * test row's database distinct on the shared server.
 */
#include "CreateDatabaseDialogFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"
#include "db/ui/CreateDatabase.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

// The database creation dialog, end to end on the embedded server.
class TestCreateDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void controlsCarryTheirNamesAndCaptions();
    void controlsAreNotCramped();
    void fileNameIsProposedAtEveryShowing_data();
    void fileNameIsProposedAtEveryShowing();
    void createsTheWholeDatabase_data();
    void createsTheWholeDatabase();
    void creatingAgainFailsAtTheFirstBatch();
    void nameWithBlankLeavesNoDatabase();
    void chosenFileReplacesTheFileName_data();
    void chosenFileReplacesTheFileName();

private:
    void create(const QString &name) { m_fixture.create(name); }
    QueryResult read(const QString &database, const QString &table) { return m_fixture.read(database, table); }
    QString dataFolder() const { return m_settings.dataFolder(); }

    CreateDatabaseDialogFixture m_fixture;
    // These references bind to members of m_fixture, which works only because m_fixture is
    // declared first and so is built before them.
    ProgramSettings &m_settings = m_fixture.settings;
    std::unique_ptr<TFormCreateDatabase> &m_dialog = m_fixture.dialog;
    // Read-only view of the fixture's showing count, used to make database names unique per row.
    const int &m_counter = m_fixture.showings;
};

void TestCreateDatabase::initTestCase()
{
    // Every test needs the default server instance; if it cannot be had, no test function runs.
    QVERIFY(EnsureDefaultInstance());
}

void TestCreateDatabase::init()
{
    QVERIFY(m_fixture.show());
}

void TestCreateDatabase::cleanup()
{
    m_fixture.close();
}

void TestCreateDatabase::controlsCarryTheirNamesAndCaptions()
{
    QCOMPARE(m_dialog->windowTitle(), u"Create New Database"_s);
    QCOMPARE(m_dialog->findChild<QGroupBox *>(u"GroupBoxOptions"_s)->title(), u" Options: "_s);
    const QList<std::pair<QString, QString>> labels{{u"LabelDatabaseName"_s, u"Database name:"_s},
                                                    {u"LabelDataBaseFileName"_s, u"New database file name:"_s},
                                                    {u"LabelDataBaseSize"_s, u"Initial size in MB:"_s}};
    for (const auto &[name, caption] : labels)
        QCOMPARE(m_dialog->findChild<QLabel *>(name)->text(), caption);
    const QList<std::pair<QString, QString>> buttons{{u"ButtonSelectDatabase"_s, u"..."_s},
                                                     {u"ButtonCreateDatabase"_s, u"Create Database"_s},
                                                     {u"ButtonClose"_s, u"Close"_s}};
    for (const auto &[name, caption] : buttons)
        QCOMPARE(m_dialog->findChild<QPushButton *>(name)->text(), caption);
    // The dialog starts with the name KalvoraDatabase and 5 MB, within a size range of 2 to 100
    // MB.
    QCOMPARE(m_dialog->findChild<QLineEdit *>(u"EditDatabaseName"_s)->text(), u"KalvoraDatabase"_s);
    auto *size = m_dialog->findChild<QSpinBox *>(u"SpinEditDatabaseSize"_s);
    QCOMPARE(size->value(), 5);
    QCOMPARE(size->minimum(), 2);
    QCOMPARE(size->maximum(), 100);
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(u"ButtonClose"_s), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
}

void TestCreateDatabase::controlsAreNotCramped()
{
    // Lower bounds for the dialog's own size.
    QVERIFY(m_dialog->width() >= 459);
    QVERIFY(m_dialog->height() >= 163);
    const QList<QWidget *> widgets = m_dialog->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Only labels, buttons and spin boxes are checked; line edits, the group box and other
        // widgets are skipped.
        if (!qobject_cast<QLabel *>(widget) && !qobject_cast<QPushButton *>(widget) && !qobject_cast<QSpinBox *>(widget))
            continue;
        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(widget->objectName()));
        QVERIFY2(widget->height() >= widget->minimumSizeHint().height(), qPrintable(widget->objectName()));
        // Each checked widget's rectangle, mapped into dialog coordinates, must lie wholly inside
        // the dialog; the widget's name is printed on failure.
        QVERIFY2(m_dialog->rect().contains(QRect(widget->mapTo(m_dialog.get(), QPoint(0, 0)), widget->size())),
                 qPrintable(widget->objectName()));
    }
}

void TestCreateDatabase::fileNameIsProposedAtEveryShowing_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("with slash") << u"/srv/Kalvora Data/"_s << u"/srv/Kalvora Data/KalvoraDatabase.mdf"_s;
    // The proposal joins the data folder and KalvoraDatabase.mdf, adding the separator only when
    // the folder lacks a trailing slash: "/srv/Kalvora Data" gives "/srv/Kalvora
    // Data/KalvoraDatabase.mdf".
    QTest::newRow("slash added") << u"/srv/Kalvora Data"_s << u"/srv/Kalvora Data/KalvoraDatabase.mdf"_s;
}

void TestCreateDatabase::fileNameIsProposedAtEveryShowing()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, proposed);
    auto *edit = m_dialog->findChild<QLineEdit *>(u"EditDatabaseFilename"_s);
    auto *name = m_dialog->findChild<QLineEdit *>(u"EditDatabaseName"_s);
    // Hidden and shown again so that the new data folder is taken up at the next showing.
    m_dialog->hide();
    m_settings.setDataFolder(dataFolder);
    m_dialog->show();
    QCOMPARE(edit->text(), proposed);
    edit->setText(u"/tmp/typed.mdf"_s);
    name->setText(u"Typed"_s);
    m_dialog->hide();
    m_dialog->show();
    // Showing again replaces the typed file name with the proposal, while the typed database name
    // survives.
    QCOMPARE(edit->text(), proposed);
    QCOMPARE(name->text(), u"Typed"_s); // kept between showings
}

void TestCreateDatabase::createsTheWholeDatabase_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::newRow("use it") << MessageButton::Yes;
    QTest::newRow("do not use it") << MessageButton::No;
}

void TestCreateDatabase::createsTheWholeDatabase()
{
    QFETCH(MessageButton, answer);
    const QString name = u"Studio"_s + QString::number(m_counter);
    // The file name is the proposal from the data folder, whatever the database name is.
    const QString file = dataFolder() + u"KalvoraDatabase.mdf"_s;
    QVERIFY(!QDir(dataFolder()).exists()); // the folder is made on the way
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(answer);
    ScriptedDialogs dialogs;
    QSignalSpy chosen(m_dialog.get(), &TFormCreateDatabase::databaseChosen);
    create(name);

    // On success no error or other dialog appears; the only box is the Yes/No confirmation asking
    // whether to use the new database.
    QCOMPARE(dialogs.shown(), QStringList());
    QCOMPARE(boxes.texts(), QStringList{u"Successfully created new database \""_s + name + u"\".\r\nSet to use this database?"_s});
    QCOMPARE(boxes.requests().first().kind, MessageKind::Confirmation);
    QCOMPARE(boxes.requests().first().buttons, MessageButton::Yes | MessageButton::No);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(QFile::exists(file));
    // databaseChosen is emitted only for Yes, carrying the new database's name as its first
    // argument.
    QCOMPARE(chosen.size(), answer == MessageButton::Yes ? 1 : 0);
    if (answer == MessageButton::Yes)
        QCOMPARE(chosen.first().first().toString(), name);
    // The 14 default category rows are in place whichever answer was given.
    QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
}

void TestCreateDatabase::creatingAgainFailsAtTheFirstBatch()
{
    const QString name = u"Again"_s + QString::number(m_counter);
    {
        ScriptedMessageBoxes boxes;
        boxes.setDefaultAnswer(MessageButton::No);
        create(name);
    }
    // A successful creation hides the dialog, so it is shown again for the retry.
    m_dialog->show();
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    // A different file name, so the refusal can come from the database name alone.
    m_dialog->findChild<QLineEdit *>(u"EditDatabaseFilename"_s)->setText(dataFolder() + u"Other.mdf"_s);
    create(name);
    QCOMPARE(dialogs.errorTexts(), QStringList{u"Database '"_s + name + u"' already exists. Choose a different database name."_s});
    // Exactly one error dialog, shown without its check box.
    QCOMPARE(dialogs.errorCheckBoxShown(), QList<bool>{false});
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The attempt stops before the new file is made, and the first database keeps its 14 rows.
    QVERIFY(!QFile::exists(dataFolder() + u"Other.mdf"_s));
    QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
}

void TestCreateDatabase::nameWithBlankLeavesNoDatabase()
{
    const QString name = u"My Studio"_s + QString::number(m_counter);
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    create(name);
    // The blank splits the name, so the server reports the error at its second word: with a count
    // of 3, "My Studio3" fails near 'Studio3'.
    QCOMPARE(dialogs.errorTexts(), QStringList{u"Incorrect syntax near 'Studio"_s + QString::number(m_counter) + u"'."_s});
    QVERIFY(boxes.texts().isEmpty());
    // After an error the dialog stays open and nothing is confirmed.
    QVERIFY(m_dialog->isVisible());
    // No half-made database is left behind.
    QVERIFY(!QFile::exists(dataFolder() + u"KalvoraDatabase.mdf"_s));
}

void TestCreateDatabase::chosenFileReplacesTheFileName_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("fileName");
    // An empty answer stands for a cancelled file dialog; fileName is then empty and the edit must
    // keep the proposal.
    QTest::newRow("cancelled") << QStringList() << QString();
    QTest::newRow("chosen") << QStringList{u"/srv/studio/Other.mdf"_s} << u"/srv/studio/Other.mdf"_s;
    // A chosen path without an extension gets ".mdf" appended.
    QTest::newRow("extension added") << QStringList{u"/srv/studio/Other"_s} << u"/srv/studio/Other.mdf"_s;
}

void TestCreateDatabase::chosenFileReplacesTheFileName()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, fileName);
    auto *edit = m_dialog->findChild<QLineEdit *>(u"EditDatabaseFilename"_s);
    const QString proposed = edit->text();
    ScriptedFileDialogs files;
    files.setNextAnswer(answer);
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(u"ButtonSelectDatabase"_s), Qt::LeftButton);
    QCOMPARE(files.requests().size(), 1);
    QCOMPARE(files.requests().first().kind, FileDialogRequest::SaveFile);
    // The save dialog is given the current proposal as its starting directory.
    QCOMPARE(files.requests().first().directory, proposed);
    QCOMPARE(files.requests().first().filter, u"MySQL Database File (*.mdf)"_s);
    QCOMPARE(edit->text(), fileName.isEmpty() ? proposed : fileName);
}

KALVORA_TEST_MAIN(TestCreateDatabase)
#include "tst_CreateDatabaseDialog.moc"
