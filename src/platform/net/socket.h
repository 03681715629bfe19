#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::net {

// A TCP stream socket in non-blocking mode; -1 when none can be made.
int OpenStreamSocket();
void CloseSocket(int socket);

// A dotted IPv4 address, or else the first IPv4 address the name resolves to (network byte order).
bool ResolveHost(const std::string& host, uint32_t& address);

enum class ConnectStart { Started, Failed };
// Starts a connection; completion is learnt by waiting for writability and then ConnectFailed.
ConnectStart StartConnect(int socket, uint32_t address, int port);
// After the socket became writable: whether the pending connect failed (SO_ERROR).
bool ConnectFailed(int socket);

enum class WaitResult { Ready, Timeout, Error };
WaitResult WaitReady(int socket, bool forWriting, int timeoutMs);

// Bytes sent, or -1; a peer that has gone never raises SIGPIPE.
long SendSome(int socket, const void* data, size_t length);
// Bytes received, 0 when the peer closed, -1 on failure.
long ReceiveSome(int socket, void* data, size_t length);

}  // namespace platform::net
