/*
 * Tests how ProgramSettings reads, checks and writes the settings file, with no widgets involved.
 * Each test gets a fresh SettingsTestFiles, may write raw bytes into the settings file, and then
 * builds settings through makeSettings(), which loads the file and the default list positions.
 * Saves are checked against the raw bytes, through IniFile, or by loading the file again into a
 * new ProgramSettings. Data-driven tests feed damaged or out-of-range values and check the clamped
 * or default results.
 */
#include "SettingsTestFiles.h"
#include "TestEnvironment.h"

#include "config/CurrencyList.h"
#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The program's in-memory settings and the settings file they are read
// from and written to; no widgets involved.
class TestProgramSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaultsOnStudio1WithoutFile();
    void loadClampsAndIgnoresDamagedValues_data();
    void loadClampsAndIgnoresDamagedValues();
    void saveCreatesUnicodeFileAndReadsBack();
    void saveKeepsEightBitFileAndOtherSections();
    void dueIntervalFollowsDaysAndHours();
    void printingLanguagesComeFromTheFolder();
    void missingLanguagesFolderGivesEmptyList();
    void noticeKindsAreSwitchedApart_data();
    void noticeKindsAreSwitchedApart();
    void currencyFreeTextAndTrailingBlankEntries();
    void defaultPositionsStayWithinTheirLists_data();
    void defaultPositionsStayWithinTheirLists();
    void saveThatCannotBeDoneSaysWhy();

private:
    std::unique_ptr<ProgramSettings> makeSettings() const;
    // QVERIFY returns from the function it sits in, so a failed write records the failure and
    // leaves this helper, not the calling test.
    static void writeSettingsFile(const QByteArray &bytes) { QVERIFY(SettingsTestFiles::writeSettingsFile(bytes)); }
    static QByteArray settingsFileBytes() { return SettingsTestFiles::settingsFileBytes(); }

    // Replaced before every test function and destroyed after it, so no file written by one test
    // is seen by the next.
    std::unique_ptr<SettingsTestFiles> m_files;
    // Copied per test so a test can point it elsewhere, as missingLanguagesFolderGivesEmptyList
    // does, without touching the test-files object.
    QString m_languagesFolder;
};

void TestProgramSettings::init()
{
    m_files = std::make_unique<SettingsTestFiles>();
    m_languagesFolder = m_files->languagesFolder();
}

void TestProgramSettings::cleanup()
{
    m_files.reset();
}

std::unique_ptr<ProgramSettings> TestProgramSettings::makeSettings() const
{
    // The computer name STUDIO1 feeds the default connection string, and the languages folder is
    // where printing languages are listed from.
    auto settings = std::make_unique<ProgramSettings>(ProgramSettings::Environment{u"STUDIO1"_s, m_languagesFolder});
    settings->load();
    // Both calls are made here, so each test sees the file values and the default VAT and
    // payment-mode positions already applied.
    settings->loadDefaultIndexes();
    return settings;
}



void TestProgramSettings::defaultsOnStudio1WithoutFile()
{
    auto settings = makeSettings();
    QVERIFY(settings->connectionString().contains(u"Data Source=\"STUDIO1\\SQLEXPRESS\";"_s));
    QCOMPARE(settings->connectionString(), DefaultConnectionString(u"STUDIO1"_s));
    QCOMPARE(settings->databaseName(), u"KalvoraDatabase"_s);
    // The data folder defaults to a folder under the isolated test home.
    QCOMPARE(settings->dataFolder(), kalvora::test::isolatedHome() + u"/Kalvora Data/"_s);
    QCOMPARE(settings->thumbnailWidth(), 160);
    QCOMPARE(settings->thumbnailHeight(), 120);
    QCOMPARE(settings->defaultDueDays(), 7);
    QCOMPARE(settings->defaultDueHours(), 0);
    // Due time is counted in days, so 7 days and 0 hours give 7.0.
    QCOMPARE(settings->defaultDueTime(), 7.0);
    QCOMPARE(settings->printingCopies(), 2);
    QCOMPARE(settings->printingLanguage(), u"English"_s);
    QCOMPARE(settings->currency(), u"USD America (United States of America), Dollars"_s);
    QCOMPARE(settings->currencyCode(), u"USD"_s);
    QVERIFY(settings->useQuillanexDialog());
    QVERIFY(settings->printHeaderOnReport());
    QVERIFY(settings->isNoticeEnabled(SuccessNoticeKind::Add));
    QVERIFY(settings->isNoticeEnabled(SuccessNoticeKind::Update));
    // Index 6 is the last VAT entry, whose text is "0"; the "past the end" row below shows that 7
    // is already out of range.
    QCOMPARE(settings->vatDefaultIndex(), 6);
    QCOMPARE(settings->vatList().value(6), u"0"_s);
    // No payment mode is preselected by default.
    QCOMPARE(settings->paymentModeDefaultIndex(), -1);
    QCOMPARE(settings->printingLanguageFileName(), m_languagesFolder + u"English.txt"_s);
    // Reading never creates the file.
    QVERIFY(!QFile::exists(GetSettingsFileName()));
}

