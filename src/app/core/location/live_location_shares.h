#pragma once
// Which live shares a chat pins and how their time left reads: the running
// shares of other users first, then the user's own, each group newest first
// (by the location's update, else the message's creation); the time left as
// whole hours and two-digit minutes ("1:05"), "0:00" under a second.

#include "models/message.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

QList<Message> activeLiveLocationMessages(const QList<Message>& messages, const QString& userId,
                                          const QDateTime& now);

QString formatLiveLocationRemaining(const std::optional<QDateTime>& expiresAt,
                                    const QDateTime& now);

// How often a remaining-time label ticks from `now`: every 30 s while two
// minutes or more remain, else every second; 0 without an expiry.
int liveLocationTickMs(const std::optional<QDateTime>& expiresAt, const QDateTime& now);
