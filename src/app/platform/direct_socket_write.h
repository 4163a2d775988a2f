#pragma once
// Writes that hand bytes to a connected socket's system buffer directly, past
// the socket class's own write buffer: from memory, or from a file (straight
// from the file where the system can, with no copy through the process). The
// socket is already non-blocking, as Qt keeps its sockets. One implementation
// per platform in platform/<os>/. Qt-free: the Windows one is cross-compiled
// with mingw-w64 and checked under Wine in the test run.

#include <cstddef>
#include <cstdint>

namespace direct_socket {

enum class Status {
    written,    // `bytes` (at least 1) went to the system
    full,       // the system buffer has no room now; nothing was written
    failed,     // the socket failed; its own error says why
    fileEnded,  // the file holds no byte at the offset asked for
};

struct Outcome {
    Status status = Status::failed;
    std::int64_t bytes = 0;
};

// Up to `size` bytes of `data`. Never blocks and never raises a signal when
// the peer has gone.
Outcome sendBytes(std::intptr_t socket, const char* data, std::size_t size);

// Up to `size` bytes of the open file `fileDescriptor` (the C runtime's
// descriptor, as QFile::handle() gives it) from `offset`; the file's own
// position is not relied on. Never blocks and never raises a signal.
Outcome sendFile(std::intptr_t socket, int fileDescriptor, std::int64_t offset, std::size_t size);

}  // namespace direct_socket
