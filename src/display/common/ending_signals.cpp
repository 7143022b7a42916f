// SPDX-License-Identifier: GPL-2.0-or-later
// Holding the ending signals. The handler touches only the static state below, with
// async-signal-safe calls.
#include "display/common/ending_signals.h"

#include <csignal>
#include <cstddef>
#include <iterator>

namespace zorblane {
namespace {

constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t held_count = std::size(held_signals);

volatile sig_atomic_t received_signal = 0;
struct sigaction found[held_count];  // what handled each signal before; served the second one
bool installed[held_count] = {};

std::size_t index_of(int signal_number) {
    std::size_t index = 0;
    while (index + 1 < held_count && held_signals[index] != signal_number) ++index;
    return index;
}

void on_ending_signal(int signal_number) {
    if (received_signal == 0) {
        received_signal = signal_number;
        return;
    }
    const struct sigaction& before = found[index_of(signal_number)];
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
        !(before.sa_flags & SA_SIGINFO)) {
        before.sa_handler(signal_number);
        return;
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);  // delivered on return, with the default action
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
        sigemptyset(&action.sa_mask);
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

void end_by_signal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

}  // namespace zorblane
