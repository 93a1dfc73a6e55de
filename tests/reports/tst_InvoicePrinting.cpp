/*
 * Runs InvoicePrintRun's normal and storno print runs against a fresh server database per test and
 * reads the written PDF back with the Poppler tools. ScriptedDialogs answers the output options
 * dialog, ScriptedMessageBoxes records the message boxes shown and supplies answers, and the
 * invoices kept in the database are read back through InvoicesStore. The tests fix the order of a
 * run: checks that can fail before output record no invoice and show no dialog, a cancelled output
 * records nothing, and an output that fails after the dialog leaves its invoice recorded and names
 * it to the user.
 */
#include "PdfReading.h"
#include "PrintoutFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "config/ProgramSettings.h"
#include "db/CustomersStore.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/InvoicesStore.h"
#include "db/OrdersStore.h"
#include "db/server/ServerInstances.h"
#include "reports/ui/InvoicePrintRun.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// How the user answers the output options.
enum class Output { Pdf, Cancel, UnwritableFile };

// A studio's database with one customer and an order of two lines, the
// shipped language files (and a short one) in a languages folder, two copies.
class PrintingStudio {
public:
    explicit PrintingStudio(const QString &languagesFolder)
        : settings(ProgramSettings::Environment{ComputerName(), languagesFolder + u'/'})
    {
        EnsureDefaultInstance();
        const QString name = ServerTestDatabase::uniqueName(u"PrintingDb"_s);
        settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
        settings.setDatabaseName(name);
        settings.setCurrency(u"USD America (United States of America), Dollars"_s);
        // 18 % is offered but used by no line, so the VAT summary must have no row for it.
        settings.setVatList({u"27"_s, u"5"_s, u"18"_s});
        settings.setPrintingCopies(2);
        settings.setPrintingLanguage(u"English"_s);
        StudioDetails studio;
        studio.Name = u"Springfield Photo Studio"_s;
        studio.Address = u"1 Main Street"_s;
        studio.City = u"London"_s;
        studio.PostalCode = u"SW1A 1AA"_s;
        studio.InvoiceNumberPrefix = u"INV-"_s;
        settings.setStudioDetails(studio);
        holder = std::make_unique<DatabaseHolder>(settings);
        CreateProgramDatabase(*holder, name, settings.dataFolder() + name + u".mdf"_s, 5);

        TCustomerInfo customer;
        customer.Name = u"Margaret Hollow"_s;
        customer.Address = u"12 Elm Street"_s;
        customer.City = u"Shelbyville"_s;
        customer.PostalCode = u"BS1 4RN"_s;
        // A ship address apart from the billing address, so both blocks can be found on the page.
        customer.ShipAddress = u"Dock Road 7"_s;
        customer.ShipCity = u"Dresden"_s;
        customer.ShipPostalCode = u"01067"_s;
        customerId = CustomersStore(settings).DatabaseAddCustomer(customer);
        OrdersStore orders(*holder);
        // The order's date; orderDateOfAnHourTheLocalClockSkips overwrites it in the database.
        const QDateTime date(QDate(2024, 5, 2), QTime(10, 0));
        orderId = orders.DatabaseAddOrder({customerId, 1, date, date.addDays(7), date.addDays(14), u"Cash"_s, false,
                                           QString()});
        // 2 x 100.00 at 27 % and 1 x 50.00 at 5 %: net 250.00, VAT 56.50, gross 306.50.
        orders.DatabaseAddOrderDetail(orderId, {1, u"Wedding album"_s, u"pcs"_s, 2, Money::fromDouble(100), 27, 0,
                                                QString()});
        // Together with the line above: net 250.00, VAT 56.50, gross 306.50, the figures the
        // English page must show.
        orders.DatabaseAddOrderDetail(orderId, {2, u"Passport photos"_s, u"set"_s, 1, Money::fromDouble(50), 5, 0,
                                                QString()});
    }

