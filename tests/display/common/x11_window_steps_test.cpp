// SPDX-License-Identifier: GPL-2.0-or-later
// The X window's resize steps asked of a private Xvfb: a window with steps set on its top
// window and one without, a window that is gone, a server that is not there; WINDOWID's forms.
#include "display/common/x11_window_steps.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/background_program.h"
#include "support/command_output.h"
#include "support/scratch_files.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

TEST(X11WindowSteps, ReadWindowIdInTheFormsTerminalsWriteIt) {
    const struct {
        const char* text;
        std::optional<unsigned long> number;
    } cases[] = {{"2097164", 2097164}, {"0x200004", 0x200004}, {"0", std::nullopt},
                 {"", std::nullopt},   {"12ab", std::nullopt}, {"-5", std::nullopt},
                 {"0x", std::nullopt}};
    for (const auto& test : cases) EXPECT_EQ(window_number(test.text), test.number) << test.text;
}

// xterm sets its steps on its top window, and WINDOWID names the text widget inside it.
TEST(X11WindowSteps, ComeFromTheWindowOrTheNearestAboveItAndNothingElsewhere) {
    testing::XvfbSession x(640, 480);
    ASSERT_TRUE(x.running());
    testing::BackgroundProgram xterm(
        "DISPLAY=" + x.display() + " exec xterm -geometry 40x10+0+0 -e sleep 30",
        testing::fresh_folder("X11WindowSteps", "xterm"));
    std::string widget;
    for (int tries = 0; tries < 100 && widget.empty(); ++tries) {
        widget = testing::output_of("DISPLAY=" + x.display() +
                                    " xdotool search --class xterm 2>/dev/null | tail -n 1");
        if (widget.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(widget.empty()) << "xterm did not start";
    const std::optional<unsigned long> window = window_number(widget.substr(0, widget.find('\n')));
    ASSERT_TRUE(window);
    const std::optional<WindowSteps> steps = ask_window_steps(x.display(), *window, 2s);
    ASSERT_TRUE(steps);
    EXPECT_EQ(*steps, (WindowSteps{6, 13})) << "xterm's default font";
    // The root window has no steps, a window number nobody has is none, nor is a server that
    // is not there, which answers at once.
    const std::string root = testing::output_of(
        "DISPLAY=" + x.display() +
        " xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \\([^ ]*\\).*/\\1/p'");
    EXPECT_EQ(ask_window_steps(x.display(),
                               window_number(root.substr(0, root.find('\n'))).value_or(1), 2s),
              std::nullopt);
    EXPECT_EQ(ask_window_steps(x.display(), 0x7ffffff, 2s), std::nullopt);
    EXPECT_EQ(ask_window_steps(":99999", *window, 2s), std::nullopt);
}

}  // namespace
}  // namespace zorblane
