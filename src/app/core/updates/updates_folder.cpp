/*
 * Finds and creates the updates folder, and keeps a count of holds for each file name in use.
 * UpdatesFileHold takes a hold when built and gives it back when destroyed. The counts are touched
 * only with the mutex locked, and the statics are created on first use, so they do not depend on
 * the start-up order of other files.
 */
#include "core/updates/updates_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

namespace {

QString& updatesFolderOverride() {
    static QString folder;
    return folder;
}

QMutex& inUseMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, int>& inUseCounts() {
    static QHash<QString, int> counts;
    return counts;
}

}  // namespace

QString appUpdatesDirectory() {
    QString folder = updatesFolderOverride();
    if (folder.isEmpty()) {
#ifdef Q_OS_WIN
        const QString local = qEnvironmentVariable("LOCALAPPDATA");
        folder =
            local.isEmpty()
                ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("updates"))
                : QDir(local).filePath(QStringLiteral("Quillo/updates"));
#else
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                     .filePath(QStringLiteral("updates"));
#endif
    }
    QDir().mkpath(folder);
    return folder;
}

void setAppUpdatesDirectoryOverride(const QString& folder) {
    updatesFolderOverride() = folder;
}

namespace UpdatesInUse {
void acquire(const QString& fileName) {
    QMutexLocker lock(&inUseMutex());
    // A name not yet in the table starts at 0, so its first hold makes 1.
    ++inUseCounts()[fileName];
}
void release(const QString& fileName) {
    QMutexLocker lock(&inUseMutex());
    auto it = inUseCounts().find(fileName);
    // Releasing a name nobody holds does nothing.
    if (it == inUseCounts().end()) return;
    // With two holds the first release leaves 1 and the name stays in use; the second removes the
    // entry. contains() and names() look only at whether an entry exists, so none may stay at
    // zero.
    if (--it.value() <= 0) inUseCounts().erase(it);
}
bool contains(const QString& fileName) {
    QMutexLocker lock(&inUseMutex());
    return inUseCounts().contains(fileName);
}
QStringList names() {
    QMutexLocker lock(&inUseMutex());
    return inUseCounts().keys();
}
}  // namespace UpdatesInUse

UpdatesFileHold::UpdatesFileHold(QString fileName) : m_name(std::move(fileName)) {
    UpdatesInUse::acquire(m_name);
}
UpdatesFileHold::~UpdatesFileHold() {
    UpdatesInUse::release(m_name);
}
