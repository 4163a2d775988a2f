#pragma once

#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

// How this installation introduces itself to the server. The texts are what
// the server shows in the list of signed-in devices and keeps per client, so
// they stay the same on every platform the client is built for.
class DeviceInfo {
public:
    QString platform;
    QString deviceLabel;
    QString clientLabel;

    // {"platform", "deviceLabel", "clientLabel"}, in this order.
    QList<std::pair<QString, QString>> payload() const;

    static QCoro::Task<DeviceInfo> detect();
    // The same from given parts, for the session and for tests.
    static DeviceInfo fromParts(const std::optional<QString>& computerName, const QString& hostName,
                                const QString& versionLabel, const QString& resolution);

    static QString clientLabelSync();
    static QString screenResolutionSync();
    static QString screenResolutionDetailSync();
    static QString formatByteCount(qint64 bytes);
    static std::optional<qint64> processMemoryRssBytes();

    // The pieces the texts are made of.
    static QString deviceLabelFor(const std::optional<QString>& computerName,
                                  const QString& hostName);
    static QString buildClientLabel(const QString& versionLabel, const QString& resolution);
    static QString formatDpr(double ratio);
    static QString resolutionText(QSizeF physical, double ratio);
    static QString resolutionDetailText(QSizeF physical, double ratio);
};
