#pragma once
// Colours of the pet-health views that follow a rule rather than a fixed
// value, for the QML that draws them.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

class KelvixHealthStyle : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KelvixHealthStyle)
    QML_SINGLETON
public:
    explicit KelvixHealthStyle(QObject* parent = nullptr);

    // A summary figure's colour: a dark shade of the accent's hue.
    Q_INVOKABLE QColor dataStatValueColor(const QColor& accent) const;
};
