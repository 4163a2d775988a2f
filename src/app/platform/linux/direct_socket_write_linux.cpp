/*
 * Sends bytes or a stretch of a file to a socket with one successful system call at most and
 * reports the result as an Outcome. A call broken off by a signal is repeated. A short write comes
 * back with its count, so the caller goes on from there.
 */
#if !defined(_WIN32)

#include "platform/direct_socket_write.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace direct_socket {
namespace {

Outcome fromResult(ssize_t n, int error) {
    if (n > 0) return {Status::written, std::int64_t(n)};
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return {Status::full, 0};
    return {Status::failed, 0};
}

}  // namespace

Outcome sendBytes(std::intptr_t socket, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::send(int(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return {Status::full, 0};
        return fromResult(n, errno);
    }
}

Outcome sendFile(std::intptr_t socket, int fileDescriptor, std::int64_t offset, std::size_t size) {
    for (;;) {
        // sendfile has no MSG_NOSIGNAL: a peer gone meanwhile would raise
        // SIGPIPE, which is held back here and taken away.
        sigset_t pipe;
        sigset_t old;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &old);
        off_t at = off_t(offset);
        const ssize_t n = ::sendfile(int(socket), fileDescriptor, &at, size);
        // Kept at once, as sigtimedwait() below may overwrite errno.
        const int failure = errno;
        if (n < 0 && failure == EPIPE) {
            // A zero timeout only polls: the pending SIGPIPE is taken before the old mask returns
            // and would let it through.
            const timespec none{};
            sigtimedwait(&pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        // Zero bytes for a non-empty request means that offset is at or past the file's end.
        if (n == 0 && size > 0) return {Status::fileEnded, 0};
        if (n < 0 && failure == EINTR) continue;
        return fromResult(n, failure);
    }
}

}  // namespace direct_socket

#endif
