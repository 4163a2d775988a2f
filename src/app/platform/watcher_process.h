#pragma once
// The background watcher program as the operating system sees it: finding
// it beside our executable, whether it runs, starting and ending it, and the
// entry that starts it when the user logs in. The program is always named by
// its full path and handed to the system as one argument: no shell, no
// pattern, and only processes of the user running us are ever touched.

#include <QList>
#include <QString>

namespace watcher_process {

// The watcher's file name beside our executable ("QuilloWatcher" here,
// "QuilloWatcher.exe" on Windows).
QString executableName();

// The watcher beside the running executable; empty when that path cannot be
// formed. Whether the file exists is the caller's question.
QString bundledPath();

// Processes of this user whose executable is exactly `exePath`.
QList<qint64> running(const QString& exePath);

// Ends those processes at once; the count of processes that were told to end.
int killAll(const QString& exePath);

// Starts the program detached, without arguments; false with `error` set
// when it could not be started.
bool startDetached(const QString& exePath, QString& error);

// The log-in entry that starts `exePath`: written (replacing an older one)
// or removed. False with `error` set on failure; removing an absent entry
// is not one.
bool addAutostart(const QString& exePath, QString& error);
bool removeAutostart(QString& error);
// Where the entry lives (for tests and the debug log).
QString autostartLocation();

// Where the watcher finds its hand-off file; empty when the system names no
// place for it.
QString handoffPath();

}  // namespace watcher_process
