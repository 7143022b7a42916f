// SPDX-License-Identifier: GPL-2.0-or-later
// Drives the real program in a real terminal emulator for tests: a private tmux server with
// one pane of a given size running a plain shell, keys sent to it, its screen captured and its
// output stream logged (to count bells).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorblane::testing {

class TmuxSession {
  public:
    TmuxSession(int columns, int rows);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // A command line typed into the shell, then Enter.
    void run(const std::string& command_line);
    void type(const std::string& text);  // literally
    void press(const std::string& key);  // a tmux key name: Up, Escape, F5, C-c
    void resize(int columns, int rows);
    std::vector<std::string> screen() const;               // the pane's rows as text
    std::vector<std::string> screen_with_colours() const;  // with the SGR codes tmux keeps
    std::vector<std::string> history_and_screen() const;   // the scrollback, then the screen
    std::string format(const std::string& format) const;   // tmux display-message -p
    // Waits until the condition holds for the screen; false after the timeout.
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool wait_for_text(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The bytes the pane's programs have written since the session began.
    std::string output() const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::string tmux(const std::string& arguments) const;

    std::filesystem::path folder_;
    std::filesystem::path socket_folder_;
    std::string socket_;
};

// Whether a screen row holds any of the block symbols the picture is drawn with.
bool has_blocks(const std::string& row);

}  // namespace zorblane::testing
