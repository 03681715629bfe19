/*
 * Gives tests a small HTTP peer whose answer and timing they control. The constructor opens the
 * listener and starts a thread that accepts one client, reads its request, then sends the canned
 * answer or stays silent, and closes. The test thread steers it through atomic flags and reads the
 * request only after joining the thread.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/crash/HTTPTransfer.h"

namespace crashtest {

// A one-connection server on 127.0.0.1 that reads the whole request and answers one byte at a time.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string answer, bool silent = false)
        : answer_(std::move(answer)), silent_(silent) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The port was left at 0 for the kernel to choose, so it has to be read back.
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 1);
        // Started last, with the port known and the listener open, so a client can connect as soon
        // as the constructor returns.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // Ends the waits in Serve; the join must precede the close because the thread still uses
        // the listener.
        done_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    // Until Release, the answer waits after its first `after` bytes: a test that must see the
    // transfer under way holds it.
    void Hold(size_t after = 0) {
        // With 4, bytes 0 to 3 go out and byte 4 waits. A position at or past the answer's size
        // holds nothing.
        hold_at_ = after;
        held_ = true;
    }
    void Release() { held_ = false; }
    int Port() const { return port_; }
    std::string Url() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Request() {
        // This also cuts short a read or a hold in progress, so call it once the exchange is over.
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    bool WaitFor(int fd, short events) {
        pollfd p{fd, events, 0};
        // Short polls let the thread notice done_ within about 50 ms.
        for (int i = 0; i < 100 && !done_; ++i)  // at most 5 s
            if (::poll(&p, 1, 50) > 0) return true;
        return false;
    }
    void Serve() {
        if (!WaitFor(listener_, POLLIN)) return;
        int c = ::accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        // Read the head, then as many body bytes as it announces.
        size_t need = std::string::npos;
        while (request_.size() < need && WaitFor(c, POLLIN)) {
            char piece[4096];
            ssize_t got = ::recv(c, piece, sizeof piece, 0);
            if (got <= 0) break;
            request_.append(piece, size_t(got));
            size_t head = request_.find("\r\n\r\n");
            // Computed once, when the head is complete: a head ending at 20 with length 5 gives 20
            // + 4 + 5 = 29.
            if (head != std::string::npos && need == std::string::npos) {
                size_t at = request_.find("Content-Length: ");
                need = head + 4 +
                       (at != std::string::npos && at < head ? std::stoul(request_.substr(at + 16)) : 0);
            }
        }
        if (silent_) {
            while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            for (size_t i = 0; i < answer_.size(); ++i) {
                while (i == hold_at_ && held_ && !done_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // A client may hang up early; MSG_NOSIGNAL turns that into an error instead of a
                // SIGPIPE that would kill the test process.
                if (::send(c, &answer_[i], 1, MSG_NOSIGNAL) != 1) break;
            }
        }
        ::close(c);
    }

    std::string answer_;
    bool silent_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::atomic<bool> done_{false};
    std::atomic<bool> held_{false};
    std::atomic<size_t> hold_at_{0};
    std::thread thread_;
};

// Polls for about 5 s; on a timeout it returns kInProgress, which fails the caller's comparison.
inline int WaitForResult(Plinth::HTTPTransfer& t) {
    for (int i = 0; i < 500 && t.GetResult() == Plinth::HTTPTransfer::kInProgress; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return t.GetResult();
}

}  // namespace crashtest
