#pragma once
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.
//
// The watcher as Windows sees it: the system's own "tasklist", "taskkill"
// and "reg", run without a shell with each argument quoted by the rules
// programs use to split their command line; the watcher started detached;
// the hand-off file's place under APPDATA.

#include <optional>
#include <string>
#include <vector>

namespace watcher_tools {

inline constexpr const wchar_t* kImageName = L"QuilloWatcher.exe";
inline constexpr const wchar_t* kRunKey =
    L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValue = L"QuilloWatcher";

// One argument as the C runtime's command-line splitting gives it back:
// unchanged when it has no space, tab or quote and is not empty; else in
// quotes, with backslashes before a quote (or before the closing quote)
// doubled and each quote escaped.
std::wstring quoteArgument(const std::wstring& argument);
// The program and its arguments as one command line.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

struct ToolRun {
    bool ran = false;    // the program started and ended within the time
    std::string output;  // its standard output
    std::string error;   // why it did not run
};
// Runs a system program with a hidden console and waits up to `limitMs`
// for it; a program that outlives the limit is ended and counts as not run.
// Its exit code says nothing we act on.
ToolRun runTool(const std::wstring& program, const std::vector<std::wstring>& arguments,
                unsigned limitMs);

std::vector<std::wstring> tasklistArguments();
std::vector<std::wstring> taskkillArguments();
std::vector<std::wstring> autostartAddArguments(const std::wstring& exePath);
std::vector<std::wstring> autostartDeleteArguments();
// Whether tasklist's output lists the watcher's image.
bool tasklistShowsWatcher(const std::string& output);

// Starts the program detached, without arguments, in its own folder; false
// with `error` set when it could not be started.
bool startDetached(const std::wstring& exePath, std::string& error);

// %APPDATA%\brontel\quillo\watcher_handoff.dat; none while APPDATA is unset
// or empty.
std::optional<std::wstring> handoffPath();

}  // namespace watcher_tools
