#pragma once
// One release of the download area's feed, the installed build it is
// compared with, the build that was installed before the last update, and
// the names and addresses derived from a release.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

struct RemoteReleaseInfo {
    int buildNumber = 0;
    QString label;
    QString file;  // the archive's name in the download area
    qint64 sizeBytes = 0;
    QString sha256;  // lower-case hexadecimal
    QStringList changelog;

    // A JSON release object; none when a key holds the wrong JSON type.
    static std::optional<RemoteReleaseInfo> fromJson(const QJsonObject& object);

    // The name the archive gets in the updates folder: the last path part of
    // `file`; empty when that part is no plain file name.
    QString localName() const;
    // Offered at all: a positive build number and a safe local name.
    bool isUsable() const;

    bool operator==(const RemoteReleaseInfo&) const = default;
};

// A name that stays inside the folder it is joined to: letters, digits, ".",
// "_" and "-" only, and neither "." nor "..".
bool isSafeLocalFileName(const QString& name);

// The download area of a server: its base URL followed by "/downloads/".
// None unless it is HTTPS, or plain HTTP on this machine's loopback: the
// digest that vouches for an archive comes from the same place as the
// archive, so nothing else guards it in transit.
std::optional<QUrl> appUpdateDownloadArea(const QString& serverUrl);
// The area followed by `file` encoded as one URI component.
QUrl appUpdateDownloadUrl(const QUrl& area, const QString& file);

// The build number a file name carries ("quillo-v1.6.4-windows.zip" gives
// 10604); none without "v<major>.<minor>.<patch>".
std::optional<int> buildNumberFromUpdateFilename(const QString& name);

struct InstalledBuildInfo {
    int buildNumber = 0;
    QString label;
    QString version;
    bool operator==(const InstalledBuildInfo&) const = default;
};

// The build installed before the last update.
struct StoredInstallRelease {
    int buildNumber = 0;
    QString label;
    // A row of the previous-release table; none when a column has another type.
    static std::optional<StoredInstallRelease> fromRow(const QJsonObject& row);
    bool operator==(const StoredInstallRelease&) const = default;
};

// The platform key of the feed and of the previous-release row.
QString appUpdatePlatformKey();
