/*
 * Wraps the POSIX calls for non-blocking IPv4 TCP and turns their results into bools, small enums
 * and -1. A client resolves a host, opens a socket, starts the connect, waits for writability and
 * asks for the pending error before it sends. No state is kept here: the caller owns the
 * descriptor and gives it back to CloseSocket.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform::net {

int OpenStreamSocket() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    int flags = ::fcntl(s, F_GETFL, 0);
    // The current flags are read first so that adding O_NONBLOCK keeps them.
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(s);
        return -1;
    }
    return s;
}

void CloseSocket(int socket) {
    // The -1 of a failed OpenStreamSocket may be passed in and is ignored.
    if (socket >= 0) ::close(socket);
}

bool ResolveHost(const std::string& host, uint32_t& address) {
    in_addr a{};
    // Dotted text is converted locally; only a name goes on to getaddrinfo, which may block.
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) {
        address = a.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    // The AF_INET hint is what makes this cast to sockaddr_in valid.
    address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(list);
    return true;
}

ConnectStart StartConnect(int socket, uint32_t address, int port) {
    if (port <= 0 || port > 65535) return ConnectStart::Failed;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = address;
    int r;
    do {
        r = ::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } while (r < 0 && errno == EINTR);
    if (r == 0 || errno == EINPROGRESS) return ConnectStart::Started;
    return ConnectStart::Failed;
}

bool ConnectFailed(int socket) {
    // Reading SO_ERROR also clears it, so ask once per connect and keep the answer.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return true;
    return error != 0;
}

WaitResult WaitReady(int socket, bool forWriting, int timeoutMs) {
    pollfd p{};
    p.fd = socket;
    p.events = forWriting ? POLLOUT : POLLIN;
    int r = ::poll(&p, 1, timeoutMs);
    // A signal ends the wait early and counts as Timeout, so Timeout doesn't prove that timeoutMs
    // has passed.
    if (r < 0) return errno == EINTR ? WaitResult::Timeout : WaitResult::Error;
    if (r == 0) return WaitResult::Timeout;
    // A peer that closed makes the socket readable (a zero-byte read tells the caller); an error
    // without anything to read is a failure.
    if ((p.revents & (POLLERR | POLLNVAL)) && !(p.revents & p.events)) return WaitResult::Error;
    // A failed connect can raise POLLOUT and POLLERR together, which the test above lets through.
    if (forWriting && (p.revents & POLLERR)) return WaitResult::Error;
    return WaitResult::Ready;
}

long SendSome(int socket, const void* data, size_t length) {
    ssize_t r;
    do {
        // May take fewer bytes than length; a full send buffer gives -1 with errno EAGAIN.
        r = ::send(socket, data, length, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return long(r);
}

long ReceiveSome(int socket, void* data, size_t length) {
    ssize_t r;
    do {
        r = ::recv(socket, data, length, 0);
    } while (r < 0 && errno == EINTR);
    return long(r);
}

}  // namespace platform::net
