/*
 * Tests e-mailing invoices through InvoicePrintRun: emailInvoice writes the invoice's original to
 * a PDF under XDG_RUNTIME_DIR and starts xdg-email with a subject, the attachment and the
 * customer's addresses, and printNormalInvoice offers the same mail after printing. A shell script
 * placed first on PATH answers to the name xdg-email and writes the arguments it got to a log
 * file, which recordedArguments waits for and splits. Each test builds a fresh MailingStudio and
 * run through makeStudio, after init has removed the last log and the objects of the previous
 * test.
 */
#include "PdfReading.h"
#include "PrintoutFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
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
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(MessageButton)

namespace {

// A studio's database with one customer (whose e-mail field each test
// sets) and an order of two lines, printing two copies in English.
class MailingStudio {
public:
    MailingStudio(const QString &languagesFolder, const QString &customerEmail)
        : settings(ProgramSettings::Environment{ComputerName(), languagesFolder + u'/'})
    {
        EnsureDefaultInstance();
        // A unique name keeps each test's database apart from the others.
        const QString name = ServerTestDatabase::uniqueName(u"MailingDb"_s);
        settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
        settings.setDatabaseName(name);
        settings.setCurrency(u"USD America (United States of America), Dollars"_s);
        settings.setVatList({u"27"_s, u"5"_s});
        // Two copies are set, so a mailed PDF of one page shows that only the original goes out.
        settings.setPrintingCopies(2);
        settings.setPrintingLanguage(u"English"_s);
        StudioDetails studio;
        studio.Name = u"Springfield Photo Studio"_s;
        studio.InvoiceNumberPrefix = u"INV-"_s;
        settings.setStudioDetails(studio);
        holder = std::make_unique<DatabaseHolder>(settings);
        CreateProgramDatabase(*holder, name, settings.dataFolder() + name + u".mdf"_s, 5);

        TCustomerInfo customer;
        customer.Name = u"Margaret Hollow"_s;
        customer.Email = customerEmail;
        const qint32 customerId = CustomersStore(settings).DatabaseAddCustomer(customer);
        OrdersStore orders(*holder);
        const QDateTime date = WallClockDateTime(QDate(2024, 5, 2), QTime(10, 0));
        orderId = orders.DatabaseAddOrder({customerId, 1, date, date.addDays(7), date.addDays(14), u"Cash"_s, false,
                                           QString()});
        // The lines total 2 × 100.00 at 27 % and 50.00 at 5 %: 254 + 52.50 = 306.50 gross, the
        // total the mailed page must show.
        orders.DatabaseAddOrderDetail(orderId, {1, u"Wedding album"_s, u"pcs"_s, 2, Money::fromDouble(100), 27, 0,
                                                QString()});
        orders.DatabaseAddOrderDetail(orderId, {2, u"Passport photos"_s, u"set"_s, 1, Money::fromDouble(50), 5, 0,
                                                QString()});
    }

    // Counts by fetching invoice numbers 1, 2, … until one is missing, so it relies on numbers
    // running from 1 without gaps.
    int invoiceCount()
    {
        InvoicesStore store(settings);
        int count = 0;
        while (store.DatabaseGetInvoice(count + 1))
            ++count;
        return count;
    }

    ProgramSettings settings;
    std::unique_ptr<DatabaseHolder> holder;
    qint32 orderId = 0;
};

QString PlainPageText(const QString &pdf, int page)
{
    // KC normalization writes out ligatures before the expected texts are searched for.
    return pdfreading::PageText(pdf, page).normalized(QString::NormalizationForm_KC);
}

} // namespace

// "E-mail Invoice...": the invoice's original as a PDF file, handed to the
// desktop's mail composer. A stand-in xdg-email first on PATH records the
// command line it was given; the attachment is read back with pdftotext.
class TestInvoiceEmail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void existingInvoiceIsMailedAsPrinted_data();
    void existingInvoiceIsMailedAsPrinted();
    void mailIsOfferedAfterPrinting_data();
    void mailIsOfferedAfterPrinting();
    void missingMailCommandIsTold();
    void unknownInvoiceIsTold();