    // Reads invoices 1, 2, … and stops at the first missing number.
    QList<InvoiceRecord> invoices()
    {
        QList<InvoiceRecord> records;
        InvoicesStore store(settings);
        for (qint32 number = 1;; ++number) {
            const std::optional<InvoiceRecord> record = store.DatabaseGetInvoice(number);
            if (!record)
                return records;
            records.append(*record);
        }
    }

    ProgramSettings settings;
    std::unique_ptr<DatabaseHolder> holder;
    qint32 customerId = 0;
    qint32 orderId = 0;
};

// A page's text with ligatures ("ﬁ") written out.
QString PlainPageText(const QString &pdf, int page)
{
    return pdfreading::PageText(pdf, page).normalized(QString::NormalizationForm_KC);
}

void ExpectOutput(ScriptedDialogs &dialogs, Output output, const QString &pdf)
{
    // output and pdf are captured by copy, since the handler is kept and called only when the run
    // opens the dialog.
    dialogs.expect<TFormOutputOptions>([output, pdf](TFormOutputOptions &options) {
        if (output == Output::Cancel) {
            options.ButtonCancel->click();
            return options.result();
        }
        options.RadioButtonFile->click();
        // /proc/version is a file on Linux, so no file can be created below it and the output
        // fails after the dialog was confirmed.
        options.EditFileName->setText(output == Output::Pdf ? pdf : u"/proc/version/invoice.pdf"_s);
        options.ButtonOK->click();
        return options.result();
    });
}

} // namespace

// The print run of an invoice, end to end: the invoice is recorded, the
// order printed to a PDF file in every copy and read back; what cannot
// start records nothing, and an invoice recorded but not put out is named
// to the user.
class TestInvoicePrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void printRecordsANormalInvoiceAndPrintsEveryCopy_data();
    void printRecordsANormalInvoiceAndPrintsEveryCopy();
    void outputOptionsShowTheCopiesOfTheSettings_data();
    void outputOptionsShowTheCopiesOfTheSettings();
    void everyPrintRecordsItsOwnNormalInvoice();
    void orderDateOfAnHourTheLocalClockSkips_data();
    void orderDateOfAnHourTheLocalClockSkips();
    void stornoPrintsMinusSignsAndTheCancelledNumber_data();
    void stornoPrintsMinusSignsAndTheCancelledNumber();
    void runThatCannotStartRecordsNothing_data();
    void runThatCannotStartRecordsNothing();
    void cancelledOutputRecordsNothing();
    void failedOutputNamesTheRecordedInvoice();
    void unreadableLogoAsksFirst_data();
    void unreadableLogoAsksFirst();

private:
    InvoicePrintOutcome printNormal(Output output = Output::Pdf);

    QTemporaryDir m_languages;
    QTemporaryDir m_output;
    std::unique_ptr<PrintingStudio> m_studio;
    std::unique_ptr<InvoicePrintRun> m_run;
    QString m_pdf;
};

void TestInvoicePrinting::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(pdfreading::PopplerInstalled());
    // The English and Hungarian language files are copied from the shipped folder.
    for (const QString &language : {u"English"_s, u"Hungarian"_s})
        QVERIFY(QFile::copy(reportstest::LanguagesFolder() + u'/' + language + u".txt"_s,
                            m_languages.filePath(language + u".txt"_s)));
    // A language file of five lines, far shorter than a full one, for the short language file
    // case.
    QFile shortFile(m_languages.filePath(u"Short.txt"_s));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("\xEF\xBB\xBF-\nENG\n-\n-\nINVOICE\n");
}

void TestInvoicePrinting::init()
{
    // A new studio per test gives each test an empty database, so invoice numbers start at 1 in
    // every test.
    m_studio = std::make_unique<PrintingStudio>(m_languages.path());
    m_run = std::make_unique<InvoicePrintRun>(m_studio->settings);
    m_run->setPrinters(ReportPrinters{});
    // The PDF is named after the running test function and removed, so a file left from an earlier
    // run cannot pass the existence checks.
    m_pdf = m_output.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u".pdf"_s);
    QFile::remove(m_pdf);
}

