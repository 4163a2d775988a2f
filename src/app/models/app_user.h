#pragma once
// People on the server: users, connections between them, this account's
// device sessions and the link state with another user. Parse with
// `R::fromJson` (JsonNode or QJsonObject); malformed values throw
// RecordParseError.

#include "models/json/json_node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct AppUserCopyOptions {
    std::optional<QDateTime> lastSeenAt = {};
    bool clearLastSeenAt = false;
    // Empties the battery level and marks the device as not charging.
    bool clearBattery = false;
};

struct AppUser {
    QString id = {};
    QString email = {};
    QString displayName = QStringLiteral("?");
    QString role = QStringLiteral("user");
    bool isBot = false;
    bool isActive = true;
    bool isFounder = false;
    std::optional<QString> avatarUrl = {};
    std::optional<QDateTime> lastSeenAt = {};
    std::optional<QString> lastClientLabel = {};
    bool online = false;
    std::optional<qint64> batteryPercent = {};
    bool batteryCharging = false;

    static AppUser fromJson(const JsonNode& json);
    static AppUser fromJson(const QJsonObject& json);

    bool isAdmin() const { return role == QLatin1String("admin"); }

    // A presence update: the new online flag, and optionally a new or cleared
    // last-seen time and cleared battery report. Everything else is kept.
    AppUser copyWith(bool newOnline, const AppUserCopyOptions& options = {}) const;

    bool operator==(const AppUser&) const = default;
};

// A contact request or an established connection with another user.
struct UserConnection {
    QString id = {};
    QString status = QStringLiteral("pending");
    // "incoming" when the other user asked, "outgoing" when this user did.
    QString direction = QStringLiteral("outgoing");
    AppUser otherUser = {};

    static UserConnection fromJson(const JsonNode& json);
    static UserConnection fromJson(const QJsonObject& json);

    // An open request from the other user.
    bool isIncoming() const {
        return direction == QLatin1String("incoming") && status == QLatin1String("pending");
    }

    bool operator==(const UserConnection&) const = default;
};

// One signed-in device session of the current account.
struct AuthSession {
    QString id = {};
    QString deviceLabel = QStringLiteral("Unknown device");
    QString platform = QStringLiteral("unknown");
    QDateTime lastSeenAt = {};
    bool current = false;

    static AuthSession fromJson(const JsonNode& json);
    static AuthSession fromJson(const QJsonObject& json);

    bool operator==(const AuthSession&) const = default;
};

// The relation between this user and another one.
struct LinkState {
    // "none", "pending_incoming", "pending_outgoing", "declined", ...
    QString status = QStringLiteral("none");
    bool connected = false;
    std::optional<QString> connectionId = {};

    static LinkState fromJson(const JsonNode& json);
    static LinkState fromJson(const QJsonObject& json);

    bool operator==(const LinkState&) const = default;
};
