/*
 * Reads and writes the Customers table for the customer windows through one DatabaseHolder. Values
 * travel as named parameters built by customerValues and the search criteria, while customer IDs
 * are written into the statement text as numbers. Adding finds the new row's ID again by its
 * values; updating and deleting check the row's existence inside the same unit of work. List
 * results go to a CustomerListSink, bracketed by beginCustomers and endCustomers, as shared texts
 * of the listed fields.
 */
#include "CustomersStore.h"

#include "config/ProgramSettings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString customersTable = u"Customers"_s;
const QString customerIdColumn = u"CustomerID"_s;

// The values of a customer that the add and the update send, typed as the
// columns want them: the phone numbers as 8-bit text, every other text (the
// postal codes too, kept as typed) as wide text. The update sends the addresses
// and cities wide too, so that no character is lost in them.
Parameters customerValues(const TCustomerInfo &c)
{
    return {
        Parameter::wideString(u"Name"_s, c.Name),
        Parameter::wideString(u"CompanyName"_s, c.CompanyName),
        Parameter::wideString(u"ContactName"_s, c.ContactName),
        Parameter::wideString(u"Address"_s, c.Address),
        Parameter::wideString(u"City"_s, c.City),
        Parameter::wideString(u"PostalCode"_s, c.PostalCode),
        Parameter::wideString(u"State"_s, c.State),
        Parameter::wideString(u"ShipAddress"_s, c.ShipAddress),
        Parameter::wideString(u"ShipCity"_s, c.ShipCity),
        Parameter::wideString(u"ShipPostalCode"_s, c.ShipPostalCode),
        Parameter::wideString(u"ShipState"_s, c.ShipState),
        Parameter::string(u"Telephone"_s, c.Telephone),
        Parameter::string(u"Mobile"_s, c.Mobile),
        Parameter::wideString(u"Fax"_s, c.Fax),
        Parameter::wideString(u"Email"_s, c.Email),
        Parameter::wideString(u"HomePage"_s, c.HomePage),
        Parameter::wideString(u"VATNo"_s, c.VATNumber),
        Parameter::wideString(u"EUVATNo"_s, c.EUVATNumber),
    };
}

// Twenty columns: the 18 values of customerValues, plus :DateTime, which fills RegistrationDate,
// and :Comments, both appended by DatabaseAddCustomer.
const QStringList insertLines{
    u"INSERT INTO Customers"_s,
    u"(Name, CompanyName, ContactName, Address, City, PostalCode, State, ShipAddress, ShipCity, ShipPostalCode, "
    "ShipState, Telephone, Mobile, Fax, Email, HomePage, RegistrationDate, VATNumber, EUVATNumber, Comments) "
    "VALUES (:Name, :CompanyName, :ContactName, :Address, :City, :PostalCode, :State, :ShipAddress, :ShipCity, "
    ":ShipPostalCode, :ShipState, :Telephone, :Mobile, :Fax, :Email, :HomePage, :DateTime, :VATNo, :EUVATNo, "
    ":Comments)"_s,
};

// The 18 fields by which the new row is found again when the connection
// cannot tell its identity.
const QStringList insertedRowConditions{
    u"Name=:Name"_s,         u"CompanyName=:CompanyName"_s, u"ContactName=:ContactName"_s,
    u"Address=:Address"_s,   u"City=:City"_s,               u"PostalCode=:PostalCode"_s,
    u"State=:State"_s,       u"ShipAddress=:ShipAddress"_s, u"ShipCity=:ShipCity"_s,
    u"ShipPostalCode=:ShipPostalCode"_s, u"ShipState=:ShipState"_s, u"Telephone=:Telephone"_s,
    u"Mobile=:Mobile"_s,     u"Fax=:Fax"_s,                 u"Email=:Email"_s,
    u"HomePage=:HomePage"_s, u"VATNumber=:VATNo"_s,         u"EUVATNumber=:EUVATNo"_s,
};

