/*
 * Exercises CustomersStore against a real embedded database server, adding, reading, updating,
 * deleting, listing and searching customers and checking what ends up in the Customers table.
 * initTestCase must run first: it creates the CustomersDb database once and builds the store from
 * m_settings. init then empties Customers and Orders before each test, and restores the default
 * locale and database name, because some tests change them. RecordingList takes the place of the
 * customer list the store fills. It counts the clear, begin and end calls and can throw at a
 * chosen row, so tests can check the order of a fill and that the closing call still comes after
 * an exception.
 */
#include "ServerTestDatabase.h"
#include "TestEnvironment.h"

#include "clock/WallClock.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"

#include <QLocale>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The customer list as the store fills it, with the fill brackets it saw.
class RecordingList : public CustomerListSink {
public:
    // Drops the recorded rows and counts the call, so a load test can check that the store cleared
    // exactly once; searchAppendsToTheList expects zero clears.
    void clearCustomers() override
    {
        rows.clear();
        ++clears;
    }
    // Records the row count the store announces before adding rows; announced starts at -1, so an
    // unchanged value shows that no begin call came.
    void beginCustomers(int rowCount) override
    {
        ++begins;
        announced = rowCount;
    }
    // Throws before appending once the row about to be added would be at index failAtRow. For
    // example, with failAtRow 1 the first row is stored and the second add throws; -1 turns this
    // off.
    void addCustomer(QStringList row) override
    {
        if (failAtRow >= 0 && rows.size() == failAtRow)
            throw std::runtime_error("the list is full");
        rows.append(std::move(row));
    }
    void endCustomers() override { ++ends; }

    // Collects one column across all recorded rows; QStringList::value gives an empty string for
    // rows that are too short, so a prefilled row {"stale row"} yields "" for column 1 instead of
    // failing.
    QStringList column(int column) const
    {
        QStringList texts;
        for (const QStringList &row : rows)
            texts.append(row.value(column));
        return texts;
    }

    // Public so tests can prefill stale rows and check afterwards whether the store cleared or
    // appended to them.
    QList<QStringList> rows;
    int clears = 0;
    int begins = 0;
    int ends = 0;
    int announced = -1;
    // Row index at which addCustomer throws; qsizetype to compare directly with rows.size().
    qsizetype failAtRow = -1;
};

// Builds a customer with only a name and a fixed registration time, so listed date texts are
// predictable; with the US English locale set in init, 14:07:09 lists as "3/5/2024 2:07:09"
// followed by a suffix.
TCustomerInfo customerNamed(const QString &name)
{
    TCustomerInfo c;
    c.Name = name;
    c.RegistrationDate = WallClockDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250));
    return c;
}

// Fills every text field, many with non-ASCII letters, so a write and read round trip compares
// every column of the record.
TCustomerInfo fullCustomer()
{
    TCustomerInfo c = customerNamed(u"Anna Kovács"_s);
    c.CompanyName = u"Fényes Kft."_s;
    c.ContactName = u"Béla"_s;
    c.Address = u"Fő utca 1."_s;
    c.City = u"Győr"_s;
    c.PostalCode = u"9021"_s;
    c.State = u"GyMS"_s;
    c.ShipAddress = u"Kossuth tér 2."_s;
    c.ShipCity = u"Pápa"_s;
    c.ShipPostalCode = u"8500"_s;
    c.ShipState = u"Veszprém"_s;
    c.Telephone = u"+36 96 123 456"_s;
    c.Mobile = u"+36 30 765 4321"_s;
    c.Fax = u"+36 96 123 457"_s;
    c.Email = u"anna@example.com"_s;
    c.HomePage = u"https://example.com/anna"_s;
    c.VATNumber = u"12345678-2-08"_s;
    c.EUVATNumber = u"HU12345678"_s;
    c.Comments = u"Prefers matte prints."_s;
    return c;
}

} // namespace

// Lets TCustomerInfo be a QTest data column, as search_data and
// searchWithoutCriterionSendsNothing_data need.
Q_DECLARE_METATYPE(TCustomerInfo)

