/*
 * Tests the settings dialog's widgets against a ProgramSettings built for the machine STUDIO1,
 * whose database server the dialog cannot reach. init gives each test fresh settings files, and
 * makeDialog builds settings and dialog from the file as it then stands, so tests write the file
 * first and create the dialog after. Widget edits change the ProgramSettings at once; OK writes
 * the file, Cancel reads it again, and closing by the title bar keeps the edits unsaved. Database
 * saves and reads fail against STUDIO1, so tests count those error messages beside the ones they
 * check.
 */
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"
#include "SettingsTestFiles.h"
#include "TestEnvironment.h"

#include "config/CurrencyList.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "config/ui/Settings.h"
#include "shell/LinkLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The settings dialog on its real widgets: it shows the program's settings
// and every edit takes effect in them at once.
class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keeps the languages folder so expected language file paths can be built from it.
    void init();
    void cleanup();

    void controlsShowTheSettingsAtCreation();
    void editsTakeEffectAtOnce();
    void okSavesWhatTheWidgetsShow();
    void cancelReReadsTheFileButTitleBarCloseKeepsEdits();
    void showingTheDialogShowsChangesMadeElsewhere();
    void thumbnailDimensionChoiceSetsSpinEdits();
    void thumbnailSpinEditsSelectTheirEntry_data();
    void thumbnailSpinEditsSelectTheirEntry();
    void printingLanguageListFollowsTheFolder();
    void dataFolderChosenFromTheFolderDialog_data();
    void dataFolderChosenFromTheFolderDialog();
    void customizeLanguageLinkOpensTheHelpPage_data();
    void customizeLanguageLinkOpensTheHelpPage();
    void saveThatCannotBeDoneIsReported();
    void pageListBringsItsPageToTheFront();
    void testConnectionUsesTheEditedString();
    void currencyListHasEveryEntry();
    void everyInputHasACaption();

private:
    void makeDialog();
    // QVERIFY returns from this helper only: a failed write is recorded, but the calling test
    // keeps running.
    static void writeSettingsFile(const QByteArray &bytes) { QVERIFY(SettingsTestFiles::writeSettingsFile(bytes)); }

    std::unique_ptr<SettingsTestFiles> m_files;
    QString m_languagesFolder;
    std::unique_ptr<ProgramSettings> m_settings;
    std::unique_ptr<TFormSettings> m_dialog;
};

void TestSettingsDialog::init()
{
    m_files = std::make_unique<SettingsTestFiles>();
    m_languagesFolder = m_files->languagesFolder();
}

void TestSettingsDialog::cleanup()
{
    m_dialog.reset();
    m_settings.reset();
    m_files.reset();
}

// STUDIO1 is also the machine in the expected default connection string.
void TestSettingsDialog::makeDialog()
{
    m_dialog.reset();
    m_settings = std::make_unique<ProgramSettings>(ProgramSettings::Environment{u"STUDIO1"_s, m_languagesFolder});
    m_dialog = std::make_unique<TFormSettings>(*m_settings);
}


