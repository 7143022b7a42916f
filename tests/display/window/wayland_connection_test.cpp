// SPDX-License-Identifier: GPL-2.0-or-later
// The question put to a Wayland compositor before SDL may connect, asked of sockets the test
// serves that close, lie or never answer, and of none at all: each is told apart, and none is
// waited for past the deadline. A compositor that answers (weston's, without a seat; sway's) is
// asked in the window program's tests.
#include "display/window/wayland_connection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/hostile_socket.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(WaylandCompositorAnswer, TellsASocketThatClosesLiesOrSaysNothingFromNoneByTheDeadline) {
    // A short path, well within a socket address's 108 bytes wherever the build is.
    const testing::SharedFolder shared("wayland_answer");
    const fs::path& folder = shared.path();
    const struct {
        testing::Hostility hostility;
        ServerAnswer answer;
    } cases[] = {
        {testing::Hostility::closes, ServerAnswer::garbled},
        {testing::Hostility::sends_garbage, ServerAnswer::garbled},
        {testing::Hostility::never_answers, ServerAnswer::silent},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::name_of(test.hostility));
        const testing::HostileSocket socket(folder / "wayland-hostile", test.hostility);
        ASSERT_TRUE(socket.listening());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(wayland_compositor_answer((folder / "wayland-hostile").string(), started + 300ms),
                  test.answer);
        // The deadline, and no more than a loaded machine's moment after it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    }
    EXPECT_EQ(wayland_compositor_answer((folder / "nothing-here").string(),
                                        std::chrono::steady_clock::now() + 300ms),
              ServerAnswer::absent);
}

}  // namespace
}  // namespace zorblane
