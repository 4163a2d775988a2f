#pragma once
// The Linux details of the watcher's log-in entry, apart so they can be
// checked on their own.

#include <QString>

#include <optional>

namespace watcher_process_linux {

// `path` as the Exec key of a desktop entry: one double-quoted argument with
// the characters the quoting rules reserve escaped, then the string escapes
// of the file format applied, and "%" doubled so it is no field code. None
// for a path that cannot be written on one line (a control character).
std::optional<QString> quotedExec(const QString& path);

// The whole "QuilloWatcher.desktop" text for `exePath`.
std::optional<QString> desktopEntry(const QString& exePath);

}  // namespace watcher_process_linux
