// SPDX-License-Identifier: GPL-2.0-or-later
// Every registered picture protocol through the same cases, the ones the terminal display relies
// on whichever it holds: a frame is drawn once and then only when something changed (a pixel, a
// colour of the pulse, the layout), everything again after invalidate, and the layout keeps to
// its margins. A new protocol added to the table is tried here without a line of its own.
#include "display/terminal/picture/picture_protocols.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/vga_adapter.h"

namespace zorblane {

// Printed by name, so that a failing case says which protocol it was.
void PrintTo(const PictureProtocol& protocol, std::ostream* out) {
    *out << protocol.option_name;
}

namespace {

constexpr int terminal_columns = 80, terminal_rows = 25;

class PictureProtocols : public testing::TestWithParam<PictureProtocol> {
  protected:
    PictureProtocols() {
        adapter_.set_screen_mode(13);
        adapter_.draw_line(10, 10, 300, 190, 9);
        adapter_.set_palette(14, 0x20);
        adapter_.locate(14, 10);
        adapter_.set_color(14);
        adapter_.print_item("DRUVO");
        picture_ = GetParam().open(PictureSetting{});
        layout_ = lay_out_picture(terminal_columns, terminal_rows, CellPixels{8, 16},
                                  picture_->margins(), PixelSize{2880, 2160});
    }

    // What a frame of the screen as it stands appends.
    std::string frame() { return frame_at(layout_); }
    std::string frame_at(const PictureLayout& layout) {
        std::string out;
        EXPECT_EQ(picture_->render(adapter_.view(), layout, terminal_columns, out),
                  Rendering::done);
        return out;
    }

    VgaAdapter adapter_;
    std::unique_ptr<TerminalPicture> picture_;
    PictureLayout layout_;
};

TEST_P(PictureProtocols, DrawAFrameOnceAndNothingWhileTheScreenStaysTheSame) {
    EXPECT_FALSE(frame().empty());
    EXPECT_EQ(frame(), "");
}

TEST_P(PictureProtocols, DrawWhatChangedAPixelOrOnlyAColour) {
    frame();
    adapter_.draw_line(20, 180, 310, 5, 1);
    EXPECT_FALSE(frame().empty()) << "a line drawn";
    adapter_.set_palette(14, 0x3f);
    EXPECT_FALSE(frame().empty()) << "the pulse's colour alone";
    EXPECT_EQ(frame(), "");
}

TEST_P(PictureProtocols, DrawEverythingAgainAfterInvalidateAsOnTheFirstFrame) {
    const std::string first = frame();
    picture_->invalidate();
    EXPECT_EQ(frame(), first);
}

TEST_P(PictureProtocols, DrawAgainWhenTheLayoutMoves) {
    frame();
    PictureLayout moved = layout_;
    moved.left += 1;
    EXPECT_FALSE(frame_at(moved).empty());
}

TEST_P(PictureProtocols, LayOutThePictureInsideTheirMargins) {
    const PictureMargins margins = picture_->margins();
    EXPECT_LE(layout_.top + layout_.rows, terminal_rows - margins.bottom_rows);
    EXPECT_LE(layout_.left + layout_.columns, terminal_columns);
    EXPECT_EQ(layout_.pixel_height % std::max(margins.pixel_row_bands, 1), 0);
}

TEST(PictureProtocolTable, NamesEachProtocolOnceAndFallsBackToBlockSymbols) {
    for (const PictureProtocol& protocol : picture_protocols) {
        EXPECT_EQ(&picture_protocol(protocol.graphics), &protocol) << protocol.option_name;
    }
    EXPECT_EQ(picture_protocol(TerminalGraphics::automatic).graphics, TerminalGraphics::symbols);
}

std::string name_of(const testing::TestParamInfo<PictureProtocol>& info) {
    return std::string(info.param.option_name);
}

INSTANTIATE_TEST_SUITE_P(Registered, PictureProtocols, testing::ValuesIn(picture_protocols),
                         name_of);

}  // namespace
}  // namespace zorblane
