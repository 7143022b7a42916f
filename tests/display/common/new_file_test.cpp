// SPDX-License-Identifier: GPL-2.0-or-later
// New files in a folder held open: put in place in that folder even when its path is swapped
// for a link before they are complete, and never onto a name already held unless replacing is
// allowed, and then onto the name itself. Real files in a scratch folder, read back whole.
#include "display/common/new_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

void write_text(const NewFile& file, const std::string& text) {
    ASSERT_EQ(::write(file.descriptor(), text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
}

TEST(NewFile, LandsInTheFolderItWasMadeInWhenThePathIsSwappedForALinkMeanwhile) {
    const fs::path base = testing::fresh_folder("new_file", "swapped");
    fs::create_directories(base / "out");
    fs::create_directories(base / "elsewhere");
    const Folder folder = Folder::open(base / "out");
    NewFile file(folder, "run.gif", Replacing::refused);
    write_text(file, "picture");
    fs::rename(base / "out", base / "moved");
    fs::create_directory_symlink("elsewhere", base / "out");
    file.complete();
    EXPECT_EQ(testing::file_contents(base / "moved/run.gif"), "picture");
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
    EXPECT_EQ(file.destination(), base / "out/run.gif") << "named as it was asked for";
}

TEST(NewFile, TakesANameHeldByAnyLinkOnlyWhenReplacingAndThenReplacesTheLinkItself) {
    const struct {
        const char* name;
        const char* link_to;
        Replacing replacing;
        bool completes;
    } cases[] = {
        {"refused over a dangling link", "nowhere", Replacing::refused, false},
        {"refused over a link to a file", "target", Replacing::refused, false},
        {"allowed over a dangling link", "nowhere", Replacing::allowed, true},
        {"allowed over a link to a file", "target", Replacing::allowed, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path base = testing::fresh_folder("new_file", "held");
        std::ofstream(base / "target") << "someone's";
        fs::create_symlink(test.link_to, base / "run.png");
        {
            NewFile file(base / "run.png", test.replacing);
            write_text(file, "new");
            if (test.completes) {
                file.complete();
            } else {
                EXPECT_THROW(file.complete(), NewFileError);
            }
        }
        EXPECT_EQ(testing::file_contents(base / "target"), "someone's");
        EXPECT_FALSE(fs::exists(base / "nowhere"));
        EXPECT_EQ(fs::is_symlink(base / "run.png"), !test.completes);
        if (test.completes) {
            EXPECT_EQ(testing::file_contents(base / "run.png"), "new");
        }
        EXPECT_FALSE(fs::exists(base / "run.png.partial")) << "completed or removed";
    }
}

}  // namespace
}  // namespace zorblane
