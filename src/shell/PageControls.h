#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QToolButton;
class QWidget;

// Controls that every page builds the same way.

// A caption label for `buddy` (the screen reader names the control by it),
// on `parent` or else on the buddy's parent.
QLabel *BuddyLabel(
    const QString &text, QWidget *buddy, QWidget *parent = nullptr, const QString &objectName = QString());

// A command button with its caption beside its program icon.
QToolButton *CommandButton(const QString &objectName, const QString &caption, const QString &icon, const QString &hint,
    QWidget *parent, int iconSize = 20, bool autoRaise = true);

// A date picker with a calendar pop-up, showing `day` in the user's short
// date format; `hint` becomes its tool tip unless empty.
QDateEdit *MakeDatePicker(const QString &objectName, const QString &hint, QDate day, QWidget *parent);

// A date and time picker with a calendar pop-up, in the user's short date
// and long time formats, for the dates the database stores. It holds
// wall-clock values (clock/WallClock.h): every date and time of day can be
// picked and reads back as shown, whatever the local zone skips or repeats.
QDateTimeEdit *MakeDateTimePicker(const QString &objectName, QWidget *parent);
