// SPDX-License-Identifier: GPL-2.0-or-later
// The hostile socket's thread: accept, then act, until told to stop.
#include "support/hostile_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <random>

namespace zorblane::testing {

// Runs a Unix socket that misbehaves towards whoever connects. The constructor binds and listens,
// then starts a thread in serve(), which accepts connections until a byte arrives on the stop
// pipe. The destructor sends that byte, joins the thread and only then closes what is left.
// hostile_x_display() tries such sockets at X display paths until one listens.
std::string name_of(Hostility hostility) {
    switch (hostility) {
        case Hostility::closes:
            return "Closes";
        case Hostility::sends_garbage:
            return "SendsGarbage";
        case Hostility::never_answers:
            return "NeverAnswers";
    }
    return "";
}

// Failures do not throw; they leave listener_ at -1, so callers must ask listening().
HostileSocket::HostileSocket(const std::filesystem::path& path, Hostility hostility)
    : path_(path), hostility_(hostility) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path_.string();
    // The name has to fit together with its terminating zero, hence >= and not >.
    if (name.size() >= sizeof address.sun_path || pipe(stop_) != 0) return;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0) {
        close(listener_);
        listener_ = -1;
        path_.clear();  // another's, if anything is there
        return;
    }
    // Started last, once the listener and the pipe that serve() uses are ready.
    server_ = std::thread([this] { serve(); });
}

HostileSocket::~HostileSocket() {
    if (server_.joinable()) {
        const char stop = 0;
        if (write(stop_[1], &stop, 1) != 1) {
        }
        // After the join nothing else touches held_ or the descriptors, so no lock is needed to
        // close them.
        server_.join();
    }
    for (const int connection : held_) close(connection);
    for (const int end : stop_)
        if (end >= 0) close(end);
    if (listener_ >= 0) close(listener_);
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove(path_, error);
}

void HostileSocket::serve() {
    // The fixed seed makes the garbage the same in each run.
    std::mt19937 random(12345);
    for (;;) {
        pollfd ready[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) continue;
        // Looked at before the listener, so a waiting connection does not delay the end.
        if (ready[1].revents) return;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        if (hostility_ == Hostility::sends_garbage) {
            // Enough for any header and then some; whatever was asked is not read.
            char garbage[4096];
            for (char& byte : garbage) byte = static_cast<char>(random());
            // MSG_NOSIGNAL turns a peer that has already gone into an error, which is ignored,
            // instead of a SIGPIPE that could end the test process.
            if (send(connection, garbage, sizeof garbage, MSG_NOSIGNAL) < 0) {
            }
        }
        if (hostility_ == Hostility::never_answers) {
            held_.push_back(connection);
        } else {
            close(connection);
        }
    }
}

std::unique_ptr<HostileSocket> hostile_x_display(int first, int last, Hostility hostility,
                                                 std::string& display) {
    std::error_code error;
    std::filesystem::create_directories("/tmp/.X11-unix", error);
    for (int number = first; number <= last; ++number) {
        const std::string n = std::to_string(number);
        if (std::filesystem::exists("/tmp/.X" + n + "-lock", error)) continue;
        auto socket = std::make_unique<HostileSocket>("/tmp/.X11-unix/X" + n, hostility);
        // The bind decides who gets a number: if it fails, the next one is tried, and display is
        // set only on success.
        if (!socket->listening()) continue;
        display = ":" + n;
        return socket;
    }
    return nullptr;
}

}  // namespace zorblane::testing
