#pragma once
// The message the composer's Location action sends: one position fix as a
// location record labelled "My location", answering the replied message
// when there is one.

#include "platform/location_provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Accuracy, speed and heading only when above 0; the altitude whenever the
// source gave one (sea level and below included). A fix without a time is
// stamped with `now`.
QJsonObject composerLocationMap(const GeoFix& fix, const QDateTime& now);
QJsonObject composerLocationPayload(const GeoFix& fix, const std::optional<QString>& replyToId,
                                    const QDateTime& now);
