#pragma once

#include "db/DatabaseAccess.h"
#include "text/RowTexts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ProgramSettings;

// One customer, field by field as the Customers table holds it. A plain
// value; the caller owns it.
struct TCustomerInfo {
    qint32 ID = 0;
    QString Name;
    QString CompanyName;
    QString ContactName;
    QString Address;
    QString City;
    QString PostalCode; // as typed: "BS1 4RN", "01067"
    QString State;
    QString ShipAddress;
    QString ShipCity;
    QString ShipPostalCode;
    QString ShipState;
    QString Telephone;
    QString Mobile;
    QString Fax;
    QString Email;
    QString HomePage;
    QString VATNumber;
    QString EUVATNumber;
    QDateTime RegistrationDate;
    QString Comments;

    friend bool operator==(const TCustomerInfo &, const TCustomerInfo &) = default;
};

// The columns of a customer list row: the caption (Name) first, then the
// 20 sub-items. Every cell is display text.
namespace CustomerListColumn {
enum : int {
    Name,
    CustomerID,
    CompanyName,
    ContactName,
    Address,
    City,
    PostalCode,
    State,
    ShipAddress,
    ShipCity,
    ShipPostalCode,
    ShipState,
    Telephone,
    Mobile,
    Fax,
    Email,
    HomePage,
    VATNumber,
    EUVATNumber,
    RegistrationDate,
    Comments,
    Count
};
}

// Where the store writes the customers it loads or finds: the customer
// list. A fill is one bracket: begin with the number of rows, the rows in
// the server's order, then end, which comes also when an error passes.
class CustomerListSink {
public:
    virtual ~CustomerListSink() = default;
    virtual void clearCustomers() = 0;
    virtual void beginCustomers(int rowCount) = 0;
    virtual void addCustomer(QStringList row) = 0;
    // Many rows at once, their texts made when asked for; a list that shows
    // them keeps them so, any other takes each row's texts.
    virtual void addCustomers(const SharedRowTexts &rows)
    {
        for (int row = 0; row < rows->rowCount(); ++row)
            addCustomer(rows->row(row));
    }
    virtual void endCustomers() = 0;
};

enum class CustomerSearchResult {
    NoCriterion, // nothing to search by; no statement was sent
    NoMatch,
    Found,
};

// The only code that reads and writes the Customers table. Every operation
// runs in a frame of its own; server errors arrive as DatabaseError.
class CustomersStore {
public:
    explicit CustomersStore(const ProgramSettings &settings, EmbeddedServer &server = EmbeddedServer::shared());

    // Adds the customer (its ID is not used) with its RegistrationDate and
    // returns the identity the server gave it, 0 when it cannot be found.
    qint32 DatabaseAddCustomer(const TCustomerInfo &customer);
    // Changes every field of customer.ID except the registration date.
    // Returns whether such a customer existed (and was changed).
    bool DatabaseUpdateCustomer(const TCustomerInfo &customer);
    // Empties the list and fills it with every customer in the server's order.
    void DatabaseLoadCustomers(CustomerListSink &list);
    // Deletes the customer, nothing else (its orders and invoices stay).
    // Returns whether such a customer existed (and was deleted).
    bool DatabaseDeleteCustomer(qint32 customerId);
    // Appends the customers matching every given criterion to the list (it
    // is not emptied). A criterion is given when its number is not 0 or its
    // text is not empty; texts (the postal codes too) match anywhere inside
    // the field, as LIKE patterns of the server ("%", "_" and "[" are
    // pattern characters), the ID exactly. Comments and RegistrationDate are
    // no criteria.
    CustomerSearchResult DatabaseSearchCustomers(const TCustomerInfo &criteria, CustomerListSink &list);
    // The customer's name, empty when no customer has the ID.
    QString DatabaseGetCustomerName(qint32 customerId);
    // Fills `customer` and returns true when a customer has the ID; leaves
    // it untouched otherwise.
    bool DatabaseGetCustomer(qint32 customerId, TCustomerInfo &customer);

    // The text the progress window shows while a long list fills.
    static QString loadingText();

private:
    void fillList(QueryResult result, CustomerListSink &list);

    DatabaseHolder m_holder;
};
