/*
 * Tests the settings dialog's database-backed pages against a real server instance: the VAT,
 * payment-mode and unit lists, the studio details and the logo. initTestCase creates the program
 * database once, and init reseeds the same lists, details and red PNG logo before every test, so
 * each test starts from identical rows. The test reads and writes the database itself through
 * m_fixture and m_holder, setting the fixture's database name before each store is built. The
 * dialog under test gets its own ProgramSettings from makeDialog. ScriptedMessageBoxes and
 * ScriptedFileDialogs record what the dialog asks for and give the scripted answers.
 */
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "SettingsTestFiles.h"
#include "TestEnvironment.h"

#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "config/ui/Settings.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ReferenceListsStore.h"
#include "db/StudioDetailsStore.h"
#include "db/server/ServerInstances.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Seeded VAT rates in stored order; dialogShowsWhatTheDatabaseHolds relies on DefaultIndex=1
// picking "18", the second entry.
const QStringList storedVATs{u"27"_s, u"18"_s, u"5"_s};
const QStringList storedPaymentModes{u"Card"_s, u"Cash"_s};
const QStringList storedUnits{u"box"_s, u"piece"_s};

// Details seeded before each test; City is never edited, so
// studioDetailsAreSavedOnOkAndReadAgainOnCancel finding it still "Szeged" shows that OK writes the
// untouched fields back unchanged.
StudioDetails storedDetails()
{
    StudioDetails details;
    details.Name = u"Studio Lumen"_s;
    details.City = u"Szeged"_s;
    details.PostalCode = u"6720"_s;
    details.OrderPrintNote = u"Come again!"_s;
    details.InvoiceNumberPrefix = u"LUM-"_s;
    return details;
}

// Encodes a solid-colour image as PNG bytes in memory. Tests compare stored bytes with a fresh
// call such as pngOf(Qt::red), so equal images must encode to equal bytes.
QByteArray pngOf(QColor colour, QSize size = QSize(60, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer appends into bytes and must be opened for writing before save can use it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The locale of the test, back to English when the test ends.
class LocaleScope {
public:
    // Sets the default for every QLocale constructed afterwards, including those used by a dialog
    // built while the scope lives.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Restores the English locale that initTestCase sets, not whatever default was in effect
    // before construction.
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

} // namespace

// The settings dialog's database-backed controls on their real widgets and
// the real embedded server: the reference lists, the studio details and
// the logo.
class TestSettingsDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; init and cleanup run around each test function.
    void initTestCase();
    void init();
    void cleanup();

    void dialogShowsWhatTheDatabaseHolds();
    void addRefusesWhatIsListedAndOkStoresTheLists();
    void commaLocaleRateIsAddedAndStoredAsNumber();
    void clearAllEmptiesTheTableAtOnceAndCancelKeepsItEmpty();
    void failedListSaveShowsItsMessageAndKeepsTheRows();
    void studioDetailsAreSavedOnOkAndReadAgainOnCancel();
    void missingDatabaseIsSaidOnceOnOkAndNothingIsOverwritten();
    void databaseThatAppearsLaterIsReadWhenTheDialogOpens();
    void databaseThatAppearsLaterIsReadBeforeOkSaves();
    void logoIsStoredAtOnceKeptOnCancelAndCleared();
    void logoDialogOpensInDocumentsThenTheLastFolder();
    void fileThatIsNoPictureLeavesTheLogo();
    void storedLogoIsReadByItsBytes_data();
    void storedLogoIsReadByItsBytes();

private:
    void makeDialog();
    void storeRows(const QString &database);
    // Reads through m_fixture, leaving its database name set to database afterwards.
    QStringList stored(ReferenceList list, const QString &database = u"KalvoraDatabase"_s);
    StudioLogo storedLogo();
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Recreated by init for every test; makeDialog takes the languages folder from it.
    std::unique_ptr<SettingsTestFiles> m_files;
    std::unique_ptr<ProgramSettings> m_settings;
    // Built from *m_settings, so cleanup and makeDialog always drop the dialog before the settings
    // it was made from.
    std::unique_ptr<TFormSettings> m_dialog;
    // What the test reads and writes directly.
    ProgramSettings m_fixture{ProgramSettings::Environment{ComputerName(), QString()}};
    // Built on m_fixture in initTestCase; the helpers set the fixture's database name right before
    // building a store on the holder, so that name selects the database they touch.
    std::unique_ptr<DatabaseHolder> m_holder;
    // Holds the picture files handed to the scripted file dialogs; it lives for the whole test
    // case.
    QTemporaryDir m_pictures;
};

// English messages and number formats are what the text comparisons expect; the server instance
// must exist before the database can be created.
void TestSettingsDatabase::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_holder = std::make_unique<DatabaseHolder>(m_fixture);
    CreateProgramDatabase(*m_holder, u"KalvoraDatabase"_s, QDir::homePath() + u"/databases/KalvoraDatabase.mdf"_s, 5);
}

