#pragma once

#include <QString>

// Gives a control its name (the name other code and tests find it by) and
// returns it, so that controls can be made and named in one expression.
template <typename Object>
Object *named(Object *object, const QString &objectName)
{
    object->setObjectName(objectName);
    return object;
}
