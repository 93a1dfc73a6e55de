#pragma once

#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QWidget;

// A date picker with a calendar pop-up, showing today in the user's short
// date format; `hint` becomes its tool tip unless empty.
QDateEdit *MakeDatePicker(const QString &objectName, const QString &hint, QWidget *parent);

// A date and time picker with a calendar pop-up, in the user's short date
// and long time formats.
QDateTimeEdit *MakeDateTimePicker(const QString &objectName, QWidget *parent);