// Reseeds KalvoraDatabase so changes made by an earlier test (cleared units, a new or cleared
// logo, edited details) never reach the next one.
void TestSettingsDatabase::init()
{
    m_files = std::make_unique<SettingsTestFiles>();
    storeRows(u"KalvoraDatabase"_s);
}

void TestSettingsDatabase::cleanup()
{
    m_dialog.reset();
    m_settings.reset();
    m_files.reset();
}

// Writes the three lists, the details and a 60 x 30 red PNG logo into database, leaving m_fixture
// pointing at it.
void TestSettingsDatabase::storeRows(const QString &database)
{
    m_fixture.setDatabaseName(database);
    const ReferenceListsStore lists(*m_holder);
    lists.save(ReferenceList::VATs, storedVATs);
    lists.save(ReferenceList::PaymentModes, storedPaymentModes);
    lists.save(ReferenceList::Units, storedUnits);
    const StudioDetailsStore studio(*m_holder);
    studio.saveDetails(storedDetails());
    studio.saveLogo({pngOf(Qt::red), u"image/png"_s});
}

QStringList TestSettingsDatabase::stored(ReferenceList list, const QString &database)
{
    m_fixture.setDatabaseName(database);
    return ReferenceListsStore(*m_holder).load(list);
}

StudioLogo TestSettingsDatabase::storedLogo()
{
    m_fixture.setDatabaseName(u"KalvoraDatabase"_s);
    return StudioDetailsStore(*m_holder).loadLogo();
}

// Returns an empty path when the file cannot be opened or fewer bytes than given are written.
QString TestSettingsDatabase::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_pictures.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Builds new settings from the settings file as it is now, for this computer's name rather than a
// made-up machine, so the dialog works against the local server.
void TestSettingsDatabase::makeDialog()
{
    // The old dialog goes first, since it was built on the settings object about to be replaced.
    m_dialog.reset();
    m_settings = std::make_unique<ProgramSettings>(
        ProgramSettings::Environment{ComputerName(), m_files->languagesFolder()});
    m_dialog = std::make_unique<TFormSettings>(*m_settings);
}

void TestSettingsDatabase::dialogShowsWhatTheDatabaseHolds()
{
    // VAT DefaultIndex=1 selects "18"; PaymentModes DefaultIndex=0 selects "Card".
    SettingsTestFiles::writeSettingsFile("[VAT]\nDefaultIndex=1\n[PaymentModes]\nDefaultIndex=0\n");
    makeDialog();
    const SettingsPageCurrency &currency = *m_dialog->PageCurrency;
    QCOMPARE(m_settings->vatList(), storedVATs);
    QCOMPARE(currency.ComboBoxVATs->count(), 3);
    QCOMPARE(currency.ComboBoxVATs->currentText(), u"18"_s);
    QCOMPARE(currency.ComboBoxPaymentModes->currentText(), u"Card"_s);
    QCOMPARE(currency.ComboBoxUnits->itemText(1), u"piece"_s);
    QCOMPARE(currency.EditInvoiceNumberPrefix->text(), u"LUM-"_s);
    QCOMPARE(m_dialog->PagePhotoStudioDetails->EditPSName->text(), u"Studio Lumen"_s);
    QCOMPARE(m_dialog->PagePhotoStudioDetails->EditPSPostalCode->text(), u"6720"_s);
    QCOMPARE(m_dialog->PagePrintingOptions->MemoPSOrderPrintNote->toPlainText(), u"Come again!"_s);
    const QPixmap logo = m_dialog->PagePrintingOptions->ImageCompanyLogo->pixmap();
    // The stored logo is 60 x 30 and is shown at 120 x 60; pixel (10, 10) lies inside the red
    // fill.
    QCOMPARE(logo.size(), QSize(120, 60));
    QCOMPARE(logo.toImage().pixel(10, 10), qRgb(255, 0, 0));
    // These controls are only checked to be enabled here, where the database can be reached.
    for (QWidget *control : QList<QWidget *>{currency.ButtonVATAdd, currency.ButtonUnitsClear,
                                             m_dialog->PagePhotoStudioDetails->EditPSName,
                                             m_dialog->PagePrintingOptions->ButtonSelectCompanyLogo})
        QVERIFY(control->isEnabled());
    // Reading from the database gives the stored size, 60 x 30, not the 120 x 60 shown on the
    // page.
    QImage read;
    QVERIFY(m_dialog->LoadPhotoStudioCompanyLogoFromDB(read));
    QCOMPARE(read.size(), QSize(60, 30));
}