QStringList updateLines(qint32 customerId)
{
    // The ID goes into the text as a decimal number. Every other value is a parameter: the same 18
    // names as customerValues plus :Comments. RegistrationDate is not changed.
    return {
        u"UPDATE Customers"_s,
        u"SET Name = :Name,"_s,
        u"CompanyName = :CompanyName,"_s,
        u"ContactName = :ContactName,"_s,
        u"Address = :Address,"_s,
        u"City = :City,"_s,
        u"PostalCode = :PostalCode,"_s,
        u"State = :State,"_s,
        u"ShipAddress = :ShipAddress,"_s,
        u"ShipCity = :ShipCity,"_s,
        u"ShipPostalCode = :ShipPostalCode,"_s,
        u"ShipState = :ShipState,"_s,
        u"Telephone = :Telephone,"_s,
        u"Mobile = :Mobile,"_s,
        u"Fax = :Fax,"_s,
        u"Email = :Email,"_s,
        u"HomePage = :HomePage,"_s,
        u"VATNumber = :VATNo,"_s,
        u"EUVATNumber = :EUVATNo,"_s,
        u"Comments = :Comments"_s,
        u"WHERE CustomerID = "_s + QString::number(customerId),
    };
}

QStringList selectCustomerLines(qint32 customerId)
{
    // Used by the update, the delete and both single-customer reads.
    return {u"SELECT * FROM Customers WHERE CustomerID = "_s + QString::number(customerId)};
}

// One search criterion: its condition line and its value.
struct Criterion {
    QString condition;
    Parameter value;
};

Criterion textCriterion(const QString &column, const QString &parameterName, const QString &text,
                        bool eightBit = false)
{
    // Matches the text anywhere in the column: "ann" becomes the pattern "%ann%".
    const QString pattern = u'%' + text + u'%';
    return {column + u" LIKE :"_s + parameterName,
            eightBit ? Parameter::string(parameterName, pattern) : Parameter::wideString(parameterName, pattern)};
}

Criterion numberCriterion(const QString &column, const QString &parameterName, qint32 number)
{
    // An exact match, bound as an integer parameter.
    return {column + u"=:"_s + parameterName, Parameter::integer(parameterName, number)};
}

// The given criteria, in the order of the statement.
QList<Criterion> searchCriteria(const TCustomerInfo &c)
{
    QList<Criterion> criteria;
    // Empty texts and a zero ID add no criterion, so an ID of 0 cannot be searched for.
    auto text = [&criteria](const QString &column, const QString &parameter, const QString &value,
                            bool eightBit = false) {
        if (!value.isEmpty())
            criteria.append(textCriterion(column, parameter, value, eightBit));
    };
    auto number = [&criteria](const QString &column, const QString &parameter, qint32 value) {
        if (value != 0)
            criteria.append(numberCriterion(column, parameter, value));
    };
    number(u"CustomerID"_s, u"ID"_s, c.ID);
    text(u"Name"_s, u"Name"_s, c.Name);
    text(u"CompanyName"_s, u"CompanyName"_s, c.CompanyName);
    text(u"ContactName"_s, u"ContactName"_s, c.ContactName);
    text(u"Address"_s, u"Address"_s, c.Address);
    text(u"City"_s, u"City"_s, c.City);
    text(u"PostalCode"_s, u"PostalCode"_s, c.PostalCode);
    text(u"State"_s, u"State"_s, c.State);
    text(u"ShipAddress"_s, u"ShipAddress"_s, c.ShipAddress);
    text(u"ShipCity"_s, u"ShipCity"_s, c.ShipCity);
    text(u"ShipPostalCode"_s, u"ShipPostalCode"_s, c.ShipPostalCode);
    text(u"ShipState"_s, u"ShipState"_s, c.ShipState);
    // Telephone and Mobile patterns are 8-bit text, like the values customerValues sends for them.
    text(u"Telephone"_s, u"Telephone"_s, c.Telephone, true);
    text(u"Mobile"_s, u"Mobile"_s, c.Mobile, true);
    text(u"Fax"_s, u"Fax"_s, c.Fax);
    text(u"Email"_s, u"Email"_s, c.Email);
    text(u"HomePage"_s, u"HomePage"_s, c.HomePage);
    text(u"VATNumber"_s, u"VATNo"_s, c.VATNumber);
    text(u"EUVATNumber"_s, u"EUVATNo"_s, c.EUVATNumber);
    return criteria;
}

