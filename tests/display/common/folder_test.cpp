// SPDX-License-Identifier: GPL-2.0-or-later
// Folders opened part by part: a table of paths through plain folders, the caller's own links
// and links of another user (made theirs with lchown, which needs root; those cases are skipped
// otherwise), each checked by which folder's marker file the opened folder holds; and what the
// descriptor-relative helpers do with names held by links.
#include "display/common/folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/other_user.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

// The link itself changes hands here; chown would follow it and give away the folder behind it,
// leaving the link the caller's. A failed ASSERT_EQ returns from this helper only, so the calling
// test records the failure and still runs on.
void give_to_nobody(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), testing::nobody_id, testing::nobody_id), 0) << path;
}

TEST(Folder, FollowsOnlyTheCallersOwnLinksOnTheWay) {
    const fs::path base = testing::fresh_folder("folder", "links");
    fs::create_directories(base / "real/inner");
    std::ofstream(base / "real/inner/marker") << "";
    std::ofstream(base / "a file") << "";
    fs::create_symlink("real/inner", base / "mine");
    fs::create_symlink("real", base / "mine to the parent");
    // An absolute target restarts the walk at the root, where the relative ones go on from the
    // folder holding the link.
    fs::create_symlink(base / "real/inner", base / "mine absolute");
    fs::create_symlink("mine", base / "mine to mine");
    // This link leads to itself, so following it has to end in an error rather than go round for
    // good.
    fs::create_symlink("loop", base / "loop");
    const bool root = testing::can_act_as_nobody();
    if (root) {
        fs::create_symlink("real/inner", base / "theirs");
        give_to_nobody(base / "theirs");
        fs::create_symlink("real", base / "theirs to the parent");
        give_to_nobody(base / "theirs to the parent");
        // The first link is the caller's own but its target is not, so the owner has to be checked
        // at each link of a chain. The expected message names "theirs", the link refused, not the
        // one asked for.
        fs::create_symlink("theirs", base / "mine to theirs");
    }
    // Only real/inner holds a marker, and base has no "inner" of its own. So "mine/../inner" must
    // go to real/inner, up to real and down again; dropping "mine/.." as text would look for
    // base/inner and fail.
    const struct {
        const char* path;
        bool needs_root;
        const char* error;  // empty: opens real/inner
    } cases[] = {
        {"real/inner", false, ""},
        {"real/inner/", false, ""},
        {"mine", false, ""},
        {"mine absolute", false, ""},
        {"mine to the parent/inner", false, ""},
        {"mine to mine", false, ""},
        {"mine/../inner", false, ""},  // ".." of the folder the link leads to, as the kernel has it
        {"a file/inner", false, "Not a directory at a file"},
        {"missing", false, "No such file or directory"},
        {"loop", false, "Too many levels of symbolic links"},
        {"theirs", true, "another user's symbolic link, which is not followed"},
        {"theirs to the parent/inner", true,
         "another user's symbolic link, which is not followed at theirs to the parent"},
        {"mine to theirs", true, "another user's symbolic link, which is not followed at theirs"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        if (test.needs_root && !root) continue;
        try {
            const Folder folder = Folder::open(base / test.path);
            // Reaching this line with a case that expects an error fails and shows the message
            // that should have come.
            EXPECT_EQ(test.error, std::string()) << "opened";
            EXPECT_TRUE(folder.holds("marker"));
        } catch (const FolderError& error) {
            std::string message = error.what();
            // Parts are named as paths under the base.
            for (std::size_t at; (at = message.find(base.string() + "/")) != message.npos;)
                message.erase(at, base.string().size() + 1);
            EXPECT_EQ(message, test.error);
        }
    }
}

TEST(Folder, MakesMissingFoldersOnlyWhenAskedAndRefusesAnotherUsersWhereItMustBeTheCallers) {
    const fs::path base = testing::fresh_folder("folder", "made");
    EXPECT_THROW(Folder::open(base / "new/deeper"), FolderError);
    // Not even the first missing part may be left behind by the refused call.
    EXPECT_FALSE(fs::exists(base / "new"));
    const Folder made = Folder::open(base / "new/deeper", Creating::allowed, Ownership::caller);
    EXPECT_TRUE(fs::is_directory(base / "new/deeper"));
    // The skip returns from the test, so the checks above have already run for a caller without
    // root.
    if (!testing::can_act_as_nobody()) GTEST_SKIP() << "needs a second user: run as root";
    fs::create_directory(base / "theirs");
    give_to_nobody(base / "theirs");
    // The same folder opens for anyone, so the refusal below comes from the ownership asked for
    // alone.
    EXPECT_NO_THROW(Folder::open(base / "theirs", Creating::allowed, Ownership::anyone));
    try {
        Folder::open(base / "theirs", Creating::allowed, Ownership::caller);
        ADD_FAILURE() << "another user's folder opened";
    } catch (const FolderError& error) {
        EXPECT_EQ(std::string(error.what()), "another user's folder");
    }
}

TEST(Folder, RenamesRemovesAndLooksUpTheNamesThemselvesNeverWhatLinksLeadTo) {
    const fs::path base = testing::fresh_folder("folder", "names");
    std::ofstream(base / "target") << "kept";
    fs::create_symlink("target", base / "link");
    fs::create_symlink("nowhere", base / "dangling");
    std::ofstream(base / "one") << "1";
    std::ofstream(base / "two") << "2";
    const Folder folder = Folder::open(base);
    // A lookup through the link would find nothing, since its target does not exist.
    EXPECT_TRUE(folder.holds("dangling"));
    EXPECT_FALSE(folder.holds("absent"));
    std::vector<std::string> names = folder.names();
    // A directory lists its entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dangling", "link", "one", "target", "two"}));

    // The name counts as taken although its link leads nowhere. Failure comes back as an errno
    // value, and "one" must survive it because the next rename moves it.
    EXPECT_EQ(folder.rename("one", "dangling", Replacing::refused), EEXIST);
    EXPECT_EQ(folder.rename("one", "link", Replacing::allowed), 0);
    EXPECT_FALSE(fs::is_symlink(base / "link")) << "the link itself replaced";
    EXPECT_EQ(testing::file_contents(base / "target"), "kept");
    EXPECT_EQ(folder.remove("dangling"), 0);
    EXPECT_EQ(folder.remove("absent"), ENOENT);
    EXPECT_EQ(Folder::of_file(base / "two").shown("two"), base / "two");
    // A bare name has no folder part, and none such as "./" may be added when it is shown.
    EXPECT_EQ(Folder::of_file("bare").shown("bare"), "bare");
}

}  // namespace
}  // namespace zorblane