InvoicePrintOutcome TestInvoicePrinting::printNormal(Output output)
{
    ScriptedDialogs dialogs;
    ExpectOutput(dialogs, output, m_pdf);
    const InvoicePrintOutcome outcome = m_run->printNormalInvoice(nullptr, m_studio->orderId);
    // QCOMPARE returns from the enclosing function on failure, which must return void; an
    // immediately called lambda lets printNormal still return the outcome while the failure is
    // recorded.
    [&] { QCOMPARE(dialogs.pending(), 0); }();
    return outcome;
}

void TestInvoicePrinting::printRecordsANormalInvoiceAndPrintsEveryCopy_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("firstPage");
    QTest::addColumn<QString>("secondCopyLine");

    // English prints the street, city and postal code in that order, and the amount in words with
    // its cents.
    QTest::newRow("English") << u"English"_s
                             << QStringList{u"INVOICE"_s, u"Invoice number: INV-1"_s, u"Original, copy 1 of 2"_s,
                                            u"Net total:"_s, u"250 USD"_s, u"56.5 USD"_s, u"306.5 USD"_s,
                                            u"Amount in words: three hundred and six dollars and fifty cents."_s,
                                            u"1 Main Street London SW1A 1AA"_s, u"12 Elm Street Shelbyville BS1 4RN"_s,
                                            u"Dock Road 7 Dresden 01067"_s}
                             << u"Copy 2 of 2"_s;
    // Hungarian prints the postal code, the city and then the street, and the amount in words with
    // the cents as 50/100.
    QTest::newRow("Hungarian") << u"Hungarian"_s
                               << QStringList{u"SZÁMLA"_s, u"Számla sorszáma: INV-1"_s, u"Eredeti példány, 1 / 2"_s,
                                              u"Azaz: háromszázhat 50/100 USD"_s, u"SW1A 1AA London 1 Main Street"_s,
                                              u"BS1 4RN Shelbyville 12 Elm Street"_s, u"01067 Dresden Dock Road 7"_s}
                               << u"Másolat, 2 / 2"_s;
}

void TestInvoicePrinting::printRecordsANormalInvoiceAndPrintsEveryCopy()
{
    QFETCH(QString, language);
    QFETCH(QStringList, firstPage);
    QFETCH(QString, secondCopyLine);
    m_studio->settings.setPrintingLanguage(language);

    ScriptedMessageBoxes boxes;
    const InvoicePrintOutcome outcome = printNormal();

    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(outcome.issuedNumber, std::optional<qint32>(1));
    QCOMPARE(outcome.status, ReportOutputResult::Status::Saved);
    const QList<InvoiceRecord> invoices = m_studio->invoices();
    QCOMPARE(invoices.size(), 1);
    QCOMPARE(invoices[0].Type, NormalInvoiceType);
    QCOMPARE(invoices[0].OrderID, m_studio->orderId);

    // Two copies make two pages.
    QCOMPARE(pdfreading::PageCount(m_pdf), 2);
    const QString first = PlainPageText(m_pdf, 1);
    const QString second = PlainPageText(m_pdf, 2);
    for (const QString &text : firstPage + QStringList{u"Springfield Photo Studio"_s, u"Margaret Hollow"_s,
                                                       u"Wedding album"_s, u"Passport photos"_s})
        QVERIFY2(first.contains(text), qPrintable(text + u" missing in:\n"_s + first));
    // The VAT summary: one row per rate the lines use, none for 18 %.
    const QRegularExpression rate27(u"27 ?%\\s+200\\s+54\\s"_s);
    // The 27 % row holds net 200 and VAT 54, the 5 % row net 50 and VAT 2.5; the leading
    // whitespace makes the 5 stand alone, not as the end of a longer number.
    const QRegularExpression rate5(u"\\s5 ?%\\s+50\\s+2\\.5\\s"_s);
    QVERIFY2(first.contains(rate27) && first.contains(rate5), qPrintable(first));
    QVERIFY(!first.contains(u"18 %"_s));
    // The second copy's line is on the second page alone.
    QVERIFY(!first.contains(secondCopyLine));
    QVERIFY2(second.contains(secondCopyLine), qPrintable(second));
    QVERIFY(second.contains(u"INV-1"_s));

    // The footer: the program and its version, then its home page, the help
    // page installed with it.
    const QString footer = u"Page generated with Kalvora version "_s + QString::fromUtf8(KALVORA_VERSION_TEXT);
    const QStringList lines = first.split(u'\n');
    // The footer line may be indented, hence the leading \s*.
    const qsizetype footerLine = lines.indexOf(QRegularExpression(u"^\\s*"_s + QRegularExpression::escape(footer)));
    QVERIFY2(footerLine >= 0, qPrintable(first));
    // The line just after the footer holds the home page.
    const QString homePage = lines.value(footerLine + 1).trimmed();
    QVERIFY2(homePage.startsWith(u"file:///"_s) && homePage.endsWith(u"/Help/index.html"_s), qPrintable(homePage));

    // The file is titled after the invoice, and made by the program.
    QCOMPARE(pdfreading::DocumentTitle(m_pdf), u"Invoice INV-1"_s);
    QCOMPARE(pdfreading::DocumentCreator(m_pdf), u"Kalvora "_s + QString::fromUtf8(KALVORA_VERSION_TEXT));
}

