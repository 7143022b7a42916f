// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures through tmux with a picture of the test's own inside, so that what the passthrough
// adds (the pane's offset, the doubled escapes, the length tmux passes on) is all that is
// checked; and the route's rule for where pictures go as tmux's answers come, from hand-made
// panes. Real tmux moving a real pane is the emulator tests'.
#include "display/terminal/tmux/tmux_picture.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Writes one escape at the layout's place, or as many bytes as it is told.
class MarkPicture : public TerminalPicture {
  public:
    explicit MarkPicture(std::size_t length = 0) : length_(length) {}
    PictureMargins margins() const override { return {1, {1000, 1000}, 6}; }
    DrawingCost cost() const override { return DrawingCost::encoded_image; }
    Rendering render(const ScreenView&, const PictureLayout& layout, int,
                     std::string& out) override {
        if (length_ > 0) {
            out.append(length_, 'x');
        } else if (!drawn_) {
            out += "\x1b[" + std::to_string(layout.top) + ";" + std::to_string(layout.left) + "X";
        }
        drawn_ = true;
        return Rendering::done;
    }
    void invalidate() override { drawn_ = false; }
    void remove(std::string& out) override { out += "gone"; }

  private:
    std::size_t length_;
    bool drawn_ = false;
};

TmuxPane pane_at(int row, int column, const char* client = "/dev/pts/1") {
    TmuxPane pane;
    pane.passthrough = pane.pictures = pane.active = true;
    pane.row = row;
    pane.column = column;
    pane.client = client;
    return pane;
}

TEST(TmuxPicture, PlacesThePictureAtThePanesPlaceOutsideInsideThePassthrough) {
    TmuxPicture picture(std::make_unique<MarkPicture>(), pane_at(3, 40));
    VgaAdapter adapter;
    PictureLayout layout;
    layout.top = 1;
    layout.left = 2;
    std::string out;
    EXPECT_EQ(picture.render(adapter.view(), layout, 80, out), Rendering::done);
    EXPECT_EQ(out, "\x1bPtmux;\x1b\x1b[4;42X\x1b\\");
    out.clear();
    picture.render(adapter.view(), layout, 80, out);
    EXPECT_EQ(out, "") << "nothing inside, nothing sent";
    picture.invalidate();
    picture.render(adapter.view(), layout, 80, out);
    EXPECT_FALSE(out.empty()) << "invalidate reaches the picture inside";
    EXPECT_EQ(picture.margins().bottom_rows, 1) << "the margins are the inside picture's";
}

TEST(TmuxPicture, IsImpossibleOnceAFrameIsLongerThanTmuxPassesOn) {
    VgaAdapter adapter;
    const struct {
        const char* name;
        std::size_t length;
        Rendering expected;
    } cases[] = {{"at the limit", tmux_passthrough_limit - 16, Rendering::done},
                 {"past it", tmux_passthrough_limit, Rendering::impossible}};
    for (const auto& test : cases) {
        TmuxPicture picture(std::make_unique<MarkPicture>(test.length), pane_at(0, 0));
        std::string out;
        EXPECT_EQ(picture.render(adapter.view(), PictureLayout{}, 80, out), test.expected)
            << test.name;
        if (test.expected == Rendering::impossible) {
            EXPECT_EQ(out, "") << "nothing half sent";
        }
    }
}

TEST(TmuxRoute, FollowsThePaneWhilePicturesMayGoThereAndOnlyThroughTheFirstClient) {
    TmuxRoute route(pane_at(0, 0));
    ASSERT_TRUE(route.pane());
    const struct {
        const char* name;
        TmuxPane answer;
        bool same_place_before;
        bool pictures_go;
    } steps[] = {
        {"the same place", pane_at(0, 0), true, true},
        {"a pane opened to its left", pane_at(0, 30), false, true},
        {"another client's terminal", pane_at(0, 30, "/dev/pts/2"), false, false},
        {"still another client's", pane_at(5, 5, "/dev/pts/2"), true, false},
        {"back on the first client", pane_at(5, 5), false, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(route.same_place(step.answer), step.same_place_before) << step.name;
        route.follow(step.answer);
        EXPECT_EQ(route.pane().has_value(), step.pictures_go) << step.name;
        if (step.pictures_go) {
            EXPECT_EQ(route.pane()->column, step.answer.column) << step.name;
        }
    }
    route.follow(std::nullopt);
    EXPECT_FALSE(route.pane()) << "tmux gave no answer";
}

}  // namespace
}  // namespace zorblane
