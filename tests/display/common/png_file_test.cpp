// SPDX-License-Identifier: GPL-2.0-or-later
// Indexed PNG files: what is written reads back the same through libspng, pixels and palette,
// and failures, real ones made on disk (a missing folder, another user's file), name the file.
#include "display/common/png_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_files.h"

namespace zorblane {
namespace {

std::filesystem::path scratch(const std::string& name) {
    return testing::fresh_folder("png_file", name);
}

TEST(PngFile, ReadsBackThePixelsAndPaletteWritten) {
    IndexedImage image;
    image.width = 5;
    image.height = 3;
    for (int i = 0; i < 15; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 17));
    for (int i = 0; i < 256; ++i) {
        image.palette.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
    const auto path = scratch("round_trip") / "picture.png";
    write_png(path, image);
    const IndexedImage back = read_png(path);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(back.palette, image.palette);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
}

TEST(PngFile, FailsWithTheFileNamedAndLeavesNothingBehind) {
    IndexedImage image{1, 1, {0}, {{0, 0, 0}}};
    const auto missing = scratch("failure") / "no such folder" / "picture.png";
    try {
        write_png(missing, image);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const PngError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(read_png(missing), PngError);
}

// A partial file that can be written but neither renamed into place nor removed: another user's
// file, open to all, in a sticky folder. The failure must still come as the PNG error callers
// report, not as the removal's own exception.
// Another user's file at the temporary name, which this one can neither remove nor should write
// through: the picture goes by another temporary name and the planted file is left as it was.
TEST(PngFile, WritesBesideAnotherUsersFileAtItsTemporaryName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
    // The other user must reach it, wherever the build is.
    const testing::SharedFolder shared("sticky");
    const auto folder = shared.path() / "sticky";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const auto path = folder / "picture.png";
    std::ofstream(path.string() + ".partial") << "";
    ASSERT_EQ(::chmod((path.string() + ".partial").c_str(), 0666), 0);

    enum Outcome { png_error = 10, other_error, written };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        try {
            write_png(path, IndexedImage{1, 1, {0}, {{0, 0, 0}}});
            ::_exit(written);
        } catch (const PngError&) {
            ::_exit(png_error);
        } catch (...) {
            ::_exit(other_error);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), written);
    EXPECT_EQ(read_png(path).width, 1);
    EXPECT_EQ(std::filesystem::file_size(path.string() + ".partial"), 0u);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".2.partial"));
}

}  // namespace
}  // namespace zorblane
