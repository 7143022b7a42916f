// SPDX-License-Identifier: GPL-2.0-or-later
// The final lines after a window run, from the environment alone: inside tmux, with a tmux of
// the test's own first on PATH that leaves a mark when it runs, the lines come in tmux's 256
// colours and no tmux has run. The demo's own farewell screen is the text.
#include "display/terminal/text_for_terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "screen/vga_adapter.h"
#include "support/scoped_variables.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

TEST(TextForTerminal, TakesItsColoursFromTheEnvironmentAndRunsNoTmux) {
    const fs::path folder = testing::fresh_folder("text_for_terminal", "runs_no_tmux");
    std::ofstream(folder / "tmux") << "#!/bin/sh\ntouch '" << (folder / "ran").string() << "'\n";
    fs::permissions(folder / "tmux", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    std::string lines;
    {
        const testing::ScopedVariables inside_tmux{
            {"PATH", folder.string() + ":" + (path ? path : "")},
            {"TMUX", "/tmp/tmux-0/default,99,0"},
            {"TMUX_PANE", "%1"},
            {"TERM", "tmux-256color"}};
        VgaAdapter adapter;
        adapter.set_color(14);
        adapter.print_line(" THANX");
        lines = text_for_terminal(adapter.view());
    }
    EXPECT_FALSE(fs::exists(folder / "ran")) << "tmux was run to print the lines";
    EXPECT_NE(lines.find("THANX"), std::string::npos) << lines;
    EXPECT_NE(lines.find("38;5;"), std::string::npos) << "tmux's 256 colours: " << lines;
    EXPECT_EQ(lines.find("38;2;"), std::string::npos) << "no 24-bit colour inside tmux";
    EXPECT_TRUE(lines.ends_with("\n"));
}

}  // namespace
}  // namespace zorblane
