#include "OrdersPage.h"

using namespace Qt::Literals::StringLiterals;

OrdersPage::OrdersPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxOrders"_s, u" Orders: "_s, context, parent)
{
}
