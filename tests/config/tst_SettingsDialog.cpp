#include "config/CurrencyList.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"

#include "app/shell/ScriptedMessageBoxes.h"

#include "TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaultsOnStudio1WithoutFile();
    void registersAsTheProgramsSettings();
    void loadClampsAndIgnoresDamagedValues_data();
    void loadClampsAndIgnoresDamagedValues();
    void okCreatesUnicodeFileAndRoundTripsThroughTheWidgets();
    void saveKeepsEightBitFileAndOtherSections();
    void cancelReReadsTheFileButTitleBarCloseKeepsEdits();
    void thumbnailDimensionChoiceSetsSpinEdits();
    void thumbnailSpinEditsSelectTheirEntry_data();
    void thumbnailSpinEditsSelectTheirEntry();
    void dueIntervalFollowsBothSpinEdits();
    void printingLanguagesComeFromTheFolder();
    void missingLanguagesFolderGivesEmptyList();
    void noticeSwitchedOffAndSaved_data();
    void noticeSwitchedOffAndSaved();
    void useDatabaseAndSaveStoresTheName();
    void currencyFreeTextAndTrailingBlankEntries();
    void saveThatCannotBeDoneIsReported();
    void pageListBringsItsPageToTheFront();
    void testConnectionUsesTheEditedString();
    void currencyListHasEveryEntry();

private:
    std::unique_ptr<TFormSettings> makeDialog();
    static void writeSettingsFile(const QByteArray &bytes);
    static QByteArray settingsFileBytes();

    std::unique_ptr<QTemporaryDir> m_languages;
    QString m_languagesFolder;
};

