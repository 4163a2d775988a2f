#ifdef _WIN32
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.

#include "platform/direct_socket_write.h"

#include <winsock2.h>
// After winsock2.h, which must come before it.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace direct_socket {
namespace {

// Winsock has no call that sends from a file without blocking, so a file's
// bytes are read at their offset and sent from memory, a block at a time.
constexpr std::size_t kFileBlock = 256 * 1024;

Outcome sendFrom(SOCKET socket, const char* data, std::size_t size) {
    const int want = int(std::min<std::size_t>(size, INT_MAX));
    const int n = ::send(socket, data, want, 0);
    if (n > 0) return {Status::written, std::int64_t(n)};
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return {Status::full, 0};
    if (n == 0) return {Status::full, 0};
    return {Status::failed, 0};
}

}  // namespace

Outcome sendBytes(std::intptr_t socket, const char* data, std::size_t size) {
    return sendFrom(SOCKET(socket), data, size);
}

Outcome sendFile(std::intptr_t socket, int fileDescriptor, std::int64_t offset, std::size_t size) {
    const auto file = HANDLE(_get_osfhandle(fileDescriptor));
    if (file == INVALID_HANDLE_VALUE) return {Status::failed, 0};
    std::vector<char> block(std::min(size, kFileBlock));
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(offset) & 0xffffffffu);
    at.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    DWORD got = 0;
    if (!ReadFile(file, block.data(), DWORD(block.size()), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return {Status::fileEnded, 0};
        return {Status::failed, 0};
    }
    if (got == 0 && size > 0) return {Status::fileEnded, 0};
    // What the socket does not take now is read again from the file next time.
    return sendFrom(SOCKET(socket), block.data(), got);
}

}  // namespace direct_socket

#endif  // _WIN32