void TestSettingsDialog::controlsShowTheSettingsAtCreation()
{
    // Removed first to show that creating the dialog makes the data folder.
    QDir(DefaultDataFolder()).removeRecursively();
    writeSettingsFile("[Settings]\nQuillanex=0\nCurrency=HUF Hungary, Forint\n[Thumbnails]\nWidth=450\nHeight=400\n"
                      "[Orders]\nDefaultDueDays=3\nDefaultDueHours=4\n[Printing]\nPrintingLanguage=hungarian\nCopies=5\n"
                      "[VAT]\nDefaultIndex=2\n[PaymentModes]\nDefaultIndex=3\n");
    // The dialog finds "hungarian" in lower case and selects "Hungarian", naming the file
    // Hungarian.txt. 450 x 400 selects the Large entry. VAT index 2 is "10" and payment-mode index
    // 3 is "PayPal" in the lists the dialog has without a database.
    makeDialog();
    QVERIFY(QFileInfo(DefaultDataFolder()).isDir()); // made at creation
    const TFormSettings &d = *m_dialog;
    QCOMPARE(d.PageMySQL->EditMySQLConnectionString->text(), DefaultConnectionString(u"STUDIO1"_s));
    QCOMPARE(d.PageMySQL->EditDatabaseNameToUse->text(), u"KalvoraDatabase"_s);
    QCOMPARE(d.PageDataFolder->EditDataFolder->text(), DefaultDataFolder());
    QVERIFY(d.PageDialogs->RadioButtonWindowsDialog->isChecked());
    QVERIFY(!d.PageDialogs->RadioButtonQuillanexDialog->isChecked());
    QCOMPARE(d.PageCurrency->ComboBoxCurrency->currentText(), u"HUF Hungary, Forint"_s);
    QCOMPARE(d.PageCurrency->SpinEditDefaultDueDays->value(), 3);
    QCOMPARE(d.PageCurrency->SpinEditDefaultDueHours->value(), 4);
    QCOMPARE(d.PageCurrency->ComboBoxVATs->currentText(), u"10"_s);
    QCOMPARE(d.PageCurrency->ComboBoxPaymentModes->currentText(), u"PayPal"_s);
    QCOMPARE(d.PageThumbnails->SpinEditThumbnailWidth->value(), 450);
    QCOMPARE(d.PageThumbnails->ComboBoxThumbnailDimensions->currentText(), u"Large 450 x 400"_s);
    QCOMPARE(d.PagePrintingOptions->ComboBoxPrintingLanguage->currentText(), u"Hungarian"_s);
    QCOMPARE(d.PagePrintingOptions->SpinEditPrintingCopies->value(), 5);
    // Absent from the file, the Add notice defaults to enabled.
    QVERIFY(d.PageNotices->CheckBoxNoticeSuccesAddDB->isChecked());
    QCOMPARE(d.GetPrintingLanguageFileName(), m_languagesFolder + u"Hungarian.txt"_s);
}

// Each widget change is checked in the settings without pressing OK.
void TestSettingsDialog::editsTakeEffectAtOnce()
{
    makeDialog();
    TFormSettings &d = *m_dialog;
    d.PageMySQL->EditDatabaseNameToUse->setText(u"Unsaved"_s);
    d.PageDataFolder->EditDataFolder->setText(u"/srv/kalvora/"_s);
    d.PageDialogs->RadioButtonWindowsDialog->setChecked(true);
    d.PageCurrency->ComboBoxCurrency->setCurrentIndex(
        d.PageCurrency->ComboBoxCurrency->findText(u"EUR Germany, Euro"_s));
    d.PageCurrency->SpinEditDefaultDueDays->setValue(2);
    d.PageCurrency->SpinEditDefaultDueHours->setValue(5);
    d.PageCurrency->ComboBoxVATs->setCurrentIndex(1);
    d.PageThumbnails->SpinEditThumbnailHeight->setValue(300);
    d.PagePrintingOptions->CheckBoxPrintingPrintHeaderOnReport->setChecked(false);
    d.PagePrintingOptions->ComboBoxPrintingLanguage->setCurrentIndex(1);
    d.PagePrintingOptions->SpinEditPrintingCopies->setValue(9);
    d.PageNotices->CheckBoxNoticeSuccesUpdateDB->setChecked(false);

    const ProgramSettings &s = *m_settings;
    QCOMPARE(s.databaseName(), u"Unsaved"_s);
    QCOMPARE(s.dataFolder(), u"/srv/kalvora/"_s);
    QVERIFY(!s.useQuillanexDialog());
    // The code is the first three letters of the chosen entry, "EUR".
    QCOMPARE(s.currencyCode(), u"EUR"_s);
    // Due time is in days: 2 days and 5 hours is 2 + 5/24 = 53/24, about 2.208.
    QCOMPARE(s.defaultDueTime(), 53.0 / 24.0);
    QCOMPARE(s.vatDefaultIndex(), 1);
    QCOMPARE(s.thumbnailHeight(), 300);
    QVERIFY(!s.printHeaderOnReport());
    QCOMPARE(s.printingLanguage(), u"Hungarian"_s);
    QCOMPARE(s.printingCopies(), 9);
    QVERIFY(!s.isNoticeEnabled(SuccessNoticeKind::Update));
    QVERIFY(s.isNoticeEnabled(SuccessNoticeKind::Add));
    // Nothing is stored until OK.
    QVERIFY(!QFile::exists(GetSettingsFileName()));
}

