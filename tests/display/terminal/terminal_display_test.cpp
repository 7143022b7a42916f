// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal display on a pseudo-terminal the test holds the other end of, its output replayed
// into a model terminal: the intro, a bell, the picture, the farewell, and termios given back.
#include "display/terminal/terminal_display.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "demo/sequence.h"
#include "screen/vga_adapter.h"
#include "support/model_terminal.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

// The terminal's side of the pair: everything the display writes is collected by a thread, so
// that the display never blocks on a full pseudo-terminal. A test that cannot drive the display
// to its end must fail, not leave it waiting for keys: a wait that sees nothing hangs up at once,
// and so does the reader after the watchdog's deadline, which ends the display's input and output
// as a closed terminal window does.
class PseudoTerminal {
  public:
    // Far beyond a whole run's few seconds, the sanitizers' slower ones included.
    static constexpr auto watchdog = 60s;

    PseudoTerminal(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&terminal_, &program_, nullptr, nullptr, &size) != 0) return;
        const auto deadline = std::chrono::steady_clock::now() + watchdog;
        // Only this thread closes the terminal's side, so that its poll and read never meet a
        // descriptor closed or reused under them.
        reader_ = std::thread([this, deadline] {
            char buffer[4096];
            while (!stop_ && !hang_up_asked_) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    ADD_FAILURE() << "the display still ran after " << watchdog.count()
                                  << " s: the pseudo-terminal hung up on it";
                    break;
                }
                pollfd request{terminal_, POLLIN, 0};
                if (::poll(&request, 1, 20) <= 0) continue;
                const ssize_t count = ::read(terminal_, buffer, sizeof buffer);
                if (count <= 0) continue;
                const std::lock_guard lock(output_mutex_);
                output_.append(buffer, static_cast<std::size_t>(count));
            }
            const std::lock_guard lock(terminal_mutex_);
            close(terminal_);
            terminal_ = -1;
        });
    }
    ~PseudoTerminal() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (program_ >= 0) close(program_);
    }

    int program_side() const { return program_; }
    // Once hung up, nothing more reaches the display.
    void type(const std::string& bytes) {
        const std::lock_guard lock(terminal_mutex_);
        if (terminal_ < 0) return;
        EXPECT_EQ(::write(terminal_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::string output() {
        const std::lock_guard lock(output_mutex_);
        return output_;
    }
    // False, the failure recorded and the terminal hung up, when the text does not come.
    bool wait_for(const std::string& text) {
        for (auto waited = 0ms; waited < 10s; waited += 10ms) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the display did not write " << ::testing::PrintToString(text)
                      << " within 10 s";
        hang_up();
        return false;
    }
    tcflag_t local_modes() const {
        termios settings{};
        tcgetattr(program_, &settings);
        return settings.c_lflag;
    }

  private:
    // Returns once the reader has closed the terminal's side.
    void hang_up() {
        hang_up_asked_ = true;
        while (true) {
            {
                const std::lock_guard lock(terminal_mutex_);
                if (terminal_ < 0) return;
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    int terminal_ = -1, program_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false}, hang_up_asked_{false};
    std::mutex terminal_mutex_, output_mutex_;
    std::string output_;
};

TEST(TerminalDisplay, RunsTheDemoOnAPseudoTerminalAndLeavesTheFarewell) {
    PseudoTerminal terminal(80, 25);
    ASSERT_GE(terminal.program_side(), 0);
    const tcflag_t modes_before = terminal.local_modes();
    // The answer to the start-up queries is waiting already: primary device attributes, no sixels.
    terminal.type("\x1b[?62;22c");
    std::thread keys([&] {
        if (!terminal.wait_for("SPEED")) return;
        terminal.type("x");  // beeps
        terminal.type("5");
        if (!terminal.wait_for("\x1b[?1049h")) return;
        std::this_thread::sleep_for(300ms);
        terminal.type("\x1b");
    });
    {
        TerminalOptions options;
        options.graphics = TerminalGraphics::symbols;
        TerminalDisplay display(options, terminal.program_side(), terminal.program_side());
        EXPECT_EQ(display.redirection(), Redirection::none);
        VgaAdapter adapter;
        EXPECT_EQ(run_demo(adapter, display), 0);
    }
    keys.join();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(terminal.local_modes(), modes_before) << "termios given back";

    const std::string output = terminal.output();
    testing::ModelTerminal model(80, 25);
    model.feed(output);
    EXPECT_EQ(model.bells(), 1);
    EXPECT_NE(output.find("\u2580"), std::string::npos) << "the picture in block symbols";
    EXPECT_EQ(model.row_text(0), " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
    const std::string yellow = model.at(0, 1).foreground;
    EXPECT_TRUE(yellow == "93" || yellow == "38;2;255;255;85") << yellow;
    EXPECT_EQ(model.row_text(1), "");
    EXPECT_EQ(model.cursor_row(), 1);
    EXPECT_EQ(model.cursor_column(), 0);
    EXPECT_EQ(model.foreground(), "39") << "the cursor and the shell's text in the terminal's own";
    EXPECT_EQ(model.background(), "49");
    // A terminal keeps a blank cell's foreground and draws its cursor there in it.
    for (int row = 1; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(model.at(row, column).foreground, "39")
                << "below the farewell, at " << row << ", " << column;
}

// Three lines of the user's above the cursor, on row 4: after the run the scrollback holds them
// and nothing else, and the screen the farewell; where the terminal does not say where its cursor
// is, the whole screen goes to the scrollback.
TEST(TerminalDisplay, KeepsTheUsersLinesInTheScrollbackAndAddsNoneOfItsOwn) {
    const struct {
        const char* name;
        const char* cursor_answer;
        std::size_t kept;
    } cases[] = {{"cursor on row 4", "\x1b[4;1R", 3}, {"cursor unknown", "", 25}};
    for (const auto& test : cases) {
        PseudoTerminal terminal(80, 25);
        terminal.type(std::string(test.cursor_answer) + "\x1b[?62;22c");
        std::thread keys([&] {
            if (!terminal.wait_for("SPEED")) return;
            terminal.type("5");
            if (!terminal.wait_for("\x1b[?1049h")) return;
            terminal.type("\x1b");
        });
        {
            TerminalOptions options;
            options.graphics = TerminalGraphics::symbols;
            TerminalDisplay display(options, terminal.program_side(), terminal.program_side());
            VgaAdapter adapter;
            EXPECT_EQ(run_demo(adapter, display), 0);
        }
        keys.join();
        testing::ModelTerminal model(80, 25);
        model.feed("one\r\ntwo\r\nthree\r\n");
        model.feed(terminal.output());
        ASSERT_EQ(model.scrollback().size(), test.kept) << test.name;
        EXPECT_EQ(model.scrollback()[0], "one") << test.name;
        EXPECT_EQ(model.scrollback()[2], "three") << test.name;
        EXPECT_EQ(model.row_text(0), " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....") << test.name;
        EXPECT_EQ(model.row_text(3), "") << test.name;
    }
}

}  // namespace
}  // namespace zorblane
