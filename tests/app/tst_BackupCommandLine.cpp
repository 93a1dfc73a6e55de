/*
 * Runs the built kalvora program as a child process with no display and checks its exit codes and
 * standard error for the backup and restore options. initTestCase creates the source database,
 * enlarges it with a 300 KB logo and writes the settings file that the child reads, so it comes
 * before every other test. kalvora() starts the child, either directly or through bash after some
 * shell setup. Within the data table, the restore rows read the file that the backup row writes
 * first.
 */
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseBackup.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

// The program run from the command line, without a window, as a scheduled
// backup runs it: its exit codes and messages, and a full disk.
class TestBackupCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exitCodes_data();
    void exitCodes();
    void fullDiskLeavesNoHalfFile();

private:
    // The default -1 marks a run that did not finish, kept apart from every real exit code.
    struct Run {
        int exitCode = -1;
        QString errorOutput;
    };
    Run kalvora(const QStringList &arguments, const QString &shellPrefix = {});

    QString m_program;
    QString m_folder;
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
};

void TestBackupCommandLine::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + u"/kalvora"_s;
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    QVERIFY(EnsureDefaultInstance());
    m_folder = QDir::homePath() + u"/Backups"_s;
    QVERIFY(QDir().mkpath(m_folder));
    // The trailing slash is needed because file names such as CliSource.mdf are appended to the
    // folder directly.
    m_settings.setDataFolder(QDir::homePath() + u"/Kalvora Data/"_s);
    m_settings.setDatabaseName(u"CliSource"_s);
    DatabaseHolder holder(m_settings);
    CreateProgramDatabase(holder, u"CliSource"_s, m_settings.dataFolder() + u"CliSource.mdf"_s, 5);
    // A logo of 300 KB of noise: the database is larger than the disk below.
    QByteArray noise;
    for (int i = 0; i < 300000; ++i)
        noise.append(char((i * 2654435761u) >> 24));
    ExecuteStatement(holder, {u"INSERT INTO PhotoStudioLogo (Picture, MIMEType) VALUES (:Picture, 'image/png')"_s},
                     {Parameter::bytes(u"Picture"_s, noise)});
    // The settings file of the program under test names the database.
    const QString ini = SettingsFileNameFor(m_program);
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Names the database and data folder set up above, so the child backs up CliSource.
    file.write("[Settings]\nSQLDatabaseToUse=CliSource\nDataFolder=" + m_settings.dataFolder().toUtf8() + "\n");
}

TestBackupCommandLine::Run TestBackupCommandLine::kalvora(const QStringList &arguments, const QString &shellPrefix)
{
    QProcess process;
    // No display: the command line must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM gone, a child that tried to open a window
    // would find no display.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    if (shellPrefix.isEmpty()) {
        process.start(m_program, arguments);
    } else {
        // bash -c runs the prefix, then exec replaces the shell with the program, which bash gets
        // as $0. Each argument follows as $1, $2 and so on, quoted so that spaces survive.
        // Example: two arguments give exec "$0" "$1" "$2". The limits set by the prefix carry over
        // to the program.
        QString command = shellPrefix + u" exec \"$0\""_s;
        for (int i = 0; i < arguments.size(); ++i)
            command += u" \"$"_s + QString::number(i + 1) + u'"';
        process.start(u"bash"_s, QStringList{u"-c"_s, command, m_program} + arguments);
    }
    // A child still running after 60 seconds gives the default Run: code -1 and no output. A crash
    // gives -2, since its exit code means nothing.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardError())};
}

