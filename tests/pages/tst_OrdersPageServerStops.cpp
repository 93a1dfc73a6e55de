#include "NoPageHost.h"
#include "PostgresTestServer.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "WallClockTesting.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/OrdersStore.h"
#include "db/postgres/PostgresWait.h"
#include "db/ui/DatabaseBusyCursor.h"
#include "pages/OrdersPage.h"
#include "shell/ListerView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The server's processes stopped (as a hung server or a lost network
// leaves them) for the scope's lifetime; continued on every path out.
class StoppedServer {
public:
    explicit StoppedServer(const PostgresTestServer &server)
        : m_processes(server.processIds())
    {
        for (const qint64 pid : std::as_const(m_processes))
            ::kill(pid_t(pid), SIGSTOP);
    }
    ~StoppedServer() { resume(); }
    StoppedServer(const StoppedServer &) = delete;
    StoppedServer &operator=(const StoppedServer &) = delete;

    int count() const { return int(m_processes.size()); }
    void resume()
    {
        for (const qint64 pid : std::as_const(m_processes))
            ::kill(pid_t(pid), SIGCONT);
        m_processes.clear();
    }

private:
    QList<qint64> m_processes;
};

// SQL Server's words for a command the server did not answer in time.
const QString timeoutText = u"Execution Timeout Expired.  The timeout period elapsed prior to completion of the "
                            "operation or the server is not responding."_s;

constexpr std::chrono::milliseconds lowered{2500};
constexpr int connectTimeoutSeconds = 2;

} // namespace

// The Orders page on a shared PostgreSQL server that stops answering, or
// restarts, while the page is open: the user gets a clear message within the
// time limit and the window keeps repainting meanwhile; after a restart the
// page reads again at once.
class TestOrdersPageServerStops : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void stoppedServerGivesAMessageWithinTheLimit();
    void readAfterARestartWorksAtOnce();

private:
    void makePage();
    // Presses Display with "All orders" (and Yes to the question) while a
    // timer asks the page to repaint every 50 ms; how long it took.
    qint64 displayAllOrders(PaintCounter *counter = nullptr, bool *busyCursorSeen = nullptr);
    QStringList listedIds() const { return m_page->ListViewOrders->listerModel()->columnTexts(OrdersID); }

    PostgresTestServer m_server;
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
    QStringList m_orderIds;
    NoPageHost m_host;
    kalvora::test::FixedClock m_clock{WallClockDateTime(QDate(2024, 5, 15), QTime(10, 0))};
    std::unique_ptr<OrdersPage> m_page;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestOrdersPageServerStops::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    // A workstation's login over the network, as a studio sets it up.
    const auto login = m_server.runSql(u"CREATE ROLE studio LOGIN CREATEDB PASSWORD 'front desk';"_s);
    QVERIFY2(login.ok, qPrintable(login.errorOutput));
    m_settings.setConnectionString(m_server.tcpConnectionString(u"studio"_s, u"front desk"_s)
                                   + u";Connect Timeout="_s + QString::number(connectTimeoutSeconds));
    m_settings.setDatabaseName(u"StopsDb"_s);
    m_settings.setDataFolder(QDir::homePath() + u"/Kalvora Data/"_s);
    m_settings.setPaymentModes({u"Cash"_s});
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, u"StopsDb"_s, QString(), 5);
    CustomersStore customers(m_settings);
    TCustomerInfo anna;
    anna.Name = u"Anna"_s;
    const qint32 customer = customers.DatabaseAddCustomer(anna);
    OrdersStore orders(*m_holder);
    const QDateTime date = WallClockDateTime(QDate(2024, 5, 14), QTime(9, 30));
    for (int i = 0; i < 3; ++i) {
        m_orderIds.append(QString::number(
            orders.DatabaseAddOrder({customer, 1, date, date.addDays(7), date.addDays(14), u"Cash"_s, false, {}})));
    }
    // As the program does at start.
    ShowDatabaseWorkWithBusyCursor();
    PostgresWait::setAnswerLimit(lowered);
}

