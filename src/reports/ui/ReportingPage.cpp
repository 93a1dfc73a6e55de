#include "ReportingPage.h"

using namespace Qt::Literals::StringLiterals;

ReportingPage::ReportingPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxReporting"_s, u" Reporting: "_s, context, parent)
{
}
