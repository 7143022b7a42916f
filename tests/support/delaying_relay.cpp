// SPDX-License-Identifier: GPL-2.0-or-later
// Carrying X connections across a delaying, rate-limited link: each direction a queue of
// chunks; a chunk toward the server starts across when the one before has left, each byte
// taking 1 / rate, and its bytes arrive the one-way delay after they left.
#include "support/delaying_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace zorblane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Relays X connections from a loopback TCP port to the server's Unix socket, on one thread that
// runs carry(). Each round accepts, reads what both ends sent into a Direction's queue with its
// departure time, then writes out the bytes whose delay has passed. A Connection joins two
// Directions over the same pair of sockets. These are non-blocking, because one stalled receiver
// would otherwise hold up the whole loop. While it runs, the loop shares with other threads the
// atomic stop flag and byte count, besides values fixed before it starts.
struct Chunk {
    std::string bytes;
    Clock::time_point departs;
    std::size_t delivered = 0;
};

// One direction of one connection.
struct Direction {
    int from = -1, to = -1;
    double bytes_per_second = 0;
    std::deque<Chunk> chunks;
    Clock::time_point line_free = Clock::now();
    bool ended = false;  // the sender closed its side

    // line_free is when the last byte queued so far will have left, so a chunk waits behind the
    // one before. At 1000 bytes a second, 500 bytes taken at 0 s and 500 more at 0.1 s depart at 0
    // s and 0.5 s, and the line is free at 1 s. With a rate of 0 chunks do not wait for each
    // other.
    void take(std::string bytes, Clock::time_point now) {
        const Clock::time_point departs = std::max(now, line_free);
        line_free = departs;
        if (bytes_per_second > 0)
            line_free += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(bytes.size() / bytes_per_second));
        chunks.push_back({std::move(bytes), departs});
    }

    // Writes what has arrived by now; false when the receiver is gone.
    bool deliver(Clock::time_point now, Clock::duration one_way) {
        while (!chunks.empty()) {
            Chunk& chunk = chunks.front();
            // Time since the chunk's first byte could arrive: 1000 bytes at 1000 bytes a second
            // with a one-way delay of 0.5 s have 500 bytes across one second after departure. When
            // negative, nothing of this chunk has arrived, nor of those queued behind it.
            const auto crossed = now - one_way - chunk.departs;
            if (crossed < Clock::duration::zero()) return true;
            std::size_t arrived = chunk.bytes.size();
            if (bytes_per_second > 0)
                arrived = std::min(arrived, static_cast<std::size_t>(std::floor(
                                                std::chrono::duration<double>(crossed).count() *
                                                bytes_per_second)));
            while (chunk.delivered < arrived) {
                const ssize_t written = send(to, chunk.bytes.data() + chunk.delivered,
                                             arrived - chunk.delivered, MSG_NOSIGNAL);
                // A full socket or an interrupted call is no failure: delivered keeps the place
                // and the next round goes on from there.
                if (written < 0) return errno == EAGAIN || errno == EINTR;
                chunk.delivered += static_cast<std::size_t>(written);
            }
            if (chunk.delivered < chunk.bytes.size()) return true;
            chunks.pop_front();
        }
        return true;
    }
};

struct Connection {
    Direction to_server, to_program;
    ~Connection() {
        // The two directions use the same two sockets crosswise, so closing one direction's pair
        // closes each socket once.
        close(to_server.from);
        close(to_server.to);
    }
};

int connect_to(const std::string& path) {
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(server);
        return -1;
    }
    // Set after connecting, so that connect() itself may wait for the server.
    fcntl(server, F_SETFL, O_NONBLOCK);
    return server;
}

}  // namespace

DelayingRelay::DelayingRelay(const std::string& server_socket, const RelayShape& shape,
                             int first_port, int last_port)
    : server_socket_(server_socket), shape_(shape) {
    for (int port = first_port; port <= last_port && port_ == 0; ++port) {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener, 16) == 0) {
            listener_ = listener;
            port_ = port;
        } else {
            close(listener);
        }
    }
    // Started last, when the listener is in place; without a port there is no thread to join.
    if (port_ != 0) carrier_ = std::thread([this] { carry(); });
}

DelayingRelay::~DelayingRelay() {
    // The loop sees the flag after its current round and returns, closing its connections and
    // dropping what is still queued. The listener is closed after the join because the loop polls
    // it.
    stopping_ = true;
    if (carrier_.joinable()) carrier_.join();
    if (listener_ >= 0) close(listener_);
}

void DelayingRelay::carry() {
    const auto one_way = std::chrono::duration_cast<Clock::duration>(shape_.round_trip) / 2;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<char> buffer(1 << 16);
    while (!stopping_) {
        // Entry 0 is the listener; connection i has entry 1 + 2i for the program's socket and 2 +
        // 2i for the server's.
        std::vector<pollfd> watched{{listener_, POLLIN, 0}};
        for (const auto& connection : connections) {
            watched.push_back({connection->to_server.from, POLLIN, 0});
            watched.push_back({connection->to_program.from, POLLIN, 0});
        }
        // A millisecond at most between deliveries.
        poll(watched.data(), watched.size(), 1);
        const Clock::time_point now = Clock::now();
        // A connection accepted now was not polled: it is read from the next time round.
        const std::size_t polled = connections.size();
        if (watched[0].revents & POLLIN) {
            const int program = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            const int server = program >= 0 ? connect_to(server_socket_) : -1;
            if (server >= 0) {
                // Held by pointer, since the destructor closes the sockets: a Connection copied
                // when the vector grows would close them under its copy.
                auto connection = std::make_unique<Connection>();
                connection->to_server.from = connection->to_program.to = program;
                connection->to_server.to = connection->to_program.from = server;
                connection->to_server.bytes_per_second = shape_.bytes_per_second;
                connections.push_back(std::move(connection));
            } else if (program >= 0) {
                close(program);
            }
        }
        for (std::size_t i = 0; i < polled; ++i) {
            for (const int side : {0, 1}) {
                Direction& direction =
                    side == 0 ? connections[i]->to_server : connections[i]->to_program;
                // A hang-up is read too, as read() returning 0 is what marks the direction as
                // ended.
                if (!(watched[1 + 2 * i + side].revents & (POLLIN | POLLHUP)) || direction.ended)
                    continue;
                const ssize_t got = read(direction.from, buffer.data(), buffer.size());
                if (got > 0) {
                    if (side == 0) bytes_to_server_ += static_cast<std::uint64_t>(got);
                    direction.take(std::string(buffer.data(), static_cast<std::size_t>(got)), now);
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    direction.ended = true;
                }
            }
        }
        // A connection ends once either side has closed and what it sent has been delivered.
        std::erase_if(connections, [&](const std::unique_ptr<Connection>& connection) {
            // Both directions deliver before the results are combined, so a failure one way does
            // not skip the other.
            const bool to_server = connection->to_server.deliver(now, one_way);
            const bool to_program = connection->to_program.deliver(now, one_way);
            const bool drained =
                connection->to_server.chunks.empty() && connection->to_program.chunks.empty();
            // Data waiting in either queue keeps a half-closed connection alive; erasing the
            // connection closes both sockets.
            return !to_server || !to_program ||
                   ((connection->to_server.ended || connection->to_program.ended) && drained);
        });
    }
}

}  // namespace zorblane::testing
