#pragma once
// What the kitten danger panel under the chat header shows: while the
// panel switch is on and tracking is enabled and allowed, the pets outside
// their safe zones; for 6 s after a press of the header's paw, every pet
// (the outside ones first) even when none is outside. One row per pet
// (at most four) with its photo or initial, ring colour, zone line and
// activity. Under it, the zone alert of the moment, until it runs out or
// is tapped.
#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class ChatKittenPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its chat header model")
    Q_PROPERTY(bool panelVisible READ panelVisible NOTIFY changed)
    // Rows: {id, name, initial, photo (avatar path or empty), outside,
    // zoneLabel, zoneColor, zoneStrong, activityLabel, line (the styled text
    // of the row)}; at most four.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // 1 px plus 28 px a row while shown, else 0.
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY changed)
    // The zone alert shown: {title, body, color} (the category's colour);
    // empty while there is none.
    Q_PROPERTY(QVariantMap alert READ alert NOTIFY alertChanged)

public:
    static constexpr int kMaxRows = 4;
    static constexpr int kRowHeight = 28;

    explicit ChatKittenPanelModel(ProviderContainer& container, QObject* parent = nullptr);

    bool panelVisible() const;
    QVariantList rows() const;
    int panelHeight() const;
    // The ids of the pets the panel lists, in its order (all of them, not
    // only the four rows).
    QStringList panelPetIds() const;

    // Follows the header's paw.
    void setPawActive(bool active);
    // A tap on the panel: the pet map, with the home under it when nothing
    // else is.
    Q_INVOKABLE void openTracking();
    QVariantMap alert() const;
    // A tap on the alert: it goes before its time.
    Q_INVOKABLE void dismissAlert();

signals:
    void changed();
    void alertChanged();

private:
    bool showKittenPaw() const;
    QStringList dangerPetIds() const;

    ProviderContainer& m_container;
    bool m_pawActive = false;
};