// OK emits settingsConfirmed once and accepts the dialog even though four database-backed saves
// fail.
void TestSettingsDialog::okSavesWhatTheWidgetsShow()
{
    makeDialog();
    ScriptedMessageBoxes boxes;
    m_dialog->PageMySQL->EditDatabaseNameToUse->setText(u"Stúdió"_s);
    m_dialog->PageThumbnails->SpinEditThumbnailWidth->setValue(300);
    QSignalSpy confirmed(m_dialog.get(), &TFormSettings::settingsConfirmed);
    m_dialog->show();
    QTest::mouseClick(m_dialog->ButtonOK, Qt::LeftButton);
    QCOMPARE(confirmed.count(), 1);
    // The dialog's server, on the machine STUDIO1, cannot be reached: what
    // lives in the database cannot be stored.
    QCOMPARE(boxes.texts().size(), 4);
    QCOMPARE(boxes.texts().first(), u"Error saving VAT values."_s);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));

    // A new dialog reads the saved file back. A width of 300 with the default height matches no
    // preset, so "Custom" is selected.
    makeDialog();
    QCOMPARE(m_dialog->PageMySQL->EditDatabaseNameToUse->text(), u"Stúdió"_s);
    QCOMPARE(m_dialog->PageThumbnails->SpinEditThumbnailWidth->value(), 300);
    QCOMPARE(m_dialog->PageThumbnails->ComboBoxThumbnailDimensions->currentText(), u"Custom"_s);
}

void TestSettingsDialog::cancelReReadsTheFileButTitleBarCloseKeepsEdits()
{
    writeSettingsFile("[Settings]\nSQLConnectionString=Stored\n[Thumbnails]\nWidth=450\nHeight=400\n");
    makeDialog();
    // 450 x 400 is entry 3, "Large 450 x 400".
    QCOMPARE(m_dialog->PageThumbnails->ComboBoxThumbnailDimensions->currentIndex(), 3);

    m_dialog->show();
    m_dialog->PageMySQL->EditMySQLConnectionString->setText(u"Edited"_s);
    m_dialog->PageThumbnails->SpinEditThumbnailWidth->setValue(500);
    QSignalSpy cancelled(m_dialog.get(), &TFormSettings::settingsCancelled);
    ScriptedMessageBoxes boxes;
    // Cancel emits settingsCancelled, reads the file again and closes the dialog.
    QTest::mouseClick(m_dialog->ButtonCancel, Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    // The stored connection string reaches no server: the database's
    // settings cannot be read again.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.lastText().startsWith(u"Error: "_s), qPrintable(boxes.lastText()));
    QVERIFY(!m_dialog->isVisible());
    // Both the settings and the widgets are back to the file's values, "Stored" and width 450.
    QCOMPARE(m_settings->connectionString(), u"Stored"_s);
    QCOMPARE(m_dialog->PageMySQL->EditMySQLConnectionString->text(), u"Stored"_s);
    QCOMPARE(m_settings->thumbnailWidth(), 450);
    QCOMPARE(m_dialog->PageThumbnails->ComboBoxThumbnailDimensions->currentIndex(), 3);

    // Closing the window instead of pressing Cancel keeps the edit in the settings and leaves the
    // file's bytes unchanged.
    const QByteArray before = SettingsTestFiles::settingsFileBytes();
    m_dialog->show();
    m_dialog->PageMySQL->EditMySQLConnectionString->setText(u"Edited again"_s);
    m_dialog->close();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_settings->connectionString(), u"Edited again"_s);
    QCOMPARE(SettingsTestFiles::settingsFileBytes(), before);
}

