#ifdef _WIN32
// The watcher through the system's own tools: "tasklist" and "taskkill" by
// image name, the per-user Run key through "reg". Their exit codes say
// nothing we act on (an absent value or a process that was not running is
// no error); only a tool that cannot be run is reported.

#include "platform/watcher_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace {

const QString kWatcherImageName = QStringLiteral("QuilloWatcher.exe");
const QString kWatcherRunKey =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
constexpr int kWatcherToolLimitMs = 15000;

// Runs a system tool with its arguments; its standard output, or none when
// it could not be run (`error` then says why).
std::optional<QByteArray> watcherRunTool(const QString& program, const QStringList& arguments,
                                         QString& error) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted(kWatcherToolLimitMs) || !tool.waitForFinished(kWatcherToolLimitMs)) {
        error = tool.errorString();
        tool.kill();
        return std::nullopt;
    }
    return tool.readAllStandardOutput();
}

}  // namespace

namespace watcher_process {

QString executableName() {
    return kWatcherImageName;
}

QString bundledPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return {};
    return QDir::toNativeSeparators(QDir(dir).filePath(kWatcherImageName));
}

// Windows tells only by image name, as the installation's contract says.
QList<qint64> running(const QString& exePath) {
    Q_UNUSED(exePath);
    QString error;
    const auto out =
        watcherRunTool(QStringLiteral("tasklist"),
                       {QStringLiteral("/FI"), QStringLiteral("IMAGENAME eq ") + kWatcherImageName,
                        QStringLiteral("/NH")},
                       error);
    if (!out) return {};
    return out->contains(kWatcherImageName.toUtf8()) ? QList<qint64>{0} : QList<qint64>{};
}

int killAll(const QString& exePath) {
    Q_UNUSED(exePath);
    QString error;
    if (!watcherRunTool(QStringLiteral("taskkill"),
                        {QStringLiteral("/IM"), kWatcherImageName, QStringLiteral("/F")}, error))
        return 0;
    return 1;
}

bool startDetached(const QString& exePath, QString& error) {
    QProcess process;
    process.setProgram(exePath);
    process.setWorkingDirectory(QFileInfo(exePath).absolutePath());
    if (process.startDetached()) return true;
    error = process.errorString();
    return false;
}

bool addAutostart(const QString& exePath, QString& error) {
    return watcherRunTool(QStringLiteral("reg"),
                          {QStringLiteral("add"), kWatcherRunKey, QStringLiteral("/v"),
                           QStringLiteral("QuilloWatcher"), QStringLiteral("/t"),
                           QStringLiteral("REG_SZ"), QStringLiteral("/d"),
                           QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(exePath)),
                           QStringLiteral("/f")},
                          error)
        .has_value();
}

bool removeAutostart(QString& error) {
    return watcherRunTool(QStringLiteral("reg"),
                          {QStringLiteral("delete"), kWatcherRunKey, QStringLiteral("/v"),
                           QStringLiteral("QuilloWatcher"), QStringLiteral("/f")},
                          error)
        .has_value();
}

QString autostartLocation() {
    return kWatcherRunKey + QStringLiteral("\\QuilloWatcher");
}

}  // namespace watcher_process

#endif  // _WIN32
