/*
 * Runs command-line programs with their output caught in a pipe, and builds the argument lists for
 * tasklist, taskkill and reg. The list builders start nothing themselves; a caller hands their
 * result to runTool, which quotes it into one command line, starts the child and polls pipe and
 * process until the end or the time limit. startDetached goes another way: no pipe, no waiting,
 * and the child outlives the call.
 */
#ifdef _WIN32

#include "platform/win32/watcher_tools.h"

#include <windows.h>

namespace {

std::string watcherErrorText(const char* what, DWORD code) {
    return std::string(what) + " failed (error " + std::to_string(code) + ")";
}

// The handles of one tool run, closed however the run ends.
struct WatcherToolHandles {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    HANDLE process = nullptr;
    HANDLE thread = nullptr;
    WatcherToolHandles() = default;
    // A copy would close the same handles a second time, so there is none.
    WatcherToolHandles(const WatcherToolHandles&) = delete;
    WatcherToolHandles& operator=(const WatcherToolHandles&) = delete;
    ~WatcherToolHandles() {
        for (HANDLE h : {readEnd, writeEnd, process, thread})
            if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Empty for a bare file name; startDetached then passes no folder and the child takes over the
// current directory.
std::wstring folderOfExe(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

namespace watcher_tools {

std::wstring quoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    // Counts backslashes not yet written, because their meaning depends on what follows: before a
    // quote they must be doubled, before other characters they stand for themselves. For a\"b the
    // count is 1 at the quote, so 1 * 2 + 1 = 3 backslashes go out and the result is "a\\\"b".
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring line = quoteArgument(program);
    for (const std::wstring& argument : arguments) line += L" " + quoteArgument(argument);
    return line;
}

ToolRun runTool(const std::wstring& program, const std::vector<std::wstring>& arguments,
                unsigned limitMs) {
    ToolRun run;
    WatcherToolHandles handles;
    // References, so that CreatePipe fills the struct and the reset of writeEnd further down
    // reaches the destructor.
    HANDLE& readEnd = handles.readEnd;
    HANDLE& writeEnd = handles.writeEnd;
    // Both pipe ends are created inheritable, since the child needs the write end; the read end is
    // then taken out of inheritance and stays with this process.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0) ||
        !SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
        run.error = watcherErrorText("CreatePipe", GetLastError());
        return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it needs a buffer of its own. With no
    // application name given, Windows takes the program from the first token and searches for it,
    // PATH included.
    std::wstring line = commandLine(program, arguments);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        run.error = watcherErrorText("CreateProcess", GetLastError());
        return run;
    }
    handles.process = process.hProcess;
    handles.thread = process.hThread;
    // Only the child holds the write end now, so reading ends when it does.
    CloseHandle(writeEnd);
    // Cleared so that the destructor does not close it again.
    writeEnd = nullptr;
    const DWORD started = GetTickCount();
    char buffer[4096];
    for (;;) {
        DWORD available = 0;
        // Peeking does not block, whereas ReadFile on an empty pipe would and the time limit could
        // not be checked. The peek fails once the write end is closed and the pipe is drained.
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // ended
        if (available > 0) {
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
            run.output.append(buffer, got);
            continue;
        }
        // The 20 ms wait is also the pause between two polls. Watching the process as well as the
        // pipe ends the loop even if a descendant still holds the write end.
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
            // Whatever it wrote before it ended.
            while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) &&
                   available > 0) {
                DWORD got = 0;
                if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
                run.output.append(buffer, got);
            }
            break;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (GetTickCount() - started > limitMs) {
            TerminateProcess(process.hProcess, 1);
            run.error = "the program did not end in time";
            return run;
        }
    }
    // A program can close its output and run on, so the end of the pipe alone does not prove that
    // it ended. After a loop that saw the process end, this returns at once.
    if (WaitForSingleObject(process.hProcess, limitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        run.error = "the program did not end in time";
        return run;
    }
    run.ran = true;
    return run;
}

std::vector<std::wstring> tasklistArguments() {
    return {L"/FI", std::wstring(L"IMAGENAME eq ") + kImageName, L"/NH"};
}

std::vector<std::wstring> taskkillArguments() {
    return {L"/IM", kImageName, L"/F"};
}

std::vector<std::wstring> autostartAddArguments(const std::wstring& exePath) {
    // The inner quotes belong to the stored value, so that a path with spaces is read as one
    // program at logon. quoteArgument later escapes them: C:\a.exe is passed to reg as
    // "\"C:\a.exe\"". The /f switch overwrites an existing value without asking.
    return {L"add", kRunKey, L"/v", kRunValue, L"/t", L"REG_SZ", L"/d", L"\"" + exePath + L"\"",
            L"/f"};
}

std::vector<std::wstring> autostartDeleteArguments() {
    return {L"delete", kRunKey, L"/v", kRunValue, L"/f"};
}

bool tasklistShowsWatcher(const std::string& output) {
    return output.find("QuilloWatcher.exe") != std::string::npos;
}

bool startDetached(const std::wstring& exePath, std::string& error) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = quoteArgument(exePath);
    const std::wstring folder = folderOfExe(exePath);
    if (!CreateProcessW(exePath.c_str(), line.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        error = watcherErrorText("CreateProcess", GetLastError());
        return false;
    }
    // Closing these handles does not end the child; it only gives up this process's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::optional<std::wstring> handoffPath() {
    // Without a buffer the call returns the size including the terminating null: 0 when unset, 1
    // when empty, 5 for "C:\x".
    const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (size <= 1) return std::nullopt;
    std::wstring base(size, L'\0');
    // With a buffer the call returns the length without the null, so the resize cuts 5 back to 4.
    // A failure returns 0 and leaves base empty.
    base.resize(GetEnvironmentVariableW(L"APPDATA", base.data(), size));
    if (base.empty()) return std::nullopt;
    return base + L"\\brontel\\quillo\\watcher_handoff.dat";
}

}  // namespace watcher_tools

#endif  // _WIN32