void TestSettingsDialog::showingTheDialogShowsChangesMadeElsewhere()
{
    makeDialog();
    // A new database chosen in the creation dialog; a notice switched off.
    m_settings->setDatabaseName(u"NewStudio"_s);
    m_settings->setNoticeEnabled(SuccessNoticeKind::Add, false);
    // Showing the dialog copies into the widgets any settings changed after it was created.
    m_dialog->show();
    QCOMPARE(m_dialog->PageMySQL->EditDatabaseNameToUse->text(), u"NewStudio"_s);
    QVERIFY(!m_dialog->PageNotices->CheckBoxNoticeSuccesAddDB->isChecked());
}

void TestSettingsDialog::thumbnailDimensionChoiceSetsSpinEdits()
{
    makeDialog();
    QComboBox *dimensions = m_dialog->PageThumbnails->ComboBoxThumbnailDimensions;
    auto choose = [dimensions](int entry) {
        dimensions->setCurrentIndex(entry);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to act as the user.
        Q_EMIT dimensions->activated(entry);
    };
    choose(3);
    QCOMPARE(m_settings->thumbnailWidth(), 450);
    QCOMPARE(m_settings->thumbnailHeight(), 400);
    QCOMPARE(dimensions->currentText(), u"Large 450 x 400"_s);

    // 450 x 401 matches no preset, so editing the spin boxes selects "Custom".
    m_dialog->PageThumbnails->SpinEditThumbnailWidth->setValue(450);
    m_dialog->PageThumbnails->SpinEditThumbnailHeight->setValue(401);
    QCOMPARE(dimensions->currentText(), u"Custom"_s);

    choose(0);
    QCOMPARE(m_settings->thumbnailWidth(), 100);
    QCOMPARE(m_settings->thumbnailHeight(), 80);
    QCOMPARE(dimensions->currentIndex(), 0);

    // Entry 4 is "Custom" and carries no size of its own.
    choose(4); // "Custom" changes nothing
    QCOMPARE(m_settings->thumbnailWidth(), 100);
    QCOMPARE(m_settings->thumbnailHeight(), 80);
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
    // Width and height are matched separately, so 80 x 100 is not the tiny 100 x 80 entry.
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
    makeDialog();
    QCOMPARE(m_dialog->PageThumbnails->ComboBoxThumbnailDimensions->currentIndex(), entry);
    QCOMPARE(m_dialog->PageThumbnails->SpinEditThumbnailWidth->value(), width);
    QCOMPARE(m_dialog->PageThumbnails->SpinEditThumbnailHeight->value(), height);
}

void TestSettingsDialog::printingLanguageListFollowsTheFolder()
{
    writeSettingsFile("[Printing]\nPrintingLanguage=French\n");
    makeDialog();
    QComboBox *languages = m_dialog->PagePrintingOptions->ComboBoxPrintingLanguage;
    QCOMPARE(languages->count(), 2);
    // "French" is not among the folder's two languages, so nothing is selected and the file name
    // is built from an empty name: the folder plus ".txt".
    QCOMPARE(languages->currentIndex(), -1);
    QCOMPARE(m_dialog->GetPrintingLanguageFileName(), m_languagesFolder + u".txt"_s);

    // The list does not follow the folder by itself; LoadPrintingLanguageFiles must read it again.
    QVERIFY(m_files->addLanguage(u"German.txt"_s));
    m_dialog->LoadPrintingLanguageFiles();
    QCOMPARE(languages->count(), 3);
    languages->setCurrentIndex(1);
    QCOMPARE(m_dialog->GetPrintingLanguageFileName(), m_languagesFolder + u"German.txt"_s);
}

void TestSettingsDialog::dataFolderChosenFromTheFolderDialog_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("folder");
    QTest::newRow("cancelled") << QStringList() << QString();
    // A chosen folder is stored with a trailing slash added: "/srv/photos" becomes "/srv/photos/".
    QTest::newRow("chosen") << QStringList{u"/srv/photos"_s} << u"/srv/photos/"_s;
}

