#pragma once

// What the benchmarks that drive a page share: the host of a page shown on
// its own, and a watch for the list's first paint after some work.

#include "NoPageHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Notes when a widget paints for the first time after being armed.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *widget) { widget->installEventFilter(this); }
    void arm() { m_painted = false; }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = true;
};

// Runs `work`, then lets the list paint.
template <typename Work>
void untilPainted(FirstPaint &watch, Work work)
{
    watch.arm();
    work();
    while (!watch.painted())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
