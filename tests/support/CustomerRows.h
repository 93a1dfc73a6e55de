#pragma once

#include "db/CustomersStore.h"

#include <QList>
#include <QStringList>

// The customer list a store fills, as plain rows.
class CustomerRows : public CustomerListSink {
public:
    void clearCustomers() override { rows.clear(); }
    void beginCustomers(int) override {}
    void addCustomer(QStringList row) override { rows.append(std::move(row)); }
    void endCustomers() override {}

    QList<QStringList> rows;
};