void TestOrdersPageServerStops::cleanupTestCase()
{
    PostgresWait::setAnswerLimit(PostgresWait::DefaultAnswerLimit);
    StopShowingDatabaseWork();
}

void TestOrdersPageServerStops::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestOrdersPageServerStops::cleanup()
{
    if (m_dialogs)
        QVERIFY2(m_dialogs->unexpected().isEmpty(), qPrintable(m_dialogs->unexpected().join(u", "_s)));
    m_page.reset();
    m_dialogs.reset();
    m_boxes.reset();
}

void TestOrdersPageServerStops::makePage()
{
    m_page = std::make_unique<OrdersPage>(PageContext{m_settings, m_host, m_clock.source()});
    m_page->resize(1016, 690);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

qint64 TestOrdersPageServerStops::displayAllOrders(PaintCounter *counter, bool *busyCursorSeen)
{
    m_page->ComboBoxOrdersFilterBy->setCurrentIndex(int(OrdersFilterBy::AllOrders));
    m_boxes->setNextAnswer(MessageButton::Yes);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, m_page.get(), [&] {
        m_page->update();
        const QCursor *cursor = QGuiApplication::overrideCursor();
        if (busyCursorSeen && cursor && cursor->shape() == Qt::BusyCursor)
            *busyCursorSeen = true;
    });
    ticker.start(50);
    const int paintsBefore = counter ? counter->paints : 0;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(m_page->ButtonOrdersRefresh, Qt::LeftButton);
    const qint64 elapsed = clock.elapsed();
    if (counter)
        counter->paints -= paintsBefore;
    return elapsed;
}

void TestOrdersPageServerStops::stoppedServerGivesAMessageWithinTheLimit()
{
    makePage();
    displayAllOrders();
    QCOMPARE(m_dialogs->errorTexts(), QStringList());
    QCOMPARE(listedIds(), m_orderIds);

    StoppedServer stopped(m_server);
    QVERIFY(stopped.count() >= 2); // the postmaster and the page's pooled backend at least
    PaintCounter counter(*m_page);
    bool busyCursorSeen = false;
    const qint64 waited = displayAllOrders(&counter, &busyCursorSeen);
    QCOMPARE(m_dialogs->errorTexts(), QStringList{timeoutText});
    QVERIFY2(waited >= lowered.count() - 100 && waited < lowered.count() + 2000, qPrintable(QString::number(waited)));
    // The window repainted all along (a 50 ms timer asked it to), under the
    // busy cursor, which is gone again.
    QVERIFY2(counter.paints >= int(waited / 50 / 2), qPrintable(QString::number(counter.paints)));
    QVERIFY(busyCursorSeen);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // Still stopped: a new connection is not answered either.
    const qint64 connecting = displayAllOrders();
    QCOMPARE(m_dialogs->errorTexts().size(), 2);
    QCOMPARE(m_dialogs->errorTexts().last(),
             u"Login timeout expired. The server 127.0.0.1 did not answer within 2 seconds."_s);
    QVERIFY2(connecting < connectTimeoutSeconds * 1000 + 2000, qPrintable(QString::number(connecting)));

    // The server continues: the next Display lists the orders.
    stopped.resume();
    displayAllOrders();
    QCOMPARE(m_dialogs->errorTexts().size(), 2);
    QCOMPARE(listedIds(), m_orderIds);
}

void TestOrdersPageServerStops::readAfterARestartWorksAtOnce()
{
    makePage();
    displayAllOrders();
    QCOMPARE(listedIds(), m_orderIds);
    // The page's connection waits in the pool, used a moment ago.
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    m_page->ListViewOrders->listerModel()->clear();
    displayAllOrders();
    QCOMPARE(m_dialogs->errorTexts(), QStringList());
    QCOMPARE(listedIds(), m_orderIds);
}

KALVORA_TEST_MAIN(TestOrdersPageServerStops)
#include "tst_OrdersPageServerStops.moc"
