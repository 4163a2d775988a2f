#pragma once
// The home's pet-health card: the latest weight change of at most two
// kittens (by name), each with its photo, its collar vitals and how old they
// are. A tap anywhere opens the health list once, however fast the taps
// come. The vitals' ages move on every 30 s while one shows.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class AppTimer;

class KittenWeightDiffCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
    // The pet-health gate.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The tracking card (or its placeholder) stands right above.
    Q_PROPERTY(bool attached READ attached NOTIFY changed)
    // "loading" (two placeholder chips), "chips" or "none".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // Left then right: {"name", "diffText", "diffColor", "photoUrl",
    // "initial", "pastel", "vitalsLines", "ageShown", "ageText"}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    // {"topLeft", "topRight", "bottomRight", "bottomLeft"} of each chip.
    Q_PROPERTY(QVariantMap leftCorners READ leftCorners NOTIFY changed)
    Q_PROPERTY(QVariantMap rightCorners READ rightCorners NOTIFY changed)

public:
    static constexpr int kAgeTickMs = 30'000;

    explicit KittenWeightDiffCardModel(ProviderContainer& container, QObject* parent = nullptr);
    ~KittenWeightDiffCardModel() override;

    bool shown() const;
    bool attached() const;
    QString view() const;
    QVariantList chips() const;
    bool opening() const { return m_opening; }
    QVariantMap leftCorners() const;
    QVariantMap rightCorners() const;
    bool ageTickRunning() const;

    // The whole card's tap: the health list, pushed once.
    Q_INVOKABLE void open();

signals:
    void changed();
    void openingChanged();

private:
    void followTick();
    void setOpening(bool opening);

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_ageTick;
    bool m_opening = false;
};