// "cash" is refused against the listed "Cash", so the duplicate check ignores case. The error
// offers only Cancel, and the settings' list stays unchanged.
void TestSettingsDatabase::addRefusesWhatIsListedAndOkStoresTheLists()
{
    makeDialog();
    ScriptedMessageBoxes boxes;
    SettingsPageCurrency &currency = *m_dialog->PageCurrency;
    currency.ComboBoxPaymentModes->setEditText(u"cash"_s);
    currency.ButtonPaymentModeAdd->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    QCOMPARE(boxes.requests().first().buttons, MessageButtons(MessageButton::Cancel));
    QCOMPARE(boxes.lastText(), u"Payment mode \"cash\" is already in the list."_s);
    QCOMPARE(m_settings->paymentModes(), storedPaymentModes);

    // "PayPal" is accepted, "5.0" is refused as equal to the listed "5", and "12.5" is accepted;
    // that leaves two messages in all.
    currency.ComboBoxPaymentModes->setEditText(u"PayPal"_s);
    currency.ButtonPaymentModeAdd->click();
    currency.ComboBoxVATs->setEditText(u"5.0"_s);
    currency.ButtonVATAdd->click();
    QCOMPARE(boxes.lastText(), u"VAT value \"5.0\" is already in the list."_s);
    currency.ComboBoxVATs->setEditText(u"12.5"_s);
    currency.ButtonVATAdd->click();
    QCOMPARE(boxes.requests().size(), 2);
    QCOMPARE(currency.ComboBoxPaymentModes->count(), 3);
    QCOMPARE(currency.ComboBoxPaymentModes->itemText(2), u"PayPal"_s);
    // Nothing is stored before OK.
    QCOMPARE(stored(ReferenceList::PaymentModes), storedPaymentModes);

    // OK adds no message and stores both lists with the new entries appended after the seeded
    // ones.
    m_dialog->show();
    m_dialog->ButtonOK->click();
    QCOMPARE(boxes.requests().size(), 2);
    QCOMPARE(stored(ReferenceList::PaymentModes), (QStringList{u"Card"_s, u"Cash"_s, u"PayPal"_s}));
    QCOMPARE(stored(ReferenceList::VATs), (QStringList{u"27"_s, u"18"_s, u"5"_s, u"12.5"_s}));
}

void TestSettingsDatabase::commaLocaleRateIsAddedAndStoredAsNumber()
{
    // Hungarian writes decimals with a comma, so "12,5" and "7,25" are valid rates while this
    // scope lives.
    const LocaleScope hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
    m_fixture.setDatabaseName(u"KalvoraDatabase"_s);
    // Saved while the Hungarian locale is current; the raw query below shows it ends up as the
    // number 12.5.
    ReferenceListsStore(*m_holder).save(ReferenceList::VATs, {u"12,5"_s, u"27"_s});
    makeDialog();
    ScriptedMessageBoxes boxes;
    SettingsPageCurrency &currency = *m_dialog->PageCurrency;
    QCOMPARE(currency.ComboBoxVATs->itemText(0), u"12,5"_s);
    currency.ComboBoxVATs->setEditText(u"7,25"_s);
    currency.ButtonVATAdd->click();
    QVERIFY(boxes.requests().isEmpty());
    m_dialog->show();
    m_dialog->ButtonOK->click();
    // On failure, prints the texts of any boxes that appeared.
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // Reads the VAT column as floats, without the store, so the check sees the stored numbers
    // rather than locale-formatted text.
    QueryResult rates = OpenQuery(*m_holder, {u"SELECT * FROM VATs"_s});
    QList<double> values;
    for (rates.first(); !rates.eof(); rates.next())
        values.append(rates.field(u"VAT"_s).asFloat());
    QCOMPARE(values, (QList<double>{12.5, 27, 7.25}));
}