// The customers store on the real embedded server.
class TestCustomersStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void addStoresEveryFieldAndReturnsTheNewIdentity();
    void identicalCustomersGetTheirOwnIdentities();
    void tooLongNameFailsAndStoresNothing();
    void emptyFieldsAreStoredAsEmptyTexts();
    void updateChangesEveryFieldButTheRegistrationDate();
    void updateOfAMissingCustomerReportsNoChange();
    void tooLongValueInUpdateChangesNothing();
    void deleteRemovesOnlyTheCustomer();
    void loadEmptiesTheListAndListsEveryCustomerInServerOrder();
    void listRowLayout();
    void customerWithNullFieldsIsListedWithEmptyTexts();
    void search_data();
    void search();
    void searchWithoutCriterionSendsNothing_data();
    void searchWithoutCriterionSendsNothing();
    void searchAppendsToTheList();
    void searchTextsChangeNothingStored();
    void readingOneCustomer();
    void fillEndsAlsoWhenAnErrorPasses();
    void missingDatabaseIsAnError();

private:
    // Returns the identity the store reports for the new row; the tests use it to read the row
    // back.
    qint32 add(const TCustomerInfo &customer) { return m_store->DatabaseAddCustomer(customer); }
    qsizetype customerCount();
    QList<QStringList> search(const TCustomerInfo &criteria, CustomerSearchResult expected);

    // The store is built from these settings, and tests that rename the database here expect the
    // store's next call to use the new name.
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
    std::unique_ptr<DatabaseHolder> m_holder;
    std::unique_ptr<CustomersStore> m_store;
};

// EnsureDefaultInstance must succeed before anything is created. The database file goes into the
// test data folder, and the store is built only after the database exists.
void TestCustomersStore::initTestCase()
{
    QVERIFY(EnsureDefaultInstance());
    m_settings.setDataFolder(ServerTestDatabase::dataFolder() + u'/');
    m_settings.setDatabaseName(u"CustomersDb"_s);
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    CreateProgramDatabase(*m_holder, u"CustomersDb"_s, m_settings.dataFolder() + u"CustomersDb.mdf"_s, 5);
    m_store = std::make_unique<CustomersStore>(m_settings);
}

// The list tests compare date texts in US format, so the locale is reset here. The database name
// is restored after the tests that point it at a database that does not exist. Both tables are
// emptied so that identities and counts start from known rows.
void TestCustomersStore::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_settings.setDatabaseName(u"CustomersDb"_s);
    ExecuteStatement(*m_holder, {u"DELETE FROM Customers"_s});
    ExecuteStatement(*m_holder, {u"DELETE FROM Orders"_s});
}

// Counts rows with a raw query on the holder, bypassing the store, so that checks do not depend on
// the code under test.
qsizetype TestCustomersStore::customerCount()
{
    return OpenQuery(*m_holder, {u"SELECT * FROM Customers"_s}).rowCount();
}

// QCOMPARE returns from the enclosing function when it fails, which would not compile in a
// function returning a list, so it runs inside a void lambda. After a mismatch the rows are still
// returned and the failure stays recorded.
QList<QStringList> TestCustomersStore::search(const TCustomerInfo &criteria, CustomerSearchResult expected)
{
    RecordingList list;
    const CustomerSearchResult result = m_store->DatabaseSearchCustomers(criteria, list);
    [&] { QCOMPARE(int(result), int(expected)); }();
    return list.rows;
}

// The second add must get the next identity after the first, and the row read back must equal
// everything written plus that identity.
void TestCustomersStore::addStoresEveryFieldAndReturnsTheNewIdentity()
{
    const qint32 first = add(customerNamed(u"Zoltán"_s));
    const TCustomerInfo written = fullCustomer();
    const qint32 id = add(written);
    QVERIFY(first > 0);
    QCOMPARE(id, first + 1);

    TCustomerInfo read;
    QVERIFY(m_store->DatabaseGetCustomer(id, read));
    TCustomerInfo expected = written;
    expected.ID = id;
    QCOMPARE(read, expected);
}

