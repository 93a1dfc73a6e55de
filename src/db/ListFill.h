#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "text/RowTexts.h"

// Where a store writes the rows of a list it fills: a page's list model, or
// a plain collection in tests and benchmarks. The rows are display texts,
// column 0 the row's caption. A fill is begin(), one addRow() per row, and
// end(), which also comes when an error ends the fill early; a page keeps
// its previous rows then.
class ListFill {
public:
    virtual ~ListFill() = default;

    // A fill of `rowCount` rows begins; `progressText` names it in the
    // progress window ("Loading orders list...").
    virtual void begin(int rowCount, const QString &progressText) = 0;
    virtual void addRow(QStringList row) = 0;
    // Many rows at once, their texts made when asked for; a fill that shows
    // them keeps them so, any other takes each row's texts.
    virtual void addRows(const SharedRowTexts &rows)
    {
        for (int row = 0; row < rows->rowCount(); ++row)
            addRow(rows->row(row));
    }
    // `complete` is false when an error ended the fill.
    virtual void end(bool complete) = 0;
};

// A fill that keeps the rows of its last complete fill.
class ListRows : public ListFill {
public:
    void begin(int rowCount, const QString &progressText) override
    {
        m_filling.clear();
        m_filling.reserve(rowCount);
        m_progressText = progressText;
    }
    void addRow(QStringList row) override { m_filling.append(std::move(row)); }
    void end(bool complete) override
    {
        if (complete)
            m_rows = std::move(m_filling);
        m_filling.clear();
    }

    const QList<QStringList> &rows() const { return m_rows; }
    const QString &progressText() const { return m_progressText; }
    // Every row's text in `column`, in row order.
    QStringList column(int column) const
    {
        QStringList texts;
        for (const QStringList &row : m_rows)
            texts.append(row.value(column));
        return texts;
    }

private:
    QList<QStringList> m_filling;
    QList<QStringList> m_rows;
    QString m_progressText;
};
