#include "ContentManagerPage.h"

using namespace Qt::Literals::StringLiterals;

ContentManagerPage::ContentManagerPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxContentManager"_s, u" Order Contents: "_s, context, parent)
{
}
