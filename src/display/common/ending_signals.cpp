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
// handler only once it is filled.
constexpr int partial_slots = 32;
constexpr std::size_t longest_name = 4096;
char partial_paths[partial_slots][longest_name];
int partial_folders[partial_slots];
enum SlotState : int { free_slot, claimed_slot, filled_slot };
std::atomic<int> partial_used[partial_slots];

// The recordings the message names, in the order they were asked for.
constexpr int named_slots = 16;
RecordingShape named_shape[named_slots];

// The names for the message, made when the first file or recording is registered, so that a run
// that records nothing has no room for them (the address space under ulimit -v is tight); the
// handler reads them only through a slot in use, which was filled after they were made.
struct MessageNames {
    char partial_shown[partial_slots][longest_name];
    char named_shown[named_slots][longest_name];
    char named_unfinished[named_slots][longest_name];
};
std::atomic<MessageNames*> message_names{nullptr};

MessageNames& names_to_fill() {
    // Made once, whichever recording thread comes first.
    static MessageNames* const made = [] {
        auto* names = new MessageNames();
        message_names = names;
        return names;
    }();
    return *made;
}
std::atomic<int> named_used[named_slots];

bool same_text(const char* first, const char* second) {
    while (*first && *first == *second) {
        ++first;
        ++second;
    }
    return *first == *second;
}

// Copies text, which fits.
void fill(char* into, const std::string& text) {
    std::memcpy(into, text.c_str(), text.size() + 1);
}

// The first free slot, claimed by this thread alone, filled and then flagged as filled, so that a
// handler never reads half of it; -1 when all are taken.
template <std::size_t count, typename Filling>
int claim(std::atomic<int> (&used)[count], Filling filling) {
    for (std::size_t slot = 0; slot < count; ++slot) {
        int expected = free_slot;
        if (!used[slot].compare_exchange_strong(expected, claimed_slot)) continue;
        filling(static_cast<int>(slot));
        used[slot] = filled_slot;
        return static_cast<int>(slot);
    }
    return -1;
}

bool filled(const std::atomic<int>& slot) {
    return slot.load() == filled_slot;
}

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

// The line an abandoning signal leaves: what it removed and what stays, recording by recording.
void say_what_was_abandoned(int signal_number, const bool (&removed)[partial_slots]) {
    write_error("zorblane: ");
    const char* name = sigabbrev_np(signal_number);
    write_error(name ? "SIG" : "a signal");
    if (name) write_error(name);
    write_error(" abandoned the recordings before they were complete");
    const MessageNames* const shown = message_names.load();
    if (!shown) {
        write_error("\n");
        return;
    }
    const MessageNames& names = *shown;
    bool unfinished[named_slots] = {};
    bool any_named = false;
    for (int named = 0; named < named_slots; ++named) {
        if (!filled(named_used[named])) continue;
        any_named = true;
        for (int slot = 0; slot < partial_slots; ++slot)
            if (removed[slot] &&
                same_text(names.partial_shown[slot], names.named_unfinished[named]))
                unfinished[named] = true;
    }
    if (!any_named) {
        // No recording was named: the files removed, by the names they would have had.
        const char* separator = "; removed ";
        for (int slot = 0; slot < partial_slots; ++slot) {
            if (!removed[slot] || !names.partial_shown[slot][0]) continue;
            write_error(separator);
            write_error(names.partial_shown[slot]);
            separator = ", ";
        }
        write_error("\n");
        return;
    }
    const char* separator = "; removed ";
    for (int named = 0; named < named_slots; ++named) {
        if (!filled(named_used[named]) || !unfinished[named] ||
            named_shape[named] != RecordingShape::file)
            continue;
        write_error(separator);
        write_error(names.named_shown[named]);
        separator = ", ";
    }
    separator = "; kept ";
    for (int named = 0; named < named_slots; ++named) {
        if (!filled(named_used[named]) ||
            (unfinished[named] && named_shape[named] == RecordingShape::file))
            continue;
        write_error(separator);
        separator = ", ";
        switch (named_shape[named]) {
            case RecordingShape::file:
                write_error(names.named_shown[named]);
                write_error(" (complete)");
                break;
            case RecordingShape::folder:
                if (unfinished[named]) {
                    write_error("the frames so far in ");
                    write_error(names.named_shown[named]);
                    write_error(" (no timing file)");
                } else {
                    write_error(names.named_shown[named]);
                    write_error(" (complete)");
                }
                break;
            case RecordingShape::stream:
                write_error("what reached standard output");
                break;
        }
    }
    write_error("\n");
}

[[noreturn]] void abandon(int signal_number) {
    bool removed[partial_slots] = {};
    for (int slot = 0; slot < partial_slots; ++slot) {
        removed[slot] = filled(partial_used[slot]) &&
                        ::unlinkat(partial_folders[slot], partial_paths[slot], 0) == 0;
    }
    say_what_was_abandoned(signal_number, removed);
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

PartialFile::PartialFile(const std::string& path) : PartialFile(AT_FDCWD, path, path) {}

PartialFile::PartialFile(int folder, const std::string& name, const std::string& shown) {
    if (name.size() >= longest_name || shown.size() >= longest_name) return;
    slot_ = claim(partial_used, [&](int slot) {
        fill(partial_paths[slot], name);
        fill(names_to_fill().partial_shown[slot], shown);
        partial_folders[slot] = folder;
    });
}

PartialFile::~PartialFile() {
    if (slot_ >= 0) partial_used[slot_] = free_slot;
}

NamedRecording::NamedRecording(RecordingShape shape, const std::string& shown,
                               const std::string& unfinished) {
    if (shown.size() >= longest_name || unfinished.size() >= longest_name) return;
    slot_ = claim(named_used, [&](int slot) {
        fill(names_to_fill().named_shown[slot], shown);
        fill(names_to_fill().named_unfinished[slot], unfinished);
        named_shape[slot] = shape;
    });
}

NamedRecording::~NamedRecording() {
    if (slot_ >= 0) named_used[slot_] = free_slot;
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