void TestCustomersStore::identicalCustomersGetTheirOwnIdentities()
{
    // Another copy of the program adds the same customer between this copy's
    // two adds; each add still learns the row it made itself.
    CustomersStore otherCopy(m_settings);
    const TCustomerInfo same = fullCustomer();
    const qint32 first = add(same);
    const qint32 others = otherCopy.DatabaseAddCustomer(same);
    const qint32 second = add(same);
    // Three distinct identities, rising in the order of the adds across both store objects.
    QCOMPARE(QSet<qint32>({first, others, second}).size(), 3);
    QVERIFY(first < others && others < second);
    QCOMPARE(customerCount(), 3);
}

void TestCustomersStore::tooLongNameFailsAndStoresNothing()
{
    add(customerNamed(u"Before"_s));
    TCustomerInfo tooLong = fullCustomer();
    // 256 characters goes one over the accepted length; the server refuses with its truncation
    // message and the customer count stays at the one row added before.
    tooLong.Name = QString(256, u'N');
    try {
        add(tooLong);
        QFAIL("a name of 256 characters was stored");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"String or binary data would be truncated."_s);
    }
    QCOMPARE(customerCount(), 1);

    // 255 characters is accepted and read back unchanged, which pins the boundary at 255.
    tooLong.Name = QString(255, u'N');
    const qint32 id = add(tooLong);
    QCOMPARE(m_store->DatabaseGetCustomerName(id), tooLong.Name);
}

// A customer with only a name must have no NULL text columns: the first query finds no row with
// NULL, and the second finds the one row with empty texts.
void TestCustomersStore::emptyFieldsAreStoredAsEmptyTexts()
{
    add(customerNamed(u"Only a name"_s));
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers WHERE CompanyName IS NULL OR Telephone IS NULL "
                                   "OR PostalCode IS NULL OR Comments IS NULL"_s})
                 .rowCount(),
             0);
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Customers WHERE CompanyName = '' AND PostalCode = ''"_s})
                 .rowCount(),
             1);
}

// The update also carries non-Latin text (CJK and Polish letters) and a new registration date. The
// date read back is the one from the add, so an update leaves it as it was, while the other
// customer keeps its name.
void TestCustomersStore::updateChangesEveryFieldButTheRegistrationDate()
{
    const qint32 other = add(customerNamed(u"Other"_s));
    const qint32 id = add(customerNamed(u"Before"_s));

    TCustomerInfo changed = fullCustomer();
    changed.ID = id;
    changed.Address = u"Ő utca 7. 漢字"_s;
    changed.ShipCity = u"Łódź"_s;
    changed.RegistrationDate = WallClockDateTime(QDate(2030, 1, 1), QTime(1, 1));
    QVERIFY(m_store->DatabaseUpdateCustomer(changed));

    TCustomerInfo read;
    QVERIFY(m_store->DatabaseGetCustomer(id, read));
    TCustomerInfo expected = changed;
    expected.RegistrationDate = customerNamed(u"Before"_s).RegistrationDate;
    QCOMPARE(read, expected);
    QCOMPARE(m_store->DatabaseGetCustomerName(other), u"Other"_s);
}

void TestCustomersStore::updateOfAMissingCustomerReportsNoChange()
{
    const qint32 id = add(customerNamed(u"Kept"_s));
    TCustomerInfo missing = fullCustomer();
    // An identity 1000 past the only row matches nothing; the update returns false and creates no
    // row.
    missing.ID = id + 1000;
    QVERIFY(!m_store->DatabaseUpdateCustomer(missing));
    QCOMPARE(customerCount(), 1);
    QCOMPARE(m_store->DatabaseGetCustomerName(id), u"Kept"_s);

    // Deleted by another copy of the program in the meantime.
    CustomersStore otherCopy(m_settings);
    // A second store object deletes the row; the first store's later update returns false and does
    // not bring the row back.
    QVERIFY(otherCopy.DatabaseDeleteCustomer(id));
    missing.ID = id;
    QVERIFY(!m_store->DatabaseUpdateCustomer(missing));
    QCOMPARE(customerCount(), 0);
}

