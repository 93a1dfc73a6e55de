#pragma once

#include <QObject>
#include <QTimer>

class QAbstractItemView;

// Scrolls a list while something is dragged over its top or bottom edge: in
// the top 15 pixel rows of the list's area it scrolls up, in the bottom 14 it
// scrolls down, one line every 50 ms, until the pointer leaves the band or the
// drag leaves, drops or ends. It replaces the view's own drag scrolling.
class ListerAutoScroller : public QObject {
    Q_OBJECT

public:
    enum class Direction { None, Up, Down };

    static constexpr int edgeBand = 15;
    static constexpr int intervalMs = 50;

    // Attaches to `view` and lives as long as it.
    explicit ListerAutoScroller(QAbstractItemView *view);

    // The pointer of a drag is at height `y` of the list's area.
    void dragMovedTo(int y);
    // The drag ended: stop scrolling and repaint the list.
    void stop();

    Direction direction() const { return m_direction; }
    bool isScrolling() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollOneLine();

    QAbstractItemView *m_view;
    QTimer m_timer;
    Direction m_direction = Direction::None;
};