void TestProgramSettings::loadClampsAndIgnoresDamagedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("quillanex");
    // Expected values show the limits: width is clamped to 50..2560, height to 50..2048 and copies
    // to 1..100, so Width=5000 gives 2560 and Copies=0 gives 1.
    QTest::newRow("width 5000, copies 0") << QByteArray("[Thumbnails]\nWidth=5000\n[Printing]\nCopies=0\n")
                                          << 2560 << 120 << 1 << true;
    QTest::newRow("too small") << QByteArray("[Thumbnails]\nWidth=1\nHeight=-5\n[Printing]\nCopies=-3\n") << 50
                               << 50 << 1 << true;
    QTest::newRow("too large") << QByteArray("[Thumbnails]\nHeight=9000\n[Printing]\nCopies=1000\n") << 160
                               << 2048 << 100 << true;
    // Values that do not parse as integers fall back to the defaults 160, 120 and 2, and
    // Quillanex=yes leaves the Quillanex dialog on.
    QTest::newRow("not integers") << QByteArray("[Thumbnails]\nWidth=wide\nHeight=12.5\n[Printing]\nCopies=two\n"
                                                "[Settings]\nQuillanex=yes\n")
                                  << 160 << 120 << 2 << true;
    QTest::newRow("windows dialogs") << QByteArray("[Settings]\nQuillanex=0\n") << 160 << 120 << 2 << false;
    // Five bytes, so the file starts with the UTF-16LE byte order mark and then breaks off in the
    // middle of a character; every value must still come back at its default.
    QTest::newRow("damaged unicode file") << QByteArray("\xFF\xFE\x5B\x00\x54", 5) << 160 << 120 << 2 << true;
}

void TestProgramSettings::loadClampsAndIgnoresDamagedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, copies);
    QFETCH(bool, quillanex);
    writeSettingsFile(file);
    auto settings = makeSettings();
    QCOMPARE(settings->thumbnailWidth(), width);
    QCOMPARE(settings->thumbnailHeight(), height);
    QCOMPARE(settings->printingCopies(), copies);
    QCOMPARE(settings->useQuillanexDialog(), quillanex);
}

void TestProgramSettings::saveCreatesUnicodeFileAndReadsBack()
{
    const QString currency = u"HUF Hungary, Forint"_s;
    {
        auto settings = makeSettings();
        settings->setConnectionString(u"Data Source=\"OTHER\\SQLEXPRESS\""_s);
        settings->setDatabaseName(u"Stúdió"_s);
        settings->setDataFolder(u"/srv/kalvora/"_s);
        settings->setUseQuillanexDialog(false);
        settings->setCurrency(currency);
        settings->setNoticeEnabled(SuccessNoticeKind::Update, false);
        settings->setThumbnailWidth(300);
        settings->setThumbnailHeight(200);
        settings->setDefaultDueInterval(3, 4);
        settings->setPrintHeaderOnReport(false);
        settings->setPrintingLanguage(u"Hungarian"_s);
        settings->setPrintingCopies(5);
        settings->setVatDefaultIndex(2);
        settings->setPaymentModeDefaultIndex(3);
        QVERIFY(settings->save());
    }

    const QByteArray bytes = settingsFileBytes();
    // A file that did not exist yet is written as UTF-16LE with a byte order mark, which is also
    // why its length is even.
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    QCOMPARE(bytes.size() % 2, 0);
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    // The two byte-order-mark bytes are skipped before decoding the rest.
    const QString text = decoder.decode(bytes.mid(2));
    QVERIFY(!decoder.hasError());
    QVERIFY(text.contains(u"SQLDatabaseToUse=Stúdió"_s));
    // In UTF-16 each ASCII character is followed by a zero byte, so the plain 8-bit text
    // "[Settings]" must not appear anywhere in the bytes.
    QVERIFY(!bytes.contains("[Settings]"));

    auto settings = makeSettings();
    QCOMPARE(settings->connectionString(), u"Data Source=\"OTHER\\SQLEXPRESS\""_s);
    QCOMPARE(settings->databaseName(), u"Stúdió"_s);
    QCOMPARE(settings->dataFolder(), u"/srv/kalvora/"_s);
    QVERIFY(!settings->useQuillanexDialog());
    QCOMPARE(settings->currency(), currency);
    QCOMPARE(settings->currencyCode(), u"HUF"_s);
    QVERIFY(settings->isNoticeEnabled(SuccessNoticeKind::Add));
    QVERIFY(!settings->isNoticeEnabled(SuccessNoticeKind::Update));
    QCOMPARE(settings->thumbnailWidth(), 300);
    QCOMPARE(settings->thumbnailHeight(), 200);
    // Three days and four hours give 3 + 4/24 days.
    QCOMPARE(settings->defaultDueTime(), 3.0 + 4.0 / 24.0);
    QVERIFY(!settings->printHeaderOnReport());
    QCOMPARE(settings->printingLanguage(), u"Hungarian"_s);
    QCOMPARE(settings->printingCopies(), 5);
    QCOMPARE(settings->vatDefaultIndex(), 2);
    QCOMPARE(settings->paymentModeDefaultIndex(), 3);
}

