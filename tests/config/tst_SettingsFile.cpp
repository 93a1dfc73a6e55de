/*
 * Tests the helpers that find, name, read and write the settings file and its related defaults.
 * Each `_data` slot fills a table of rows, and the slot of the same name reads those rows back
 * with `QFETCH`, once per row. The section-reading tests write small INI files into temporary
 * folders and check which values replace the caller's current values. The last two tests use the
 * real settings file under `kalvora::test::isolatedHome()`, so each one removes that file first.
 * They then check saving, reloading, keeping a UTF-16 file's encoding, and reporting a write
 * failure.
 */
#include "config/IniFile.h"
#include "config/MainWindowSettings.h"
#include "config/SettingsFile.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsFolderIsCreatedEveryTime();
    void fileNameFollowsTheProgramFileName_data();
    void fileNameFollowsTheProgramFileName();
    void runningProgramUsesItsOwnFile();
    void defaultConnectionStringNamesTheComputer();
    void defaultDataFolderIsInHome();
    void spinRangesClamp_data();
    void spinRangesClamp();
    void dueTimeInDays_data();
    void dueTimeInDays();
    void languagesAreTheTextFilesOfTheFolder();
    void missingLanguagesFolderGivesNoLanguages();
    void languageFileName();
    void windowStyleAtExit_data();
    void windowStyleAtExit();
    void windowSectionReading_data();
    void windowSectionReading();
    void optionsSectionKeepsCurrentValuesForDamagedKeys();
    void mainWindowWritesEightBitFileAndKeepsUnicodeOne();
    void mainWindowSaveReportsFailure();

private:
    static void writeBytes(const QString &fileName, const QByteArray &bytes);
};

// Writes the exact bytes into the file, replacing any earlier content. A short write fails the
// comparison.
void TestSettingsFile::writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Deleting the whole vendor folder between calls shows that `SettingsFolder()` and
// `GetSettingsFileName()` each recreate the folder on their own. Creating it once is not enough.
// The expected path ends in a slash, so callers append bare file names.
void TestSettingsFile::settingsFolderIsCreatedEveryTime()
{
    const QString expected = kalvora::test::isolatedHome() + QStringLiteral("/.config/Brenmoor/Kalvora/");
    QVERIFY(QDir(kalvora::test::isolatedHome() + QStringLiteral("/.config/Brenmoor")).removeRecursively());
    QCOMPARE(SettingsFolder(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QVERIFY(QDir(kalvora::test::isolatedHome() + QStringLiteral("/.config/Brenmoor")).removeRecursively());
    QVERIFY(GetSettingsFileName().startsWith(expected));
    QVERIFY(QFileInfo(expected).isDir());
}

// The name is the program's full file name with ".ini" appended, not substituted for a suffix, so
// "Kalvora.app" becomes "Kalvora.app.ini". The program's folder plays no part.
void TestSettingsFile::fileNameFollowsTheProgramFileName_data()
{
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("settingsFile");
    QTest::newRow("installed") << QStringLiteral("/usr/bin/kalvora") << QStringLiteral("kalvora.ini");
    QTest::newRow("renamed copy") << QStringLiteral("/home/me/bin/kalvora-copy")
                                  << QStringLiteral("kalvora-copy.ini");
    QTest::newRow("with a dot") << QStringLiteral("/opt/Kalvora.app") << QStringLiteral("Kalvora.app.ini");
}

void TestSettingsFile::fileNameFollowsTheProgramFileName()
{
    QFETCH(QString, programFile);
    QFETCH(QString, settingsFile);
    QCOMPARE(SettingsFileNameFor(programFile), SettingsFolder() + settingsFile);
}

void TestSettingsFile::runningProgramUsesItsOwnFile()
{
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(GetSettingsFileName(), SettingsFolder() + programName + QStringLiteral(".ini"));
    // Programs whose names differ only by a suffix still get separate settings files.
    QVERIFY(SettingsFileNameFor(QStringLiteral("/usr/bin/kalvora")) != SettingsFileNameFor(QStringLiteral("/usr/bin/kalvora2")));
}

void TestSettingsFile::defaultConnectionStringNamesTheComputer()
{
    // The computer name goes inside the quoted Data Source, before the "\SQLEXPRESS" instance
    // part. An empty name leaves just "\SQLEXPRESS" there.
    const QString text = DefaultConnectionString(QStringLiteral("STUDIO1"));
    QCOMPARE(text, QStringLiteral("Provider=SQLNCLI10.1;Integrated Security=SSPI;Persist Security Info=False;"
                                  "User ID=\"\";Initial Catalog=master;Data Source=\"STUDIO1\\SQLEXPRESS\";"
                                  "Initial File Name=\"\";Server SPN=\"\""));
    QVERIFY(!text.contains(QStringLiteral("(local)")));
    QVERIFY(DefaultConnectionString(QString()).contains(QStringLiteral("Data Source=\"\\SQLEXPRESS\";")));
}

void TestSettingsFile::defaultDataFolderIsInHome()
{
    // The home comes from the isolated test environment, and the folder carries a trailing slash.
    QCOMPARE(DefaultDataFolder(), kalvora::test::isolatedHome() + QStringLiteral("/Kalvora Data/"));
}

void TestSettingsFile::spinRangesClamp_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("width too large") << ThumbnailWidthRange.minimum << ThumbnailWidthRange.maximum << 5000 << 2560;
    QTest::newRow("width too small") << ThumbnailWidthRange.minimum << ThumbnailWidthRange.maximum << 10 << 50;
    QTest::newRow("height too large") << ThumbnailHeightRange.minimum << ThumbnailHeightRange.maximum << 2560 << 2048;
    QTest::newRow("copies zero") << PrintingCopiesRange.minimum << PrintingCopiesRange.maximum << 0 << 1;
    QTest::newRow("copies many") << PrintingCopiesRange.minimum << PrintingCopiesRange.maximum << 101 << 100;
    QTest::newRow("copies inside") << PrintingCopiesRange.minimum << PrintingCopiesRange.maximum << 100 << 100;
}

void TestSettingsFile::spinRangesClamp()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE((SpinRange{minimum, maximum}.clamp(value)), expected);
}

