#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "text/RowTexts.h"

#include <vector>

// The rows of a list: display texts only, column 0 the row's caption, then
// its sub-items. Rows may be shorter than the column count; missing cells
// show empty. Filling in bulk (appendRows, setRows) costs one notification.
// Rows given as RowTexts make their texts when a cell is shown; a row that
// is edited (setText) keeps texts of its own from then on.
class ListerModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Columns: changing their number keeps the header's section order.
    void setColumnCount(int count);
    void setHeaderCaptions(const QStringList &captions);
    QString headerCaption(int column) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);

    // Rows.
    void clear();
    void setRows(QList<QStringList> rows);
    void appendRows(QList<QStringList> rows);
    void setRows(const SharedRowTexts &rows);
    void appendRows(const SharedRowTexts &rows);
    void appendRow(QStringList row);
    void removeRowAt(int row);
    void setText(int row, int column, const QString &text);
    QString text(int row, int column) const;
    QStringList row(int row) const;
    // Every row's text in `column`, in row order.
    QStringList columnTexts(int column) const;
    // The first row whose `column` text equals `text` exactly, or -1.
    int findRow(int column, const QString &text) const;

    // Puts the rows in the given order (element i: old index of the row that
    // goes to position i); selections and current rows follow their rows.
    void reorderRows(const std::vector<int> &order);

    // One row: its own texts, or a row of shared texts.
    struct Row {
        SharedRowTexts source;
        int index = 0;
        QStringList texts;

        QString text(int column) const;
        QStringList all() const;
    };

private:
    static QList<Row> rowsOf(QList<QStringList> texts);
    static QList<Row> rowsOf(const SharedRowTexts &texts);
    void replaceRows(QList<Row> rows);
    void addRows(QList<Row> rows);

    QList<Row> m_rows;
    QStringList m_captions;
    QList<Qt::Alignment> m_alignments;
    int m_columnCount = 0;
};