// The update throws on the 256-character ShipState, and neither that field nor the name changed
// with it is stored.
void TestCustomersStore::tooLongValueInUpdateChangesNothing()
{
    const TCustomerInfo before = fullCustomer();
    const qint32 id = add(before);
    TCustomerInfo changed = fullCustomer();
    changed.ID = id;
    changed.Name = u"Renamed"_s;
    changed.ShipState = QString(256, u'S');
    try {
        m_store->DatabaseUpdateCustomer(changed);
        QFAIL("a state of 256 characters was stored");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"String or binary data would be truncated."_s);
    }
    TCustomerInfo read;
    QVERIFY(m_store->DatabaseGetCustomer(id, read));
    QCOMPARE(read.Name, before.Name);
    QCOMPARE(read.ShipState, before.ShipState);
}

void TestCustomersStore::deleteRemovesOnlyTheCustomer()
{
    const qint32 kept = add(customerNamed(u"Kept"_s));
    const qint32 gone = add(customerNamed(u"Gone"_s));
    // Adds an order for the customer about to be deleted, to show that deleting a customer leaves
    // its orders in place.
    ExecuteStatement(*m_holder,
                     {u"INSERT INTO Orders"_s,
                      u"(CustomerID, Quantity, OrderDate, DueDate, PaymentDate, PaymentMode, Completed, Comments) "
                      "VALUES (:CustomerID, 1, :Now, :Now, :Now, :Mode, 0, :Comments)"_s},
                     {Parameter::integer(u"CustomerID"_s, gone),
                      Parameter::dateTime(u"Now"_s, QDateTime::currentDateTime()),
                      Parameter::wideString(u"Mode"_s, u"Cash"_s), Parameter::wideString(u"Comments"_s, QString())});

    QVERIFY(m_store->DatabaseDeleteCustomer(gone));
    QCOMPARE(m_store->DatabaseGetCustomerName(gone), QString());
    QCOMPARE(m_store->DatabaseGetCustomerName(kept), u"Kept"_s);
    QCOMPARE(OpenQuery(*m_holder, {u"SELECT * FROM Orders WHERE CustomerID = "_s + QString::number(gone)}).rowCount(),
             1);
    // A second delete of the same identity finds nothing and returns false.
    QVERIFY(!m_store->DatabaseDeleteCustomer(gone));
    QCOMPARE(customerCount(), 1);
}

void TestCustomersStore::loadEmptiesTheListAndListsEveryCustomerInServerOrder()
{
    // Names are added out of alphabetical order and in mixed case; the list must keep the order of
    // the adds, so the load does not sort by name.
    const QStringList names{u"Cecil"_s, u"anna"_s, u"Bob"_s};
    QStringList ids;
    for (const QString &name : names)
        ids.append(QString::number(add(customerNamed(name))));

    RecordingList list;
    // A stale row is prefilled; it must be gone after the load, which shows the clear call took
    // effect before the fill.
    list.rows = {{u"stale row"_s}};
    m_store->DatabaseLoadCustomers(list);
    QCOMPARE(list.clears, 1);
    QCOMPARE(list.column(CustomerListColumn::Name), names);
    QCOMPARE(list.column(CustomerListColumn::CustomerID), ids);
    QCOMPARE(list.begins, 1);
    QCOMPARE(list.announced, 3);
    QCOMPARE(list.ends, 1);
}

// The first row checks every column in list order. The midnight registration lists as the date
// alone ("3/5/2024"), while 14:07:09 lists with its time.
void TestCustomersStore::listRowLayout()
{
    TCustomerInfo atMidnight = fullCustomer();
    atMidnight.RegistrationDate = WallClockDateTime(QDate(2024, 3, 5), QTime(0, 0));
    const qint32 midnightId = add(atMidnight);
    const qint32 afternoonId = add(customerNamed(u"Afternoon"_s));

    RecordingList list;
    m_store->DatabaseLoadCustomers(list);
    QCOMPARE(list.rows.size(), 2);
    const QStringList expected{
        u"Anna Kovács"_s,     QString::number(midnightId), u"Fényes Kft."_s,    u"Béla"_s,
        u"Fő utca 1."_s,      u"Győr"_s,                   u"9021"_s,           u"GyMS"_s,
        u"Kossuth tér 2."_s,  u"Pápa"_s,                   u"8500"_s,           u"Veszprém"_s,
        u"+36 96 123 456"_s,  u"+36 30 765 4321"_s,        u"+36 96 123 457"_s, u"anna@example.com"_s,
        u"https://example.com/anna"_s, u"12345678-2-08"_s, u"HU12345678"_s,     u"3/5/2024"_s,
        u"Prefers matte prints."_s,
    };
    QCOMPARE(list.rows.at(0), expected);

    const QStringList afternoon = list.rows.at(1);
    QCOMPARE(afternoon.size(), int(CustomerListColumn::Count));
    QCOMPARE(afternoon.at(CustomerListColumn::CustomerID), QString::number(afternoonId));
    QCOMPARE(afternoon.at(CustomerListColumn::PostalCode), QString());
    // Only the start is compared, so the time's suffix text after the seconds may vary.
    QVERIFY2(afternoon.at(CustomerListColumn::RegistrationDate).startsWith(u"3/5/2024 2:07:09"_s),
             qPrintable(afternoon.at(CustomerListColumn::RegistrationDate)));
}

