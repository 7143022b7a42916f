// SPDX-License-Identifier: GPL-2.0-or-later
// Children of this test started for real (printf, cat, sh scripts, files that are no program):
// what they are given is read back from the children themselves (their output, /proc/self), and
// the deadlines are tried against children that hold on far longer than the deadline, so that a
// wait past it shows as a call that lasts the child's whole life.
#include "display/common/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = ChildProcess::Clock;

// Far more than any deadline here, far less than the children's lives.
constexpr auto well_past_the_deadline = 10s;

std::set<std::string> open_descriptors() {
    std::set<std::string> open;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        open.insert(entry.path().filename().string());
    return open;
}

ChildStart start_of(std::vector<std::string> arguments, ChildStream input, ChildStream output) {
    ChildStart start;
    start.arguments = std::move(arguments);
    start.input = input;
    start.output = output;
    return start;
}

// Its output read here, its input and error output /dev/null.
ChildProcess spawn_reading(std::vector<std::string> arguments) {
    ChildStart start = start_of(std::move(arguments), ChildStream::null, ChildStream::pipe);
    start.errors = ChildStream::null;
    return ChildProcess::spawn(start);
}

// All the child prints, and its exit, within a generous deadline.
std::string output_of(ChildProcess& child) {
    std::string output;
    const auto deadline = Clock::now() + well_past_the_deadline;
    EXPECT_EQ(child.read_until(output, deadline, 1 << 20), ChildOutput::ended);
    const std::optional<int> status = child.wait_until(deadline);
    EXPECT_TRUE(status && exited_well(*status));
    return output;
}

TEST(ChildProcess, RunsTheProgramFoundOnPathWithItsArgumentsAsTheyStand) {
    ChildProcess child = spawn_reading({"printf", "%s|", "a  b", "$HOME;*", "`x`"});
    EXPECT_EQ(output_of(child), "a  b|$HOME;*|`x`|");
}

TEST(ChildProcess, FeedsItsInputThroughThePipeUntilItIsClosed) {
    ChildProcess child =
        ChildProcess::spawn(start_of({"cat"}, ChildStream::pipe, ChildStream::pipe));
    ASSERT_EQ(::write(child.input(), "frame", 5), 5);
    child.close_input();
    EXPECT_EQ(child.input(), -1);
    EXPECT_EQ(output_of(child), "frame");
}

// A pipe's ends held by a second child would keep the first from ever seeing its input end.
TEST(ChildProcess, LeavesItsPipesToTheChildTheyAreFor) {
    ChildProcess first =
        ChildProcess::spawn(start_of({"cat"}, ChildStream::pipe, ChildStream::pipe));
    ChildProcess second = spawn_reading({"sleep", "30"});
    first.close_input();
    std::string output;
    EXPECT_EQ(first.read_until(output, Clock::now() + well_past_the_deadline, 1),
              ChildOutput::ended);
}

