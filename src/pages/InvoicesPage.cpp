#include "InvoicesPage.h"

using namespace Qt::Literals::StringLiterals;

InvoicesPage::InvoicesPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxInvoices"_s, u" Invoices: "_s, context, parent)
{
}