// The row is inserted with only Name, so all other columns are NULL. The list must still have
// every column, with empty texts from CompanyName onward.
void TestCustomersStore::customerWithNullFieldsIsListedWithEmptyTexts()
{
    ExecuteStatement(*m_holder, {u"INSERT INTO Customers"_s, u"(Name) VALUES (:Name)"_s},
                     {Parameter::wideString(u"Name"_s, u"From another tool"_s)});
    RecordingList list;
    m_store->DatabaseLoadCustomers(list);
    QCOMPARE(list.rows.size(), 1);
    const QStringList row = list.rows.first();
    QCOMPARE(row.size(), int(CustomerListColumn::Count));
    for (int column = CustomerListColumn::CompanyName; column < CustomerListColumn::Count; ++column)
        QVERIFY2(row.at(column).isEmpty(), qPrintable(QString::number(column)));

    TCustomerInfo read;
    // A non-empty PostalCode is preset, to show that the read overwrites it with an empty text
    // instead of leaving the old value.
    read.PostalCode = u"77"_s;
    QVERIFY(m_store->DatabaseGetCustomer(row.at(CustomerListColumn::CustomerID).toInt(), read));
    QCOMPARE(read.PostalCode, QString());
    QCOMPARE(read.ShipPostalCode, QString());
    QCOMPARE(read.City, QString());
    QVERIFY(!read.RegistrationDate.isValid());
}