TEST(ChildProcess, GivesTheChildTheDescriptorsItIsToldUnderTheirNumbers) {
    const fs::path folder = testing::fresh_folder("child_process", "descriptors");
    std::ofstream(folder / "given") << "given";
    const int given = ::open((folder / "given").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(given, 0);
    ChildStart start = start_of({"sh", "-c", "cat <&3; cat"}, ChildStream::null, ChildStream::pipe);
    start.descriptors = {{given, 3}};
    ChildProcess child = ChildProcess::spawn(start);
    ::close(given);
    EXPECT_EQ(output_of(child), "given") << "standard input is /dev/null";
}

// /proc/self/status of a child: the signals it blocks and those it ignores, as masks in hex.
std::string signal_masks(ChildSignals signals) {
    ChildStart start = start_of({"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"},
                                ChildStream::null, ChildStream::pipe);
    start.signals = signals;
    ChildProcess child = ChildProcess::spawn(start);
    return output_of(child);
}

std::uint64_t mask_of(const std::string& masks, const std::string& name) {
    const std::size_t at = masks.find(name + ":");
    if (at == std::string::npos) return ~0ull;
    return std::stoull(masks.substr(at + name.size() + 1), nullptr, 16);
}

TEST(ChildProcess, StartsWithTheUsualSignalsOrThisProcesssAsAsked) {
    const auto bit = [](int signal_number) { return 1ull << (signal_number - 1); };
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    const auto pipe_action = std::signal(SIGPIPE, SIG_IGN);
    const std::string usual = signal_masks(ChildSignals::usual);
    const std::string inherited = signal_masks(ChildSignals::inherited);
    std::signal(SIGPIPE, pipe_action);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    EXPECT_EQ(mask_of(usual, "SigBlk"), 0u) << usual;
    EXPECT_EQ(mask_of(usual, "SigIgn") & bit(SIGPIPE), 0u) << usual;
    EXPECT_NE(mask_of(inherited, "SigBlk") & bit(SIGINT), 0u) << inherited;
    EXPECT_NE(mask_of(inherited, "SigIgn") & bit(SIGPIPE), 0u) << inherited;
}

TEST(ChildProcess, InAGroupOfItsOwnLeadsIt) {
    ChildStart own_group = start_of({"sleep", "30"}, ChildStream::null, ChildStream::inherited);
    own_group.group = ChildGroup::own;
    ChildProcess own = ChildProcess::spawn(own_group);
    ChildProcess shared =
        ChildProcess::spawn(start_of({"sleep", "30"}, ChildStream::null, ChildStream::inherited));
    EXPECT_EQ(::getpgid(own.pid()), own.pid());
    EXPECT_EQ(::getpgid(shared.pid()), ::getpgrp());
}

// The faults a child can put to a bounded read or wait: each lives far longer than the deadline.
struct Holdout {
    const char* name;
    const char* script;
    ChildOutput read;  // what the read gets by the deadline
    const char* output;
};

void PrintTo(const Holdout& test, std::ostream* out) {
    *out << test.name;
}

class ChildHoldingOn : public ::testing::TestWithParam<Holdout> {};

TEST_P(ChildHoldingOn, IsReadAndAwaitedNoLongerThanTheDeadline) {
    const Holdout& test = GetParam();
    ChildProcess child = spawn_reading({"sh", "-c", test.script});
    const auto started = Clock::now();
    const auto deadline = started + 100ms;
    std::string output;
    EXPECT_EQ(child.read_until(output, deadline, 4097), test.read);
    EXPECT_FALSE(child.wait_until(deadline));
    EXPECT_LT(Clock::now() - started, well_past_the_deadline);
    EXPECT_EQ(output, test.output);
    const int status = child.kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChildHoldingOn,
    ::testing::Values(
        Holdout{"SaysPartThenKeepsItsOutputOpen", "echo part; exec sleep 30",
                ChildOutput::incomplete, "part\n"},
        Holdout{"ClosesItsOutputThenRunsOn", "exec >&-; exec sleep 30", ChildOutput::ended, ""},
        Holdout{"SaysNothingAndSleeps", "exec sleep 30", ChildOutput::incomplete, ""}),
    [](const ::testing::TestParamInfo<Holdout>& info) { return std::string(info.param.name); });

TEST(ChildProcess, StopsReadingOnceEnoughHasCome) {
    ChildProcess child = spawn_reading({"yes"});
    std::string output;
    EXPECT_EQ(child.read_until(output, Clock::now() + well_past_the_deadline, 4097),
              ChildOutput::enough);
    EXPECT_GE(output.size(), 4097u);
    EXPECT_EQ(output.substr(0, 4), "y\ny\n");
}

TEST(ChildProcess, ReadsWhatHasComeWithoutWaiting) {
    ChildProcess child = spawn_reading({"sh", "-c", "echo now; exec sleep 30"});
    std::string output;
    const auto deadline = Clock::now() + well_past_the_deadline;
    while (output.empty() && Clock::now() < deadline) {
        EXPECT_EQ(child.read_available(output, 4097), ChildOutput::incomplete);
        if (output.empty()) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(output, "now\n");
    EXPECT_FALSE(child.try_wait());
}

// A file that is no program would be handed to a shell by execvp, which would run its lines.
TEST(ChildProcess, ThatCannotStartSaysWhyRunsNoShellAndLeavesNoDescriptorOpen) {
    const fs::path folder = testing::fresh_folder("child_process", "cannot_start");
    const fs::path marker = folder / "a shell ran it";
    const fs::path script = folder / "no-program";
    std::ofstream(script) << "touch '" << marker.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const struct {
        const char* name;
        std::string program;
        int error;
    } cases[] = {
        {"no such program", (folder / "missing").string(), ENOENT},
        {"no program in the file", script.string(), ENOEXEC},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::set<std::string> before = open_descriptors();
        try {
            spawn_reading({test.program});
            ADD_FAILURE() << "it started";
        } catch (const ChildStartError& error) {
            EXPECT_EQ(error.step(), ChildStartError::Step::program);
            EXPECT_EQ(error.code().value(), test.error) << error.what();
        }
        EXPECT_EQ(open_descriptors(), before);
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST(ChildProcess, ForkedGivesItsAnswerWithItsErrorOutputSilenced) {
    ChildProcess child = ChildProcess::fork_answering([] {
        std::error_code error;
        return fs::read_symlink("/proc/self/fd/2", error).string();
    });
    EXPECT_EQ(output_of(child), "/dev/null");
}

}  // namespace
}  // namespace zorblane
