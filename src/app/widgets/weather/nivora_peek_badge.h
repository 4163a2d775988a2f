#pragma once
// What the persona's location-peek badge shows: only while the user allows
// the persona to see the place and a peek happened less than 12 s ago, a
// text naming the peek's place (else the synced place) when one is known.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class NivoraLocationPeekBadgeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.locationPeek")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit NivoraLocationPeekBadgeModel(ProviderContainer& container, QObject* parent = nullptr);

    bool shown() const;
    QString text() const;

signals:
    void changed();

private:
    ProviderContainer& m_container;
};
