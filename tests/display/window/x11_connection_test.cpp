// SPDX-License-Identifier: GPL-2.0-or-later
// The question put to an X server before SDL may connect, asked of a private Xvfb, of an X
// socket the test serves that closes or never answers (at a display number of 100 to 109), and
// of a display nobody has: the answer comes by the deadline, whatever the server does.
#include "display/window/x11_connection.h"

#include <gtest/gtest.h>

#include "support/hostile_socket.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

ServerAnswer asked(const std::string& display, std::chrono::milliseconds wait) {
    X11ServerQuestion question(display);
    return question.answer(ChildProcess::Clock::now() + wait);
}

TEST(X11ServerQuestion, IsAnsweredByAServerAndByNoneOrAHostileSocketByTheDeadline) {
    testing::XvfbSession x(320, 200);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    // Generous: the machine may be loaded, and Xvfb answers in milliseconds.
    EXPECT_EQ(asked(x.display(), 10s), ServerAnswer::usable);
    EXPECT_EQ(asked(testing::XvfbSession::unused_display(), 10s), ServerAnswer::absent);

    for (const auto& [hostility, answer] :
         {std::pair{testing::Hostility::closes, ServerAnswer::absent},
          std::pair{testing::Hostility::never_answers, ServerAnswer::silent}}) {
        SCOPED_TRACE(testing::name_of(hostility));
        std::string display;
        const auto socket = testing::hostile_x_display(100, 109, hostility, display);
        ASSERT_TRUE(socket) << "X displays 100 to 109 are all taken";
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(asked(display, 300ms), answer);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    }
}

}  // namespace
}  // namespace zorblane
