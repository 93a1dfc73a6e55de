// Fills a database with 100,000 customers, then times listing them all on
// the Customers page until the list has painted, and a LIKE search by part
// of the name, each beside its anchor measured in the same run, interleaved:
// the time the sqlite3 command line program needs for the same SELECT over
// the same file. Goals: list all within 2 times the sqlite3 time, search
// within 3 times. Prints the peak memory of listing every customer (the
// highest resident size since the list was last emptied) and the memory a
// listed customer takes; goal for 1,000,000 customers: under 1 GB.
// Runs offscreen unless a platform is chosen with QT_QPA_PLATFORM.
//   bench_db_customers [customer count [folder]]
// A folder given keeps the database between runs: a second run with the
// same folder skips the filling. Up to 100,000 customers are added through
// the store one by one; more are added in units of 10,000 inserts.

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"
#include "PageBenchmark.h"
#include "pages/CustomersPage.h"
#include "shell/ListerView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used when no count is given, and also the limit above which the fill uses addInUnits.
constexpr int defaultCustomerCount = 100000;
// Each step is timed 5 times, and the median, the third value, is printed.
constexpr int runs = 5;

// Rows that go nowhere: the store's own share of a fill.
class DiscardingList : public CustomerListSink {
public:
    void clearCustomers() override {}
    void beginCustomers(int) override {}
    // Counts cells only, so the store's work is timed without a list behind it.
    void addCustomer(QStringList row) override { cells += int(row.size()); }
    // The product is taken in qint64, so it cannot overflow int for large row counts.
    void addCustomers(const SharedRowTexts &rows) override { cells += qint64(rows->rowCount()) * rows->columnCount(); }
    void endCustomers() override {}
    qint64 cells = 0;
};


QString word(QRandomGenerator &random)
{
    // Some syllables have accents, which is why each one goes through fromUtf8. The bound 20
    // matches the size of the table.
    static const char *const syllables[] = {"ka", "lor", "mi", "sze", "ba", "tó", "ne", "vu", "ri", "gyö",
                                            "pa", "ha", "an", "el", "ko", "vács", "ná", "di", "ber", "ta"};
    QString text;
    const int length = 2 + int(random.bounded(3));
    for (int i = 0; i < length; ++i)
        text += QString::fromUtf8(syllables[random.bounded(20)]);
    // Capitalises the first letter, so "ka" + "ri" becomes "Kari".
    text[0] = text[0].toUpper();
    return text;
}

