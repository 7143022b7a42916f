// SPDX-License-Identifier: GPL-2.0-or-later
// Snapshots hold their own copy of a screen, whatever happens to the adapter or to the snapshot
// they were copied from.
#include "screen/screen_snapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

TEST(ScreenSnapshot, KeepsItsPictureWhenTheAdapterMovesOn) {
    VgaAdapter adapter;
    adapter.print_item("A");
    const ScreenSnapshot snapshot(adapter.view());
    adapter.set_screen_mode(13);
    adapter.draw_line(0, 0, 10, 0, 9);
    EXPECT_EQ(snapshot.view().mode, ScreenMode::text_80x25);
    EXPECT_EQ(snapshot.view().cell(0, 0).character, 'A');
    EXPECT_EQ(snapshot.view().colours.size(), 16u);
}

TEST(ScreenSnapshot, CopiesAndMovesOwnTheirMemory) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(0, 0, 319, 0, 9);
    std::optional<ScreenSnapshot> original(std::in_place, adapter.view());
    const ScreenSnapshot copy = *original;
    ScreenSnapshot moved = std::move(*original);
    original.reset();
    // A vector that reallocates moves its snapshots about.
    std::vector<ScreenSnapshot> many;
    for (int i = 0; i < 40; ++i) many.push_back(copy);
    for (const ScreenSnapshot& snapshot : {copy, moved, many.front(), many.back()}) {
        EXPECT_TRUE(same_picture(snapshot.view(), adapter.view()));
        EXPECT_EQ(snapshot.view().pixels[319], 9);
    }
    EXPECT_NE(copy.view().pixels.data(), moved.view().pixels.data());
}

}  // namespace
}  // namespace zorblane
