/*
 * Builds date and date-time editors with calendar pop-ups, taking their display formats from the
 * number-format helpers for the default locale.
 */
#include "DatePickers.h"

#include "money/NumberFormat.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLocale>

QDateEdit *MakeDatePicker(const QString &objectName, const QString &hint, QWidget *parent)
{
    auto *picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    // The format is read once here; a later change of the default locale does not reformat this
    // picker.
    picker->setDisplayFormat(ShortDateFormat(QLocale()));
    if (!hint.isEmpty())
        picker->setToolTip(hint);
    return picker;
}

QDateTimeEdit *MakeDateTimePicker(const QString &objectName, QWidget *parent)
{
    auto *picker = new QDateTimeEdit(parent);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    const QLocale locale;
    picker->setDisplayFormat(ShortDateFormat(locale) + u' ' + LongTimeFormat(locale));
    return picker;
}
