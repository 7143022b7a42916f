// SPDX-License-Identifier: GPL-2.0-or-later
// A Unix socket that a display server or another party the program connects to might have left
// behind or be lying on: it accepts every connection, then closes it, sends garbage, or keeps it
// open and says nothing. Served from a thread of the test's own until it goes.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zorblane::testing {

enum class Hostility { closes, sends_garbage, never_answers };

// For a test's name: "Closes", "SendsGarbage", "NeverAnswers".
std::string name_of(Hostility hostility);

class HostileSocket {
  public:
    // Listens at path, behaving so to every connection; not listening when a file is there.
    HostileSocket(const std::filesystem::path& path, Hostility hostility);
    ~HostileSocket();  // closes every connection and removes the socket
    HostileSocket(const HostileSocket&) = delete;
    HostileSocket& operator=(const HostileSocket&) = delete;

    bool listening() const { return listener_ >= 0; }

  private:
    void serve();

    std::filesystem::path path_;
    Hostility hostility_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};  // a pipe whose write end wakes the thread to end
    std::vector<int> held_;   // the connections kept open
    std::thread server_;
};

// A hostile socket for the first X display from first to last with neither a socket nor a lock
// file in /tmp (bound there, so that tests running at once each get their own), and its name
// (":N"); nothing when all are taken.
std::unique_ptr<HostileSocket> hostile_x_display(int first, int last, Hostility hostility,
                                                 std::string& display);

}  // namespace zorblane::testing
