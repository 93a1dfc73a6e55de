#pragma once

#include "db/DatabaseAccess.h"
#include "money/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The values of one expenditure (a row of Expenditure without its number).
// Description, price and VAT are copies of the expenditure item's values
// at the time it was recorded.
struct ExpenditureValues {
    qint32 ItemID = 0;
    QString Description;
    qint32 Quantity = 1;
    Money Price; // unit price
    double VAT = 0; // percent
    QDateTime ExpenditureDate;
    QString Comments;

    friend bool operator==(const ExpenditureValues &, const ExpenditureValues &) = default;
};

// One recorded expenditure.
struct ExpenditureRecord {
    qint32 ItemNo = 0; // the expenditure's number, shown as its ID
    ExpenditureValues values;
};

// The criteria of the expenditure search. A number or price counts when it
// is not 0, a text when it is not empty, the date when it is given; the date
// matches its whole day, the comments anywhere.
struct ExpenditureSearchCriteria {
    qint32 ExpenditureID = 0;
    qint32 ItemID = 0;
    QString Description;
    qint32 Quantity = 0;
    Money Price;
    std::optional<QDate> ExpenditureDate;
    QString Comments;

    bool isEmpty() const;
};

// Columns of the expenditure list (ListViewExpenditures); column 0 is the
// row's caption.
enum ExpendituresListColumn {
    ExpendituresID = 0,
    ExpendituresItemNo,
    ExpendituresDescription,
    ExpendituresQuantity,
    ExpendituresPrice,
    ExpendituresSumTotal,
    ExpendituresVAT,
    ExpendituresSubtotalWithVAT,
    ExpendituresDate,
    ExpendituresComments,
    ExpendituresColumnCount
};

// "ID", "Item No.:", "Description", ... "Comments", in list order.
QStringList ExpendituresColumnCaptions();

// The list row of one expenditure: number, item ID, description, quantity,
// price, price × quantity, VAT, (VAT / 100 + 1) × price × quantity, the date
// (short date and long time, without the time at midnight) and comments.
// The two sums are computed in floating point and written in the general
// form with at most 15 significant digits (0.1 × 3 is 0.3).
QStringList ExpenditureListRow(qint32 number, const ExpenditureValues &values, const QLocale &locale);

// Writes list rows in one locale, its date formats worked out once, for
// long lists.
class ExpenditureRowWriter {
public:
    explicit ExpenditureRowWriter(const QLocale &locale);
    QStringList row(qint32 number, const ExpenditureValues &values) const;

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_dateTimeFormat;
};

// The expenditures store: the Expenditure table. Every operation runs in the
// database frame on the store's own holder; errors pass on as DatabaseError.
class ExpendituresStore {
public:
    explicit ExpendituresStore(const ProgramSettings &settings, EmbeddedServer &server = EmbeddedServer::shared());

    // Records an expenditure; returns the number the server gave it.
    qint32 DatabaseAddExpenditure(const ExpenditureValues &values);
    // Rewrites expenditure `number`; false (and nothing written) when no
    // expenditure has that number.
    bool DatabaseUpdateExpenditure(qint32 number, const ExpenditureValues &values);
    // Deletes expenditure `number`; a number that does not exist changes
    // nothing.
    void DatabaseDeleteExpenditure(qint32 number);

    // The expenditures in the order the server returns them.
    QList<ExpenditureRecord> DatabaseListAllExpenditures();
    // Those dated from `start` to `end`, both included, as given.
    QList<ExpenditureRecord> DatabaseListExpendituresInterval(const QDateTime &start, const QDateTime &end);
    // Those matching every given criterion. Without any criterion the
    // statement is incomplete and the server's error passes on.
    QList<ExpenditureRecord> DatabaseSearchExpenditures(const ExpenditureSearchCriteria &criteria);

    DatabaseHolder &holder() { return m_holder; }

private:
    QList<ExpenditureRecord> list(const QStringList &lines, const Parameters &parameters);

    DatabaseHolder m_holder;
};