// Cancel on the Yes/Cancel question leaves the units table as it was.
void TestSettingsDatabase::clearAllEmptiesTheTableAtOnceAndCancelKeepsItEmpty()
{
    makeDialog();
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(MessageButton::Cancel);
    m_dialog->PageCurrency->ButtonUnitsClear->click();
    QCOMPARE(boxes.lastText(), u"Are you sure you want to clear all the units?"_s);
    QCOMPARE(boxes.requests().first().buttons, MessageButton::Yes | MessageButton::Cancel);
    QCOMPARE(stored(ReferenceList::Units), storedUnits);

    // Yes empties the table at once, before OK, and the combo box with it.
    boxes.setNextAnswer(MessageButton::Yes);
    m_dialog->PageCurrency->ButtonUnitsClear->click();
    QVERIFY(stored(ReferenceList::Units).isEmpty());
    QCOMPARE(m_dialog->PageCurrency->ComboBoxUnits->count(), 0);

    // The dialog's Cancel brings no rows back and asks nothing more, so the count stays at the two
    // clear questions; the other lists keep their rows.
    m_dialog->show();
    m_dialog->ButtonCancel->click();
    QCOMPARE(boxes.requests().size(), 2);
    QVERIFY(stored(ReferenceList::Units).isEmpty());
    QVERIFY(m_settings->units().isEmpty());
    QCOMPARE(stored(ReferenceList::PaymentModes), storedPaymentModes);
}

// "5" and "5.00" are one rate twice, so saving the VAT list fails with a single error. The stored
// VAT rows stay, the units are still saved, and the settings file is still written.
void TestSettingsDatabase::failedListSaveShowsItsMessageAndKeepsTheRows()
{
    makeDialog();
    ScriptedMessageBoxes boxes;
    // Two rates of one value, which the table cannot hold together.
    m_settings->setVatList({u"5"_s, u"5.00"_s});
    m_settings->setUnits({u"roll"_s});
    m_dialog->show();
    m_dialog->ButtonOK->click();
    QCOMPARE(boxes.texts(), QStringList{u"Error saving VAT values."_s});
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    QCOMPARE(stored(ReferenceList::VATs), storedVATs);
    QCOMPARE(stored(ReferenceList::Units), QStringList{u"roll"_s});
    QVERIFY(QFile::exists(GetSettingsFileName()));
}

// Text set in the widgets reaches m_settings at once, before OK. keyClicks types the postal code
// key by key into the emptied edit.
void TestSettingsDatabase::studioDetailsAreSavedOnOkAndReadAgainOnCancel()
{
    makeDialog();
    ScriptedMessageBoxes boxes;
    SettingsPagePhotoStudioDetails &studio = *m_dialog->PagePhotoStudioDetails;
    m_dialog->show();
    studio.EditPSName->setText(u"Studio Umbra"_s);
    studio.EditPSPostalCode->clear();
    QTest::keyClicks(studio.EditPSPostalCode, u"SW1A 1AA"_s);
    studio.EditPSAdditionalInfo->setText(u"VAT no. GB123"_s);
    m_dialog->PageCurrency->EditInvoiceNumberPrefix->setText(u"UMB/"_s);
    m_dialog->PagePrintingOptions->MemoPSOrderPrintNote->setPlainText(u"Line one\nLine two"_s);
    QCOMPARE(m_settings->studioDetails().Name, u"Studio Umbra"_s);
    QCOMPARE(studio.EditPSName->maxLength(), 255);
    m_dialog->ButtonOK->click();
    QVERIFY(boxes.requests().isEmpty());

    m_fixture.setDatabaseName(u"KalvoraDatabase"_s);
    // Reads what OK stored; City was never edited and keeps its seeded value.
    const StudioDetails saved = *StudioDetailsStore(*m_holder).loadDetails();
    QCOMPARE(saved.Name, u"Studio Umbra"_s);
    QCOMPARE(saved.City, u"Szeged"_s);
    QCOMPARE(saved.PostalCode, u"SW1A 1AA"_s);
    QCOMPARE(saved.AdditionalInformation, u"VAT no. GB123"_s);
    QCOMPARE(saved.InvoiceNumberPrefix, u"UMB/"_s);
    QCOMPARE(saved.OrderPrintNote, u"Line one\nLine two"_s);

    // Cancel reads the details again from the database, so the unsaved name is replaced by the
    // name stored on OK.
    m_dialog->show();
    studio.EditPSName->setText(u"Not kept"_s);
    m_dialog->ButtonCancel->click();
    QCOMPARE(studio.EditPSName->text(), u"Studio Umbra"_s);
    QCOMPARE(studio.EditPSPostalCode->text(), u"SW1A 1AA"_s);
}

