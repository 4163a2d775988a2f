#pragma once
// The presence lines people see: the long "seen" line of the chat header and
// the short label of people and conversation tiles. Both work in local time;
// an empty text means no presence line is shown.
#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// "Online now", "Seen 5 minutes ago", "Seen yesterday at 14:05", ...
QString formatSeenStatus(const AppLocalizations& l10n, const std::optional<QDateTime>& lastSeenAt,
                         const QString& localeName, bool online);
QString formatSeenStatus(const AppLocalizations& l10n, const std::optional<QDateTime>& lastSeenAt,
                         const QString& localeName, bool online, const QDateTime& now,
                         const QTimeZone& zone);

// "Online", "5m ago", "3h ago", "Yesterday", a weekday or "Dec 7".
QString formatPeoplePresenceLabel(const AppLocalizations& l10n,
                                  const std::optional<QDateTime>& lastSeenAt,
                                  const QString& localeName, bool online);
QString formatPeoplePresenceLabel(const AppLocalizations& l10n,
                                  const std::optional<QDateTime>& lastSeenAt,
                                  const QString& localeName, bool online, const QDateTime& now,
                                  const QTimeZone& zone);
