/*
 * A page is a group box with a bold title that holds its context. It moves the focus into itself
 * only when the focus is elsewhere, and it asks its watched pending edits, in the order they were
 * watched, whether they are pending or can be settled.
 */
#include "Page.h"

#include "PendingEdits.h"

#include <algorithm>

Page::Page(const QString &groupBoxName, const QString &caption, const PageContext &context, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_context(context)
{
    setObjectName(groupBoxName);
    QFont frameFont = font();
    frameFont.setBold(true);
    setFont(frameFont);
}

void Page::focusFirstControl()
{
    const QWidget *focus = window()->focusWidget();
    if (focus && isAncestorOf(focus))
        return;
    // The window's focus chain runs through every control once.
    for (QWidget *control = nextInFocusChain(); control && control != this; control = control->nextInFocusChain()) {
        // The walk ends at the page itself or at a null link; only enabled, visible controls
        // inside the page that take Tab focus qualify.
        if (isAncestorOf(control) && (control->focusPolicy() & Qt::TabFocus) && control->isEnabled()
            && control->isVisibleTo(this)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Page::bringToFront()
{
    cameToFront();
    Q_EMIT broughtToFront();
}

bool Page::hasPendingEdits() const
{
    return std::any_of(m_watchedEdits.begin(), m_watchedEdits.end(),
                       [](const PendingEdits *edits) { return edits->pending(); });
}

bool Page::settlePendingEdits()
{
    for (PendingEdits *edits : std::as_const(m_watchedEdits)) {
        // Stops at the first set that is not settled and leaves the later sets unasked.
        if (!edits->settle(this))
            return false;
    }
    return true;
}
