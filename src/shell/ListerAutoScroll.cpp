/*
 * Drives drag-time scrolling of an item view from an event filter on its viewport. DragMove sets
 * the direction from the pointer's height and starts or stops a timer, and each timeout scrolls
 * one line. DragLeave and Drop stop the timer. The view's own auto-scroll is switched off, so only
 * this class scrolls during a drag.
 */
#include "shell/ListerAutoScroll.h"

#include <QAbstractItemView>
#include <QDragMoveEvent>
#include <QScrollBar>

ListerAutoScroller::ListerAutoScroller(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    m_view->setAutoScroll(false);
    m_view->viewport()->installEventFilter(this);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ListerAutoScroller::scrollOneLine);
}

void ListerAutoScroller::dragMovedTo(int y)
{
    const int height = m_view->viewport()->height();
    // With a 200-pixel viewport, y 0 to 14 scrolls up and y 186 to 199 scrolls down (200 − 186 =
    // 14 < 15); anything in between stops.
    if (y < edgeBand)
        m_direction = Direction::Up;
    else if (height - y < edgeBand)
        m_direction = Direction::Down;
    else
        m_direction = Direction::None;

    if (m_direction == Direction::None)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void ListerAutoScroller::stop()
{
    m_timer.stop();
    m_direction = Direction::None;
    m_view->viewport()->repaint();
}

bool ListerAutoScroller::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragMove:
        dragMovedTo(qRound(static_cast<QDragMoveEvent *>(event)->position().y()));
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        stop();
        break;
    default:
        break;
    }
    // Every event is still passed on, so the view goes on handling the drag itself.
    return QObject::eventFilter(watched, event);
}

void ListerAutoScroller::scrollOneLine()
{
    QScrollBar *bar = m_view->verticalScrollBar();
    if (m_direction == Direction::Up)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (m_direction == Direction::Down)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Repaints immediately so the view shows its new scroll position without waiting for a queued
    // update.
    m_view->viewport()->repaint();
}
