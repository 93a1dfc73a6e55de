#include "Page.h"

Page::Page(const QString &groupBoxName, const QString &caption, const PageContext &context, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_context(context)
{
    setObjectName(groupBoxName);
    QFont frameFont = font();
    frameFont.setBold(true);
    setFont(frameFont);
}

void Page::bringToFront()
{
    cameToFront();
    Q_EMIT broughtToFront();
}