TCustomerInfo randomCustomer(QRandomGenerator &random, int number)
{
    // Fields that are not set, such as Fax, stay empty.
    TCustomerInfo c;
    c.Name = word(random) + u' ' + word(random);
    c.CompanyName = word(random) + u" Kft."_s;
    c.ContactName = word(random) + u' ' + word(random);
    c.Address = word(random) + u" utca "_s + QString::number(random.bounded(1, 200)) + u'.';
    c.City = word(random);
    c.PostalCode = QString::number(random.bounded(1000, 9999));
    c.State = word(random);
    c.ShipAddress = c.Address;
    c.ShipCity = c.City;
    c.ShipPostalCode = c.PostalCode;
    c.ShipState = c.State;
    c.Telephone = u"+36 96 "_s + QString::number(random.bounded(100000, 999999));
    c.Mobile = u"+36 30 "_s + QString::number(random.bounded(1000000, 9999999));
    // number keeps the e-mail and home page unique per customer.
    c.Email = u"customer"_s + QString::number(number) + u"@example.com"_s;
    c.HomePage = u"https://example.com/"_s + QString::number(number);
    c.VATNumber = QString::number(random.bounded(10000000, 99999999)) + u"-2-08"_s;
    c.EUVATNumber = u"HU"_s + QString::number(random.bounded(10000000, 99999999));
    // Every third customer has a comment.
    c.Comments = number % 3 == 0 ? u"Wedding photos, 2 albums"_s : QString();
    // The day moves on by one for every 40 customers: number 400 gets 2015-01-11. The time is 8:00
    // plus up to 10 hours.
    c.RegistrationDate =
        QDateTime(QDate(2015, 1, 1).addDays(number / 40), QTime(8, 0).addSecs(int(random.bounded(10 * 3600))));
    return c;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Processor time of this (the UI) thread, or of the finished child
// processes: on a busy machine it varies less than the time on the clock.
// Work handed to other threads does not count.
double processorSeconds(int who = RUSAGE_THREAD)
{
    // Sums user and system time. RUSAGE_THREAD limits it to the calling thread.
    rusage usage{};
    getrusage(who, &usage);
    const auto add = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return add(usage.ru_utime) + add(usage.ru_stime);
}

struct Timing {
    double wall = 0;
    double processor = 0;
};

// Each step starts when the freeing that the previous one left to worker
// threads is done, so that it pays only for its own work.
template <typename Work>
Timing timed(Work work, int who = RUSAGE_THREAD)
{
    // Waits for the global pool first. Freeing left over from the previous step is then not
    // counted in this step's wall time.
    QThreadPool::globalInstance()->waitForDone();
    const double processorBefore = processorSeconds(who);
    QElapsedTimer timer;
    timer.start();
    work();
    return {seconds(timer), processorSeconds(who) - processorBefore};
}

// Wall and processor times are sorted separately, so the two medians may come from different runs.
// With 5 runs both take index 2, and an even count would take the upper middle.
Timing median(const QList<Timing> &timings)
{
    QList<double> wall;
    QList<double> processor;
    for (const Timing &t : timings) {
        wall.append(t.wall);
        processor.append(t.processor);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    return {wall.at(wall.size() / 2), processor.at(processor.size() / 2)};
}

void runSqliteCli(const QString &file, const QString &statement)
{
    // Without sqlite3 nothing runs, and main prints no CLI figures in that case.
    const QString cli = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (cli.isEmpty())
        return;
    QProcess process;
    // Output goes to the null device, so the time covers the query, not writing rows to a
    // terminal.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(cli, {file, statement});
    process.waitForFinished(-1);
}

// Resident memory in KB: now (VmRSS) or the highest since the last reset
// (VmHWM).
qint64 residentKB(const char *field)
{
    // field includes its colon, as in "VmRSS:". The value is in kB. The function returns -1 when
    // the file or the field is missing.
    QFile file(u"/proc/self/status"_s);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The highest resident size counts from here on.
void resetPeakResident()
{
    QFile file(u"/proc/self/clear_refs"_s);
    // If the file cannot be opened, the peak is not reset and may include memory used earlier.
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// Each unit of 10,000 inserts is committed on its own. 25,000 customers give the units 1–10,000,
// 10,001–20,000 and 20,001–25,000. The seed is the same as for the store path, so both paths add
// the same customers.
void addInUnits(const ProgramSettings &settings, int customerCount)
{
    constexpr int perUnit = 10000;
    const QStringList insert{
        u"INSERT INTO Customers (Name, CompanyName, ContactName, Address, City, PostalCode, State, ShipAddress, "
        "ShipCity, ShipPostalCode, ShipState, Telephone, Mobile, Fax, Email, HomePage, RegistrationDate, VATNumber, "
        "EUVATNumber, Comments) VALUES (:Name, :CompanyName, :ContactName, :Address, :City, :PostalCode, :State, "
        ":ShipAddress, :ShipCity, :ShipPostalCode, :ShipState, :Telephone, :Mobile, :Fax, :Email, :HomePage, "
        ":DateTime, :VATNo, :EUVATNo, :Comments)"_s};
    DatabaseHolder holder(settings);
    QRandomGenerator random(20240229);
    for (int first = 1; first <= customerCount; first += perUnit) {
        UnitOfWork unit(holder);
        for (int number = first; number < first + perUnit && number <= customerCount; ++number) {
            const TCustomerInfo c = randomCustomer(random, number);
            unit.execute(insert, {Parameter::wideString(u"Name"_s, c.Name), Parameter::wideString(u"CompanyName"_s, c.CompanyName),
                                  Parameter::wideString(u"ContactName"_s, c.ContactName), Parameter::wideString(u"Address"_s, c.Address),
                                  Parameter::wideString(u"City"_s, c.City), Parameter::wideString(u"PostalCode"_s, c.PostalCode),
                                  Parameter::wideString(u"State"_s, c.State), Parameter::wideString(u"ShipAddress"_s, c.ShipAddress),
                                  Parameter::wideString(u"ShipCity"_s, c.ShipCity),
                                  Parameter::wideString(u"ShipPostalCode"_s, c.ShipPostalCode),
                                  Parameter::wideString(u"ShipState"_s, c.ShipState), Parameter::string(u"Telephone"_s, c.Telephone),
                                  Parameter::string(u"Mobile"_s, c.Mobile), Parameter::wideString(u"Fax"_s, c.Fax),
                                  Parameter::wideString(u"Email"_s, c.Email), Parameter::wideString(u"HomePage"_s, c.HomePage),
                                  Parameter::dateTime(u"DateTime"_s, c.RegistrationDate),
                                  Parameter::wideString(u"VATNo"_s, c.VATNumber), Parameter::wideString(u"EUVATNo"_s, c.EUVATNumber),
                                  Parameter::wideString(u"Comments"_s, c.Comments)});
        }
        unit.commit();
    }
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"unknown"_s;
    // Only the first field, the 1-minute load average.
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temporary;
    const QString home = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QDir().mkpath(home);
    // Set before QApplication, so QStandardPaths locations resolve under home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + u"/data"_s));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/config"_s));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-number gives 0, and then no customers are added.
    const int customerCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : defaultCustomerCount;

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    settings.setDataFolder(home + u"/"_s);
    EnsureDefaultInstance();
    const QString file = home + u"/KalvoraDatabase.mdf"_s;
    CustomersStore store(settings);
    QElapsedTimer timer;
    // The fill happens only when the database file does not exist yet. A reused folder keeps its
    // old customers whatever the count given.
    if (!QFile::exists(file)) {
        DatabaseHolder holder(settings);
        CreateProgramDatabase(holder, settings.databaseName(), file, 5);
        QRandomGenerator random(20240229);
        timer.start();
        if (customerCount > defaultCustomerCount) {
            addInUnits(settings, customerCount);
            std::printf("filled %d customers in units of 10,000 inserts: %.2f s\n", customerCount, seconds(timer));
        } else {
            for (int number = 1; number <= customerCount; ++number)
                store.DatabaseAddCustomer(randomCustomer(random, number));
            std::printf("filled %d customers through the store, one add each: %.2f s\n", customerCount,
                        seconds(timer));
        }
    }

    NoPageHost host;
    CustomersPage page(PageContext{settings, host});
    page.resize(1024, 700);
    page.show();
    QCoreApplication::processEvents();
    // Watches the list's viewport, so untilPainted waits for the list itself to paint.
    FirstPaint watch(page.ListViewCustomers->viewport());
    DatabaseHolder reader(settings);
    DiscardingList discard;
    TCustomerInfo byName;
    // The search text matches the CLI's LIKE '%kaba%', so the two searches are compared on the
    // same condition.
    byName.Name = u"kaba"_s;

    QList<Timing> cli, cliLike, query, storeLoad, listAll, emptying, storeSearch, search;
    int listed = 0;
    int matched = 0;

    // Memory: the list of every customer, from an empty list.
    QThreadPool::globalInstance()->waitForDone();
    // Taken after the pool is idle, so leftover freeing does not lower the baseline.
    const qint64 residentBefore = residentKB("VmRSS:");
    resetPeakResident();
    page.loadAllCustomers();
    QCoreApplication::processEvents();
    // Waits for freeing work before reading the peak and the current size.
    QThreadPool::globalInstance()->waitForDone();
    const qint64 peakListing = residentKB("VmHWM:");
    const qint64 residentListed = residentKB("VmRSS:");
    const int customersListed = page.ListViewCustomers->listerModel()->rowCount();
    page.ListViewCustomers->listerModel()->clear();
    QThreadPool::globalInstance()->waitForDone();

    // Each run times every step once in turn. A change of machine load then affects all the steps
    // alike instead of one series.
    for (int run = 0; run < runs; ++run) {
        // RUSAGE_CHILDREN gives the processor time of the sqlite3 process itself.
        cli.append(timed([&] { runSqliteCli(file, u"SELECT * FROM Customers"_s); }, RUSAGE_CHILDREN));
        cliLike.append(timed([&] { runSqliteCli(file, u"SELECT * FROM Customers WHERE Name LIKE '%kaba%'"_s); },
                             RUSAGE_CHILDREN));
        query.append(timed([&] { OpenQuery(reader, {u"SELECT * FROM Customers"_s}); }));
        storeLoad.append(timed([&] { store.DatabaseLoadCustomers(discard); }));
        storeSearch.append(timed([&] { store.DatabaseSearchCustomers(byName, discard); }));

        // Timed until the list's first paint after loading, not only until the rows are in the
        // model.
        listAll.append(timed([&] { untilPainted(watch, [&] { page.loadAllCustomers(); }); }));
        listed = page.ListViewCustomers->listerModel()->rowCount();
        emptying.append(timed([&] { page.ListViewCustomers->listerModel()->clear(); }));
        // The list is filled again, so the search starts from a full list, as a user's search
        // would.
        page.loadAllCustomers();

        // Clears the customer fields before setting only the name, so the search uses the name
        // alone.
        page.ClearCustomerData();
        page.EditCustomerName->setText(byName.Name);
        search.append(timed([&] { untilPainted(watch, [&] { page.ToolButtonCustomersSearchClick(); }); }));
        matched = page.ListViewCustomers->listerModel()->rowCount();
    }

    std::printf("median of %d runs, time on the clock / processor time (load average %s):\n", runs,
                qPrintable(loadAverage()));
    const bool haveCli = !QStandardPaths::findExecutable(u"sqlite3"_s).isEmpty();
    const auto line = [](const char *what, const QList<Timing> &timings, const QString &note = QString()) {
        const Timing m = median(timings);
        std::printf("  %-46s %6.3f s / %6.3f s%s\n", what, m.wall, m.processor, qPrintable(note));
    };
    if (haveCli)
        line("sqlite3 CLI: SELECT * FROM Customers", cli);
    else
        std::printf("  sqlite3 CLI: not installed (Debian package sqlite3)\n");
    line("the query on the embedded server alone", query);
    line("store load into no list", storeLoad);
    const Timing cliMedian = median(cli);
    // The goal text reports 3 times the CLI medians, next to the rows that were listed.
    line("list all on the page until painted", listAll,
         u"  %1 rows; goal < 0.5 s%2"_s.arg(listed).arg(
             haveCli ? u" and < 3 x CLI (%1 s / %2 s)"_s.arg(3 * cliMedian.wall, 0, 'f', 3)
                           .arg(3 * cliMedian.processor, 0, 'f', 3)
                     : QString()));
    line("emptying the list of all customers", emptying);
    if (haveCli)
        line("sqlite3 CLI: Name LIKE '%kaba%'", cliLike);
    line("store search Name LIKE %kaba% into no list", storeSearch);
    line("search on the page until painted", search, u"  %1 matches"_s.arg(matched));
    if (haveCli) {
        const Timing list = median(listAll);
        const Timing like = median(cliLike);
        const Timing found = median(search);
        // List all is compared with SELECT *, and the page search with the CLI's LIKE query.
        std::printf("ratios to the CLI, clock / processor: list all %.2f / %.2f (goal < 2), search %.2f / %.2f "
                    "(goal < 3)\n",
                    list.wall / cliMedian.wall, list.processor / cliMedian.processor, found.wall / like.wall,
                    found.processor / like.processor);
    }
    // The bytes per customer are (resident after - before) in kB * 1024 / customers. 120,000 kB
    // over 100,000 customers gives about 1229 bytes.
    std::printf("memory listing all %d customers: peak resident %.1f MB (%.1f MB before), %.0f bytes a listed "
                "customer (goal for 1,000,000: peak under 1 GB)\n",
                customersListed, double(peakListing) / 1024.0, double(residentBefore) / 1024.0,
                customersListed > 0 ? double(residentListed - residentBefore) * 1024.0 / customersListed : 0.0);
    return 0;
}