void TestSettingsDialog::dataFolderChosenFromTheFolderDialog()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, folder);
    makeDialog();
    const QString before = m_settings->dataFolder();
    ScriptedFileDialogs files;
    files.setNextAnswer(answer);
    QTest::mouseClick(m_dialog->PageDataFolder->Button1, Qt::LeftButton);
    QCOMPARE(files.requests().size(), 1);
    QCOMPARE(files.requests().first().kind, FileDialogRequest::Folder);
    // The folder dialog starts in the current data folder; cancelling leaves that folder in place.
    QCOMPARE(files.requests().first().directory, before);
    QCOMPARE(m_settings->dataFolder(), folder.isEmpty() ? before : folder);
    QCOMPARE(m_dialog->PageDataFolder->EditDataFolder->text(), m_settings->dataFolder());
}

void TestSettingsDialog::customizeLanguageLinkOpensTheHelpPage_data()
{
    QTest::addColumn<bool>("browserInstalled");
    QTest::newRow("a browser shows it") << true;
    QTest::newRow("no browser") << false;
}

void TestSettingsDialog::customizeLanguageLinkOpensTheHelpPage()
{
    QFETCH(bool, browserInstalled);
    makeDialog();
    ScriptedDesktop desktop;
    desktop.setDefaultAnswer(browserInstalled);
    ScriptedMessageBoxes boxes;
    m_dialog->show();
    // Row 6 brings the Printing Options page, which holds the link, to the front; the window must
    // be exposed before the click reaches the label.
    m_dialog->JvImageListBoxCategories->setCurrentRow(6);
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QTest::mouseClick(m_dialog->PagePrintingOptions->LabelLinkCustomizeLanguage, Qt::LeftButton);
    QCOMPARE(desktop.urls().size(), 1);
    // Exactly one URL is opened: the local help page with the printing-language fragment, whether
    // or not a browser answers.
    QVERIFY(desktop.urls().first().isLocalFile());
    const QString helpFile = desktop.urls().first().toLocalFile();
    QVERIFY(helpFile.endsWith(u"/Help/index.html"_s));
    QCOMPARE(desktop.urls().first().fragment(), u"printing-language"_s);
    // Without a browser the user learns why nothing opened, and where the
    // page is.
    QCOMPARE(boxes.requests().size(), browserInstalled ? 0 : 1);
    if (!browserInstalled) {
        QCOMPARE(boxes.requests().first().kind, MessageKind::Warning);
        QVERIFY2(boxes.lastText().contains(u"no web browser"_s), qPrintable(boxes.lastText()));
        QVERIFY2(boxes.lastText().endsWith(u'\n' + helpFile), qPrintable(boxes.lastText()));
    }
}

void TestSettingsDialog::saveThatCannotBeDoneIsReported()
{
    const QString fileName = GetSettingsFileName();
    makeDialog();
    // With a folder at the settings file's path, the file cannot be written.
    QVERIFY(QDir().mkpath(fileName)); // a folder takes the file's name
    ScriptedMessageBoxes boxes;
    m_dialog->show();
    QTest::mouseClick(m_dialog->ButtonOK, Qt::LeftButton);
    // Besides the database's settings, which the server on STUDIO1 does not
    // take, the file is reported.
    QCOMPARE(boxes.requests().size(), 5);
    QCOMPARE(boxes.requests().at(3).kind, MessageKind::Error);
    QVERIFY2(boxes.texts().at(3).contains(fileName), qPrintable(boxes.texts().join(u'|')));
    // The values stay in effect although they could not be stored.
    QCOMPARE(m_settings->databaseName(), u"KalvoraDatabase"_s);
    // Removes the folder so that no later test finds it in the settings file's place.
    QVERIFY(QDir(fileName).removeRecursively());
}

