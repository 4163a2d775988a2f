#pragma once
// The collar pets and zones of the household's pet tracking, as far as the
// client's zone rules read them.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct GeoPoint {
    double lat = 0;
    double lng = 0;
    bool operator==(const GeoPoint&) const = default;
};

struct GeofenceZone {
    QString id;
    QString name;
    // "safe", "danger", "label" or "neutral".
    QString type = QStringLiteral("neutral");
    QList<GeoPoint> polygon;
    bool enabled = true;
    bool readOnly = false;
    std::optional<QString> color{};
    bool operator==(const GeofenceZone&) const = default;
};

struct TractivePet {
    QString id;
    QString trackerId;
    QString name = QStringLiteral("Pet");
    // The position the server offers for display (possibly snapped home)
    // and the collar's own last fix.
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<double> rawLat;
    std::optional<double> rawLng;
    std::optional<QDateTime> lastUpdateAt;
    // "active", "resting" or "sleeping".
    QString activityState = QStringLiteral("active");
    // The server's own idea of the pet's zone ("Outside zones" means none).
    std::optional<QString> zoneId;
    std::optional<QString> zoneName;
    bool liveActive = false;
    bool operator==(const TractivePet&) const = default;
};

enum class KittenMapHomeSnapMode { defaultSnap, off, staleOnly };

struct KittenMapPositionPrefs {
    bool useRawGps = false;
    KittenMapHomeSnapMode snapMode = KittenMapHomeSnapMode::defaultSnap;
    bool operator==(const KittenMapPositionPrefs&) const = default;
};
