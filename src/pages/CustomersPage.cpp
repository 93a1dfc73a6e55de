#include "CustomersPage.h"

using namespace Qt::Literals::StringLiterals;

CustomersPage::CustomersPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxCustomers"_s, u" Customers: "_s, context, parent)
{
}
