// SPDX-License-Identifier: GPL-2.0-or-later
// A Unix socket that a display server or another party the program connects to might have left
// behind or be lying on: it accepts every connection, then closes it, sends garbage, or keeps it
// open and says nothing. Served from a thread of the test's own until it goes.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zorblane::testing {

enum class Hostility { closes, sends_garbage, never_answers };

// For a test's name: "Closes", "SendsGarbage", "NeverAnswers".
std::string name_of(Hostility hostility);

class HostileSocket {
  public:
    // Listens at path (an existing file there is replaced), behaving so to every connection.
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

// The first X display number from first to last with no socket or lock file in /tmp, for a socket
// of the test's own; empty when all are taken.
std::string free_x_display(int first, int last);

}  // namespace zorblane::testing
