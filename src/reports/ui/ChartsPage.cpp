#include "ChartsPage.h"

using namespace Qt::Literals::StringLiterals;

ChartsPage::ChartsPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxCharts"_s, u" Charts: "_s, context, parent)
{
}
