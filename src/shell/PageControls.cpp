/*
 * Builds the small controls that pages share: a caption label tied to the control it names, a tool
 * button showing a program icon, and date and date-time pickers. Each function creates a new
 * widget under the parent it is given and returns it to the caller for placing in a layout. Both
 * pickers use the wall-clock time spec and take their display formats from the default QLocale.
 */
#include "PageControls.h"

#include "Named.h"
#include "ProgramIcons.h"
#include "clock/WallClock.h"
#include "money/NumberFormat.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

QLabel *BuddyLabel(const QString &text, QWidget *buddy, QWidget *parent, const QString &objectName)
{
    // When no parent is given, the label is placed on the buddy's parent, so in that case buddy
    // must not be null.
    auto *label = new QLabel(text, parent ? parent : buddy->parentWidget());
    label->setBuddy(buddy);
    // Lists do not take their names from a buddy label as editors do.
    if (qobject_cast<QAbstractItemView *>(buddy) && buddy->accessibleName().isEmpty())
        buddy->setAccessibleName(label->text().remove(u'&'));
    // An empty name leaves the label with Qt's default empty object name.
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QToolButton *CommandButton(const QString &objectName, const QString &caption, const QString &icon, const QString &hint,
    QWidget *parent, int iconSize, bool autoRaise)
{
    // The object name goes through named, and the caption, hint and icon are set on the button it
    // returns.
    auto *button = named(new QToolButton(parent), objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(ProgramIcon(icon));
    // The icon is square, iconSize pixels a side (20 by default).
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(autoRaise);
    return button;
}

QDateEdit *MakeDatePicker(const QString &objectName, const QString &hint, QDate day, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    // The spec is set before the date so that the date is held as a wall-clock value.
    picker->setTimeSpec(WallClockSpec);
    picker->setDate(day);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    // The format comes from the default locale at the moment the picker is built.
    picker->setDisplayFormat(ShortDateFormat(QLocale()));
    if (!hint.isEmpty())
        picker->setToolTip(hint);
    return picker;
}

QDateTimeEdit *MakeDateTimePicker(const QString &objectName, QWidget *parent)
{
    auto *picker = new QDateTimeEdit(parent);
    picker->setTimeSpec(WallClockSpec);
    // What a DATETIME column holds.
    picker->setDateTimeRange(WallClockStartOfDay(QDate(1753, 1, 1)), WallClockEndOfDay(QDate(9999, 12, 31)));
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    // A single locale supplies both halves of the display format, so the date and the time follow
    // the same conventions.
    const QLocale locale;
    picker->setDisplayFormat(ShortDateFormat(locale) + u' ' + LongTimeFormat(locale));
    return picker;
}