// Each row gives criteria and the names expected in the order the customers are added in search().
// An ID of -1 stands for Dana's identity, which is known only after the add. For example, "AN"
// finds Anna and Dana but no other name, and "a_a" finds only Dana through "ana", since Anna holds
// "Ann" and "nna".
void TestCustomersStore::search_data()
{
    QTest::addColumn<TCustomerInfo>("criteria");
    QTest::addColumn<QStringList>("names");

    // Starts from a default TCustomerInfo and applies the given setter, so each row sets only the
    // criteria it names.
    auto criteria = [](auto set) {
        TCustomerInfo c;
        set(c);
        return c;
    };
    QTest::newRow("part of a name, any case")
        << criteria([](TCustomerInfo &c) { c.Name = u"AN"_s; }) << QStringList{u"Anna"_s, u"Dana"_s};
    QTest::newRow("percent is a pattern character")
        << criteria([](TCustomerInfo &c) { c.Name = u"5%"_s; }) << QStringList{u"Studio 54"_s, u"50% Off"_s};
    QTest::newRow("underscore is any one character")
        << criteria([](TCustomerInfo &c) { c.Name = u"a_a"_s; }) << QStringList{u"Dana"_s};
    QTest::newRow("bracket set")
        << criteria([](TCustomerInfo &c) { c.Name = u"[DO]A"_s; }) << QStringList{u"Dana"_s};
    QTest::newRow("bracket without its end is a character")
        << criteria([](TCustomerInfo &c) { c.Name = u"[x"_s; }) << QStringList{u"[x] Design"_s};
    QTest::newRow("quote")
        << criteria([](TCustomerInfo &c) { c.Name = u"o'b"_s; }) << QStringList{u"O'Brien"_s};
    QTest::newRow("accented letters fold with their case")
        << criteria([](TCustomerInfo &c) { c.City = u"GYŐR"_s; }) << QStringList{u"Anna"_s, u"O'Brien"_s};
    QTest::newRow("name and city together")
        << criteria([](TCustomerInfo &c) {
               c.Name = u"an"_s;
               c.City = u"győr"_s;
           })
        << QStringList{u"Anna"_s};
    QTest::newRow("ID alone") << criteria([](TCustomerInfo &c) { c.ID = -1; }) << QStringList{u"Dana"_s};
    QTest::newRow("postal code, part of it in any case")
        << criteria([](TCustomerInfo &c) { c.PostalCode = u"bs1 4"_s; }) << QStringList{u"Studio 54"_s};
    QTest::newRow("postal code digits anywhere")
        << criteria([](TCustomerInfo &c) { c.PostalCode = u"902"_s; }) << QStringList{u"Anna"_s};
    QTest::newRow("ship postal code keeps its leading zero")
        << criteria([](TCustomerInfo &c) { c.ShipPostalCode = u"0106"_s; }) << QStringList{u"Dana"_s};
    QTest::newRow("telephone, 8-bit")
        << criteria([](TCustomerInfo &c) { c.Telephone = u"96 12"_s; }) << QStringList{u"Anna"_s};
    QTest::newRow("mobile and e-mail")
        << criteria([](TCustomerInfo &c) {
               c.Mobile = u"30"_s;
               c.Email = u"@example"_s;
           })
        << QStringList{u"Anna"_s};
    QTest::newRow("EU VAT number alone")
        << criteria([](TCustomerInfo &c) { c.EUVATNumber = u"tu1"_s; }) << QStringList{u"O'Brien"_s};
    // O'Brien's VAT number is "5555" and Anna's holds no "tu1", so this criterion matches nothing;
    // only the EU field holds "ATU1999".
    QTest::newRow("VAT number is not the EU one")
        << criteria([](TCustomerInfo &c) { c.VATNumber = u"tu1"_s; }) << QStringList{};
    // Every field of Anna's record with the registration date cleared still finds exactly Anna;
    // the comments in the record do not narrow the search.
    QTest::newRow("every field given")
        << criteria([](TCustomerInfo &c) {
               c = fullCustomer();
               c.Name = u"Anna"_s;
               c.RegistrationDate = {};
           })
        << QStringList{u"Anna"_s};
    QTest::newRow("no match") << criteria([](TCustomerInfo &c) { c.Name = u"Zelda"_s; }) << QStringList{};
}

// Six customers are added in a fixed order, giving the fields the data rows search. The expected
// result code is NoMatch for an empty list and Found otherwise.
void TestCustomersStore::search()
{
    QFETCH(TCustomerInfo, criteria);
    QFETCH(QStringList, names);

    TCustomerInfo anna = fullCustomer();
    anna.Name = u"Anna"_s;
    add(anna);
    TCustomerInfo dana = customerNamed(u"Dana"_s);
    dana.ShipPostalCode = u"01067"_s;
    dana.City = u"Pécs"_s;
    const qint32 danaId = add(dana);
    TCustomerInfo studio = customerNamed(u"Studio 54"_s);
    studio.PostalCode = u"BS1 4RN"_s;
    add(studio);
    add(customerNamed(u"50% Off"_s));
    TCustomerInfo brien = customerNamed(u"O'Brien"_s);
    brien.City = u"győr"_s;
    brien.VATNumber = u"5555"_s;
    brien.EUVATNumber = u"ATU1999"_s;
    add(brien);
    add(customerNamed(u"[x] Design"_s));
    // Replaces the -1 marker from the "ID alone" row with Dana's real identity.
    if (criteria.ID == -1)
        criteria.ID = danaId;

    const QList<QStringList> rows =
        search(criteria, names.isEmpty() ? CustomerSearchResult::NoMatch : CustomerSearchResult::Found);
    QStringList found;
    for (const QStringList &row : rows)
        found.append(row.value(CustomerListColumn::Name));
    QCOMPARE(found, names);
}

