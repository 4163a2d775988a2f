#pragma once
// The build this client belongs to: its version and build label, the build
// number releases are compared by, the labels the feedback tickets show, and
// the byte-size and remaining-time texts of the update and storage views.

#include <QDate>
#include <QString>

#include <chrono>
#include <optional>

inline constexpr char kAppVersion[] = "1.6.3";
inline constexpr char kAppBuildStamp[] = "260708";

// "v1.6.3-260708": "v", the version, "-", the build's yymmdd stamp.
QString appVersionLabel();
// major * 10000 + minor * 100 + patch of the build's version (10603).
int appBuildNumber();
// The same for any version text; 0 unless it has exactly three parts.
int buildNumberOfVersion(const QString& version);

// The local date as yymmdd; today when no date is given.
QString todayBuildStamp(std::optional<QDate> today = std::nullopt);
// The version after the given one (the build's by default); parts never reach 10.
QString bumpSemver(const QString& version = QString::fromLatin1(kAppVersion));
// "v", bumpSemver(), "-", todayBuildStamp().
QString nextReleaseVersionLabel(std::optional<QDate> today = std::nullopt);
// "v", the build's version, "-", the stamp.
QString versionLabelForBuildStamp(const QString& stamp);
// How a ticket's "resolved in" value is shown: a bare six-digit stamp gets the
// running build's version; anything else comes back trimmed.
QString formatResolvedVersionLabel(const QString& text);

// "1023 B", "12 KB", "1.0 MB", "2.00 GB".
QString formatByteSize(qint64 bytes);
// The same ranges with two decimals, padded on the left to 9 characters.
QString formatByteSizeProgress(qint64 bytes);
// "—", "59s", "2m 5s", "1h 2m".
QString formatEta(std::optional<std::chrono::milliseconds> remaining);
