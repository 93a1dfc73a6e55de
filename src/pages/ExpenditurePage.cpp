#include "ExpenditurePage.h"

using namespace Qt::Literals::StringLiterals;

ExpenditurePage::ExpenditurePage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxExpenditure"_s, u" Expenditure: "_s, context, parent)
{
}