// The database cannot be reached when the dialog is confirmed: the failures
// are reported and the stored rows stay.
void TestSettingsDatabase::missingDatabaseIsSaidOnceOnOkAndNothingIsOverwritten()
{
    SettingsTestFiles::writeSettingsFile("[Settings]\nSQLDatabaseToUse=Elsewhere\n");
    makeDialog();
    ScriptedMessageBoxes boxes;
    // Declining the question means creation is not requested, so the spy below records no
    // emission.
    boxes.setNextAnswer(MessageButton::No);
    QSignalSpy createRequested(m_dialog.get(), &TFormSettings::createDatabaseRequested);
    m_dialog->show();
    m_dialog->PagePrintingOptions->SpinEditPrintingCopies->setValue(4);
    // The copies value set above is a file setting, used to show that the file is still saved.
    QTest::mouseClick(m_dialog->ButtonOK, Qt::LeftButton);
    // One question instead of an error for each list and the studio details.
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Confirmation);
    QVERIFY2(boxes.lastText().startsWith(u"The database 'Elsewhere' does not exist yet"_s), qPrintable(boxes.lastText()));
    QCOMPARE(createRequested.size(), 0);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(stored(ReferenceList::Units), storedUnits);
    // The file-backed setting is stored even though nothing could go to the missing database.
    QCOMPARE(IniFile(GetSettingsFileName()).readInteger(u"Printing"_s, u"Copies"_s, 0), 4);
}

// The program started before the database could be read; by the time the
// dialog is opened it can be.
void TestSettingsDatabase::databaseThatAppearsLaterIsReadWhenTheDialogOpens()
{
    SettingsTestFiles::writeSettingsFile("[Settings]\nSQLDatabaseToUse=LaterDb\n");
    makeDialog();
    // LaterDb does not exist yet, so the settings hold the default units instead of stored ones.
    QCOMPARE(m_settings->units(), (QStringList{u"piece"_s, u"kg."_s, u"l."_s}));
    // The database appears only after the dialog was built.
    CreateProgramDatabase(*m_holder, u"LaterDb"_s, QDir::homePath() + u"/databases/LaterDb.mdf"_s, 5);
    storeRows(u"LaterDb"_s);

    ScriptedMessageBoxes boxes;
    m_dialog->show();
    // Showing the dialog reads the now-existing database: the first unit is the seeded "box", and
    // the details and logo appear too.
    QCOMPARE(m_dialog->PageCurrency->ComboBoxUnits->itemText(0), u"box"_s);
    QCOMPARE(m_dialog->PagePhotoStudioDetails->EditPSName->text(), u"Studio Lumen"_s);
    QVERIFY(!m_dialog->PagePrintingOptions->ImageCompanyLogo->pixmap().isNull());
    m_dialog->PagePrintingOptions->SpinEditPrintingCopies->setValue(3);
    m_dialog->ButtonOK->click();
    QVERIFY(boxes.requests().isEmpty());
    // OK writes the seeded values back to LaterDb without any message.
    QCOMPARE(stored(ReferenceList::VATs, u"LaterDb"_s), storedVATs);
    m_fixture.setDatabaseName(u"LaterDb"_s);
    QCOMPARE(StudioDetailsStore(*m_holder).loadDetails()->InvoiceNumberPrefix, u"LUM-"_s);
}

