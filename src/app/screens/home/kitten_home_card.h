#pragma once
// The home card of the household's collar cats: one row per cat with its
// photo, battery, zone and activity, today's walk and the collar, and a
// "LIVE" mark while any cat is tracked live. A click opens the live map.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class AppTimer;

class KittenHomeCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
    // The cats are known and the card is switched on.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString liveText READ liveText NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    // Per cat, in the tracking state's order: {"id", "initial", "pastel",
    // "photo", "outside", "nameLine" (kittenPetNameWithBattery), "zoneLine"
    // (kittenPetZoneActivityLine), "walk" ("Today · 1.2 km" or empty),
    // "activity" (kittenHomeActivityKind), "emoji", "device"
    // (kittenTrackerDeviceColumn)}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    // The ages in the zone lines move on this often.
    static constexpr int kAgeTickMs = 30'000;

    explicit KittenHomeCardModel(ProviderContainer& container, QObject* parent = nullptr);
    ~KittenHomeCardModel() override;

    bool shown() const;
    bool live() const;
    QString title() const;
    QString liveText() const;
    QString accessibleName() const;
    QVariantList rows() const;

    Q_INVOKABLE void open();
    // The card was drawn with the cats: the server hears that the home shows them.
    Q_INVOKABLE void cardShown();

signals:
    void changed();

private:
    void followTick();

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_ageTick;
};
