/*
 * Converts between version strings, build numbers and labels, and formats byte counts and
 * remaining time for display. Version arithmetic passes through one three-part parser, and each
 * caller picks its own fallback when that fails. The size formatters share one routine and differ
 * in decimals and padding. Nothing here keeps state.
 */
#include "core/updates/app_version.h"

#include <QStringList>

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr qint64 kGiB = 1024 * kMiB;

struct VersionParts {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// None unless the text has exactly three dot-separated parts; a part that is
// not a number counts as 0.
std::optional<VersionParts> versionParts(const QString& version) {
    // Empty parts are kept, so "1..2" still counts as three parts and reads as 1, 0 and 2.
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    return VersionParts{parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
}

// The unit is chosen before rounding, so 1048575 bytes without decimals reads "1024 KB" and not "1
// MB".
QString scaled(qint64 bytes, int decimalsKb, int decimalsMb, int decimalsGb) {
    if (bytes >= kGiB)
        return QString::number(double(bytes) / double(kGiB), 'f', decimalsGb) +
               QStringLiteral(" GB");
    if (bytes >= kMiB)
        return QString::number(double(bytes) / double(kMiB), 'f', decimalsMb) +
               QStringLiteral(" MB");
    if (bytes >= kKiB)
        return QString::number(double(bytes) / double(kKiB), 'f', decimalsKb) +
               QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

}  // namespace

QString appVersionLabel() {
    return QStringLiteral("v%1-%2").arg(QLatin1String(kAppVersion), QLatin1String(kAppBuildStamp));
}

int buildNumberOfVersion(const QString& version) {
    const auto parts = versionParts(version);
    if (!parts) return 0;
    // Version 1.4.7 gives 10407. The numbers sort like the versions only while minor and patch
    // stay below 100.
    return parts->major * 10000 + parts->minor * 100 + parts->patch;
}

int appBuildNumber() {
    return buildNumberOfVersion(QString::fromLatin1(kAppVersion));
}

QString todayBuildStamp(std::optional<QDate> today) {
    const QDate date = today.value_or(QDate::currentDate());
    // Two zero-padded digits each give the six-digit form that formatResolvedVersionLabel
    // recognises as a stamp.
    return QStringLiteral("%1%2%3")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString bumpSemver(const QString& version) {
    const auto parts = versionParts(version);
    if (!parts) return version;
    // Minor and patch roll over after 9: 1.4.9 becomes 1.5.0 and 1.9.9 becomes 2.0.0.
    if (parts->patch < 9)
        return QStringLiteral("%1.%2.%3").arg(parts->major).arg(parts->minor).arg(parts->patch + 1);
    if (parts->minor + 1 < 10)
        return QStringLiteral("%1.%2.0").arg(parts->major).arg(parts->minor + 1);
    return QStringLiteral("%1.0.0").arg(parts->major + 1);
}

QString nextReleaseVersionLabel(std::optional<QDate> today) {
    return QStringLiteral("v%1-%2").arg(bumpSemver(), todayBuildStamp(today));
}

QString versionLabelForBuildStamp(const QString& stamp) {
    return QStringLiteral("v%1-%2").arg(QLatin1String(kAppVersion), stamp);
}

QString formatResolvedVersionLabel(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('v')) && trimmed.contains(QLatin1Char('-'))) return trimmed;
    const bool isStamp =
        trimmed.size() == 6 &&
        std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // A bare stamp carries no version, so it is joined to this program's own.
    if (isStamp) return versionLabelForBuildStamp(trimmed);
    return trimmed;
}

QString formatByteSize(qint64 bytes) {
    return scaled(bytes, 0, 1, 2);
}

QString formatByteSizeProgress(qint64 bytes) {
    // Fixed decimals and a minimum width of nine steady a changing figure; longer text is not cut.
    return scaled(bytes, 2, 2, 2).rightJustified(9, QLatin1Char(' '));
}

QString formatEta(std::optional<std::chrono::milliseconds> remaining) {
    if (!remaining) return QStringLiteral("\u2014");
    // Fractions are dropped: 125900 ms reads "2m 5s". From an hour on the seconds are left out, so
    // 3725 seconds read "1h 2m".
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(*remaining).count();
    const qint64 minutes = seconds / 60;
    if (seconds < 60) return QStringLiteral("%1s").arg(seconds);
    if (minutes < 60) return QStringLiteral("%1m %2s").arg(minutes).arg(seconds % 60);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}