void TestSettingsDialog::pageListBringsItsPageToTheFront()
{
    makeDialog();
    const QStringList captions{u"Database"_s,   u"Data Folder"_s, u"Photo Studio Details"_s, u"Dialogs"_s,
                               u"Currency and Orders"_s, u"Thumbnails"_s, u"Printing Options"_s, u"Notices"_s};
    const QStringList pages{u"GroupBoxMySQL"_s,     u"GroupBoxDataFolder"_s, u"GroupBoxPhotoStudioDetails"_s,
                            u"GroupBoxDialogs"_s,   u"GroupBoxCurrency"_s,   u"GroupBoxThumbnails"_s,
                            u"GroupBoxPrintingOptions"_s, u"GroupBoxNotices"_s};
    QListWidget *list = m_dialog->JvImageListBoxCategories;
    QCOMPARE(list->count(), captions.size());
    QCOMPARE(m_dialog->PageStack->currentWidget()->objectName(), pages.first());
    // Walking from the last row back to the first means every setCurrentRow changes the row, since
    // row 0 is current at the start.
    for (int entry = captions.size() - 1; entry >= 0; --entry) {
        QCOMPARE(list->item(entry)->text(), captions.at(entry));
        QVERIFY(!list->item(entry)->icon().isNull());
        list->setCurrentRow(entry);
        QCOMPARE(m_dialog->PageStack->currentWidget()->objectName(), pages.at(entry));
    }
}

void TestSettingsDialog::testConnectionUsesTheEditedString()
{
    makeDialog();
    // Button2 tests whatever the edit holds, not a saved setting.
    QPushButton *test = m_dialog->PageMySQL->Button2;
    QVERIFY(test->isEnabled());
    ScriptedMessageBoxes boxes;
    m_dialog->PageMySQL->EditMySQLConnectionString->setText(
        u"Provider=SQLNCLI10.1;Integrated Security=SSPI;Data Source=localhost\\NOSUCHINSTANCE"_s);
    test->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    QVERIFY2(boxes.lastText().startsWith(u"Error connecting: "_s), qPrintable(boxes.lastText()));

    // Forgets the earlier request so that the second click's message is the only one counted.
    boxes.clear();
    // The default string for this computer connects and gives an information message.
    m_dialog->PageMySQL->EditMySQLConnectionString->setText(DefaultConnectionString(ComputerName()));
    test->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Information);
    QCOMPARE(boxes.lastText(), u"Connection successful."_s);
}

void TestSettingsDialog::currencyListHasEveryEntry()
{
    makeDialog();
    QComboBox *currency = m_dialog->PageCurrency->ComboBoxCurrency;
    // The first and last entries run from AFN to ZWD.
    QCOMPARE(currency->count(), 307);
    QCOMPARE(currency->itemText(0), u"AFN Afghanistan, Afghanis"_s);
    QCOMPARE(currency->itemText(306), u"ZWD Zimbabwe, Zimbabwe Dollars"_s);
    int endingInBlank = 0;
    // Each entry is a three-letter code, a space and a name; exactly 8 entries end in a blank, so
    // the list's text is used as it stands, trailing spaces included.
    for (const QString &entry : CurrencyList()) {
        QVERIFY2(entry.size() > 4 && entry.at(3) == u' ', qPrintable(entry));
        endingInBlank += entry.endsWith(u' ') ? 1 : 0;
    }
    QCOMPARE(endingInBlank, 8);
    QCOMPARE(currency->maxVisibleItems(), 32);
}

// A screen reader names an input by its caption label or its own name.
void TestSettingsDialog::everyInputHasACaption()
{
    makeDialog();
    QSet<const QWidget *> captioned;
    // Collects every widget that a label names as its buddy.
    for (const QLabel *label : m_dialog->findChildren<QLabel *>()) {
        if (label->buddy())
            captioned.insert(label->buddy());
    }
    const QList<QWidget *> widgets = m_dialog->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        // Line edits, spin boxes and combo boxes are the inputs checked; unnamed ones and a combo
        // box's own child widgets are skipped.
        const bool input = qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QSpinBox *>(widget)
            || qobject_cast<const QComboBox *>(widget);
        // Qt's own parts of a control (the edit inside a spin box) are named "qt_...".
        if (!input || widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_"_s)
            || qobject_cast<const QComboBox *>(widget->parentWidget()))
            continue;
        // On failure, prints the name of the input that has neither a caption label nor an
        // accessible name.
        QVERIFY2(captioned.contains(widget) || !widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
    }
}

KALVORA_TEST_MAIN(TestSettingsDialog)
#include "tst_SettingsDialog.moc"
