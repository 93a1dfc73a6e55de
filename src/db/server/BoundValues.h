#pragma once

#include "BatchParser.h"
#include "DmlTranslator.h"
#include "Parameter.h"

#include <QHash>
#include <QVariant>

// The named parameters of one batch, checked as SQL Server checks them, and
// the values they give at the placeholders of a translated statement.
class BoundValues {
public:
    // Throws DatabaseError for too many parameters or a value no SQL Server
    // type holds.
    explicit BoundValues(const Parameters &parameters);

    // A parameter that the text does not name is an error of the caller.
    void checkAreNamed(const QList<SqlStatement> &statements) const;

    // The value in stored form (see ColumnType) for a placeholder; throws
    // DatabaseError when it cannot be converted or does not fit its column.
    QVariant value(const Binding &binding) const;

private:
    const Parameter &parameterNamed(const QString &name) const;
    QVariant convertedValue(const Binding &binding) const;

    const Parameters &m_parameters;
    QHash<QString, qsizetype> m_index; // by case-folded name
};
