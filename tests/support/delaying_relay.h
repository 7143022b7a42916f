// SPDX-License-Identifier: GPL-2.0-or-later
// A network link between a program and an X server, as ssh -X makes one: the program connects
// over TCP to a port on 127.0.0.1 (DISPLAY=127.0.0.1:N for port 6000 + N), and the relay carries
// each connection to the server's own socket, delaying both directions by half the round trip
// and what the program sends by its size at the link's rate. It reads everything at once, as
// sshd does, so that neither side's socket fills and the backlog waits in the relay.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace zorblane::testing {

struct RelayShape {
    std::chrono::milliseconds round_trip{0};
    // Toward the server, in bytes a second; 0 for no limit. The server's answers and events
    // are too few bytes to be held up by any rate.
    double bytes_per_second = 0;
};

class DelayingRelay {
  public:
    // Listens at the first free port of first_port to last_port; relays to the Unix socket.
    DelayingRelay(const std::string& server_socket, const RelayShape& shape, int first_port,
                  int last_port);
    ~DelayingRelay();
    DelayingRelay(const DelayingRelay&) = delete;
    DelayingRelay& operator=(const DelayingRelay&) = delete;

    // The port listened at; 0 when none of them was free.
    int port() const { return port_; }
    // What the program has sent toward the server so far, arrived or not.
    std::uint64_t bytes_to_server() const { return bytes_to_server_; }

  private:
    void carry();

    std::string server_socket_;
    RelayShape shape_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> bytes_to_server_{0};
    std::thread carrier_;
};

}  // namespace zorblane::testing
