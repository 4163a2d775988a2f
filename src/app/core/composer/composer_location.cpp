/*
 * Builds the JSON of a location message in two layers: the payload holds type, position and reply
 * id, and the map inside it holds a key for each optional reading that passes its test.
 */
#include "core/composer/composer_location.h"

#include <cmath>

QJsonObject composerLocationMap(const GeoFix& fix, const QDateTime& now) {
    QJsonObject map{{QStringLiteral("lat"), fix.latitude},
                    {QStringLiteral("lng"), fix.longitude},
                    {QStringLiteral("label"), QStringLiteral("My location")}};
    // A NaN fails this comparison just as 0 does, so the key stays out.
    if (fix.accuracyM > 0) map.insert(QStringLiteral("accuracy"), fix.accuracyM);
    // Zero and negative heights count here, so the test is finiteness.
    if (std::isfinite(fix.altitudeM)) map.insert(QStringLiteral("altitude"), fix.altitudeM);
    if (fix.speedMps > 0) map.insert(QStringLiteral("speed"), fix.speedMps);
    if (fix.headingDeg > 0) map.insert(QStringLiteral("heading"), fix.headingDeg);
    // 12:00 at +02:00 is written as 10:00:00.000Z.
    const QDateTime at = fix.timestamp.isValid() ? fix.timestamp : now;
    map.insert(QStringLiteral("capturedAt"), at.toUTC().toString(Qt::ISODateWithMs));
    return map;
}

QJsonObject composerLocationPayload(const GeoFix& fix, const std::optional<QString>& replyToId,
                                    const QDateTime& now) {
    QJsonObject payload{{QStringLiteral("type"), QStringLiteral("location")},
                        {QStringLiteral("location"), composerLocationMap(fix, now)}};
    if (replyToId) payload.insert(QStringLiteral("replyToId"), *replyToId);
    return payload;
}
