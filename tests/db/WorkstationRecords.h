#pragma once

#include "clock/WallClock.h"
#include "db/CustomersStore.h"
#include "db/OrdersStore.h"

#include <QDateTime>
#include <QString>

// The records a program copy of the workstation test adds in its round n,
// all made from its mark, so that the test can tell which copy wrote a row
// and what the row must hold.
namespace WorkstationRecords {

using namespace Qt::Literals::StringLiterals;

// "<mark>-<n>": the customer's name, the order's comments and the line's
// description.
inline QString label(const QString &mark, int n)
{
    return mark + u'-' + QString::number(n);
}

inline TCustomerInfo customer(const QString &mark, int n)
{
    TCustomerInfo c;
    c.Name = label(mark, n);
    c.CompanyName = mark + u" Studio"_s;
    c.ContactName = u"Contact "_s + label(mark, n);
    c.Address = QString::number(n) + u" "_s + mark + u" Street"_s;
    c.City = mark + u"ville"_s;
    c.PostalCode = QString::number(1000 + n);
    c.State = mark.toUpper();
    c.Telephone = u"+36 1 "_s + QString::number(100000 + n);
    c.Email = label(mark, n) + u"@example.com"_s;
    c.RegistrationDate = WallClockDateTime(QDate(2024, 5, 6), QTime(9, 0)).addSecs(n);
    c.Comments = u"added by "_s + mark;
    return c;
}

inline OrderValues order(const QString &mark, int n, qint32 customerId)
{
    const QDateTime day = WallClockDateTime(QDate(2024, 5, 6), QTime(10, 0)).addSecs(n);
    return {customerId, 1 + n % 3, day, day.addDays(7), day.addDays(14), u"Cash"_s, n % 2 == 0, label(mark, n)};
}

inline OrderDetailValues line(const QString &mark, int n)
{
    return {1 + n % 5, label(mark, n), u"piece"_s, 1 + n % 4, Money::fromTenThousandths(12500 + n), 27, double(n % 3 * 5),
            u"line of "_s + mark};
}

} // namespace WorkstationRecords