void TestInvoicePrinting::outputOptionsShowTheCopiesOfTheSettings_data()
{
    QTest::addColumn<int>("settingsCopies");
    QTest::addColumn<int>("chosen"); // typed into the copies box; 0 leaves it
    QTest::addColumn<QStringList>("copyLines"); // one per page
    QTest::newRow("two, as set") << 2 << 0 << QStringList{u"Original, copy 1 of 2"_s, u"Copy 2 of 2"_s};
    QTest::newRow("three, as set")
        << 3 << 0 << QStringList{u"Original, copy 1 of 3"_s, u"Copy 2 of 3"_s, u"Copy 3 of 3"_s};
    QTest::newRow("two set, one chosen") << 2 << 1 << QStringList{u"Original, copy 1 of 1"_s};
}

void TestInvoicePrinting::outputOptionsShowTheCopiesOfTheSettings()
{
    QFETCH(int, settingsCopies);
    QFETCH(int, chosen);
    QFETCH(QStringList, copyLines);
    m_studio->settings.setPrintingCopies(settingsCopies);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    int shown = 0;
    bool enabled = false;
    dialogs.expect<TFormOutputOptions>([&](TFormOutputOptions &options) {
        // Read as the dialog opens, before anything is typed.
        shown = options.SpinEditCopies->value();
        enabled = options.SpinEditCopies->isEnabled();
        options.RadioButtonFile->click();
        options.EditFileName->setText(m_pdf);
        if (chosen > 0) {
            // Selecting all first makes the typed number replace the value shown.
            options.SpinEditCopies->selectAll();
            QTest::keyClicks(options.SpinEditCopies, QString::number(chosen));
        }
        QTest::mouseClick(options.ButtonOK, Qt::LeftButton);
        return options.result();
    });
    const InvoicePrintOutcome outcome = m_run->printNormalInvoice(nullptr, m_studio->orderId);
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(outcome.status, ReportOutputResult::Status::Saved);
    // The box shows the copies from the settings and can be changed.
    QCOMPARE(shown, settingsCopies);
    QVERIFY(enabled);
    // One page per copy, each carrying its copy line and the invoice number.
    QCOMPARE(pdfreading::PageCount(m_pdf), copyLines.size());
    for (int page = 1; page <= copyLines.size(); ++page) {
        const QString text = PlainPageText(m_pdf, page);
        QVERIFY2(text.contains(copyLines.at(page - 1)), qPrintable(text));
        QVERIFY(text.contains(u"INV-1"_s));
    }
    QCOMPARE(boxes.texts(), QStringList{});
    // The saved notice comes through the dialogs, not through a message box.
    QCOMPARE(dialogs.noticeTexts(), QStringList{u"The PDF file was saved:\n"_s + m_pdf});
}