// Like the test above, but the dialog is never shown after the database appears. OK must read the
// database before saving, or it would write the defaults read at creation over the seeded rows.
void TestSettingsDatabase::databaseThatAppearsLaterIsReadBeforeOkSaves()
{
    SettingsTestFiles::writeSettingsFile("[Settings]\nSQLDatabaseToUse=LaterDb2\n");
    makeDialog();
    CreateProgramDatabase(*m_holder, u"LaterDb2"_s, QDir::homePath() + u"/databases/LaterDb2.mdf"_s, 5);
    storeRows(u"LaterDb2"_s);
    ScriptedMessageBoxes boxes;
    m_dialog->ButtonOK->click(); // without showing it again
    QVERIFY(boxes.requests().isEmpty());
    QCOMPARE(stored(ReferenceList::PaymentModes, u"LaterDb2"_s), storedPaymentModes);
    QCOMPARE(stored(ReferenceList::Units, u"LaterDb2"_s), storedUnits);
    m_fixture.setDatabaseName(u"LaterDb2"_s);
    const StudioDetails details = *StudioDetailsStore(*m_holder).loadDetails();
    QCOMPARE(details.Name, u"Studio Lumen"_s);
    QCOMPARE(details.InvoiceNumberPrefix, u"LUM-"_s);
}

// Choosing a picture stores it at once, before OK, with the file's bytes and its MIME type.
void TestSettingsDatabase::logoIsStoredAtOnceKeptOnCancelAndCleared()
{
    makeDialog();
    ScriptedFileDialogs files;
    ScriptedMessageBoxes boxes;
    const QByteArray blue = pngOf(Qt::blue, QSize(40, 80));
    files.setNextAnswer({writeFile(u"blue.png"_s, blue)});
    m_dialog->show();
    m_dialog->PagePrintingOptions->ButtonSelectCompanyLogo->click();
    QCOMPARE(files.requests().size(), 1);
    // On failure, prints the filter the dialog actually asked for.
    QVERIFY2(files.requests().first().filter.startsWith(u"All picture files (*.jpg *.bmp *.gif *.png"_s),
             qPrintable(files.requests().first().filter));
    QCOMPARE(storedLogo().Picture, blue);
    QCOMPARE(storedLogo().MIMEType, u"image/png"_s);
    const QPixmap shown = m_dialog->PagePrintingOptions->ImageCompanyLogo->pixmap();
    // The 40 x 80 picture is shown at 60 x 120, and the 60 x 30 seed at 120 x 60: each time the
    // longer side becomes 120 and the aspect ratio is kept.
    QCOMPARE(shown.size(), QSize(60, 120));
    QCOMPARE(shown.toImage().pixel(30, 60), qRgb(0, 0, 255));

    // Cancel does not undo a logo that was already stored.
    m_dialog->ButtonCancel->click();
    QCOMPARE(storedLogo().Picture, blue);

    m_dialog->show();
    // Clearing also acts at once: the stored logo is emptied and the page falls back to its "Logo"
    // caption.
    m_dialog->PagePrintingOptions->ButtonLogoClear->click();
    QVERIFY(storedLogo().isEmpty());
    QVERIFY(m_dialog->PagePrintingOptions->ImageCompanyLogo->pixmap().isNull());
    QCOMPARE(m_dialog->PagePrintingOptions->ImageCompanyLogo->text(), u"Logo"_s);
    // With no stored logo the load returns false and leaves the given image as it was, here 1 x 1.
    QImage unchanged(1, 1, QImage::Format_RGB32);
    QVERIFY(!m_dialog->LoadPhotoStudioCompanyLogoFromDB(unchanged));
    QCOMPARE(unchanged.size(), QSize(1, 1));
    QVERIFY(boxes.requests().isEmpty());
}

