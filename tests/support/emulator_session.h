// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the real program in a real terminal emulator on a private X server (xterm, mlterm, kitty,
// Konsole, VTE's, qterminal and others; GNU screen, tmux, dvtm, Emacs, vim and neovim inside xterm)
// or a headless Wayland compositor (foot under sway), and photographs it: where its text cells lie
// on the screen, keys typed into it, how it was left.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/xvfb_session.h"

namespace zorblane::testing {

enum class Emulator {
    xterm,
    xterm_vt340,
    mlterm,
    kitty,
    screen_in_xterm,
    tmux_in_xterm,
    // tmux with allow-passthrough on inside xterm -ti vt340, which shows sixels.
    tmux_passthrough_in_xterm_vt340,
    tmux_passthrough_in_kitty,  // the same inside kitty
    foot,
    konsole,
    urxvt,
    st,
    xfce4_terminal,  // VTE
    tilix,           // VTE, under a session bus of its own
    qterminal,       // qtermwidget's
    alacritty,
    zutty,
    // Terminals inside programs, each started in xterm with the program inside it by its own
    // command line.
    dvtm_in_xterm,
    emacs_term_in_xterm,  // Emacs -nw's ansi-term
    vim_in_xterm,         // vim's :terminal over its whole window
    neovim_in_xterm,      // neovim's :terminal, in terminal mode
};
// solarized_light: Solarized's light background and its 16 colours in place of the ANSI ones,
// as a theme sets them (xterm only, which then says xterm-256color).
enum class Theme { emulator_default, light, dark, solarized_light };

std::string name_of(Emulator emulator);

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
        return out << "(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
    }
};

// The text cells' place on the screen, found from two marked cells before the program starts.
struct TextArea {
    int x = 0, y = 0;  // the top left of row 1, column 1
    int cell_width = 0, cell_height = 0;
    int columns = 0, rows = 0;
    Rgb background;  // the terminal's own, before the program ran
    int width() const { return columns * cell_width; }
    int height() const { return rows * cell_height; }
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

Rgb pixel(const Screenshot& shot, int x, int y);
// WCAG's contrast ratio, 1 (none) to 21 (black on white).
double contrast(Rgb first, Rgb second);

struct EmulatorOptions {
    Emulator emulator = Emulator::xterm;
    Theme theme = Theme::emulator_default;
    int columns = 80, rows = 25;
    std::vector<std::string> program_arguments;  // after the program's own path
    std::vector<std::string> environment;        // NAME=value, added for the emulator
    int screen_width = 1024, screen_height = 768;
};

class WaylandSession;

class EmulatorSession {
  public:
    explicit EmulatorSession(const EmulatorOptions& options);
    ~EmulatorSession();
    EmulatorSession(const EmulatorSession&) = delete;
    EmulatorSession& operator=(const EmulatorSession&) = delete;

    // Empty when the program is running in the emulator; otherwise what went wrong.
    const std::string& failure() const { return failure_; }
    const TextArea& text_area() const { return area_; }
    PixelRect cell_rect(int row, int column) const;  // counted from 1

    Screenshot screenshot() const;
    // Polls screenshots until the condition holds; false after the timeout.
    bool wait_for(const std::function<bool(const Screenshot&)>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    // A key typed on the keyboard: an X keysym name as xdotool takes it (5, Escape, Up).
    void key(const std::string& name) const;

    // The program's exit status once it has ended, waiting up to the timeout.
    std::optional<int> exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The terminal's settings (stty -g) before the program started and after it ended.
    std::string terminal_settings_before() const;
    std::string terminal_settings_after() const;
    // The title tmux keeps for the program's pane (tmux only).
    std::string pane_title() const;
    // Runs a tmux command on the session's server (tmux only), arguments as a shell would
    // split them; what it printed.
    std::string tmux(const std::string& arguments) const;
    const std::string& pane_title_before() const { return pane_title_before_; }

    // Writes a screenshot as a PNG into the test output folder and says where.
    std::string keep(const Screenshot& shot, const std::string& name) const;

  private:
    bool start(const EmulatorOptions& options);
    // Finds the text cells from the marks, once they show the asked columns and rows or have
    // kept one size for a few seconds (a terminal that cannot give the size asked).
    bool calibrate(int columns, int rows, std::chrono::milliseconds timeout);
    std::string read_file(const std::string& name) const;
    bool in_tmux() const {
        return emulator_ == Emulator::tmux_in_xterm ||
               emulator_ == Emulator::tmux_passthrough_in_xterm_vt340 ||
               emulator_ == Emulator::tmux_passthrough_in_kitty;
    }

    std::filesystem::path folder_;
    std::unique_ptr<XvfbSession> x_;
    std::unique_ptr<WaylandSession> wayland_;
    Emulator emulator_ = Emulator::xterm;
    pid_t terminal_ = -1;
    std::string multiplexer_name_;
    TextArea area_;
    std::string pane_title_before_;
    std::string failure_;
};

}  // namespace zorblane::testing
