#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The display texts of many list rows, made when a cell is asked for rather
// than all at once: a list of 100,000 rows shows a few dozen of them. The
// rows never change; a list that edits one keeps its own texts for it.
class RowTexts {
public:
    virtual ~RowTexts() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The text of a cell; called on the thread that owns the list.
    virtual QString text(int row, int column) const = 0;

    QStringList row(int row) const
    {
        QStringList texts;
        texts.reserve(columnCount());
        for (int column = 0; column < columnCount(); ++column)
            texts.append(text(row, column));
        return texts;
    }
};

using SharedRowTexts = std::shared_ptr<const RowTexts>;
