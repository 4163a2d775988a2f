/*
 * Builds the texts that describe this installation: platform, device label and client label, plus
 * size and memory figures. detect() gathers the computer name, host name, version and window size
 * and passes them to fromParts, which does the formatting without reading the system. The
 * window-based texts share viewGeometry, so they agree on the pixel size and ratio.
 */
#include "core/base/device_info.h"

#include "core/updates/app_version.h"
#include "platform/process_stats.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSysInfo>
#include <QWindow>

#include <cmath>

namespace {

constexpr int kMaxClientLabel = 64;

// Prefers a visible window, falls back to the first one of any kind, and gives null when there are
// none.
QWindow* firstView() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible()) return window;
    }
    return windows.isEmpty() ? nullptr : windows.first();
}

}  // namespace

QList<std::pair<QString, QString>> DeviceInfo::payload() const {
    return {{QStringLiteral("platform"), platform},
            {QStringLiteral("deviceLabel"), deviceLabel},
            {QStringLiteral("clientLabel"), clientLabel}};
}

QString DeviceInfo::deviceLabelFor(const std::optional<QString>& computerName,
                                   const QString& hostName) {
    // A given computer name wins even when it is blank, which leads to the generic label rather
    // than to the host name. Host name "studio.local" gives "studio (Windows)".
    QString name = computerName ? *computerName : QString(hostName).remove(QLatin1String(".local"));
    name = name.trimmed();
    if (name.isEmpty()) return QStringLiteral("Windows PC");
    return name + QStringLiteral(" (Windows)");
}

QString DeviceInfo::buildClientLabel(const QString& versionLabel, const QString& resolution) {
    const QString base = versionLabel + QStringLiteral("-windows");
    if (resolution.isEmpty()) return base;
    const QString full = base + QStringLiteral(" \u00B7 ") + resolution;
    // The limit counts UTF-16 units. A label that would exceed it loses the whole resolution
    // instead of being cut in the middle.
    return full.size() <= kMaxClientLabel ? full : base;
}

QString DeviceInfo::formatDpr(double ratio) {
    if (ratio == std::floor(ratio)) return QString::number(qint64(ratio));
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    // Two decimals with trailing zeros removed: 1.5 is written "1.50" and becomes "1.5", while
    // 1.25 stays as it is.
    return QString::number(ratio, 'f', 2).remove(trailing);
}

QString DeviceInfo::resolutionText(QSizeF physical, double ratio) {
    if (physical.width() <= 0 || physical.height() <= 0) return {};
    return QStringLiteral("%1\u00D7%2@%3")
        .arg(qRound64(physical.width()))
        .arg(qRound64(physical.height()))
        .arg(formatDpr(ratio));
}

QString DeviceInfo::resolutionDetailText(QSizeF physical, double ratio) {
    // The ratio is a divisor below, so zero must be refused here. At 1920 by 1080 and ratio 1.5
    // the part in brackets shows 1280×720.
    if (physical.width() <= 0 || physical.height() <= 0 || ratio <= 0) return {};
    return QStringLiteral("%1\u00D7%2 (%3\u00D7%4 @%5\u00D7)")
        .arg(qRound64(physical.width()))
        .arg(qRound64(physical.height()))
        .arg(qRound64(physical.width() / ratio))
        .arg(qRound64(physical.height() / ratio))
        .arg(formatDpr(ratio));
}

static std::pair<QSizeF, double> viewGeometry() {
    const QWindow* view = firstView();
    // The default QSizeF is invalid, with negative sides, so both text functions return an empty
    // string and the client label goes without a resolution.
    if (view == nullptr) return {{}, 1.0};
    const double ratio = view->devicePixelRatio();
    // Qt gives the window size in device-independent pixels; 1280 by 720 at ratio 1.5 becomes 1920
    // by 1080 physical ones.
    return {QSizeF(view->size()) * ratio, ratio};
}

QString DeviceInfo::screenResolutionSync() {
    const auto [physical, ratio] = viewGeometry();
    return resolutionText(physical, ratio);
}

QString DeviceInfo::screenResolutionDetailSync() {
    const auto [physical, ratio] = viewGeometry();
    return resolutionDetailText(physical, ratio);
}

QString DeviceInfo::clientLabelSync() {
    return buildClientLabel(appVersionLabel(), screenResolutionSync());
}

DeviceInfo DeviceInfo::fromParts(const std::optional<QString>& computerName,
                                 const QString& hostName, const QString& versionLabel,
                                 const QString& resolution) {
    return DeviceInfo{QStringLiteral("windows"), deviceLabelFor(computerName, hostName),
                      buildClientLabel(versionLabel, resolution)};
}

// Nothing is awaited, so the result is ready on the first run. It reads the window list, so a call
// before a window exists yields a label without a resolution.
QCoro::Task<DeviceInfo> DeviceInfo::detect() {
    std::optional<QString> computerName;
    if (qEnvironmentVariableIsSet("COMPUTERNAME")) {
        computerName = qEnvironmentVariable("COMPUTERNAME");
    }
    co_return fromParts(computerName, QSysInfo::machineHostName(), appVersionLabel(),
                        screenResolutionSync());
}

// Units step by 1024: 1023 prints as "1023 B" and 1536 as "1.5 KB".
QString DeviceInfo::formatByteCount(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

std::optional<qint64> DeviceInfo::processMemoryRssBytes() {
    return processResidentBytes();
}
