#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

// A list of icons of one size, addressed by index like the toolbar and
// button images of the main window.
class ImageList {
public:
    explicit ImageList(QSize size)
        : m_size(size)
    {
    }

    QSize size() const { return m_size; }
    int count() const { return static_cast<int>(m_icons.size()); }
    void clear() { m_icons.clear(); }
    void add(const QIcon &icon) { m_icons.append(icon); }
    // An empty icon for an index that was not loaded.
    QIcon icon(int index) const { return index >= 0 && index < count() ? m_icons.at(index) : QIcon(); }

private:
    QSize m_size;
    QList<QIcon> m_icons;
};
