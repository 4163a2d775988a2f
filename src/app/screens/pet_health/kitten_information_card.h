#pragma once
// The first card of a kitten's health detail: photo, profile rows, the
// administrator's identity numbers (masked until asked for) and the last
// weight. The numbers are fetched at most once in the card's life, after its
// first frame, and only for an administrator; Show and Hide never ask again.

#include "core/base/providers.h"
#include "core/pet_health/kelvix_service.h"
#include "models/kelvix_models.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class QQuickItem;

class KittenInformationCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the detail screen")
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    // "female", "male" or "" (no symbol).
    Q_PROPERTY(QString sexSymbol READ sexSymbol NOTIFY changed)
    // Objects with "label" and "value".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool canViewSensitive READ canViewSensitive NOTIFY changed)
    // Objects with "kind" ("microchip" or "passport"), "label", "value",
    // "toggle", "loading" and "pill" (Show or Hide).
    Q_PROPERTY(QVariantList sensitiveRows READ sensitiveRows NOTIFY changed)
    // Empty without weigh-ins; else "grams", "kilograms", "dateLine",
    // "hasChange", "changeText", "percentText", "direction", "color", "label".
    Q_PROPERTY(QVariantMap lastWeight READ lastWeight NOTIFY changed)

public:
    KittenInformationCardModel(ProviderContainer& container, QObject* parent = nullptr);

    // The (re)loaded record and its accent; the held numbers follow a record
    // whose numbers changed, the shown flags stay.
    void setKitten(const KelvixKitten& kitten, const QColor& accent);

    QString header() const;
    QColor accent() const { return m_accent; }
    QString photoUrl() const;
    QString initial() const;
    QString sexSymbol() const;
    QVariantList rows() const;
    bool canViewSensitive() const;
    QVariantList sensitiveRows() const;
    QVariantMap lastWeight() const;

    // The card's item: the numbers are asked for after its window's next frame.
    Q_INVOKABLE void attach(QQuickItem* item);
    Q_INVOKABLE void toggleMicrochip();
    Q_INVOKABLE void togglePassport();
    void ensureSensitiveLoaded();

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    int sensitiveRequests() const { return m_requests; }

    // For the fetch's callback.
    void finishSensitive(std::optional<KelvixSensitiveFields> fields);

signals:
    void changed();

private:
    void toggle(bool microchip);

    ProviderContainer& m_container;
    std::optional<KelvixKitten> m_kitten;
    QColor m_accent;
    std::optional<QString> m_microchip;
    std::optional<QString> m_passport;
    bool m_microchipShown = false;
    bool m_passportShown = false;
    bool m_loading = false;
    bool m_loaded = false;
    // Toggles asked for while the numbers were still on their way.
    bool m_flipMicrochipWhenLoaded = false;
    bool m_flipPassportWhenLoaded = false;
    bool m_attached = false;
    int m_requests = 0;
};
