#pragma once
// Pet-health records as the server's "/api/kelvix/" answers carry them.

#include "models/json/json_node.h"

#include <QJsonObject>

// Whether the pet-health feature is on for this server and this user. The
// closed status (both false) is what the feature shows whenever it must be off.
struct KelvixStatus {
    bool enabled = false;
    bool access = false;

    // Each flag absent or null reads false; any other non-bool value throws
    // RecordParseError.
    static KelvixStatus fromJson(const JsonNode& json);
    static KelvixStatus fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const KelvixStatus&) const = default;
};
