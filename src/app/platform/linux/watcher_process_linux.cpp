/*
 * Finds, stops and starts the watcher program on Linux and manages the desktop entry that launches
 * it at log-in. Running copies are found by comparing the executable link of each of the user's
 * processes under /proc with the wanted path, and killing builds on that search. The log-in entry
 * is text built from the program's path, escaped for the desktop file format and then saved under
 * the user's autostart folder. Failures to start or to change the entry come back as false with an
 * error text.
 */
#if !defined(_WIN32)

#include "platform/linux/watcher_process_linux.h"

#include "platform/watcher_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <csignal>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kWatcherExeFileName = QStringLiteral("QuilloWatcher");
const QString kWatcherDesktopFileName = QStringLiteral("QuilloWatcher.desktop");

// The executable of a process, as the kernel names it; a binary replaced
// while it runs (an update) reads "<path> (deleted)".
QString watcherProcExe(const QString& pid) {
    // The link cannot be read for a process that has ended, and the result is then empty, which
    // matches no wanted path.
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

bool watcherProcOwnedByUs(const QString& pid) {
    struct stat info {};
    const QByteArray dir = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
    // A process may end between the listing of /proc and this call; it then counts as not ours.
    if (::stat(dir.constData(), &info) != 0) return false;
    return info.st_uid == ::geteuid();
}

}  // namespace

namespace watcher_process_linux {

std::optional<QString> quotedExec(const QString& path) {
    QString quoted;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
        // Inside double quotes these four take a backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    // The file format's string escapes come first when the entry is read,
    // so every backslash of the quoted argument is written twice; a percent
    // sign would otherwise start a field code.
    QString written;
    // For example /opt/a$5% is /opt/a\$5% after the first pass and /opt/a\\$5%% after this one.
    // The passes must stay in this order, since this one has to double the backslashes the first
    // one added.
    for (const QChar c : quoted) {
        if (c == u'\\')
            written += QStringLiteral("\\\\");
        else if (c == u'%')
            written += QStringLiteral("%%");
        else
            written += c;
    }
    return QStringLiteral("\"") + written + QStringLiteral("\"");
}

std::optional<QString> desktopEntry(const QString& exePath) {
    const std::optional<QString> exec = quotedExec(exePath);
    if (!exec) return std::nullopt;
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quillo Watcher\n"
               "Comment=Message notifications while Quillo is closed\n"
               "Exec=%1\n"
               "Terminal=false\n"
               "NoDisplay=true\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec);
}

}  // namespace watcher_process_linux

namespace watcher_process {

QString executableName() {
    return kWatcherExeFileName;
}

QString bundledPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return {};
    return QDir(dir).filePath(kWatcherExeFileName);
}

QList<qint64> running(const QString& exePath) {
    QList<qint64> found;
    if (exePath.isEmpty()) return found;
    const QString wanted = QFileInfo(exePath).absoluteFilePath();
    // An update can replace the file under a running watcher; without this second form the old
    // process would not be found.
    const QString replaced = wanted + QStringLiteral(" (deleted)");
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Drops entries such as "net" that are not process numbers, and this process itself, so
        // killAll() cannot end its own caller.
        if (!numeric || pid <= 0 || pid == ::getpid()) continue;
        if (!watcherProcOwnedByUs(entry)) continue;
        const QString exe = watcherProcExe(entry);
        if (exe == wanted || exe == replaced) found.append(pid);
    }
    return found;
}

int killAll(const QString& exePath) {
    int told = 0;
    for (const qint64 pid : running(exePath)) {
        // SIGKILL gives the watcher no chance to clean up. The count is of signals sent: kill()
        // does not wait, so a process may still exist briefly afterwards, and one that has already
        // gone is not counted.
        if (::kill(pid_t(pid), SIGKILL) == 0) ++told;
    }
    return told;
}

bool startDetached(const QString& exePath, QString& error) {
    QProcess process;
    process.setProgram(exePath);
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(exePath).absolutePath());
    // The watcher outlives its starter, so it must not stay tied to the starter's terminal or
    // pipes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached()) return true;
    error = process.errorString();
    return false;
}

QString handoffPath() {
    // The generic location does not depend on the application's name, so programs with different
    // names run by one user get the same path.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty()) return {};
    return QDir(home).filePath(QStringLiteral("brontel/quillo/watcher_handoff.dat"));
}

QString autostartLocation() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + kWatcherDesktopFileName);
}

bool addAutostart(const QString& exePath, QString& error) {
    // Built before anything touches the disk, so an unusable path leaves an existing entry as it
    // was.
    const std::optional<QString> entry = watcher_process_linux::desktopEntry(exePath);
    if (!entry) {
        error = QStringLiteral("the program's path cannot be written in a desktop entry");
        return false;
    }
    const QString path = autostartLocation();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the autostart folder");
        return false;
    }
    QSaveFile file(path);
    const QByteArray bytes = entry->toUtf8();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write never leaves half an entry.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool removeAutostart(QString& error) {
    QFile file(autostartLocation());
    // An entry that is already absent counts as success, so the call can be repeated.
    if (!file.exists() || file.remove()) return true;
    error = file.errorString();
    return false;
}

}  // namespace watcher_process

#endif