void TestProgramSettings::saveKeepsEightBitFileAndOtherSections()
{
    // The main window wrote first: an 8-bit file with its own sections.
    const QByteArray mainWindowPart = "[Window]\nLeft=10\nStyle=wsNormal\n; kept\n[Options]\nOrdersFilterBy=4\n";
    writeSettingsFile(mainWindowPart + "[Printing]\nCopies=3\n");
    auto settings = makeSettings();
    QCOMPARE(settings->printingCopies(), 3);
    settings->setPrintingCopies(4);
    QVERIFY(settings->save());

    // The earlier bytes must come back unchanged, with only the Copies value updated.
    QVERIFY(settingsFileBytes().startsWith(QByteArray(mainWindowPart + "[Printing]\nCopies=4\n")));
    const IniFile ini(GetSettingsFileName());
    // A file that was already 8-bit stays 8-bit, read here as UTF-8, rather than being turned into
    // UTF-16.
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
    QCOMPARE(ini.readInteger(u"Options"_s, u"OrdersFilterBy"_s, 0), 4);
    // The save adds the Settings section with its default database name after the existing
    // sections.
    QCOMPARE(ini.readString(u"Settings"_s, u"SQLDatabaseToUse"_s, QString()), u"KalvoraDatabase"_s);
}

void TestProgramSettings::dueIntervalFollowsDaysAndHours()
{
    auto settings = makeSettings();
    settings->setDefaultDueInterval(2, 5);
    // Two days and five hours make 53 hours, that is 53/24 days, and the due date is the start
    // time moved forward by 53 hours.
    QCOMPARE(settings->defaultDueTime(), 53.0 / 24.0);
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 30));
    QCOMPARE(settings->defaultDueDate(start), start.addSecs(53 * 3600));

    // A load recomputes it as well.
    writeSettingsFile("[Orders]\nDefaultDueDays=1\nDefaultDueHours=-6\n");
    settings->load();
    // Negative hours are not clamped: 1 day minus 6 hours gives 1 - 6/24 = 0.75 days.
    QCOMPARE(settings->defaultDueTime(), 0.75);
}

void TestProgramSettings::printingLanguagesComeFromTheFolder()
{
    // Only .txt files count as languages, hidden ones included, so English.bak and Readme.md are
    // left out and .Hidden.txt is listed as ".Hidden".
    for (const char *name : {"English.bak", "Readme.md", ".Hidden.txt"})
        QVERIFY(m_files->addLanguage(QString::fromLatin1(name)));
    // The stored name is lower case, yet it matches the file Hungarian.txt and is returned with
    // that spelling.
    writeSettingsFile("[Printing]\nPrintingLanguage=hungarian\n");
    auto settings = makeSettings();
    QCOMPARE(settings->printingLanguages(), (QStringList{u".Hidden"_s, u"English"_s, u"Hungarian"_s}));
    QCOMPARE(settings->printingLanguage(), u"Hungarian"_s);
    QCOMPARE(settings->printingLanguageFileName(), m_languagesFolder + u"Hungarian.txt"_s);

    writeSettingsFile("[Printing]\nPrintingLanguage=French\n");
    settings->load();
    // A language with no file in the folder loads as an empty name, so the file name becomes the
    // folder plus ".txt".
    QCOMPARE(settings->printingLanguage(), QString());
    QCOMPARE(settings->printingLanguageFileName(), m_languagesFolder + u".txt"_s);
}

void TestProgramSettings::missingLanguagesFolderGivesEmptyList()
{
    // Points at a folder that does not exist, which must give an empty list rather than a failure.
    m_languagesFolder = m_files->languagesFolder() + u"Missing/"_s;
    auto settings = makeSettings();
    QVERIFY(settings->printingLanguages().isEmpty());
    QCOMPARE(settings->printingLanguageFileName(), m_languagesFolder + u".txt"_s);
}