// The due time is days plus hours/24. For example, 2 days 5 hours is 53/24 ≈ 2.208, 0 days 30
// hours is 1.25, and negative hours subtract: 1 − 12/24 = 0.5.
void TestSettingsFile::dueTimeInDays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("hours");
    QTest::addColumn<double>("expected");
    QTest::newRow("design") << 7 << 0 << 7.0;
    QTest::newRow("2 days 5 hours is 53 hours") << 2 << 5 << 53.0 / 24.0;
    QTest::newRow("hours over a day") << 0 << 30 << 1.25;
    QTest::newRow("negative hours") << 1 << -12 << 0.5;
}

void TestSettingsFile::dueTimeInDays()
{
    QFETCH(int, days);
    QFETCH(int, hours);
    QFETCH(double, expected);
    // `QCOMPARE` on doubles is a fuzzy comparison, so 53.0/24.0 need not match bit for bit.
    QCOMPARE(DueTimeInDays(days, hours), expected);
}

void TestSettingsFile::languagesAreTheTextFilesOfTheFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // Only regular files whose suffix is exactly lower-case ".txt" count. "notes.TXT",
    // "English.bak", "README" and the folder "Folder.txt" are left out, while the hidden file is
    // listed.
    for (const char *name : {"Hungarian.txt", "English.txt", ".Hidden.txt", "English.bak", "notes.TXT", "README"})
        writeBytes(folder + QString::fromLatin1(name), "x");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("Folder.txt")));
    // Names come back without the suffix and sorted, so ".Hidden" precedes "English" because '.'
    // sorts before letters.
    QCOMPARE(ListPrintingLanguages(folder),
             (QStringList{QStringLiteral(".Hidden"), QStringLiteral("English"), QStringLiteral("Hungarian")}));
}