void TestSettingsDialog::init()
{
    const QString fileName = GetSettingsFileName();
    if (QFileInfo(fileName).isDir())
        QDir(fileName).removeRecursively();
    QFile::remove(fileName);
    m_languages = std::make_unique<QTemporaryDir>();
    m_languagesFolder = m_languages->path() + u'/';
    for (const char *name : {"English.txt", "Hungarian.txt"}) {
        QFile file(m_languagesFolder + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestSettingsDialog::cleanup()
{
    m_languages.reset();
}

std::unique_ptr<TFormSettings> TestSettingsDialog::makeDialog()
{
    return std::make_unique<TFormSettings>(TFormSettings::Environment{QStringLiteral("STUDIO1"), m_languagesFolder});
}

void TestSettingsDialog::writeSettingsFile(const QByteArray &bytes)
{
    QFile file(GetSettingsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSettingsDialog::settingsFileBytes()
{
    QFile file(GetSettingsFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSettingsDialog::defaultsOnStudio1WithoutFile()
{
    QDir(DefaultDataFolder()).removeRecursively();
    auto dialog = makeDialog();
    QVERIFY(dialog->EditMySQLConnectionString->text().contains(QStringLiteral("Data Source=\"STUDIO1\\SQLEXPRESS\";")));
    QCOMPARE(dialog->connectionString(), DefaultConnectionString(QStringLiteral("STUDIO1")));
    QCOMPARE(dialog->databaseName(), QStringLiteral("KalvoraDatabase"));
    QCOMPARE(dialog->dataFolder(), kalvora::test::isolatedHome() + QStringLiteral("/Kalvora Data/"));
    QVERIFY(QFileInfo(DefaultDataFolder()).isDir());
    QCOMPARE(dialog->thumbnailWidth(), 160);
    QCOMPARE(dialog->thumbnailHeight(), 120);
    QCOMPARE(dialog->ComboBoxThumbnailDimensions->currentText(), QStringLiteral("Default 160 x 120"));
    QCOMPARE(dialog->defaultDueDays(), 7);
    QCOMPARE(dialog->defaultDueHours(), 0);
    QCOMPARE(dialog->defaultDueTime(), 7.0);
    QCOMPARE(dialog->printingCopies(), 2);
    QCOMPARE(dialog->printingLanguage(), QStringLiteral("English"));
    QCOMPARE(dialog->currency(), QStringLiteral("USD America (United States of America), Dollars"));
    QCOMPARE(dialog->currencyCode(), QStringLiteral("USD"));
    QVERIFY(dialog->useQuillanexDialog());
    QVERIFY(!dialog->RadioButtonWindowsDialog->isChecked());
    QVERIFY(dialog->printHeaderOnReport());
    QVERIFY(dialog->isNoticeEnabled(SuccessNoticeKind::Add));
    QVERIFY(dialog->isNoticeEnabled(SuccessNoticeKind::Update));
    QCOMPARE(dialog->vatDefaultIndex(), 6);
    QCOMPARE(dialog->ComboBoxVATs->currentText(), QStringLiteral("0"));
    QCOMPARE(dialog->paymentModeDefaultIndex(), -1);
    QCOMPARE(dialog->GetPrintingLanguageFileName(), m_languagesFolder + QStringLiteral("English.txt"));
    QCOMPARE(GetPrintingLanguageFileName(), m_languagesFolder + QStringLiteral("English.txt"));
    // Reading never creates the file.
    QVERIFY(!QFile::exists(GetSettingsFileName()));
}

void TestSettingsDialog::registersAsTheProgramsSettings()
{
    {
        auto dialog = makeDialog();
        QCOMPARE(FormSettings, dialog.get());
        QCOMPARE(databaseSettings(), static_cast<DatabaseSettingsSource *>(dialog.get()));
        dialog->EditDatabaseNameToUse->setText(QStringLiteral("Unsaved"));
        QCOMPARE(databaseSettings()->databaseName(), QStringLiteral("Unsaved"));
    }
    QVERIFY(FormSettings == nullptr);
    QVERIFY(databaseSettings() == nullptr);
}

void TestSettingsDialog::loadClampsAndIgnoresDamagedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("quillanex");
    QTest::newRow("width 5000, copies 0") << QByteArray("[Thumbnails]\nWidth=5000\n[Printing]\nCopies=0\n")
                                          << 2560 << 120 << 1 << true;
    QTest::newRow("too small") << QByteArray("[Thumbnails]\nWidth=1\nHeight=-5\n[Printing]\nCopies=-3\n") << 50
                               << 50 << 1 << true;
    QTest::newRow("too large") << QByteArray("[Thumbnails]\nHeight=9000\n[Printing]\nCopies=1000\n") << 160
                               << 2048 << 100 << true;
    QTest::newRow("not integers") << QByteArray("[Thumbnails]\nWidth=wide\nHeight=12.5\n[Printing]\nCopies=two\n"
                                                "[Settings]\nQuillanex=yes\n")
                                  << 160 << 120 << 2 << true;
    QTest::newRow("windows dialogs") << QByteArray("[Settings]\nQuillanex=0\n") << 160 << 120 << 2 << false;
    QTest::newRow("damaged unicode file") << QByteArray("\xFF\xFE\x5B\x00\x54", 5) << 160 << 120 << 2 << true;
}

void TestSettingsDialog::loadClampsAndIgnoresDamagedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, copies);
    QFETCH(bool, quillanex);
    writeSettingsFile(file);
    auto dialog = makeDialog();
    QCOMPARE(dialog->thumbnailWidth(), width);
    QCOMPARE(dialog->thumbnailHeight(), height);
    QCOMPARE(dialog->printingCopies(), copies);
    QCOMPARE(dialog->useQuillanexDialog(), quillanex);
    QCOMPARE(dialog->RadioButtonWindowsDialog->isChecked(), !quillanex);
}

void TestSettingsDialog::okCreatesUnicodeFileAndRoundTripsThroughTheWidgets()
{
    const QString currency = QStringLiteral("HUF Hungary, Forint");
    {
        auto dialog = makeDialog();
        dialog->EditMySQLConnectionString->setText(QStringLiteral("Data Source=\"OTHER\\SQLEXPRESS\""));
        dialog->EditDatabaseNameToUse->setText(QStringLiteral("Stúdió"));
        dialog->EditDataFolder->setText(QStringLiteral("/srv/kalvora/"));
        dialog->RadioButtonWindowsDialog->setChecked(true);
        dialog->ComboBoxCurrency->setCurrentIndex(dialog->ComboBoxCurrency->findText(currency));
        dialog->CheckBoxNoticeSuccesUpdateDB->setChecked(false);
        dialog->SpinEditThumbnailWidth->setValue(300);
        dialog->SpinEditThumbnailHeight->setValue(200);
        dialog->SpinEditDefaultDueDays->setValue(3);
        dialog->SpinEditDefaultDueHours->setValue(4);
        dialog->CheckBoxPrintingPrintHeaderOnReport->setChecked(false);
        dialog->ComboBoxPrintingLanguage->setCurrentText(QStringLiteral("Hungarian"));
        dialog->SpinEditPrintingCopies->setValue(5);
        dialog->ComboBoxVATs->setCurrentIndex(2);
        dialog->ComboBoxPaymentModes->setCurrentIndex(3);
        QSignalSpy confirmed(dialog.get(), &TFormSettings::settingsConfirmed);
        dialog->show();
        QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    const QByteArray bytes = settingsFileBytes();
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    QCOMPARE(bytes.size() % 2, 0);
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    const QString text = decoder.decode(bytes.mid(2));
    QVERIFY(!decoder.hasError());
    QVERIFY(text.contains(QStringLiteral("SQLDatabaseToUse=Stúdió")));
    QVERIFY(!bytes.contains("[Settings]"));

    auto dialog = makeDialog();
    QCOMPARE(dialog->connectionString(), QStringLiteral("Data Source=\"OTHER\\SQLEXPRESS\""));
    QCOMPARE(dialog->databaseName(), QStringLiteral("Stúdió"));
    QCOMPARE(dialog->dataFolder(), QStringLiteral("/srv/kalvora/"));
    QVERIFY(!dialog->useQuillanexDialog());
    QCOMPARE(dialog->currency(), currency);
    QCOMPARE(dialog->currencyCode(), QStringLiteral("HUF"));
    QVERIFY(dialog->isNoticeEnabled(SuccessNoticeKind::Add));
    QVERIFY(!dialog->isNoticeEnabled(SuccessNoticeKind::Update));
    QCOMPARE(dialog->thumbnailWidth(), 300);
    QCOMPARE(dialog->thumbnailHeight(), 200);
    QCOMPARE(dialog->ComboBoxThumbnailDimensions->currentText(), QStringLiteral("Custom"));
    QCOMPARE(dialog->defaultDueDays(), 3);
    QCOMPARE(dialog->defaultDueHours(), 4);
    QCOMPARE(dialog->defaultDueTime(), 3.0 + 4.0 / 24.0);
    QVERIFY(!dialog->printHeaderOnReport());
    QCOMPARE(dialog->printingLanguage(), QStringLiteral("Hungarian"));
    QCOMPARE(dialog->printingCopies(), 5);
    QCOMPARE(dialog->vatDefaultIndex(), 2);
    QCOMPARE(dialog->paymentModeDefaultIndex(), 3);
    QCOMPARE(dialog->ComboBoxPaymentModes->currentText(), QStringLiteral("PayPal"));
}

void TestSettingsDialog::saveKeepsEightBitFileAndOtherSections()
{
    // The main window wrote first: an 8-bit file with its own sections.
    const QByteArray mainWindowPart = "[Window]\nLeft=10\nStyle=wsNormal\n; kept\n[Options]\nOrdersFilterBy=4\n";
    writeSettingsFile(mainWindowPart + "[Printing]\nCopies=3\n");
    auto dialog = makeDialog();
    QCOMPARE(dialog->printingCopies(), 3);
    dialog->SpinEditPrintingCopies->setValue(4);
    QVERIFY(dialog->SaveSettings());

    const QByteArray bytes = settingsFileBytes();
    QVERIFY(bytes.startsWith(QByteArray(mainWindowPart + "[Printing]\nCopies=4\n")));
    const IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
    QCOMPARE(ini.readInteger(QStringLiteral("Options"), QStringLiteral("OrdersFilterBy"), 0), 4);
    QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("SQLDatabaseToUse"), QString()),
             QStringLiteral("KalvoraDatabase"));
}

void TestSettingsDialog::cancelReReadsTheFileButTitleBarCloseKeepsEdits()
{
    writeSettingsFile("[Settings]\nSQLConnectionString=Stored\n[Thumbnails]\nWidth=450\nHeight=400\n");
    auto dialog = makeDialog();
    QCOMPARE(dialog->ComboBoxThumbnailDimensions->currentIndex(), 3);

    dialog->show();
    dialog->EditMySQLConnectionString->setText(QStringLiteral("Edited"));
    dialog->SpinEditThumbnailWidth->setValue(500);
    QSignalSpy cancelled(dialog.get(), &TFormSettings::settingsCancelled);
    QTest::mouseClick(dialog->ButtonCancel, Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->connectionString(), QStringLiteral("Stored"));
    QCOMPARE(dialog->thumbnailWidth(), 450);
    QCOMPARE(dialog->ComboBoxThumbnailDimensions->currentIndex(), 3);

    const QByteArray before = settingsFileBytes();
    dialog->show();
    dialog->EditMySQLConnectionString->setText(QStringLiteral("Edited again"));
    dialog->close();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->connectionString(), QStringLiteral("Edited again"));
    QCOMPARE(settingsFileBytes(), before);
}

void TestSettingsDialog::thumbnailDimensionChoiceSetsSpinEdits()
{
    auto dialog = makeDialog();
    QComboBox *dimensions = dialog->ComboBoxThumbnailDimensions;
    auto choose = [dimensions](int entry) {
        dimensions->setCurrentIndex(entry);
        Q_EMIT dimensions->activated(entry);
    };
    choose(3);
    QCOMPARE(dialog->thumbnailWidth(), 450);
    QCOMPARE(dialog->thumbnailHeight(), 400);
    QCOMPARE(dimensions->currentText(), QStringLiteral("Large 450 x 400"));

    dialog->SpinEditThumbnailWidth->setValue(450);
    dialog->SpinEditThumbnailHeight->setValue(401);
    QCOMPARE(dimensions->currentText(), QStringLiteral("Custom"));

    choose(0);
    QCOMPARE(dialog->thumbnailWidth(), 100);
    QCOMPARE(dialog->thumbnailHeight(), 80);
    QCOMPARE(dimensions->currentIndex(), 0);

    choose(4); // "Custom" changes nothing
    QCOMPARE(dialog->thumbnailWidth(), 100);
    QCOMPARE(dialog->thumbnailHeight(), 80);
}

void TestSettingsDialog::thumbnailSpinEditsSelectTheirEntry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("entry");
    QTest::newRow("tiny") << 100 << 80 << 0;
    QTest::newRow("small") << 120 << 100 << 1;
    QTest::newRow("default") << 160 << 120 << 2;
    QTest::newRow("large") << 450 << 400 << 3;
    QTest::newRow("swapped pair") << 80 << 100 << 4;
    QTest::newRow("other") << 200 << 120 << 4;
}

void TestSettingsDialog::thumbnailSpinEditsSelectTheirEntry()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, entry);
    writeSettingsFile("[Thumbnails]\nWidth=" + QByteArray::number(width) + "\nHeight=" + QByteArray::number(height)
                      + "\n");
    auto dialog = makeDialog();
    QCOMPARE(dialog->ComboBoxThumbnailDimensions->currentIndex(), entry);
    QCOMPARE(dialog->thumbnailWidth(), width);
    QCOMPARE(dialog->thumbnailHeight(), height);
}