void TestInvoicePrinting::everyPrintRecordsItsOwnNormalInvoice()
{
    ScriptedMessageBoxes boxes;
    QCOMPARE(printNormal().issuedNumber, std::optional<qint32>(1));
    QVERIFY(pdfreading::PageText(m_pdf, 1).contains(u"INV-1"_s));
    // The second print writes over the same PDF, which now shows INV-2.
    QCOMPARE(printNormal().issuedNumber, std::optional<qint32>(2));
    QVERIFY(pdfreading::PageText(m_pdf, 1).contains(u"INV-2"_s));

    const QList<InvoiceRecord> invoices = m_studio->invoices();
    QCOMPARE(invoices.size(), 2);
    for (const InvoiceRecord &invoice : invoices) {
        QCOMPARE(invoice.Type, NormalInvoiceType);
        QCOMPARE(invoice.OrderID, m_studio->orderId);
    }
    // With two normal invoices and no storno, the order counts as actively invoiced.
    QVERIFY(InvoicesStore(m_studio->settings).DatabaseOrderInvoicing(m_studio->orderId).isActivelyInvoiced());
}

void TestInvoicePrinting::orderDateOfAnHourTheLocalClockSkips_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("printed");

    // The Budapest row keeps its time in the printed text, while the Santiago midnight prints as
    // the date alone.
    QTest::newRow("Budapest, the hour skipped in spring")
        << "Europe/Budapest"_ba << QDate(2025, 3, 30) << QTime(2, 30) << u"3/30/2025 2:30:00 AM"_s;
    QTest::newRow("Santiago, the midnight skipped")
        << "America/Santiago"_ba << QDate(2024, 9, 8) << QTime(0, 0) << u"9/8/2024"_s;
}

// The invoice prints the order's date and due date as stored, also when the
// local clock skips that hour.
void TestInvoicePrinting::orderDateOfAnHourTheLocalClockSkips()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, printed);
    // The same stored moment goes into both the order date and the due date, written before the
    // zone is switched.
    ExecuteStatement(*m_studio->holder,
                     {u"UPDATE Orders SET OrderDate = :Date, DueDate = :Date WHERE OrderID = :OrderID"_s},
                     {Parameter::dateTime(u"Date"_s, WallClockDateTime(date, time)),
                      Parameter::integer(u"OrderID"_s, m_studio->orderId)});
    m_studio->settings.setPrintingLanguage(u"Hungarian"_s);

    // The check below fails the test unless the new zone's clock skips the stored time.
    const kalvora::test::ScopedTimeZone local(zone);
    QVERIFY2(kalvora::test::LocalClockSkips(date, time), "the local time zone did not take effect");
    ScriptedMessageBoxes boxes;
    QCOMPARE(printNormal().status, ReportOutputResult::Status::Saved);
    const QString page = PlainPageText(m_pdf, 1);
    for (const QString &line : QStringList{u"Megrendelés dátuma: "_s + printed, u"Határidő: "_s + printed})
        QVERIFY2(page.contains(line), qPrintable(line + u" missing in:\n"_s + page));
}

void TestInvoicePrinting::stornoPrintsMinusSignsAndTheCancelledNumber_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");

    // Quantities and totals carry minus signs, and the page names the cancelled invoice.
    QTest::newRow("English") << u"English"_s
                             << QStringList{u"CANCELLATION INVOICE (STORNO)"_s, u"Invoice number: INV-2"_s,
                                            u"Cancelled invoice number: INV-1"_s, u"-2 pcs"_s, u"-1 set"_s,
                                            u"-250 USD"_s, u"-306.5 USD"_s, u"minus three hundred"_s};
    QTest::newRow("Hungarian") << u"Hungarian"_s
                               << QStringList{u"SZTORNÓ SZÁMLA"_s, u"Sztornózott számla sorszáma: INV-1"_s,
                                              u"-2 pcs"_s, u"Azaz: mínusz háromszázhat 50/100 USD"_s};
}