private:
    void makeStudio(const QString &customerEmail);
    // The arguments the stand-in was started with, once it ran.
    QStringList recordedArguments();

    // Holds only English.txt; the settings point at this folder for their language files.
    QTemporaryDir m_languages;
    // The script's folder, placed first on PATH.
    QTemporaryDir m_standIn;
    // The file the script writes its arguments to.
    QString m_log;
    std::unique_ptr<MailingStudio> m_studio;
    std::unique_ptr<InvoicePrintRun> m_run;
};

void TestInvoiceEmail::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // PDF texts are read with the Poppler tools, so the tests need them installed.
    QVERIFY(pdfreading::PopplerInstalled());
    QVERIFY(QFile::copy(reportstest::LanguagesFolder() + u"/English.txt"_s, m_languages.filePath(u"English.txt"_s)));

    // The stand-in writes its arguments, each ended by a NUL byte, to the
    // file the test names, in one step.
    QFile script(m_standIn.filePath(u"xdg-email"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Writing to a .part file and then renaming it makes the log appear whole, so
    // recordedArguments, which waits only for the file to exist, never reads it half written.
    script.write("#!/bin/sh\n"
                 "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"$KALVORA_TEST_MAIL_LOG.part\"\n"
                 "mv \"$KALVORA_TEST_MAIL_LOG.part\" \"$KALVORA_TEST_MAIL_LOG\"\n");
    script.close();
    // The execute bit lets the shell find and run the script through PATH.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Prepending puts this folder before any xdg-email installed on the system.
    qputenv("PATH", QFile::encodeName(m_standIn.path()) + ':' + qgetenv("PATH"));
    m_log = m_standIn.filePath(u"arguments"_s);
    // The script reads the log's path from this variable, which the processes the test starts
    // inherit.
    qputenv("KALVORA_TEST_MAIL_LOG", QFile::encodeName(m_log));
}

void TestInvoiceEmail::init()
{
    // Removing the log keeps one test's mail from satisfying the next test's wait.
    QFile::remove(m_log);
    // The run, made from the studio's settings, is dropped before the studio.
    m_run.reset();
    m_studio.reset();
}

void TestInvoiceEmail::makeStudio(const QString &customerEmail)
{
    m_studio = std::make_unique<MailingStudio>(m_languages.path(), customerEmail);
    m_run = std::make_unique<InvoicePrintRun>(m_studio->settings);
    m_run->setPrinters(ReportPrinters{});
}

QStringList TestInvoiceEmail::recordedArguments()
{
    // Waits up to 20 seconds, as the mail command runs as a separate process; on timeout a single
    // text names the failure so the comparisons show it.
    if (!QTest::qWaitFor([&] { return QFile::exists(m_log); }, 20000))
        return {u"the stand-in never ran"_s};
    QFile log(m_log);
    // An unreadable log yields no arguments.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Each argument ends in a NUL, so "a\0b\0" splits into "a", "b" and an empty last piece.
    QStringList arguments = QString::fromUtf8(log.readAll()).split(QChar(u'\0'));
    arguments.removeLast(); // after the last NUL
    return arguments;
}

void TestInvoiceEmail::existingInvoiceIsMailedAsPrinted_data()
{
    QTest::addColumn<QString>("customerEmail");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("storno");
    QTest::addColumn<QStringList>("onThePage");
    const QStringList invoice{u"INVOICE"_s, u"Invoice number: INV-1"_s, u"Original, copy 1 of 2"_s,
                              u"306.5 USD"_s};
    const QStringList storno{u"CANCELLATION INVOICE (STORNO)"_s, u"Invoice number: INV-2"_s,
                             u"Cancelled invoice number: INV-1"_s, u"Original, copy 1 of 2"_s, u"-306.5 USD"_s};
    QTest::newRow("normal, one address") << u"margaret@example.org"_s << QStringList{u"margaret@example.org"_s}
                                         << false << invoice;
    QTest::newRow("storno, one address") << u"margaret@example.org"_s << QStringList{u"margaret@example.org"_s}
                                         << true << storno;
    // Addresses are split at ';' and ',' and trimmed; the entry beginning with "--" would read as
    // a command option and is left out.
    QTest::newRow("several addresses, one taken for an option")
        << u" margaret@example.org; --attach=/etc/passwd@x , accounts@hollow.example"_s
        << QStringList{u"margaret@example.org"_s, u"accounts@hollow.example"_s} << false << invoice;
    // With no address, or none that looks like one, the mail is still composed, with no
    // recipients.
    QTest::newRow("no address") << QString() << QStringList{} << false << invoice;
    QTest::newRow("not an address") << u"ask at the desk"_s << QStringList{} << true << storno;
}

void TestInvoiceEmail::existingInvoiceIsMailedAsPrinted()
{
    QFETCH(QString, customerEmail);
    QFETCH(QStringList, addresses);
    QFETCH(bool, storno);
    QFETCH(QStringList, onThePage);
    makeStudio(customerEmail);
    InvoicesStore invoices(m_studio->settings);
    // The first invoice of the fresh database gets number 1.
    QCOMPARE(invoices.DatabaseAddNormalInvoice(m_studio->orderId, WallClockDateTime(QDate(2024, 5, 3), QTime(9, 15))),
             1);
    // The storno of invoice 1 becomes invoice 2; the variant holds its number on success.
    if (storno)
        QVERIFY(std::holds_alternative<qint32>(
            invoices.DatabaseAddStornoInvoice(1, WallClockDateTime(QDate(2024, 5, 4), QTime(16, 0)))));
    // Counted now, to show afterwards that mailing issued nothing.
    const int issued = m_studio->invoiceCount();

    ScriptedMessageBoxes boxes;
    // Mails the storno, number 2, or else the normal invoice, number 1.
    m_run->emailInvoice(nullptr, storno ? 2 : 1);
    const QStringList arguments = recordedArguments();

    // No message box appears when the mail is handed over.
    QCOMPARE(boxes.texts(), QStringList{});
    // Four fixed arguments, then one per address.
    QCOMPARE(arguments.size(), 4 + addresses.size());
    const QString number = storno ? u"INV-2"_s : u"INV-1"_s;
    // The subject joins the invoice number and the studio's name with an en dash.
    QCOMPARE(arguments.mid(0, 3), (QStringList{u"--subject"_s, number + u" \u2013 Springfield Photo Studio"_s,
                                               u"--attach"_s}));
    QCOMPARE(arguments.mid(4), addresses);
    const QString pdf = arguments.at(3);
    QVERIFY2(QFileInfo(pdf).isFile(), qPrintable(pdf));
    // The attachment is written under the kalvora folder of XDG_RUNTIME_DIR.
    QVERIFY2(pdf.startsWith(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(u"kalvora/"_s)), qPrintable(pdf));
    // The file is named after the invoice's type and number.
    QCOMPARE(QFileInfo(pdf).fileName(), (storno ? u"Storno invoice "_s : u"Invoice "_s) + number + u".pdf"_s);
    // The original alone: one page, though two copies are printed.
    QCOMPARE(pdfreading::PageCount(pdf), 1);
    const QString page = PlainPageText(pdf, 1);
    for (const QString &text : onThePage + QStringList{u"Margaret Hollow"_s, u"Wedding album"_s})
        QVERIFY2(page.contains(text), qPrintable(text + u" missing in:\n"_s + page));
    QVERIFY(!page.contains(u"Copy 2 of 2"_s));
    QCOMPARE(pdfreading::DocumentTitle(pdf), (storno ? u"Storno invoice "_s : u"Invoice "_s) + number);
    // Nothing was issued by mailing.
    QCOMPARE(m_studio->invoiceCount(), issued);
}

// After the invoice reached its PDF file, a customer with an address is
// asked about; the mail holds the invoice just issued.
void TestInvoiceEmail::mailIsOfferedAfterPrinting_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::newRow("yes") << MessageButton::Yes;
    QTest::newRow("no") << MessageButton::No;
}