void TestSettingsDialog::dueIntervalFollowsBothSpinEdits()
{
    auto dialog = makeDialog();
    dialog->SpinEditDefaultDueDays->setValue(2);
    dialog->SpinEditDefaultDueHours->setValue(5);
    QCOMPARE(dialog->defaultDueTime(), 53.0 / 24.0);
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 30));
    QCOMPARE(dialog->defaultDueDate(start), start.addSecs(53 * 3600));

    dialog->SpinEditDefaultDueDays->setValue(0);
    QCOMPARE(dialog->defaultDueTime(), 5.0 / 24.0);

    // A load recomputes it as well.
    writeSettingsFile("[Orders]\nDefaultDueDays=1\nDefaultDueHours=-6\n");
    dialog->LoadSettings();
    QCOMPARE(dialog->defaultDueTime(), 0.75);
}

void TestSettingsDialog::printingLanguagesComeFromTheFolder()
{
    for (const char *name : {"English.bak", "Readme.md", ".Hidden.txt"}) {
        QFile file(m_languagesFolder + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    writeSettingsFile("[Printing]\nPrintingLanguage=hungarian\n");
    auto dialog = makeDialog();
    QStringList items;
    for (int i = 0; i < dialog->ComboBoxPrintingLanguage->count(); ++i)
        items.append(dialog->ComboBoxPrintingLanguage->itemText(i));
    QCOMPARE(items, (QStringList{QStringLiteral(".Hidden"), QStringLiteral("English"), QStringLiteral("Hungarian")}));
    QCOMPARE(dialog->printingLanguage(), QStringLiteral("Hungarian"));
    QCOMPARE(dialog->GetPrintingLanguageFileName(), m_languagesFolder + QStringLiteral("Hungarian.txt"));

    writeSettingsFile("[Printing]\nPrintingLanguage=French\n");
    dialog->LoadSettings();
    QCOMPARE(dialog->ComboBoxPrintingLanguage->currentIndex(), -1);
    QCOMPARE(dialog->GetPrintingLanguageFileName(), m_languagesFolder + QStringLiteral(".txt"));
}

void TestSettingsDialog::missingLanguagesFolderGivesEmptyList()
{
    m_languagesFolder = m_languages->path() + QStringLiteral("/Missing/");
    auto dialog = makeDialog();
    QCOMPARE(dialog->ComboBoxPrintingLanguage->count(), 0);
    QCOMPARE(dialog->GetPrintingLanguageFileName(), m_languagesFolder + QStringLiteral(".txt"));
}

void TestSettingsDialog::noticeSwitchedOffAndSaved_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("add") << true;
    QTest::newRow("update") << false;
}

void TestSettingsDialog::noticeSwitchedOffAndSaved()
{
    QFETCH(bool, add);
    auto dialog = makeDialog();
    SuccessNoticeSwitches *switches = dialog.get();
    const SuccessNoticeKind kind = add ? SuccessNoticeKind::Add : SuccessNoticeKind::Update;
    const SuccessNoticeKind other = add ? SuccessNoticeKind::Update : SuccessNoticeKind::Add;
    switches->switchNoticeOffAndSave(kind);
    QVERIFY(!switches->isNoticeEnabled(kind));
    QVERIFY(switches->isNoticeEnabled(other));
    QVERIFY(!(add ? dialog->CheckBoxNoticeSuccesAddDB : dialog->CheckBoxNoticeSuccesUpdateDB)->isChecked());

    const IniFile ini(GetSettingsFileName());
    QCOMPARE(ini.encoding(), IniEncoding::Utf16LE);
    QCOMPARE(ini.readBool(QStringLiteral("Settings"), QStringLiteral("NoticeSuccesAddDB"), true), !add);
    QCOMPARE(ini.readBool(QStringLiteral("Settings"), QStringLiteral("NoticeSuccesUpdateDB"), true), add);
    auto reread = makeDialog();
    QVERIFY(!reread->isNoticeEnabled(kind));
    QVERIFY(reread->isNoticeEnabled(other));
}

void TestSettingsDialog::useDatabaseAndSaveStoresTheName()
{
    auto dialog = makeDialog();
    DatabaseSettingsSource *source = dialog.get();
    source->useDatabaseAndSave(QStringLiteral("NewStudioDatabase"));
    QCOMPARE(source->databaseName(), QStringLiteral("NewStudioDatabase"));
    QCOMPARE(IniFile(GetSettingsFileName()).readString(QStringLiteral("Settings"), QStringLiteral("SQLDatabaseToUse"),
                                                       QString()),
             QStringLiteral("NewStudioDatabase"));
}

void TestSettingsDialog::currencyFreeTextAndTrailingBlankEntries()
{
    writeSettingsFile("[Settings]\nCurrency=ABC Nowhere, Shells\n");
    auto dialog = makeDialog();
    QCOMPARE(dialog->currency(), QStringLiteral("ABC Nowhere, Shells"));
    QCOMPARE(dialog->currencyCode(), QStringLiteral("ABC"));

    // An entry that ends with a blank comes back as the same entry.
    const int benin = dialog->ComboBoxCurrency->findText(
        QStringLiteral("XOF Benin, Communauté Financière Africaine Francs "));
    QVERIFY(benin >= 0);
    dialog->ComboBoxCurrency->setCurrentIndex(benin);
    QVERIFY(dialog->SaveSettings());
    auto reread = makeDialog();
    QCOMPARE(reread->ComboBoxCurrency->currentIndex(), benin);
    QCOMPARE(reread->currencyCode(), QStringLiteral("XOF"));
}

void TestSettingsDialog::saveThatCannotBeDoneIsReported()
{
    const QString fileName = GetSettingsFileName();
    auto dialog = makeDialog();
    QVERIFY(QDir().mkpath(fileName)); // a folder takes the file's name
    ScriptedMessageBoxes boxes;
    dialog->show();
    QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    QVERIFY(boxes.lastText().contains(fileName));
    // The values stay in effect although they could not be stored.
    QCOMPARE(dialog->databaseName(), QStringLiteral("KalvoraDatabase"));
    QVERIFY(QDir(fileName).removeRecursively());
}

void TestSettingsDialog::pageListBringsItsPageToTheFront()
{
    auto dialog = makeDialog();
    const QStringList captions{QStringLiteral("MySQL"),          QStringLiteral("Data Folder"),
                               QStringLiteral("Photo Studio Details"), QStringLiteral("Dialogs"),
                               QStringLiteral("Currency and Orders"),  QStringLiteral("Thumbnails"),
                               QStringLiteral("Printing Options"),     QStringLiteral("Notices")};
    const QStringList pages{QStringLiteral("GroupBoxMySQL"),     QStringLiteral("GroupBoxDataFolder"),
                            QStringLiteral("GroupBoxPhotoStudioDetails"), QStringLiteral("GroupBoxDialogs"),
                            QStringLiteral("GroupBoxCurrency"),  QStringLiteral("GroupBoxThumbnails"),
                            QStringLiteral("GroupBoxPrintingOptions"),    QStringLiteral("GroupBoxNotices")};
    QCOMPARE(dialog->JvImageListBoxCategories->count(), captions.size());
    QCOMPARE(dialog->PageStack->currentWidget()->objectName(), pages.first());
    for (int entry = captions.size() - 1; entry >= 0; --entry) {
        QCOMPARE(dialog->JvImageListBoxCategories->item(entry)->text(), captions.at(entry));
        QVERIFY(!dialog->JvImageListBoxCategories->item(entry)->icon().isNull());
        dialog->JvImageListBoxCategories->setCurrentRow(entry);
        QCOMPARE(dialog->PageStack->currentWidget()->objectName(), pages.at(entry));
    }
}

void TestSettingsDialog::testConnectionUsesTheEditedString()
{
    auto dialog = makeDialog();
    QVERIFY(dialog->Button2->isEnabled());
    ScriptedMessageBoxes boxes;
    dialog->EditMySQLConnectionString->setText(
        QStringLiteral("Provider=SQLNCLI10.1;Integrated Security=SSPI;Data Source=localhost\\NOSUCHINSTANCE"));
    QTest::mouseClick(dialog->Button2, Qt::LeftButton);
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY2(boxes.lastText().startsWith(QStringLiteral("Error connecting: ")), qPrintable(boxes.lastText()));

    boxes.clear();
    dialog->EditMySQLConnectionString->setText(DefaultConnectionString(ComputerName()));
    QTest::mouseClick(dialog->Button2, Qt::LeftButton);
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.lastText(), QStringLiteral("Connection successful."));
}

void TestSettingsDialog::currencyListHasEveryEntry()
{
    auto dialog = makeDialog();
    QCOMPARE(dialog->ComboBoxCurrency->count(), 307);
    QCOMPARE(dialog->ComboBoxCurrency->itemText(0), QStringLiteral("AFN Afghanistan, Afghanis"));
    QCOMPARE(dialog->ComboBoxCurrency->itemText(306), QStringLiteral("ZWD Zimbabwe, Zimbabwe Dollars"));
    int endingInBlank = 0;
    for (const QString &entry : CurrencyList()) {
        QVERIFY2(entry.size() > 4 && entry.at(3) == u' ', qPrintable(entry));
        endingInBlank += entry.endsWith(u' ') ? 1 : 0;
    }
    QCOMPARE(endingInBlank, 8);
    QCOMPARE(dialog->ComboBoxCurrency->maxVisibleItems(), 32);
}

KALVORA_TEST_MAIN(TestSettingsDialog)
#include "tst_SettingsDialog.moc"
