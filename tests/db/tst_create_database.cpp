/*
 * Drives the database creation dialog with real widget events against the embedded server. init
 * gives each test a new dialog and a not-yet-existing data folder numbered by a counter, through
 * TestDatabaseSettings, whose data folder and saved names the dialog reads and writes. create
 * types a name and presses the create button. ScriptedMessageBoxes answers the confirmation asked
 * after a successful creation, and ModalDialogCloser collects the error texts shown instead. read
 * opens a table of a named database through a fresh holder, apart from the dialog's connection.
 */
#include "ModalDialogCloser.h"
#include "TestDatabaseSettings.h"
#include "TestEnvironment.h"

#include "app/shell/ScriptedMessageBoxes.h"
#include "db/CreateDatabase.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace {

// The creation dialog with the save-file dialog answered by the test.
class ChoosingCreateDatabase : public TFormCreateDatabase {
public:
    QString answer;
    QString offered;

protected:
    QString askForFileName(const QString &proposed) override
    {
        offered = proposed;
        return answer;
    }
};

} // namespace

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
    void nameWithBlankIsRefusedAtTheUseLine();
    void dialogIsCreatedOnceAndKept();
    void chosenFileReplacesTheFileName();

private:
    // Fills the dialog and presses "Create Database".
    void create(const QString &name);
    QueryResult read(const QString &database, const QString &table);

    // Created once in initTestCase and reused; init resets its data folder and saved names before
    // every test.
    std::unique_ptr<TestDatabaseSettings> m_settings;
    std::unique_ptr<TFormCreateDatabase> m_dialog;
    // Numbers each test's data folder and database names, so no test meets another test's files or
    // databases.
    int m_counter = 0;
};

void TestCreateDatabase::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    m_settings = std::make_unique<TestDatabaseSettings>();
}

void TestCreateDatabase::init()
{
    // For example, the third test gets "Data 3/" under the home folder, a path with a blank in it.
    m_settings->m_dataFolder = QDir::homePath() + u"/Data "_s + QString::number(++m_counter) + u"/"_s;
    m_settings->m_savedNames.clear();
    m_dialog = std::make_unique<TFormCreateDatabase>();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestCreateDatabase::cleanup()
{
    // Destroying the dialog here means every test starts from a freshly built one.
    m_dialog.reset();
}

void TestCreateDatabase::create(const QString &name)
{
    m_dialog->findChild<QLineEdit *>(u"EditDatabaseName"_s)->setText(name);
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(u"ButtonCreateDatabase"_s), Qt::LeftButton);
}

QueryResult TestCreateDatabase::read(const QString &database, const QString &table)
{
    DatabaseHolder holder;
    DatabaseFrame frame(holder, database);
    return frame.open({u"SELECT * FROM "_s + table});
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
    // The name comes preset, and the size starts at 5 within a range of 2 to 100.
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
    QVERIFY(m_dialog->width() >= 459);
    QVERIFY(m_dialog->height() >= 163);
    const QList<QWidget *> widgets = m_dialog->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Only labels, buttons and spin boxes are checked; each must reach its minimum size hint
        // and lie wholly inside the dialog.
        if (!qobject_cast<QLabel *>(widget) && !qobject_cast<QPushButton *>(widget) && !qobject_cast<QSpinBox *>(widget))
            continue;
        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(widget->objectName()));
        QVERIFY2(widget->height() >= widget->minimumSizeHint().height(), qPrintable(widget->objectName()));
        QVERIFY2(m_dialog->rect().contains(QRect(widget->mapTo(m_dialog.get(), QPoint(0, 0)), widget->size())),
                 qPrintable(widget->objectName()));
    }
}

void TestCreateDatabase::fileNameIsProposedAtEveryShowing_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("with slash") << u"/srv/Kalvora Data/"_s << u"/srv/Kalvora Data/KalvoraDatabase.mdf"_s;
    // The proposal is the data folder plus the default file name, with a slash added when the
    // folder lacks one.
    QTest::newRow("slash added") << u"/srv/Kalvora Data"_s << u"/srv/Kalvora Data/KalvoraDatabase.mdf"_s;
}