void TestSettingsFile::missingLanguagesFolderGivesNoLanguages()
{
    QTemporaryDir dir;
    // A missing folder and an existing folder with no text files both give an empty list, not an
    // error.
    QVERIFY(ListPrintingLanguages(dir.path() + QStringLiteral("/Languages/")).isEmpty());
    QVERIFY(ListPrintingLanguages(dir.path()).isEmpty());
}

void TestSettingsFile::languageFileName()
{
    // A slash is added only when the folder lacks one. An empty language name still yields the
    // file ".txt".
    QCOMPARE(PrintingLanguageFileName(QStringLiteral("/opt/k/Languages/"), QStringLiteral("English")),
             QStringLiteral("/opt/k/Languages/English.txt"));
    QCOMPARE(PrintingLanguageFileName(QStringLiteral("/opt/k/Languages"), QStringLiteral("English")),
             QStringLiteral("/opt/k/Languages/English.txt"));
    QCOMPARE(PrintingLanguageFileName(QStringLiteral("/opt/k/Languages/"), QString()),
             QStringLiteral("/opt/k/Languages/.txt"));
    QVERIFY(PrintingLanguagesFolder().endsWith(QStringLiteral("/Languages/")));
}

// Only a window that is neither minimized nor maximized saves as "wsNormal". A minimized window
// saves as maximized even without the maximized flag, and the active flag has no effect.
void TestSettingsFile::windowStyleAtExit_data()
{
    QTest::addColumn<int>("states");
    QTest::addColumn<QString>("expected");
    QTest::newRow("normal") << int(Qt::WindowNoState) << QStringLiteral("wsNormal");
    QTest::newRow("maximized") << int(Qt::WindowMaximized) << QStringLiteral("wsMaximized");
    QTest::newRow("minimized") << int(Qt::WindowMinimized) << QStringLiteral("wsMaximized");
    QTest::newRow("minimized from maximized") << int(Qt::WindowMinimized | Qt::WindowMaximized)
                                              << QStringLiteral("wsMaximized");
    QTest::newRow("active normal") << int(Qt::WindowActive) << QStringLiteral("wsNormal");
}

void TestSettingsFile::windowStyleAtExit()
{
    QFETCH(int, states);
    QFETCH(QString, expected);
    QCOMPARE(WindowStyleAtExit(Qt::WindowStates(states)), expected);
}

// The current placement is 1,2,1100,900. A panel height of 448 is what the read gives whenever
// that key is absent or damaged.
void TestSettingsFile::windowSectionReading_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("panelHeight");
    // With no section, the window opens maximized, so a missing Style means maximized.
    QTest::newRow("no section: design") << QByteArray() << true << QRect(1, 2, 1100, 900) << 448;
    QTest::newRow("wsNormal") << QByteArray("Left=30\nTop=40\nWidth=1200\nHeight=800\nStyle=wsNormal\n"
                                            "PanelCustomersOrdersContainerHeight=300\n")
                              << false << QRect(30, 40, 1200, 800) << 300;
    // A Style that is present but not an exact "wsMaximized", even one differing only in case,
    // opens normal. This is the opposite of a missing Style.
    QTest::newRow("any other style") << QByteArray("Style=maximized\n") << false << QRect(1, 2, 1100, 900) << 448;
    QTest::newRow("style in other case") << QByteArray("Style=WSMAXIMIZED\n") << false << QRect(1, 2, 1100, 900)
                                         << 448;
    QTest::newRow("missing style") << QByteArray("Left=30\nTop=40\n") << true << QRect(30, 40, 1100, 900) << 448;
    // Values that do not parse as plain integers ("x", "1e3", empty) keep the current geometry and
    // the default panel height.
    QTest::newRow("damaged numbers") << QByteArray("Left=x\nWidth=1e3\nStyle=wsMaximized\n"
                                                   "PanelCustomersOrdersContainerHeight=\n")
                                     << true << QRect(1, 2, 1100, 900) << 448;
}