void TestInvoiceEmail::mailIsOfferedAfterPrinting()
{
    QFETCH(MessageButton, answer);
    makeStudio(u"margaret@example.org"_s);
    QTemporaryDir output;
    const QString printed = output.filePath(u"printed.pdf"_s);
    ScriptedDialogs dialogs;
    // Sends the print to a PDF file instead of a printer.
    dialogs.expect<TFormOutputOptions>([&](TFormOutputOptions &options) {
        options.RadioButtonFile->click();
        options.EditFileName->setText(printed);
        options.ButtonOK->click();
        return options.result();
    });
    ScriptedMessageBoxes boxes;
    // The answer given to the question asked after printing.
    boxes.setNextAnswer(answer);
    const InvoicePrintOutcome outcome = m_run->printNormalInvoice(nullptr, m_studio->orderId);
    QCOMPARE(outcome.status, ReportOutputResult::Status::Saved);
    QCOMPARE(boxes.texts(),
             QStringList{u"Invoice INV-1 was printed. E-mail it to margaret@example.org as well?"_s});
    // Printing issued one invoice, INV-1.
    QCOMPARE(m_studio->invoiceCount(), 1);
    if (answer == MessageButton::No) {
        // The wait gives a started script time to write; no log afterwards means none ran.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(m_log));
        return;
    }
    const QStringList arguments = recordedArguments();
    // One address: the four fixed arguments and the address.
    QCOMPARE(arguments.size(), 5);
    QCOMPARE(arguments.at(1), u"INV-1 \u2013 Springfield Photo Studio"_s);
    QCOMPARE(arguments.at(4), u"margaret@example.org"_s);
    // The attachment's path is the fourth argument.
    const QString page = PlainPageText(arguments.at(3), 1);
    QVERIFY2(page.contains(u"Invoice number: INV-1"_s) && page.contains(u"Original, copy 1 of 2"_s), qPrintable(page));
    // Mailing after printing added no second invoice.
    QCOMPARE(m_studio->invoiceCount(), 1);
}

