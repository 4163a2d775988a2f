#pragma once
// Items made by a Repeater are not QObject children of the item that shows
// them; this walks the visual tree instead.

#include <QQuickItem>

inline QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}
