#ifdef _WIN32
// The watcher through the system's own tools: "tasklist" and "taskkill" by
// image name, the per-user Run key through "reg" (platform/win32/
// watcher_tools, Qt-free so the test run cross-builds it and runs it under
// Wine). Their exit codes say nothing we act on (an absent value or a
// process that was not running is no error); only a tool that cannot be run
// is reported.

#include "platform/watcher_process.h"
#include "platform/win32/watcher_tools.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr unsigned kWatcherToolLimitMs = 15000;

std::optional<std::string> watcherRunTool(const wchar_t* program,
                                          const std::vector<std::wstring>& arguments,
                                          QString& error) {
    const watcher_tools::ToolRun run =
        watcher_tools::runTool(program, arguments, kWatcherToolLimitMs);
    if (!run.ran) {
        error = QString::fromStdString(run.error);
        return std::nullopt;
    }
    return run.output;
}

}  // namespace

namespace watcher_process {

QString executableName() {
    return QString::fromWCharArray(watcher_tools::kImageName);
}

QString bundledPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return {};
    return QDir::toNativeSeparators(QDir(dir).filePath(executableName()));
}

// Windows tells only by image name, as the installation's contract says.
QList<qint64> running(const QString& exePath) {
    Q_UNUSED(exePath);
    QString error;
    const auto out = watcherRunTool(L"tasklist", watcher_tools::tasklistArguments(), error);
    if (!out) return {};
    return watcher_tools::tasklistShowsWatcher(*out) ? QList<qint64>{0} : QList<qint64>{};
}

int killAll(const QString& exePath) {
    Q_UNUSED(exePath);
    QString error;
    return watcherRunTool(L"taskkill", watcher_tools::taskkillArguments(), error) ? 1 : 0;
}

bool startDetached(const QString& exePath, QString& error) {
    std::string why;
    if (watcher_tools::startDetached(QDir::toNativeSeparators(exePath).toStdWString(), why))
        return true;
    error = QString::fromStdString(why);
    return false;
}

bool addAutostart(const QString& exePath, QString& error) {
    return watcherRunTool(L"reg",
                          watcher_tools::autostartAddArguments(
                              QDir::toNativeSeparators(exePath).toStdWString()),
                          error)
        .has_value();
}

bool removeAutostart(QString& error) {
    return watcherRunTool(L"reg", watcher_tools::autostartDeleteArguments(), error).has_value();
}

QString autostartLocation() {
    return QString::fromWCharArray(watcher_tools::kRunKey) + QLatin1Char('\\') +
           QString::fromWCharArray(watcher_tools::kRunValue);
}

QString handoffPath() {
    const std::optional<std::wstring> path = watcher_tools::handoffPath();
    return path ? QString::fromStdWString(*path) : QString();
}

}  // namespace watcher_process

#endif  // _WIN32