void TestBackupCommandLine::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Rows run in order: the backup row writes good.kvbackup, and the rows after it read that
    // file.
    const QString good = QDir::homePath() + u"/Backups/good.kvbackup"_s;
    const QString text = QDir::homePath() + u"/Backups/notes.txt"_s;
    QTest::newRow("backup") << QStringList{u"--backup"_s, good} << 0 << u"was backed up to \""_s + good;
    QTest::newRow("restore") << QStringList{u"--restore"_s, good, u"--database"_s, u"CliRestored"_s} << 0
                             << u"was restored into the database \"CliRestored\""_s;
    // CliSource was created in initTestCase, so this restore is refused with code 4.
    QTest::newRow("restore over an existing name")
        << QStringList{u"--restore"_s, good, u"--database"_s, u"CliSource"_s} << 4
        << u"A database named \"CliSource\" exists already; nothing was restored."_s;
    QTest::newRow("not a backup") << QStringList{u"--restore"_s, text, u"--database"_s, u"CliOther"_s} << 3
                                  << u"is not a Kalvora backup"_s;
    QTest::newRow("no such file") << QStringList{u"--restore"_s, good + u"x"_s, u"--database"_s, u"CliOther"_s}
                                  << 3 << u"there is no such file."_s;
    QTest::newRow("restore without a name") << QStringList{u"--restore"_s, good} << 1
                                            << u"--restore needs --database NAME"_s;
    QTest::newRow("unknown option") << QStringList{u"--backup"_s, good, u"--fast"_s} << 1
                                    << u"unknown option --fast."_s;
    QTest::newRow("backup into a missing folder")
        << QStringList{u"--backup"_s, QDir::homePath() + u"/nowhere/b.kvbackup"_s} << 2 << u"does not exist."_s;
}

void TestBackupCommandLine::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Rewritten before each row; the not-a-backup row needs this plain text file to exist.
    QFile notes(QDir::homePath() + u"/Backups/notes.txt"_s);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a backup\n");
    notes.close();
    const Run run = kalvora(arguments);
    // The message is checked before the code, so a failure prints the child's error output.
    QVERIFY2(run.errorOutput.contains(message), qPrintable(run.errorOutput));
    QCOMPARE(run.exitCode, exitCode);
    // Only the plain restore row opens the restored database: one logo row and the 14 categories
    // that creation adds.
    if (QLatin1StringView(QTest::currentDataTag()) == u"restore") {
        DatabaseHolder holder(m_settings);
        DatabaseFrame frame(holder, u"CliRestored"_s);
        QCOMPARE(frame.open({u"SELECT * FROM PhotoStudioLogo"_s}).rowCount(), 1);
        QCOMPARE(frame.open({u"SELECT * FROM ContentCategories"_s}).rowCount(), 14);
    }
}

// With room for less than the database (a file size limit; the signal that
// would end the program ignored, so that writes fail as on a full disk), the
// backup fails with its message and the file under the chosen name is the
// one that was there before, with no temporary file left beside it.
void TestBackupCommandLine::fullDiskLeavesNoHalfFile()
{
    const QString target = m_folder + u"/full/previous.kvbackup"_s;
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    QFile previous(target);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("the backup of yesterday");
    previous.close();

    // In the child's shell, ulimit -f 100 caps file size at 100 blocks, well under the 300 KB
    // logo. trap '' XFSZ ignores the signal, so an oversized write returns an error instead of
    // ending the program.
    const Run run = kalvora({u"--backup"_s, target}, u"trap '' XFSZ; ulimit -f 100;"_s);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errorOutput.contains(u"The backup could not be written to \""_s + target), qPrintable(run.errorOutput));
    QVERIFY2(run.errorOutput.contains(u"No file was written under that name."_s), qPrintable(run.errorOutput));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("the backup of yesterday"));
    // Hidden files are listed as well, so a leftover temporary file would appear next to the
    // earlier backup.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"previous.kvbackup"_s});

    // The same with room enough works.
    QCOMPARE(kalvora({u"--backup"_s, target}, u"ulimit -f 100000;"_s).exitCode, 0);
    // More than 300,000 bytes: without the cap the whole backup, logo included, was written.
    QVERIFY(QFileInfo(target).size() > 300000);
}

KALVORA_TEST_GUILESS_MAIN(TestBackupCommandLine)
#include "tst_BackupCommandLine.moc"