void TestInvoicePrinting::stornoPrintsMinusSignsAndTheCancelledNumber()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    m_studio->settings.setPrintingLanguage(language);
    ScriptedMessageBoxes boxes;
    // A normal invoice 1 for the storno to cancel.
    printNormal();

    ScriptedDialogs dialogs;
    ExpectOutput(dialogs, Output::Pdf, m_pdf);
    // The storno of invoice 1 is issued as number 2.
    const InvoicePrintOutcome outcome = m_run->printStornoInvoice(nullptr, 1);

    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(outcome.issuedNumber, std::optional<qint32>(2));
    const InvoiceRecord storno = m_studio->invoices().value(1);
    QCOMPARE(storno.Type, StornoInvoiceType);
    QCOMPARE(storno.StornoInvoiceNo, 1);
    QCOMPARE(storno.OrderID, m_studio->orderId);
    const QString page = PlainPageText(m_pdf, 1);
    for (const QString &text : texts)
        QVERIFY2(page.contains(text), qPrintable(text + u" missing in:\n"_s + page));
    QCOMPARE(pdfreading::DocumentTitle(m_pdf), u"Storno invoice INV-2"_s);
    // After its storno, the order no longer counts as actively invoiced.
    QVERIFY(!InvoicesStore(m_studio->settings).DatabaseOrderInvoicing(m_studio->orderId).isActivelyInvoiced());
}

void TestInvoicePrinting::runThatCannotStartRecordsNothing_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing language file") << u"language Klingon"_s << u"Klingon.txt\" could not be read"_s;
    // The message names the five lines found against the 57 a language file must hold.
    QTest::newRow("short language file") << u"language Short"_s << u"Short.txt\" has 5 lines instead of 57."_s;
    QTest::newRow("order without lines") << u"no lines"_s
                                         << u"has no order lines: there is nothing to invoice."_s;
    QTest::newRow("customer deleted meanwhile") << u"no customer"_s << u"Couldn't find customer with ID: "_s;
    QTest::newRow("order deleted meanwhile") << u"no order"_s << u"Couldn't find order with ID: "_s;
    QTest::newRow("storno of a storno") << u"storno of storno"_s << u"is a Storno invoice itself"_s;
    // A second storno of invoice 1, which invoice 2 already cancelled.
    QTest::newRow("second storno") << u"second storno"_s << u"was already cancelled by Storno invoice number 2."_s;
}

void TestInvoicePrinting::runThatCannotStartRecordsNothing()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    InvoicesStore invoices(m_studio->settings);
    OrdersStore orders(*m_studio->holder);
    std::optional<qint32> stornoOf;
    if (problem.startsWith(u"language "_s)) {
        // mid(9) drops "language ", leaving the language file's name.
        m_studio->settings.setPrintingLanguage(problem.mid(9));
    } else if (problem == u"no lines"_s) {
        // Deleting both lines leaves the order with none.
        orders.DatabaseDeleteOrderDetail(m_studio->orderId, 1);
        orders.DatabaseDeleteOrderDetail(m_studio->orderId, 2);
    } else if (problem == u"no customer"_s) {
        QVERIFY(CustomersStore(m_studio->settings).DatabaseDeleteCustomer(m_studio->customerId));
    } else if (problem == u"no order"_s) {
        orders.DatabaseDeleteOrder(m_studio->orderId);
    } else {
        // For the storno rows: invoice 1 is normal and invoice 2 its storno.
        invoices.DatabaseAddNormalInvoice(m_studio->orderId, QDateTime::currentDateTime());
        QVERIFY(std::holds_alternative<qint32>(invoices.DatabaseAddStornoInvoice(1, QDateTime::currentDateTime())));
        // A storno of 2 would cancel a storno; a storno of 1 would cancel invoice 1 a second time.
        stornoOf = problem == u"storno of storno"_s ? 2 : 1;
    }
    // Counted before the run, to show that the run adds nothing.
    const qsizetype before = m_studio->invoices().size();

    ScriptedDialogs dialogs; // the output options must not be shown
    ScriptedMessageBoxes boxes;
    const InvoicePrintOutcome outcome = stornoOf ? m_run->printStornoInvoice(nullptr, *stornoOf)
                                                 : m_run->printNormalInvoice(nullptr, m_studio->orderId);

    QVERIFY(!outcome.issuedNumber);
    QCOMPARE(m_studio->invoices().size(), before);
    QCOMPARE(dialogs.shown(), QStringList{});
    // Exactly one message box, naming the problem.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(message), qPrintable(boxes.texts().first()));
    // No output file was written.
    QVERIFY(!QFile::exists(m_pdf));
}