// Neither an empty record nor one with only comments and a registration date counts as a search
// criterion.
void TestCustomersStore::searchWithoutCriterionSendsNothing_data()
{
    QTest::addColumn<TCustomerInfo>("criteria");
    QTest::newRow("nothing") << TCustomerInfo{};
    TCustomerInfo commentsOnly;
    commentsOnly.Comments = u"matte"_s;
    commentsOnly.RegistrationDate = QDateTime::currentDateTime();
    QTest::newRow("comments and date only") << commentsOnly;
}

void TestCustomersStore::searchWithoutCriterionSendsNothing()
{
    QFETCH(TCustomerInfo, criteria);
    add(fullCustomer());
    // A database that does not exist: a statement sent would fail.
    m_settings.setDatabaseName(u"NoSuchDatabase"_s);
    RecordingList list;
    QCOMPARE(int(m_store->DatabaseSearchCustomers(criteria, list)), int(CustomerSearchResult::NoCriterion));
    // No begin call means the list was not touched.
    QCOMPARE(list.begins, 0);
}

void TestCustomersStore::searchAppendsToTheList()
{
    const qint32 id = add(customerNamed(u"New"_s));
    RecordingList list;
    // The prefilled row must stay in front of the found row, with no clear call.
    list.rows = {{u"Shown before"_s, u"1"_s}};
    TCustomerInfo byId;
    byId.ID = id;
    QCOMPARE(int(m_store->DatabaseSearchCustomers(byId, list)), int(CustomerSearchResult::Found));
    QCOMPARE(list.clears, 0);
    QCOMPARE(list.column(CustomerListColumn::Name), (QStringList{u"Shown before"_s, u"New"_s}));
}

// Quotes, statement separators and comment markers in the name are matched as plain text and find
// nothing. The row count afterwards shows nothing was deleted. "%" alone matches the one customer.
void TestCustomersStore::searchTextsChangeNothingStored()
{
    add(customerNamed(u"Robert"_s));
    TCustomerInfo hostile;
    hostile.Name = u"'; DELETE FROM Customers; --"_s;
    search(hostile, CustomerSearchResult::NoMatch);
    hostile.Name = u"%' OR 1=1 --"_s;
    search(hostile, CustomerSearchResult::NoMatch);
    hostile.Name = u"%"_s;
    QCOMPARE(search(hostile, CustomerSearchResult::Found).size(), 1);
    QCOMPARE(customerCount(), 1);
}

void TestCustomersStore::readingOneCustomer()
{
    const qint32 id = add(fullCustomer());
    QCOMPARE(m_store->DatabaseGetCustomerName(id), u"Anna Kovács"_s);
    // An identity with no row gives an empty name rather than an error.
    QCOMPARE(m_store->DatabaseGetCustomerName(id + 1), QString());

    TCustomerInfo untouched = customerNamed(u"Untouched"_s);
    untouched.ID = 42;
    const TCustomerInfo before = untouched;
    // A read that finds no row returns false and leaves every field of the passed record as it
    // was.
    QVERIFY(!m_store->DatabaseGetCustomer(id + 1, untouched));
    QCOMPARE(untouched, before);
}

void TestCustomersStore::fillEndsAlsoWhenAnErrorPasses()
{
    for (int i = 0; i < 3; ++i)
        add(customerNamed(u"Customer "_s + QString::number(i)));
    RecordingList list;
    // The second row throws. begins and ends are both 1, so the store's closing call still runs
    // while the exception passes out of the load.
    list.failAtRow = 1;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_store->DatabaseLoadCustomers(list));
    QCOMPARE(list.begins, 1);
    QCOMPARE(list.ends, 1);
}

void TestCustomersStore::missingDatabaseIsAnError()
{
    m_settings.setDatabaseName(u"NoSuchDatabase"_s);
    RecordingList list;
    try {
        m_store->DatabaseLoadCustomers(list);
        QFAIL("loaded from a database that does not exist");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(u"Database 'NoSuchDatabase' does not exist."_s),
                 qPrintable(error.message()));
    }
    // No clear call came, so the failure happened before the list was touched.
    QCOMPARE(list.clears, 0);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_store->DatabaseAddCustomer(fullCustomer()));
}

KALVORA_TEST_GUILESS_MAIN(TestCustomersStore)
#include "tst_CustomersStore.moc"
