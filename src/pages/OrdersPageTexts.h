#pragma once

#include <QString>

// Messages of the Orders page that more than one command shows.
namespace OrdersPageTexts {

inline QString couldNotFindCustomer(const QString &idText)
{
    return QStringLiteral("Couldn't find customer with ID: ") + idText;
}

inline QString couldNotFindOrder(const QString &idText)
{
    return QStringLiteral("Couldn't find order with ID: ") + idText;
}

inline QString pleaseSelectAnOrder()
{
    return QStringLiteral("Please select an order first!");
}

} // namespace OrdersPageTexts