// The fields of a customer list row, in the order of its columns.
const QStringList &customerListFields()
{
    // Built once, on the first call, and shared by every fill.
    static const QStringList fields{
        u"Name"_s,        u"CustomerID"_s, u"CompanyName"_s, u"ContactName"_s,    u"Address"_s,
        u"City"_s,        u"PostalCode"_s, u"State"_s,       u"ShipAddress"_s,    u"ShipCity"_s,
        u"ShipPostalCode"_s, u"ShipState"_s, u"Telephone"_s, u"Mobile"_s,         u"Fax"_s,
        u"Email"_s,       u"HomePage"_s,   u"VATNumber"_s,   u"EUVATNumber"_s,    u"RegistrationDate"_s,
        u"Comments"_s,
    };
    return fields;
}

// Ends the list's fill bracket on every path.
class FillBracket {
public:
    // Begins the fill with the row count; the destructor ends it even when adding rows throws.
    FillBracket(CustomerListSink &list, int rowCount)
        : m_list(list)
    {
        m_list.beginCustomers(rowCount);
    }
    ~FillBracket() { m_list.endCustomers(); }
    FillBracket(const FillBracket &) = delete;
    FillBracket &operator=(const FillBracket &) = delete;

private:
    CustomerListSink &m_list;
};

TCustomerInfo customerOf(const QueryResult &r, qint32 customerId)
{
    TCustomerInfo c;
    // The ID comes from the argument, not from the row.
    c.ID = customerId;
    c.Name = r.field(u"Name"_s).asText();
    c.CompanyName = r.field(u"CompanyName"_s).asText();
    c.ContactName = r.field(u"ContactName"_s).asText();
    c.Address = r.field(u"Address"_s).asText();
    c.City = r.field(u"City"_s).asText();
    c.PostalCode = r.field(u"PostalCode"_s).asText();
    c.State = r.field(u"State"_s).asText();
    c.ShipAddress = r.field(u"ShipAddress"_s).asText();
    c.ShipCity = r.field(u"ShipCity"_s).asText();
    c.ShipPostalCode = r.field(u"ShipPostalCode"_s).asText();
    c.ShipState = r.field(u"ShipState"_s).asText();
    c.Telephone = r.field(u"Telephone"_s).asText();
    c.Mobile = r.field(u"Mobile"_s).asText();
    c.Fax = r.field(u"Fax"_s).asText();
    c.Email = r.field(u"Email"_s).asText();
    c.HomePage = r.field(u"HomePage"_s).asText();
    c.VATNumber = r.field(u"VATNumber"_s).asText();
    c.EUVATNumber = r.field(u"EUVATNumber"_s).asText();
    c.RegistrationDate = r.field(u"RegistrationDate"_s).asDateTime();
    c.Comments = r.field(u"Comments"_s).asText();
    return c;
}

} // namespace

CustomersStore::CustomersStore(const ProgramSettings &settings, EmbeddedServer &server)
    : m_holder(settings, server)
{
}

QString CustomersStore::loadingText()
{
    return u"Loading customer list..."_s;
}

