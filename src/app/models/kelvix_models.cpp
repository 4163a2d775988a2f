#include "models/kelvix_models.h"

#include "models/record_reader.h"

KelvixStatus KelvixStatus::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return KelvixStatus{.enabled = r.flag(u"enabled", false), .access = r.flag(u"access", false)};
}

KelvixStatus KelvixStatus::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

QJsonObject KelvixStatus::toJson() const {
    return QJsonObject{{QStringLiteral("enabled"), enabled}, {QStringLiteral("access"), access}};
}
