/*
 * Tests the store for the studio's details and logo against a database that initTestCase creates
 * once per run, with init emptying both tables before each test. Details go through saveDetails
 * and loadDetails, and the logo through saveLogo and loadLogo. rowCount counts rows with a direct
 * query on the same holder, showing that a save replaces the one row rather than adding another.
 * LogoMimeTypeOf is checked on its own against file names.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/DatabaseSettings.h"
#include "db/StudioDetailsStore.h"
#include "db/server/ServerInstances.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every field gets a distinct value, including a note with a CR LF pair, so a field swapped or
// dropped by the store shows up in a round trip.
StudioDetails fullDetails()
{
    StudioDetails details;
    details.Name = u"Studio Lumen"_s;
    details.CompanyName = u"Lumen Kft."_s;
    details.ContactName = u"Éva Szabó"_s;
    details.Address = u"Fő utca 1."_s;
    details.City = u"Szeged"_s;
    details.PostalCode = u"6720"_s;
    details.State = u"Csongrád"_s;
    details.Telephone = u"+36 62 123 456"_s;
    details.Mobile = u"+36 30 123 4567"_s;
    details.Fax = u"+36 62 123 457"_s;
    details.Email = u"info@lumen.example"_s;
    details.HomePage = u"https://lumen.example"_s;
    details.AdditionalInformation = u"VAT no. HU12345678"_s;
    details.OrderPrintNote = u"Thank you for your purchase.\r\nSee you again!"_s;
    details.InvoiceNumberPrefix = u"LUM-"_s;
    return details;
}

// Pointers to all fifteen string fields, the same ones fullDetails sets, so the round trip can
// compare each field in a loop.
QList<QString StudioDetails::*> allFields()
{
    return {&StudioDetails::Name,      &StudioDetails::CompanyName,
            &StudioDetails::ContactName, &StudioDetails::Address,
            &StudioDetails::City,      &StudioDetails::PostalCode,
            &StudioDetails::State,     &StudioDetails::Telephone,
            &StudioDetails::Mobile,    &StudioDetails::Fax,
            &StudioDetails::Email,     &StudioDetails::HomePage,
            &StudioDetails::AdditionalInformation, &StudioDetails::OrderPrintNote,
            &StudioDetails::InvoiceNumberPrefix};
}

} // namespace

// The studio's details and logo in their one-row tables, on the real
// embedded server.
class TestStudioDetails : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void detailsRoundTrip();
    void postalCodeIsKeptAsTyped_data();
    void postalCodeIsKeptAsTyped();
    void emptyTableLeavesTheDetailsInMemory();
    void detailsTooLongKeepTheStoredRow();
    void logoRoundTripAndClear();
    void logoMimeTypeFromTheExtension_data();
    void logoMimeTypeFromTheExtension();

private:
    qsizetype rowCount(const QString &table);

    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    // Opened once in initTestCase on m_settings and shared by every test, so tests must leave it
    // usable.
    std::unique_ptr<DatabaseHolder> m_holder;
};

void TestStudioDetails::initTestCase()
{
    // Makes the server instance ready; the database is then created under a fixed name in the test
    // data folder.
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"StudioDb"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, u"StudioDb"_s, m_settings.dataFolder() + u"StudioDb.mdf"_s, 5);
}

void TestStudioDetails::init()
{
    // Both tables start empty for every test; emptyTableLeavesTheDetailsInMemory depends on it.
    ExecuteStatement(*m_holder, {u"DELETE FROM PhotoStudioDetails"_s});
    ExecuteStatement(*m_holder, {u"DELETE FROM PhotoStudioLogo"_s});
}

qsizetype TestStudioDetails::rowCount(const QString &table)
{
    return OpenQuery(*m_holder, {u"SELECT * FROM "_s + table}).rowCount();
}

void TestStudioDetails::detailsRoundTrip()
{
    const StudioDetailsStore store(*m_holder);
    store.saveDetails(fullDetails());
    StudioDetails changed = fullDetails();
    changed.Name = u"Studio Lumen II"_s;
    // The second save must overwrite, leaving a single row that carries the changed name.
    store.saveDetails(changed);
    QCOMPARE(rowCount(u"PhotoStudioDetails"_s), 1);

    const std::optional<StudioDetails> loaded = store.loadDetails();
    QVERIFY(loaded);
    for (QString StudioDetails::*field : allFields())
        QCOMPARE((*loaded).*field, changed.*field);
    QVERIFY(m_holder->isIdle());
}

void TestStudioDetails::postalCodeIsKeptAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // Each row is a value an integer column would alter: the leading zero or the blanks lost,
    // 99999999999 above 2147483647, or letters refused.
    QTest::newRow("British postcode") << u"SW1A 1AA"_s;
    QTest::newRow("leading zero") << u"01067"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks around a number") << u" 1051 "_s;
    QTest::newRow("beyond a whole number") << u"99999999999"_s;
    QTest::newRow("letters and a dash") << u"H-1051"_s;
}

void TestStudioDetails::postalCodeIsKeptAsTyped()
{
    QFETCH(QString, typed);
    StudioDetails details = fullDetails();
    details.PostalCode = typed;
    const StudioDetailsStore store(*m_holder);
    store.saveDetails(details);
    QCOMPARE(store.loadDetails()->PostalCode, typed);
}

// A new database: the design note stays until the first confirmation.
void TestStudioDetails::emptyTableLeavesTheDetailsInMemory()
{
    // An empty table gives nullopt rather than a blank StudioDetails.
    QCOMPARE(StudioDetailsStore(*m_holder).loadDetails(), std::nullopt);
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDatabaseName(m_settings.databaseName());
    DatabaseHolder holder(settings);
    // Loading just the studio part into a fresh settings object must leave its in-memory defaults,
    // the note and no name, when there is no row to load.
    DatabaseSettings(settings, holder).load(DatabaseSettings::Part::StudioDetails);
    QCOMPARE(settings.studioDetails().OrderPrintNote, u"Thank you for your purchase."_s);
    QVERIFY(settings.studioDetails().Name.isEmpty());
}

void TestStudioDetails::detailsTooLongKeepTheStoredRow()
{
    const StudioDetailsStore store(*m_holder);
    store.saveDetails(fullDetails());
    StudioDetails tooLong = fullDetails();
    // 256 characters, one over the column width of 255.
    tooLong.City = QString(256, u'x');
    try {
        store.saveDetails(tooLong);
        QFAIL("a 256-character city was stored");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"String or binary data would be truncated."_s);
    }
    // The failed save must not have removed or changed the earlier row.
    QCOMPARE(rowCount(u"PhotoStudioDetails"_s), 1);
    QCOMPARE(store.loadDetails()->City, u"Szeged"_s);
    // The note has no limit.
    StudioDetails longNote = fullDetails();
    // The note column has no 255 limit, so 5000 characters are stored whole.
    longNote.OrderPrintNote = QString(5000, u'n');
    store.saveDetails(longNote);
    QCOMPARE(store.loadDetails()->OrderPrintNote.size(), 5000);
}

void TestStudioDetails::logoRoundTripAndClear()
{
    // 300 KiB is 307200 bytes, with byte i set to i*7 mod 256; for example byte 37 is 259 mod 256
    // = 3, so zero bytes and every value occur, and a text or truncating path would fail the
    // comparison.
    QByteArray bytes(300 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 256);
    const StudioDetailsStore store(*m_holder);
    store.saveLogo({bytes, u"image/png"_s});
    store.saveLogo({bytes, u"image/png"_s});
    QCOMPARE(rowCount(u"PhotoStudioLogo"_s), 1);
    const StudioLogo loaded = store.loadLogo();
    QCOMPARE(loaded.MIMEType, u"image/png"_s);
    QCOMPARE(loaded.Picture, bytes);

    // An empty logo deletes the row rather than storing an empty picture.
    store.saveLogo({});
    QCOMPARE(rowCount(u"PhotoStudioLogo"_s), 0);
    QVERIFY(store.loadLogo().isEmpty());
}

void TestStudioDetails::logoMimeTypeFromTheExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("jpg") << u"/pictures/logo.jpg"_s << u"image/jpeg"_s;
    // Extension matching ignores case; bmp maps to image/bitmap, tiff and a name with no extension
    // give an empty type, and a dot in a folder name is not taken as the file's extension.
    QTest::newRow("JPEG") << u"/pictures/LOGO.JPEG"_s << u"image/jpeg"_s;
    QTest::newRow("bmp") << u"/pictures/logo.bmp"_s << u"image/bitmap"_s;
    QTest::newRow("Png") << u"/pictures/logo.Png"_s << u"image/png"_s;
    QTest::newRow("gif") << u"/pictures/logo.gif"_s << u"image/gif"_s;
    QTest::newRow("tiff") << u"/pictures/logo.tiff"_s << QString();
    QTest::newRow("no extension") << u"/pictures/logo"_s << QString();
    QTest::newRow("dotted folder") << u"/pictures.png/logo"_s << QString();
}

void TestStudioDetails::logoMimeTypeFromTheExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QCOMPARE(LogoMimeTypeOf(fileName), mimeType);
}

KALVORA_TEST_GUILESS_MAIN(TestStudioDetails)
#include "tst_StudioDetails.moc"
