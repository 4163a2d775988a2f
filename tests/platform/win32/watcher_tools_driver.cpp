// A console check of the watcher's Windows layer, cross-compiled with
// mingw-w64 in the test run and run under Wine: command-line quoting, the
// Run key written and removed through the real "reg", a detached watcher
// ended by the real "taskkill" (Wine's "tasklist" lists nothing, so only its
// output's reading is checked), the hand-off blob sealed for this user, and
// the hand-off file's place under APPDATA.
//
// Started as "QuilloWatcher.exe" it is the watcher itself: it waits to be
// ended.
#ifdef _WIN32

#include "check.h"
#include "platform/win32/dpapi_file_store.h"
#include "platform/win32/watcher_tools.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <tlhelp32.h>

#include <cstdlib>

namespace {

std::wstring ownPath() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path;
}

bool endsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool watcherProcessExists() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        found = lstrcmpiW(entry.szExeFile, watcher_tools::kImageName) == 0;
    CloseHandle(snapshot);
    return found;
}

bool waitUntil(bool wanted, DWORD limitMs) {
    const DWORD started = GetTickCount();
    while (watcherProcessExists() != wanted) {
        if (GetTickCount() - started > limitMs) return false;
        Sleep(100);
    }
    return true;
}

}  // namespace

int main() {
    if (endsWith(ownPath(), std::wstring(L"\\") + watcher_tools::kImageName)) {
        Sleep(120000);
        return 0;
    }

    const struct {
        const wchar_t* argument;
        const wchar_t* quoted;
    } quoting[] = {
        {L"/FI", L"/FI"},
        {L"IMAGENAME eq QuilloWatcher.exe", L"\"IMAGENAME eq QuilloWatcher.exe\""},
        {L"", L"\"\""},
        {L"C:\\Program Files\\Quillo\\", L"\"C:\\Program Files\\Quillo\\\\\""},
        {L"\"C:\\Program Files\\Quillo\\QuilloWatcher.exe\"",
         L"\"\\\"C:\\Program Files\\Quillo\\QuilloWatcher.exe\\\"\""},
        {L"a\\\\b c", L"\"a\\\\b c\""},
        {L"say \\\"hi\\\"", L"\"say \\\\\\\"hi\\\\\\\"\""},
    };
    for (const auto& c : quoting)
        check(watcher_tools::quoteArgument(c.argument) == c.quoted, "an argument's quoting");
    // What the quoting promises: the system splits the line back into the
    // same arguments.
    {
        std::vector<std::wstring> arguments;
        for (const auto& c : quoting) arguments.push_back(c.argument);
        const std::wstring line = watcher_tools::commandLine(L"C:\\x y\\reg.exe", arguments);
        int count = 0;
        LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
        check(split != nullptr && count == int(arguments.size()) + 1, "the line splits");
        for (int i = 1; split && i < count && i <= int(arguments.size()); ++i)
            check(arguments[std::size_t(i - 1)] == split[i], "an argument comes back whole");
        if (split) LocalFree(split);
    }

    // The Run key's value, written, read back by the system's own tool, removed.
    const std::wstring exe = L"C:\\Program Files\\Quillo \"beta\"\\QuilloWatcher.exe";
    watcher_tools::ToolRun added =
        watcher_tools::runTool(L"reg", watcher_tools::autostartAddArguments(exe), 60000);
    check(added.ran, "reg add runs: " + added.error);
    watcher_tools::ToolRun query = watcher_tools::runTool(
        L"reg", {L"query", watcher_tools::kRunKey, L"/v", watcher_tools::kRunValue}, 60000);
    check(query.ran && query.output.find("REG_SZ") != std::string::npos &&
              query.output.find("\"C:\\Program Files\\Quillo \"beta\"\\QuilloWatcher.exe\"") !=
                  std::string::npos,
          "the value holds the quoted path: " + query.output);
    watcher_tools::ToolRun removed =
        watcher_tools::runTool(L"reg", watcher_tools::autostartDeleteArguments(), 60000);
    check(removed.ran, "reg delete runs");
    query = watcher_tools::runTool(
        L"reg", {L"query", watcher_tools::kRunKey, L"/v", watcher_tools::kRunValue}, 60000);
    check(query.ran && query.output.find("REG_SZ") == std::string::npos, "the value is gone");
    // Removing it again is no failure of ours.
    check(watcher_tools::runTool(L"reg", watcher_tools::autostartDeleteArguments(), 60000).ran,
          "removing an absent value runs");

    const watcher_tools::ToolRun missing =
        watcher_tools::runTool(L"no-such-tool-quillo", {L"/?"}, 10000);
    check(!missing.ran && !missing.error.empty(), "a program that is not there is told");

    // A watcher started detached, then ended by image name.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quillo watcher check";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring watcher = folder + L"\\" + watcher_tools::kImageName;
    check(CopyFileW(ownPath().c_str(), watcher.c_str(), FALSE) != 0, "the watcher is copied");
    std::string why;
    check(watcher_tools::startDetached(watcher, why), "the watcher starts: " + why);
    check(waitUntil(true, 20000), "the watcher runs");
    const watcher_tools::ToolRun killed =
        watcher_tools::runTool(L"taskkill", watcher_tools::taskkillArguments(), 60000);
    check(killed.ran, "taskkill runs");
    check(waitUntil(false, 20000), "the watcher has ended");
    check(!watcher_tools::startDetached(folder + L"\\missing.exe", why) && !why.empty(),
          "a missing program does not start");
    DeleteFileW(watcher.c_str());
    RemoveDirectoryW(folder.c_str());

    check(watcher_tools::tasklistShowsWatcher(
              "\r\nQuilloWatcher.exe             4242 Console    1     12,345 K\r\n"),
          "tasklist's row of the watcher");
    check(!watcher_tools::tasklistShowsWatcher(
              "INFO: No tasks are running which match the specified criteria.\r\n"),
          "tasklist's answer without it");

    // The hand-off blob: not the text, and only the same user opens it.
    const std::string json =
        R"({"serverUrl":"https://home.example","refreshToken":"r-1","userId":"u-1"})";
    const std::string sealed = dpapiProtectBlob(json);
    check(sealed != json && sealed.find("refreshToken") == std::string::npos,
          "the blob is not the text");
    const std::optional<std::string> opened = dpapiUnprotectBlob(sealed);
    check(opened && *opened == json, "the blob opens to the text");
    std::string tampered = sealed;
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x5A);
    check(!dpapiUnprotectBlob(tampered), "a changed blob does not open");
    check(!dpapiUnprotectBlob(std::string()), "nothing does not open");

    SetEnvironmentVariableW(L"APPDATA", L"C:\\Users\\anna\\AppData\\Roaming");
    check(watcher_tools::handoffPath() ==
              std::wstring(
                  L"C:\\Users\\anna\\AppData\\Roaming\\brontel\\quillo\\watcher_handoff.dat"),
          "the hand-off file's place");
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    check(!watcher_tools::handoffPath(), "no place without APPDATA");
    return checkVerdict("watcher tools");
}

#endif  // _WIN32
