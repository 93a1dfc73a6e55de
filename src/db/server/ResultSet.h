#pragma once

#include "ColumnType.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// The rows of a query, fetched whole. Values are in stored form (see
// ColumnType): null, qint64, double, QString or QByteArray.
struct ResultSet {
    bool hasColumns = false;
    QStringList columnNames;
    QList<ColumnType> columnTypes;
    QList<QList<QVariant>> rows;
};
