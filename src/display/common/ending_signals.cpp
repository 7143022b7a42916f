// SPDX-License-Identifier: GPL-2.0-or-later
// Holding the ending signals. The handler touches only the static state below, with
// async-signal-safe calls (clock_gettime, unlinkat, write, _exit).
#include "display/common/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

namespace zorblane {
namespace {

// SIGQUIT is caught too, but never held: it abandons at once.
constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t held_count = std::size(held_signals);

volatile sig_atomic_t received_signal = 0;
long long first_signal_nanoseconds = 0;  // on the monotonic clock
struct sigaction found[held_count];      // what handled each signal before; serves abandoning
bool installed[held_count] = {};

// Names of the files being written, each in its folder's descriptor (AT_FDCWD for a path); a
// slot is claimed by one thread (recordings are written on threads of their own) and read by the
// handler only once its name is whole.
constexpr int partial_slots = 32;
char partial_paths[partial_slots][4096];
int partial_folders[partial_slots];
enum SlotState : int { free_slot, claimed_slot, named_slot };
std::atomic<int> partial_state[partial_slots];

std::size_t index_of(int signal_number) {
    std::size_t index = 0;
    while (index + 1 < held_count && held_signals[index] != signal_number) ++index;
    return index;
}

long long monotonic_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void write_error(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t count = ::write(2, text, left);
        if (count <= 0) return;
        text += count;
        left -= static_cast<std::size_t>(count);
    }
}

[[noreturn]] void abandon(int signal_number) {
    bool removed = false;
    for (int slot = 0; slot < partial_slots; ++slot) {
        if (partial_state[slot].load() == named_slot &&
            ::unlinkat(partial_folders[slot], partial_paths[slot], 0) == 0)
            removed = true;
    }
    write_error("zorblane: ");
    const char* name = sigabbrev_np(signal_number);
    write_error(name ? "SIG" : "a signal");
    if (name) write_error(name);
    write_error(removed ? " ended the recordings before they were complete; their files were "
                          "removed\n"
                        : " ended the recordings before they were complete\n");
    // The handler found gives the terminal back; the signal it raises again stays blocked in
    // this handler, and the exit below comes first.
    const struct sigaction& before = found[index_of(signal_number)];
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
        !(before.sa_flags & SA_SIGINFO)) {
        before.sa_handler(signal_number);
    }
    ::_exit(1);
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if (signal_number == SIGQUIT) abandon(signal_number);
    const long long now = monotonic_nanoseconds();
    if (received_signal == 0) {
        first_signal_nanoseconds = now;
        received_signal = signal_number;
    } else if (now - first_signal_nanoseconds >
               std::chrono::nanoseconds(same_signal_window).count()) {
        abandon(signal_number);
    }
    errno = saved_errno;
}

bool is_ours(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == on_ending_signal;
}

}  // namespace

HeldEndingSignals::HeldEndingSignals() {
    received_signal = 0;
    hold_again();
}

void HeldEndingSignals::hold_again() {
    for (std::size_t i = 0; i < held_count; ++i) {
        struct sigaction current {};
        if (sigaction(held_signals[i], nullptr, &current) != 0 || is_ours(current)) continue;
        if (current.sa_handler == SIG_IGN && !(current.sa_flags & SA_SIGINFO)) continue;
        found[i] = current;
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        // One ending signal at a time: a second arriving while the first is noted waits for it.
        sigemptyset(&action.sa_mask);
        for (int number : held_signals) sigaddset(&action.sa_mask, number);
        // Without SA_RESTART a sleep or a wait for input returns early, and the run notices.
        sigaction(held_signals[i], &action, nullptr);
        installed[i] = true;
    }
}

HeldEndingSignals::~HeldEndingSignals() {
    for (std::size_t i = 0; i < held_count; ++i) {
        struct sigaction current {};
        if (installed[i] && sigaction(held_signals[i], nullptr, &current) == 0 && is_ours(current))
            sigaction(held_signals[i], &found[i], nullptr);
        installed[i] = false;
    }
}

int HeldEndingSignals::received() {
    return received_signal;
}

bool pass_on_held_signal(int signal_number, void (*handler)(int)) {
    const std::size_t i = index_of(signal_number);
    if (held_signals[i] != signal_number || !installed[i]) return false;
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || !is_ours(current)) return false;
    // Changed with the signal blocked, so that its handler never sees half of it.
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_BLOCK, &only, &before);
    found[i] = {};
    found[i].sa_handler = handler;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return true;
}

PartialFile::PartialFile(const std::string& path) : PartialFile(AT_FDCWD, path) {}

PartialFile::PartialFile(int folder, const std::string& name) {
    if (name.size() >= sizeof partial_paths[0]) return;
    for (int slot = 0; slot < partial_slots; ++slot) {
        int expected = free_slot;
        if (!partial_state[slot].compare_exchange_strong(expected, claimed_slot)) continue;
        // Named only once the name is whole, so a handler never reads half of it.
        std::memcpy(partial_paths[slot], name.c_str(), name.size() + 1);
        partial_folders[slot] = folder;
        partial_state[slot] = named_slot;
        slot_ = slot;
        return;
    }
}

PartialFile::~PartialFile() {
    if (slot_ >= 0) partial_state[slot_] = free_slot;
}

std::string signal_name(int signal_number) {
    const char* name = sigabbrev_np(signal_number);
    return name ? "SIG" + std::string(name) : "signal " + std::to_string(signal_number);
}

void end_by_signal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

}  // namespace zorblane
