#pragma once

#include "BatchParser.h"

#include <QHash>
#include <QString>

// The batches a connection parsed, kept by their text so that a batch that
// comes again is not read again. Texts that differ only in the digits of
// numbered tables' names ("SELECT * FROM OrderDetails17" and "... 18") share
// one parse, each name token given its own text: the report reads thousands
// of such texts, one per order.
class ParsedBatches {
public:
    static constexpr qsizetype Capacity = 200;

    // The statements of `batch`; throws DatabaseError as ParseBatch does.
    QList<SqlStatement> parsed(const QString &batch);

    qsizetype size() const { return m_kept.size(); }

private:
    // Where a numbered table's number is written in a text.
    struct NumberPlace {
        qsizetype start = 0; // the name's first character
        qsizetype length = 0;
        bool operator==(const NumberPlace &) const = default;
    };
    struct TokenPlace {
        qsizetype statement = 0;
        qsizetype token = 0;
    };
    struct Kept {
        QList<SqlStatement> statements;
        QList<NumberPlace> places;
        QList<TokenPlace> tokens; // the token of each place
        // Set when some place is no name token of its own (a number inside
        // a string or comment): then the parse serves only this text.
        QString onlyFor;
    };

    // `batch` with the digits of every numbered name masked, and the places
    // of those names.
    static QString maskedText(const QString &batch, QList<NumberPlace> &places);
    static Kept keep(const QString &batch, QList<SqlStatement> statements, QList<NumberPlace> places);

    QHash<QString, Kept> m_kept;
};
