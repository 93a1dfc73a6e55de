/*
 * Makes a QLabel behave like a link for both mouse and keyboard. The constructor sets the cursor,
 * tab focus, accessible name and link colour, and hovering toggles underlining. A left-button
 * release inside the label, or Return, Enter or Space while it has focus, emits clicked().
 */
#include "LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Spaces that pad the link for the eye are not read out.
    setAccessibleName(text.trimmed());
    QPalette linkPalette = palette();
    // Copying the palette's Link colour into WindowText is what paints the label's plain text in
    // link colour.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    setPalette(linkPalette);
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    setUnderlined(true);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    setUnderlined(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Checking where the button was released means a press dragged off the label does not count as
    // a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        // Keys that trigger the link are not passed on to QLabel.
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::setUnderlined(bool underlined)
{
    QFont linkFont = font();
    linkFont.setUnderline(underlined);
    setFont(linkFont);
}
