/*
 * Gives the process a console on request and turns its UTF-16 command line into UTF-8 strings.
 */
#include "utils.h"

#include <windows.h>

#include <shellapi.h>

#include <io.h>
#include <cstdio>
#include <iostream>

namespace {

void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0 || !reopened) {
        _dup2(_fileno(stdout), descriptor);
    }
}

}  // namespace

void openDebugConsole() {
    // Fails when the process already has a console; the streams are then left as they are.
    if (!AllocConsole()) return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

std::vector<std::string> commandLineArgumentsUtf8() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return {};
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(toUtf8(argv[i]));
    // The array and its strings are one block, so a single LocalFree releases both, after the
    // copies are made.
    LocalFree(argv);
    return args;
}

std::string toUtf8(const wchar_t* utf16) {
    if (!utf16) return {};
    // With -1 the terminator is counted: "ab" needs 3 bytes, so length becomes 2, and an empty
    // string ends at 0.
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    // The size includes the terminating NUL; 0 means failure (invalid UTF-16).
    const int length = needed - 1;
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    // Passing the length without the terminator makes the output fit the string exactly.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, static_cast<int>(wcslen(utf16)),
                            out.data(), length, nullptr, nullptr);
    if (converted == 0) return {};
    return out;
}
