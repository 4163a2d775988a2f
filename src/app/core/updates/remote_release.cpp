/*
 * Reads a release from the feed's JSON and works out what the updater needs from it: a local file
 * name, a download address and build numbers to compare. fromJson() checks only types and ranges,
 * so a release that parses may still be unfit to offer; isUsable() decides that, through
 * localName() and isSafeLocalFileName(). The download area is built first and then passed to
 * appUpdateDownloadUrl() with the release's file.
 */
#include "core/updates/remote_release.h"

#include "core/updates/app_version.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace {

// A JSON number with its fraction dropped; false when the value has another type.
bool releaseIntOf(const QJsonObject& o, const char* key, qint64& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing or null key counts as success and leaves the output untouched, so the caller's
    // starting value stands.
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // The limit lies just under 2^53, up to which a double holds every whole number exactly, and
    // it keeps the cast to qint64 in range.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return false;
    out = static_cast<qint64>(std::trunc(d));
    return true;
}

bool releaseTextOf(const QJsonObject& o, const char* key, QString& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

QString jsonElementText(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::String:
            return v.toString();
        case QJsonValue::Double: {
            const double d = v.toDouble();
            // Whole numbers go through qint64 to avoid exponent form: 1000000 gives "1000000",
            // where QString::number(double) would give "1e+06".
            if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
            return QString::number(d);
        }
        case QJsonValue::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Null:
            return QStringLiteral("null");
        // Arrays and objects become an empty line, which parseChangelogGroups() drops.
        default:
            return QString();
    }
}

}  // namespace

std::optional<RemoteReleaseInfo> RemoteReleaseInfo::fromJson(const QJsonObject& object) {
    RemoteReleaseInfo r;
    qint64 build = 0;
    qint64 size = 0;
    QString sha;
    QString version;
    QString publishedAt;
    if (!releaseIntOf(object, "buildNumber", build) || !releaseIntOf(object, "sizeBytes", size) ||
        !releaseTextOf(object, "label", r.label) || !releaseTextOf(object, "file", r.file) ||
        !releaseTextOf(object, "sha256", sha) || !releaseTextOf(object, "version", version) ||
        !releaseTextOf(object, "publishedAt", publishedAt))
        return std::nullopt;
    // Checked before the cast, since a larger number would not fit in an int and would turn into
    // some other build.
    if (build > INT_MAX || build < INT_MIN) return std::nullopt;
    r.buildNumber = static_cast<int>(build);
    r.sizeBytes = size;
    r.sha256 = sha.toLower();
    // A changelog that is missing or no array leaves the list empty; unlike the keys above, it
    // does not reject the release.
    const QJsonValue changelog = object.value(QLatin1String("changelog"));
    if (changelog.isArray())
        for (const QJsonValue& line : changelog.toArray()) r.changelog << jsonElementText(line);
    return r;
}

QString RemoteReleaseInfo::localName() const {
    // Both separators count, whichever comes last. With neither, both searches give -1 and cut + 1
    // is 0, so the whole text is the name; "a/b.zip" has its cut at 1 and gives "b.zip".
    const qsizetype cut =
        std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    const QString name = file.mid(cut + 1);
    return isSafeLocalFileName(name) ? name : QString();
}

bool RemoteReleaseInfo::isUsable() const {
    // The build test also turns away a release whose feed entry had no buildNumber, as fromJson()
    // leaves that at 0.
    return !file.isEmpty() && buildNumber > 0 && !localName().isEmpty();
}

bool isSafeLocalFileName(const QString& name) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // Both names consist of dots, which the pattern accepts, so they need their own test.
    if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return safe.match(name).hasMatch();
}

std::optional<QUrl> appUpdateDownloadArea(const QString& serverUrl) {
    QString base = serverUrl.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QUrl url(base + QStringLiteral("/downloads/"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return url;
    if (scheme != QLatin1String("http")) return std::nullopt;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) return url;
    // QHostAddress reads only numeric addresses and looks up no names, which is why "localhost" is
    // compared as text above. Any other host name gives a null address and is refused over HTTP.
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback()) return url;
    return std::nullopt;
}

QUrl appUpdateDownloadUrl(const QUrl& area, const QString& file) {
    // Everything but the letters, digits and - _ . ! ~ * ' ( ) is escaped,
    // so a slash in the name stays inside the one path segment.
    const QByteArray encoded = file.toUtf8().toPercentEncoding("!~*'()");
    return QUrl(area.toString(QUrl::FullyEncoded) + QString::fromLatin1(encoded), QUrl::StrictMode);
}

std::optional<int> buildNumberFromUpdateFilename(const QString& name) {
    static const QRegularExpression version(QStringLiteral("v(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = version.match(name);
    if (!m.hasMatch()) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int major = m.captured(1).toInt(&ok1);
    const int minor = m.captured(2).toInt(&ok2);
    const int patch = m.captured(3).toInt(&ok3);
    // The pattern sets no limit on the digits, so a part too long for an int fails here instead of
    // counting as 0.
    if (!ok1 || !ok2 || !ok3) return std::nullopt;
    return major * 10000 + minor * 100 + patch;
}

std::optional<StoredInstallRelease> StoredInstallRelease::fromRow(const QJsonObject& row) {
    const QJsonValue build = row.value(QStringLiteral("buildNumber"));
    const QJsonValue label = row.value(QStringLiteral("label"));
    if (!build.isDouble() || !label.isString()) return std::nullopt;
    // These columns and savedAtMs must have the right type for the row to count, but their values
    // are not kept.
    for (const char* text : {"platform", "version"})
        if (!row.value(QLatin1String(text)).isString()) return std::nullopt;
    if (!row.value(QStringLiteral("savedAtMs")).isDouble()) return std::nullopt;
    return StoredInstallRelease{build.toInt(), label.toString()};
}

QString appUpdatePlatformKey() {
    return QStringLiteral("windows");
}