void TestCreateDatabase::fileNameIsProposedAtEveryShowing()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, proposed);
    auto *edit = m_dialog->findChild<QLineEdit *>(u"EditDatabaseFilename"_s);
    auto *name = m_dialog->findChild<QLineEdit *>(u"EditDatabaseName"_s);
    // Hidden and shown again so the proposal is worked out anew from the changed data folder.
    m_dialog->hide();
    m_settings->m_dataFolder = dataFolder;
    m_dialog->show();
    QCOMPARE(edit->text(), proposed);
    edit->setText(u"/tmp/typed.mdf"_s);
    name->setText(u"Typed"_s);
    // A typed file name is replaced at the next showing; a typed database name is not.
    m_dialog->hide();
    m_dialog->show();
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
    const QString file = m_settings->m_dataFolder + u"KalvoraDatabase.mdf"_s;
    // init has just raised m_counter, so this folder is new.
    QVERIFY(!QDir(m_settings->m_dataFolder).exists()); // the folder is made on the way
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(answer);
    ModalDialogCloser errors;
    create(name);

    QCOMPARE(errors.texts, QStringList());
    // Exactly one confirmation, with CR LF between its two sentences and Yes and No as its
    // buttons.
    QCOMPARE(boxes.texts(), QStringList{u"Successfully created new database \""_s + name + u"\".\r\nSet to use this database?"_s});
    QCOMPARE(boxes.requests().first().kind, MessageKind::Confirmation);
    QCOMPARE(boxes.requests().first().buttons, MessageButton::Yes | MessageButton::No);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_dialog->holder().isIdle());
    QFile created(file);
    QVERIFY(created.open(QIODevice::ReadOnly));
    QCOMPARE(created.read(16), QByteArray("SQLite format 3\0", 16)); // a real SQLite file
    // The name is saved only when the answer was Yes.
    QCOMPARE(m_settings->m_savedNames, answer == MessageButton::Yes ? QStringList{name} : QStringList{});
    if (answer == MessageButton::Yes)
        ProbeDatabaseAtStartup(); // the next start finds its database

    QueryResult details = read(name, u"DatabaseDetails"_s);
    QCOMPARE(details.rowCount(), 1);
    QCOMPARE(details.field(u"Name"_s).asText(), u"Version"_s);
    // A single details row recording version 3.
    QCOMPARE(details.field(u"Value"_s).asText(), u"3"_s);
    QueryResult categories = read(name, u"ContentCategories"_s);
    QStringList names;
    for (categories.first(); !categories.eof(); categories.next())
        names.append(categories.field(u"Category"_s).asText());
    QCOMPARE(names, SchemaStatements::defaultCategories());
    // Fourteen default categories in the order SchemaStatements gives them; every other further
    // table must be empty.
    QCOMPARE(names.size(), 14);
    for (const auto &table : SchemaStatements::furtherTables()) {
        if (table.table != u"ContentCategories")
            QCOMPARE(read(name, table.table).rowCount(), 0);
    }
    // 21 columns, the same count as the earlier layout's Customers table.
    QCOMPARE(read(name, u"Customers"_s).fieldNames().size(), 21);
}

void TestCreateDatabase::creatingAgainFailsAtTheFirstBatch()
{
    const QString name = u"Again"_s + QString::number(m_counter);
    {
        ScriptedMessageBoxes boxes;
        // The first creation answers No, so the database is made but not saved as the one to use;
        // the dialog hides after success, hence the show that follows.
        boxes.setDefaultAnswer(MessageButton::No);
        create(name);
    }
    m_dialog->show();
    ModalDialogCloser errors;
    ScriptedMessageBoxes boxes;
    // A different file, so the only clash is the database name.
    m_dialog->findChild<QLineEdit *>(u"EditDatabaseFilename"_s)->setText(m_settings->m_dataFolder + u"Other.mdf"_s);
    create(name);
    QCOMPARE(errors.texts, QStringList{u"Database '"_s + name + u"' already exists. Choose a different database name."_s});
    QCOMPARE(errors.checkBoxShown, QList<bool>{false});
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The clash stops creation before this file is written, and the first database keeps its 14
    // categories.
    QVERIFY(!QFile::exists(m_settings->m_dataFolder + u"Other.mdf"_s));
    QCOMPARE(read(name, u"ContentCategories"_s).rowCount(), 14);
}

void TestCreateDatabase::nameWithBlankIsRefusedAtTheUseLine()
{
    // The blank splits the name in the statement that switches to the new database, so creation
    // succeeds and that step fails with the server's syntax error quoting the second word.
    const QString name = u"My Studio"_s + QString::number(m_counter);
    ModalDialogCloser errors;
    ScriptedMessageBoxes boxes;
    create(name);
    QCOMPARE(errors.texts, QStringList{u"Incorrect syntax near 'Studio"_s + QString::number(m_counter) + u"'."_s});
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(m_dialog->isVisible());
    // The new, empty database remains.
    QVERIFY(QFile::exists(m_settings->m_dataFolder + u"KalvoraDatabase.mdf"_s));
    DatabaseHolder holder;
    // Quoted so the name with its blank is found; the database has no DatabaseDetails table, so
    // the query throws.
    DatabaseFrame frame(holder, u"\""_s + name + u"\""_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, frame.open({u"SELECT * FROM DatabaseDetails"_s}));
}

void TestCreateDatabase::dialogIsCreatedOnceAndKept()
{
    // FormCreateDatabase is a global separate from m_dialog; it must still be null here, so no
    // earlier test may call ShowCreateDatabaseDialog.
    QVERIFY(FormCreateDatabase == nullptr);
    ModalDialogCloser closer;
    ShowCreateDatabaseDialog(nullptr);
    // The second call must reuse this dialog rather than build another.
    TFormCreateDatabase *first = FormCreateDatabase;
    QVERIFY(first != nullptr);
    ShowCreateDatabaseDialog(nullptr);
    QCOMPARE(FormCreateDatabase, first);
}

void TestCreateDatabase::chosenFileReplacesTheFileName()
{
    // A dialog of its own, not m_dialog, so the test can answer askForFileName.
    ChoosingCreateDatabase dialog;
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>(u"EditDatabaseFilename"_s);
    const QString proposed = edit->text();
    dialog.answer.clear(); // cancelled
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"ButtonSelectDatabase"_s), Qt::LeftButton);
    // The cancelled choice was offered the proposed name and leaves it in the edit.
    QCOMPARE(dialog.offered, proposed);
    QCOMPARE(edit->text(), proposed);
    dialog.answer = u"/srv/studio/Other.mdf"_s;
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"ButtonSelectDatabase"_s), Qt::LeftButton);
    QCOMPARE(edit->text(), u"/srv/studio/Other.mdf"_s);
}

KALVORA_TEST_MAIN(TestCreateDatabase)
#include "tst_create_database.moc"