void TestSettingsDatabase::logoDialogOpensInDocumentsThenTheLastFolder()
{
    const QString documents = QDir::homePath() + u"/Documents"_s;
    QVERIFY(QDir().mkpath(documents));
    // Without a settings file no last folder is remembered, so the first request must start in
    // ~/Documents, which is created above if missing.
    QFile::remove(GetSettingsFileName());
    makeDialog();
    ScriptedFileDialogs files;
    ScriptedMessageBoxes boxes;
    const QString logo = writeFile(u"blue.png"_s, pngOf(Qt::blue, QSize(40, 80)));
    files.setNextAnswer({logo});
    m_dialog->show();
    // Row 6 brings the Printing Options page, which holds the logo button, to the front; the
    // window must be exposed before the mouse click can reach the button.
    m_dialog->JvImageListBoxCategories->setCurrentRow(6);
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QPushButton *select = m_dialog->PagePrintingOptions->ButtonSelectCompanyLogo;
    QTest::mouseClick(select, Qt::LeftButton);
    QCOMPARE(files.requests().size(), 1);
    // A new dialog built from the settings file must open in the folder of the picture chosen
    // above.
    QCOMPARE(files.requests().last().directory, documents);

    // The folder is kept in the settings file: a later start opens there.
    makeDialog();
    m_dialog->show();
    m_dialog->JvImageListBoxCategories->setCurrentRow(6);
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QTest::mouseClick(m_dialog->PagePrintingOptions->ButtonSelectCompanyLogo, Qt::LeftButton);
    QCOMPARE(files.requests().size(), 2);
    QCOMPARE(files.requests().last().directory, QFileInfo(logo).absolutePath());
    QVERIFY(boxes.requests().isEmpty());
}

void TestSettingsDatabase::fileThatIsNoPictureLeavesTheLogo()
{
    makeDialog();
    ScriptedFileDialogs files;
    ScriptedMessageBoxes boxes;
    // A 200 x 100 green JPEG, of which only the first half is written to disk below.
    const QByteArray jpeg = [] {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpeg");
        return bytes;
    }();
    // The truncated file cannot be decoded, although its name and beginning look like a JPEG.
    files.setNextAnswer({writeFile(u"cut.jpg"_s, jpeg.left(jpeg.size() / 2))});
    m_dialog->PagePrintingOptions->ButtonSelectCompanyLogo->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    QCOMPARE(boxes.lastText(), u"The file \"cut.jpg\" is not a picture that can be read, or it is damaged or "
                               u"incomplete. The logo was not changed."_s);
    // The seeded red PNG stays both stored and shown.
    QCOMPARE(storedLogo().Picture, pngOf(Qt::red));
    QVERIFY(!m_dialog->PagePrintingOptions->ImageCompanyLogo->pixmap().isNull());

    // An empty answer adds no message and leaves the stored logo as it was.
    files.setNextAnswer({}); // the user cancels the file dialog
    m_dialog->PagePrintingOptions->ButtonSelectCompanyLogo->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(storedLogo().Picture, pngOf(Qt::red));
}

// Columns are the stored bytes, the stored MIME type, and the size expected after decoding; an
// invalid QSize means the bytes cannot be read.
void TestSettingsDatabase::storedLogoIsReadByItsBytes_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QSize>("size");
    // The MIME type does not decide decoding: PNG bytes labelled JPEG, or with no type, still
    // decode to 60 x 30.
    QTest::newRow("PNG stored as JPEG") << pngOf(Qt::blue) << u"image/jpeg"_s << QSize(60, 30);
    QTest::newRow("PNG of an unknown type") << pngOf(Qt::blue) << QString() << QSize(60, 30);
    QTest::newRow("bytes that are no picture") << QByteArray("not a picture") << u"image/png"_s << QSize();
}

// An empty decoded logo means no logo: the printout gets none and the page
// shows its caption.
void TestSettingsDatabase::storedLogoIsReadByItsBytes()
{
    // The logo is stored before the dialog is built, so creation reads it.
    QFETCH(QByteArray, picture);
    QFETCH(QString, mimeType);
    QFETCH(QSize, size);
    m_fixture.setDatabaseName(u"KalvoraDatabase"_s);
    StudioDetailsStore(*m_holder).saveLogo({picture, mimeType});
    makeDialog();
    QImage read(1, 1, QImage::Format_RGB32);
    // True only for decodable bytes; otherwise the 1 x 1 image stays untouched and the page shows
    // no pixmap.
    QCOMPARE(m_dialog->LoadPhotoStudioCompanyLogoFromDB(read), size.isValid());
    QCOMPARE(read.size(), size.isValid() ? size : QSize(1, 1));
    QCOMPARE(m_dialog->PagePrintingOptions->ImageCompanyLogo->pixmap().isNull(), !size.isValid());
}

KALVORA_TEST_MAIN(TestSettingsDatabase)
#include "tst_SettingsDatabase.moc"