void TestSettingsFile::windowSectionReading()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, maximized);
    QFETCH(QRect, geometry);
    QFETCH(int, panelHeight);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("window.ini"));
    // An empty row writes no file, so `IniFile` reads a file that does not exist.
    if (!section.isEmpty())
        writeBytes(fileName, "[Window]\n" + section);

    MainWindowPlacement current;
    current.Left = 1;
    current.Top = 2;
    current.Width = 1100;
    current.Height = 900;
    const MainWindowPlacement read = ReadWindowSection(IniFile(fileName), current);
    QCOMPARE(read.opensMaximized(), maximized);
    QCOMPARE(QRect(read.Left, read.Top, read.Width, read.Height), geometry);
    QCOMPARE(read.PanelCustomersOrdersContainerHeight, panelHeight);
}

void TestSettingsFile::optionsSectionKeepsCurrentValuesForDamagedKeys()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("options.ini"));
    // The keys cover a valid number, a non-numeric value, a missing key and an empty value.
    writeBytes(fileName, "[Options]\nDisplayOnlyMatching=0\nOrdersFilterBy=4\nOrdersFilterListStatus=x\n"
                         "InvoicesFilterBy=\n");
    const MainWindowOptions read = ReadOptionsSection(IniFile(fileName), MainWindowOptions{});
    // A parsed 0 gives false. The garbage, missing and empty keys keep the `MainWindowOptions{}`
    // defaults 2, 0 and 3.
    QCOMPARE(read.DisplayOnlyMatching, false);
    QCOMPARE(read.OrdersFilterBy, 4);
    QCOMPARE(read.OrdersFilterListStatus, 2);
    QCOMPARE(read.ExpendituresFilterBy, 0);
    QCOMPARE(read.InvoicesFilterBy, 3);
}

void TestSettingsFile::mainWindowWritesEightBitFileAndKeepsUnicodeOne()
{
    const QString fileName = GetSettingsFileName();
    // The result is not verified, because on a first run the file may not exist yet.
    QFile::remove(fileName);

    MainWindowSettings settings;
    // The fields are Left, Top, Width, Height, Style and the panel height, in that order.
    settings.placement = {10, 20, 1300, 900, WindowStyleNormal, 333};
    settings.options.OrdersFilterBy = 5;
    QVERIFY(SaveMainWindowSettings(settings));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // A file created by this save is 8-bit text with no byte-order mark, and the Window section
    // comes first.
    QVERIFY(bytes.startsWith("[Window]\nLeft=10\n"));

    MainWindowSettings design;
    const MainWindowSettings read = LoadMainWindowSettings(design);
    QCOMPARE(read.placement.Style, WindowStyleNormal);
    QCOMPARE(read.placement.Width, 1300);
    QCOMPARE(read.placement.PanelCustomersOrdersContainerHeight, 333);
    QCOMPARE(read.options.OrdersFilterBy, 5);

    // A file the settings dialog created in UTF-16 stays UTF-16.
    QVERIFY(QFile::remove(fileName));
    // Saving into an existing UTF-16LE file must keep that encoding and leave the Printing section
    // written through `IniFile` untouched.
    QVERIFY(IniFile::createEmptyUnicodeFile(fileName));
    {
        IniFile ini(fileName);
        ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 7);
        QVERIFY(ini.save());
    }
    QVERIFY(SaveMainWindowSettings(settings));
    const IniFile reread(fileName);
    QCOMPARE(reread.encoding(), IniEncoding::Utf16LE);
    QCOMPARE(reread.readInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 0), 7);
    QCOMPARE(reread.readString(QStringLiteral("Window"), QStringLiteral("Style"), QString()), WindowStyleNormal);
    QVERIFY(QFile::remove(fileName));
}

void TestSettingsFile::mainWindowSaveReportsFailure()
{
    const QString fileName = GetSettingsFileName();
    QFile::remove(fileName);
    // A folder at the file's path makes the save fail, and the save must then fill the error text.
    QVERIFY(QDir().mkpath(fileName)); // a folder takes the file's name
    QString error;
    QVERIFY(!SaveMainWindowSettings(MainWindowSettings{}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(fileName).removeRecursively());
}

KALVORA_TEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_SettingsFile.moc"
