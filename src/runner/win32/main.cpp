// The Windows entry point of `quillo`.

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine_functions.h"
#include "host_window.h"
#include "runner_setup.h"
#include "utils.h"

namespace {

// The folder of the executable, with a trailing backslash.
std::wstring executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW cuts a path that doesn't fit and returns the full buffer size, so only a
    // length below the size proves the path is whole. Otherwise the buffer doubles, from 260 to
    // 520 and so on, and the call is repeated.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    // The + 1 keeps the separator, so a relative path can be appended directly.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring toWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call has no output buffer and only measures; the second fills a string of exactly
    // that length.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

// Loads the client library named by the project settings and resolves the
// engine interface from it. The module stays loaded for the process's life.
std::unique_ptr<quillo::bridge::EngineFunctions> loadEngine(
    const quillo::runner::ProjectSettings& project) {
    std::wstring path = executableFolder() + toWide(project.clientLibraryPath);
    // The settings may write the path with forward slashes; LoadLibraryW expects backslashes.
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        std::fprintf(stderr, "runner: cannot load the client library (error %lu)\n",
                     GetLastError());
        return nullptr;
    }
    std::string missing;
    // The lookup is passed in as a function, which keeps the resolver free of Win32 calls; on
    // failure the name it leaves in missing goes into the message below.
    auto functions = quillo::bridge::resolveEngineFunctions(
        [module](const char* name) {
            return reinterpret_cast<void*>(GetProcAddress(module, name));
        },
        &missing);
    if (!functions) {
        std::fprintf(stderr, "runner: the client library lacks %s\n", missing.c_str());
        return nullptr;
    }
    return std::make_unique<quillo::bridge::EngineFunctions>(*functions);
}

// Adapts HostWindow to the interface runStartup works with. It only borrows the window, which must
// outlive it.
class Win32StartupHost : public quillo::runner::StartupHost {
public:
    explicit Win32StartupHost(HostWindow& window) : m_window(window) {}

    bool createWindow(const std::string& title, quillo::runner::Point origin,
                      quillo::runner::Size size) override {
        return m_window.createWindow(toWide(title), origin, size);
    }
    void setQuitWhenClosed(bool quit) override { m_window.setQuitWhenClosed(quit); }
    int runMessageLoop() override {
        MSG message;
        // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with > 0 ends the
        // loop in both cases, where a plain truth test would spin on -1.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

private:
    HostWindow& m_window;
};

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // A console when started from one, or a new one under a debugger.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) openDebugConsole();

    // The thread that owns the window and pumps its messages becomes a single-threaded apartment,
    // before the client library is loaded.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto project = quillo::runner::makeProjectSettings(quillo::runner::kDataFolder,
                                                       commandLineArgumentsUtf8());

    // Stays 1 when the client library can't be loaded or lacks a function; otherwise runStartup
    // decides.
    int exitCode = 1;
    if (auto engine = loadEngine(project)) {
        // The settings are moved away here, so loadEngine has to read the library path from them
        // first.
        auto window = std::make_unique<HostWindow>(*engine, std::move(project));
        Win32StartupHost host(*window);
        exitCode = quillo::runner::runStartup(host);
        // Destroys the window, and the core with it, while COM is still initialised on this
        // thread.
        window.reset();
    }
    CoUninitialize();
    return exitCode;
}