void TestInvoicePrinting::cancelledOutputRecordsNothing()
{
    ScriptedMessageBoxes boxes;
    const InvoicePrintOutcome outcome = printNormal(Output::Cancel);
    QVERIFY(!outcome.issuedNumber);
    // A cancelled dialog records nothing and shows no message box.
    QCOMPARE(outcome.status, ReportOutputResult::Status::Cancelled);
    QCOMPARE(m_studio->invoices().size(), 0);
    QCOMPARE(boxes.texts(), QStringList{});
}

void TestInvoicePrinting::failedOutputNamesTheRecordedInvoice()
{
    ScriptedMessageBoxes boxes;
    const InvoicePrintOutcome outcome = printNormal(Output::UnwritableFile);
    QCOMPARE(outcome.status, ReportOutputResult::Status::Failed);
    // The invoice is recorded before the output, so the failure leaves number 1 in the database.
    QCOMPARE(outcome.issuedNumber, std::optional<qint32>(1));
    QCOMPARE(m_studio->invoices().size(), 1);
    // The output's own error, then what became of the invoice.
    QCOMPARE(boxes.texts().size(), 2);
    // The last box names the invoice number and the order it was recorded for.
    QVERIFY2(boxes.texts().last().startsWith(u"Invoice number INV-1 was recorded for order "_s
                                             + QString::number(m_studio->orderId) + u", but it was not printed."_s),
             qPrintable(boxes.texts().last()));
}

void TestInvoicePrinting::unreadableLogoAsksFirst_data()
{
    QTest::addColumn<bool>("printAnyway");
    QTest::newRow("print without the logo") << true;
    QTest::newRow("do not print") << false;
}

void TestInvoicePrinting::unreadableLogoAsksFirst()
{
    QFETCH(bool, printAnyway);
    // Bytes that are no picture, labelled as PNG.
    m_studio->settings.setStudioLogo({QByteArray("not a picture"), u"image/png"_s});
    ScriptedMessageBoxes boxes;
    boxes.setNextAnswer(printAnyway ? MessageButton::Yes : MessageButton::No);
    ScriptedDialogs dialogs;
    // The output dialog is expected only when the user chooses to print anyway.
    if (printAnyway)
        ExpectOutput(dialogs, Output::Pdf, m_pdf);

    const InvoicePrintOutcome outcome = m_run->printNormalInvoice(nullptr, m_studio->orderId);

    // With No, the output dialog is never opened and no expectation is left over.
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(boxes.texts(), QStringList{u"The studio's logo cannot be read as a picture. Print the invoice without the logo?"_s});
    // An invoice is recorded, and the PDF written, only when printing goes ahead without the logo.
    QCOMPARE(outcome.issuedNumber.has_value(), printAnyway);
    QCOMPARE(m_studio->invoices().size(), printAnyway ? 1 : 0);
    QCOMPARE(QFile::exists(m_pdf), printAnyway);
}

KALVORA_TEST_MAIN(TestInvoicePrinting)
#include "tst_InvoicePrinting.moc"