qint32 CustomersStore::DatabaseAddCustomer(const TCustomerInfo &customer)
{
    // matchValues holds only the 18 fields that the lookup conditions name; the date and comments
    // are added to a copy for the insert.
    const Parameters matchValues = customerValues(customer);
    Parameters values = matchValues;
    values.append(Parameter::dateTime(u"DateTime"_s, customer.RegistrationDate));
    values.append(Parameter::wideString(u"Comments"_s, customer.Comments));

    DatabaseFrame frame(m_holder);
    frame.execute(insertLines, values);
    // Returns the new row's CustomerID. findInsertedIdentity is given the 18 conditions and their
    // values for when the connection cannot tell the ID.
    return frame.findInsertedIdentity(customersTable, insertedRowConditions, matchValues, customerIdColumn);
}

bool CustomersStore::DatabaseUpdateCustomer(const TCustomerInfo &customer)
{
    Parameters values = customerValues(customer);
    values.append(Parameter::wideString(u"Comments"_s, customer.Comments));

    // Whether the row exists is asked after the change, in the same unit:
    // another program copy cannot delete it in between.
    return RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        unit.execute(updateLines(customer.ID), values);
        // A non-empty result means a row with this ID exists after the update, so false means no
        // customer had that ID.
        const bool changed = !unit.open(selectCustomerLines(customer.ID)).isEmpty();
        unit.commit();
        return changed;
    });
}

void CustomersStore::DatabaseLoadCustomers(CustomerListSink &list)
{
    // The query runs before the list is cleared, so a failing query leaves the list as it was.
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM Customers"_s});
    list.clearCustomers();
    fillList(std::move(result), list);
}

bool CustomersStore::DatabaseDeleteCustomer(qint32 customerId)
{
    return RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        // Existence is checked and the row deleted in one unit. The result is false when no row
        // had the ID, in which case nothing is deleted.
        const bool exists = !unit.open(selectCustomerLines(customerId)).isEmpty();
        if (exists)
            unit.execute({u"DELETE FROM Customers WHERE CustomerID = "_s + QString::number(customerId)});
        unit.commit();
        return exists;
    });
}

CustomerSearchResult CustomersStore::DatabaseSearchCustomers(const TCustomerInfo &criteria, CustomerListSink &list)
{
    const QList<Criterion> given = searchCriteria(criteria);
    // No statement runs without a criterion, and the list is left untouched.
    if (given.isEmpty())
        return CustomerSearchResult::NoCriterion;

    QStringList lines{u"SELECT * FROM Customers WHERE "_s};
    Parameters values;
    for (const Criterion &criterion : given) {
        // values is empty only before the first criterion, so " AND " goes between conditions.
        // E.g. Name "ann" and City "x" give the lines Name LIKE :Name, AND, City LIKE :City after
        // the SELECT.
        if (!values.isEmpty())
            lines.append(u" AND "_s);
        lines.append(criterion.condition);
        values.append(criterion.value);
    }
    QueryResult result = OpenQuery(m_holder, lines, values);
    // Whether any row matched is read before the result moves into the list; the list is filled
    // either way.
    const bool found = !result.isEmpty();
    fillList(std::move(result), list);
    return found ? CustomerSearchResult::Found : CustomerSearchResult::NoMatch;
}

QString CustomersStore::DatabaseGetCustomerName(qint32 customerId)
{
    QueryResult result = OpenQuery(m_holder, selectCustomerLines(customerId));
    result.first();
    // An empty name when no customer has the ID.
    return result.eof() ? QString() : result.field(u"Name"_s).asText();
}

bool CustomersStore::DatabaseGetCustomer(qint32 customerId, TCustomerInfo &customer)
{
    QueryResult result = OpenQuery(m_holder, selectCustomerLines(customerId));
    result.first();
    // customer is left unchanged when no row is found.
    if (result.eof())
        return false;
    customer = customerOf(result, customerId);
    return true;
}

void CustomersStore::fillList(QueryResult result, CustomerListSink &list)
{
    // The row count is taken before the result is moved into the shared texts.
    const int rowCount = result.rowCount();
    const auto texts = std::make_shared<const ResultRowTexts>(std::move(result), customerListFields());
    const FillBracket bracket(list, rowCount);
    // The bracket ends after addCustomers returns or throws.
    list.addCustomers(texts);
}