// Without xdg-email the user learns what is missing and where the PDF file
// is, which was written all the same.
void TestInvoiceEmail::missingMailCommandIsTold()
{
    makeStudio(u"margaret@example.org"_s);
    // An invoice for emailInvoice to find.
    InvoicesStore(m_studio->settings).DatabaseAddNormalInvoice(m_studio->orderId, WallClockNow());
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // A PATH naming only an empty folder hides every xdg-email.
    qputenv("PATH", QFile::encodeName(empty.path()));
    ScriptedMessageBoxes boxes;
    m_run->emailInvoice(nullptr, 1);
    // QTRY_COMPARE polls, as the error box may come after emailInvoice returns.
    QTRY_COMPARE(boxes.requests().size(), 1);
    // Restored so that later tests find the script again.
    qputenv("PATH", path);
    QCOMPARE(boxes.requests().first().kind, MessageKind::Error);
    // The PDF goes to the invoices subfolder, named after the invoice, and the message quotes that
    // path.
    const QString pdf = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(u"kalvora/invoices/Invoice INV-1.pdf"_s);
    QCOMPARE(boxes.lastText(),
             u"The desktop's mail program cannot be opened: the command xdg-email (Debian package xdg-utils) is not "
             u"installed. The invoice was saved as \""_s
                 + pdf + u"\"; attach it to an e-mail by hand."_s);
    QVERIFY(QFileInfo(pdf).isFile());
    QVERIFY(!QFile::exists(m_log));
}

void TestInvoiceEmail::unknownInvoiceIsTold()
{
    makeStudio(u"margaret@example.org"_s);
    ScriptedMessageBoxes boxes;
    // No invoice exists yet in the fresh database, so number 7 is unknown.
    m_run->emailInvoice(nullptr, 7);
    QCOMPARE(boxes.texts(), QStringList{u"Invoice number INV-7 does not exist."_s});
    QCOMPARE(m_studio->invoiceCount(), 0);
    // As in the other tests, the wait gives a started script time to write its log.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_log));
}

KALVORA_TEST_MAIN(TestInvoiceEmail)
#include "tst_InvoiceEmail.moc"
