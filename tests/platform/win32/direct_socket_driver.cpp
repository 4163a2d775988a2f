// A console check of the upload sender's Winsock writes, cross-compiled with
// mingw-w64 in the test run and run under Wine: a loopback connection of real
// sockets, bytes from memory and from a file at an offset, a file that ends
// early, a buffer that fills, and a peer that has gone.
#ifdef _WIN32

#include "check.h"
#include "platform/direct_socket_write.h"

#include <winsock2.h>
// After winsock2.h, which must come before it.
#include <windows.h>
#include <ws2tcpip.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Pair {
    SOCKET sender = INVALID_SOCKET;
    SOCKET receiver = INVALID_SOCKET;
};

// A connected loopback pair; the sending side is non-blocking, as Qt keeps it.
Pair connectedPair() {
    Pair pair;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        check(false, "a loopback listener");
        closesocket(listener);
        return pair;
    }
    pair.sender = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    check(connect(pair.sender, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
          "connecting over loopback");
    pair.receiver = accept(listener, nullptr, nullptr);
    closesocket(listener);
    u_long nonBlocking = 1;
    ioctlsocket(pair.sender, FIONBIO, &nonBlocking);
    return pair;
}

// Reads exactly `count` bytes (the receiver blocks).
std::string receive(SOCKET socket, std::size_t count) {
    std::string out;
    std::vector<char> buffer(65536);
    while (out.size() < count) {
        const int n =
            recv(socket, buffer.data(), int(std::min(buffer.size(), count - out.size())), 0);
        if (n <= 0) break;
        out.append(buffer.data(), std::size_t(n));
    }
    return out;
}

std::string pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = char('a' + (i * 7) % 26);
    return out;
}

// Sends all of `size` bytes of the file from `offset`, as the sender does:
// again from where the last write ended.
std::int64_t sendWholeFile(SOCKET socket, int fd, std::int64_t offset, std::size_t size) {
    std::int64_t sent = 0;
    while (sent < std::int64_t(size)) {
        const direct_socket::Outcome out =
            direct_socket::sendFile(socket, fd, offset + sent, size - std::size_t(sent));
        if (out.status != direct_socket::Status::written) break;
        sent += out.bytes;
    }
    return sent;
}

}  // namespace

int main() {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        std::printf("FAIL: WSAStartup\n");
        return 1;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"quillo-direct-socket-check.bin";
    const std::string content = pattern(600 * 1024);
    {
        FILE* file = _wfopen(path.c_str(), L"wb");
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    check(fd >= 0, "opening the file");

    {
        Pair pair = connectedPair();
        const std::string head = "POST /api/test/upload-sink HTTP/1.1\r\n\r\n";
        const direct_socket::Outcome sent =
            direct_socket::sendBytes(pair.sender, head.data(), head.size());
        check(sent.status == direct_socket::Status::written &&
                  sent.bytes == std::int64_t(head.size()),
              "bytes from memory go out");
        check(receive(pair.receiver, head.size()) == head, "bytes from memory arrive");

        // A stretch of the file from an offset past the first block, so more
        // than one read of the file is needed.
        const std::int64_t offset = 1234;
        const std::size_t size = 300 * 1024;
        const std::int64_t fromFile = sendWholeFile(pair.sender, fd, offset, size);
        check(fromFile == std::int64_t(size), "the file's stretch goes out whole");
        check(receive(pair.receiver, size) == content.substr(std::size_t(offset), size),
              "the file's bytes arrive as they are on disk");

        // Asked for bytes past the file's end: the file ended early.
        const direct_socket::Outcome past =
            direct_socket::sendFile(pair.sender, fd, std::int64_t(content.size()), 100);
        check(past.status == direct_socket::Status::fileEnded, "a file that ends early says so");
        const direct_socket::Outcome tail =
            direct_socket::sendFile(pair.sender, fd, std::int64_t(content.size()) - 10, 100);
        check(tail.status == direct_socket::Status::written && tail.bytes == 10,
              "the last bytes of a file go out");
        receive(pair.receiver, 10);

        // Nobody reads: the system's buffer fills, and then nothing is written.
        bool full = false;
        for (int i = 0; i < 10000 && !full; ++i) {
            full = direct_socket::sendBytes(pair.sender, content.data(), content.size()).status ==
                   direct_socket::Status::full;
        }
        check(full, "a full buffer takes nothing and says so");
        closesocket(pair.sender);
        closesocket(pair.receiver);
    }
    {
        // The peer has gone: the write fails, and the process is not ended.
        Pair pair = connectedPair();
        linger abortive{1, 0};
        setsockopt(pair.receiver, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&abortive),
                   sizeof abortive);
        closesocket(pair.receiver);
        bool failed = false;
        for (int i = 0; i < 100 && !failed; ++i) {
            failed = direct_socket::sendBytes(pair.sender, content.data(), 1024).status ==
                     direct_socket::Status::failed;
            if (!failed) Sleep(10);
        }
        check(failed, "writing to a peer that has gone fails");
        closesocket(pair.sender);
    }
    _close(fd);
    DeleteFileW(path.c_str());
    WSACleanup();

    return checkVerdict("direct socket");
}

#endif  // _WIN32
