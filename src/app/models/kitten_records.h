#pragma once
// The household's collar pets and zones as the server's "/api/tractive/"
// answers and the "tractive:update" event carry them. Immutable values; a
// change builds a new record.

#include "models/json/json_node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct GeoPoint {
    double lat = 0;
    double lng = 0;

    // Both keys are required numbers.
    static GeoPoint fromJson(const JsonNode& json);
    QJsonObject toJson() const;
    bool operator==(const GeoPoint&) const = default;
};

struct GeofenceZone {
    // The id of the household's one house zone; ids beginning with
    // "tractive:" are zones of the collar vendor's account.
    static inline const QString kHouseId = QStringLiteral("house:main");
    static inline const QString kVendorPrefix = QStringLiteral("tractive:");

    QString id{};
    QString name{};
    // "safe", "danger", "label" or "neutral".
    QString type = QStringLiteral("neutral");
    QList<GeoPoint> polygon{};
    bool enabled = true;
    bool readOnly = false;
    std::optional<QString> color{};

    // The id is "_id", else "id", else the name. Throws RecordParseError.
    static GeofenceZone fromJson(const JsonNode& json);
    QJsonObject toJson() const;
    bool isVendorZone() const { return id.startsWith(kVendorPrefix); }
    bool operator==(const GeofenceZone&) const = default;
};

struct TractivePet {
    QString id{};
    QString trackerId{};
    QString name = QStringLiteral("Pet");
    std::optional<QString> displayName{};
    std::optional<QString> customAvatarUrl{};
    std::optional<QString> tractiveProfilePictureId{};
    // The position the server offers for display (possibly snapped home)
    // and the collar's own last fix.
    std::optional<double> lat{};
    std::optional<double> lng{};
    std::optional<double> rawLat{};
    std::optional<double> rawLng{};
    std::optional<QDateTime> lastUpdateAt{};
    std::optional<QDateTime> lastSyncedAt{};
    // "active", "resting" or "sleeping".
    QString activityState = QStringLiteral("active");
    // The server's own idea of the pet's zone ("Outside zones" means none).
    std::optional<QString> zoneId{};
    std::optional<QString> zoneName{};
    bool liveActive = false;
    std::optional<QString> liveRequestedByName{};
    std::optional<qint64> batteryPercent{};
    std::optional<double> speed{};
    std::optional<bool> trackerOnline{};
    // "online", "inaccurate", "initializing" or "offline".
    std::optional<QString> trackerStatus{};
    std::optional<QString> trackerState{};
    std::optional<QString> trackerModelNumber{};
    std::optional<QString> trackerHwEdition{};
    std::optional<bool> trackerCharging{};
    // Metres walked on `dailyWalkDay` ("yyyy-MM-dd", local).
    std::optional<double> dailyWalkMeters{};
    std::optional<QString> dailyWalkDay{};
    bool supportsVitals = false;
    std::optional<qint64> heartRateBpm{};
    std::optional<qint64> respiratoryRateRpm{};
    std::optional<QString> heartRateStatus{};
    std::optional<QString> respiratoryRateStatus{};
    std::optional<qint64> heartRangeLower{};
    std::optional<qint64> heartRangeUpper{};
    std::optional<qint64> respiratoryRangeLower{};
    std::optional<qint64> respiratoryRangeUpper{};
    std::optional<QDateTime> vitalsFetchedAt{};

    // The id is "id", else "petId". A value of the wrong JSON type (a text
    // for a number, a number for a time, a fraction for the battery) fails
    // the whole record with RecordParseError.
    static TractivePet fromJson(const JsonNode& json);
    // Writes "id" (never "petId"), "trackerId", "name", "activityState",
    // "liveActive" and "supportsVitals" always, every other field when set.
    QJsonObject toJson() const;

    bool hasVitalsStatus() const;
    bool isVitalsBaselineCalculating() const;
    bool showVitalsUi() const;
    bool operator==(const TractivePet&) const = default;
};

enum class KittenMapHomeSnapMode { defaultSnap, off, staleOnly };

// "off" and "stale_only" name their modes; everything else is the default.
KittenMapHomeSnapMode kittenMapHomeSnapModeFromWire(const QString& text);
QString kittenMapHomeSnapModeWire(KittenMapHomeSnapMode mode);

// The base map of a map screen (screen state, never stored).
enum class KittenMapStyle { standard, satellite };

// The kind of an in-chat pet alert.
enum class KittenAlertCategory { enterDanger, leaveDanger, enterSafe, other };

struct KittenMapPositionPrefs {
    bool useRawGps = false;
    KittenMapHomeSnapMode snapMode = KittenMapHomeSnapMode::defaultSnap;
    bool operator==(const KittenMapPositionPrefs&) const = default;
};
