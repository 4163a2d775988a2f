/*
 * Turns server JSON into user, connection, session and link records. The QJsonObject overloads
 * convert to JsonNode and call the main parser, so both inputs follow the same rules. Some fields
 * are read only for their check, and a record is returned only when every read has succeeded.
 */
#include "models/app_user.h"

#include "models/record_reader.h"

// Designated initialisers must keep the declaration order of AppUser. The fallbacks repeat the
// defaults in the struct, so change both together.
AppUser AppUser::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return AppUser{
        .id = r.text(u"id"),
        .email = r.textOr(u"email", QString()),
        .displayName = r.textOr(u"displayName", QStringLiteral("?")),
        .role = r.textOr(u"role", QStringLiteral("user")),
        .isBot = r.flag(u"isBot", false),
        .isActive = r.flag(u"isActive", true),
        .isFounder = r.flag(u"isFounder", false),
        .avatarUrl = r.optText(u"avatarUrl"),
        .lastSeenAt = r.optTime(u"lastSeenAt"),
        .lastClientLabel = r.optText(u"lastClientLabel"),
        .online = r.flag(u"online", false),
        .batteryPercent = r.optInteger(u"batteryPercent"),
        .batteryCharging = r.flag(u"batteryCharging", false),
    };
}

AppUser AppUser::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

// Works on a copy and leaves this user untouched. With default options only the online flag
// changes.
AppUser AppUser::copyWith(bool newOnline, const AppUserCopyOptions& options) const {
    AppUser copy = *this;
    copy.online = newOnline;
    // Clearing wins when the options also carry a new time; with neither, the old time is kept.
    if (options.clearLastSeenAt) {
        copy.lastSeenAt.reset();
    } else if (options.lastSeenAt) {
        copy.lastSeenAt = options.lastSeenAt;
    }
    if (options.clearBattery) {
        copy.batteryPercent.reset();
        copy.batteryCharging = false;
    }
    return copy;
}

// The status comes from "status" if that is a string, else from "displayStatus", else it stays
// "pending". A "status" of 3 with a "displayStatus" of "accepted" therefore gives "accepted".
UserConnection UserConnection::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    UserConnection c;
    c.id = r.text(u"id");
    // Read before the choice, so it is checked even when "status" is used.
    const std::optional<QString> displayStatus = r.optText(u"displayStatus");
    const JsonNode* status = r.value(u"status");
    if (status && status->isString()) {
        c.status = status->toString();
    } else if (displayStatus) {
        c.status = *displayStatus;
    }
    c.direction = r.textOr(u"direction", QStringLiteral("outgoing"));
    c.otherUser = r.record<AppUser>(u"otherUser");
    // Checked, not kept: a connection without its two parties or its creation
    // time is malformed.
    r.text(u"requesterId");
    r.text(u"targetId");
    r.time(u"createdAt");
    return c;
}

UserConnection UserConnection::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

// The id and both times are read without a fallback; the label, platform and current flag have
// one.
AuthSession AuthSession::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    AuthSession s{
        .id = r.text(u"id"),
        .deviceLabel = r.textOr(u"deviceLabel", QStringLiteral("Unknown device")),
        .platform = r.textOr(u"platform", QStringLiteral("unknown")),
        .lastSeenAt = r.time(u"lastSeenAt"),
        .current = r.flag(u"current", false),
    };
    r.time(u"createdAt");  // checked, not kept
    return s;
}

AuthSession AuthSession::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

// No field is mandatory: an empty object gives status "none", not connected and no connection id.
LinkState LinkState::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return LinkState{
        .status = r.textOr(u"status", QStringLiteral("none")),
        .connected = r.flag(u"connected", false),
        .connectionId = r.optText(u"connectionId"),
    };
}

LinkState LinkState::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}