void TestProgramSettings::noticeKindsAreSwitchedApart_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("add") << true;
    QTest::newRow("update") << false;
}

void TestProgramSettings::noticeKindsAreSwitchedApart()
{
    QFETCH(bool, add);
    const SuccessNoticeKind kind = add ? SuccessNoticeKind::Add : SuccessNoticeKind::Update;
    const SuccessNoticeKind other = add ? SuccessNoticeKind::Update : SuccessNoticeKind::Add;
    {
        auto settings = makeSettings();
        settings->setNoticeEnabled(kind, false);
        QVERIFY(!settings->isNoticeEnabled(kind));
        QVERIFY(settings->isNoticeEnabled(other));
        QVERIFY(settings->save());
    }
    const IniFile ini(GetSettingsFileName());
    // With no file before the save, the new file is written as UTF-16LE.
    QCOMPARE(ini.encoding(), IniEncoding::Utf16LE);
    // The key names are spelled as they are stored in the file, and each kind is saved under its
    // own key.
    QCOMPARE(ini.readBool(u"Settings"_s, u"NoticeSuccesAddDB"_s, true), !add);
    QCOMPARE(ini.readBool(u"Settings"_s, u"NoticeSuccesUpdateDB"_s, true), add);
    auto reread = makeSettings();
    QVERIFY(!reread->isNoticeEnabled(kind));
    QVERIFY(reread->isNoticeEnabled(other));
}

void TestProgramSettings::currencyFreeTextAndTrailingBlankEntries()
{
    writeSettingsFile("[Settings]\nCurrency=ABC Nowhere, Shells\n");
    auto settings = makeSettings();
    QCOMPARE(settings->currency(), u"ABC Nowhere, Shells"_s);
    // A currency that is not in the list is kept as free text, and its code is taken from its
    // first word.
    QCOMPARE(settings->currencyCode(), u"ABC"_s);

    // An entry that ends with a blank comes back as the same entry, though
    // the file does not keep the blank.
    const QString benin = u"XOF Benin, Communauté Financière Africaine Francs "_s;
    // This list entry ends with a blank; the file drops the blank, and loading must match the text
    // back to the same list entry.
    QVERIFY(CurrencyList().contains(benin));
    settings->setCurrency(benin);
    QVERIFY(settings->save());
    QCOMPARE(makeSettings()->currency(), benin);
}

void TestProgramSettings::defaultPositionsStayWithinTheirLists_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("vat");
    QTest::addColumn<int>("paymentMode");
    QTest::newRow("in range") << QByteArray("[VAT]\nDefaultIndex=1\n[PaymentModes]\nDefaultIndex=2\n") << 1 << 2;
    // Positions past the end of their lists load as -1, not as the last entry.
    QTest::newRow("past the end") << QByteArray("[VAT]\nDefaultIndex=7\n[PaymentModes]\nDefaultIndex=40\n") << -1 << -1;
    QTest::newRow("negative") << QByteArray("[VAT]\nDefaultIndex=-4\n") << -1 << -1;
}

void TestProgramSettings::defaultPositionsStayWithinTheirLists()
{
    QFETCH(QByteArray, file);
    QFETCH(int, vat);
    QFETCH(int, paymentMode);
    writeSettingsFile(file);
    auto settings = makeSettings();
    QCOMPARE(settings->vatDefaultIndex(), vat);
    QCOMPARE(settings->paymentModeDefaultIndex(), paymentMode);
    // A shorter list takes a position it no longer has.
    settings->setPaymentModes({u"Cash"_s});
    // After the list shrinks to one entry, only position 0 stays valid and any other position
    // becomes -1.
    QCOMPARE(settings->paymentModeDefaultIndex(), paymentMode == 0 ? 0 : -1);
}

void TestProgramSettings::saveThatCannotBeDoneSaysWhy()
{
    const QString fileName = GetSettingsFileName();
    auto settings = makeSettings();
    // A folder made at the settings file's path stops the file from being opened for writing, so
    // the save has to fail.
    QVERIFY(QDir().mkpath(fileName)); // a folder takes the file's name
    QString error;
    QVERIFY(!settings->save(&error));
    // The message names the file in quotes and follows with the reason after a colon.
    QVERIFY2(error.startsWith(u"Error saving the settings file \""_s + fileName + u"\": "_s), qPrintable(error));
    // The folder is removed so it does not get in the way of the cleanup that follows.
    QVERIFY(QDir(fileName).removeRecursively());
}

KALVORA_TEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_ProgramSettings.moc"
