// SPDX-License-Identifier: GPL-2.0-or-later
// The control sequences the terminal back-end sends from more than one place, each written here
// once. Rows and columns are counted from 0 here and from 1 on the wire. (The session's restore,
// below the back-end, writes its own few, from a signal handler.)
#pragma once

#include <string>
#include <string_view>

namespace zorblane::sequences {

// The cursor to (row, column), absolutely.
std::string cursor_to(int row, int column);

inline constexpr std::string_view reset_colours = "\x1b[0m";
inline constexpr std::string_view clear_screen = "\x1b[2J";
inline constexpr std::string_view cursor_home = "\x1b[H";
inline constexpr std::string_view erase_to_line_end = "\x1b[K";
// DECSC and DECRC: the cursor saved, and put back where it was.
inline constexpr std::string_view save_cursor =
                                      "\x1b"
                                      "7",
                                  restore_cursor =
                                      "\x1b"
                                      "8";
inline constexpr std::string_view hide_cursor = "\x1b[?25l";
// Entering saves the colours leaving puts back: reset before entering and after leaving, so
// that the terminal's own colours are the ones kept.
inline constexpr std::string_view enter_alternate_screen = "\x1b[?1049h";
inline constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";
inline constexpr std::string_view begin_synchronized_update = "\x1b[?2026h";
inline constexpr std::string_view end_synchronized_update = "\x1b[?2026l";
// Primary device attributes: every terminal answers it, in order, after what came before.
inline constexpr std::string_view device_attributes_query = "\x1b[c";
// Device status report 6: the terminal answers where its cursor stands (CSI row ; column R).
inline constexpr std::string_view cursor_position_query = "\x1b[6n";
// The cell's size in pixels, and the text area's.
inline constexpr std::string_view cell_size_query = "\x1b[16t";
inline constexpr std::string_view text_area_query = "\x1b[14t";
// kitty's keyboard protocol with disambiguated keys: Escape arrives as CSI 27 u.
inline constexpr std::string_view push_kitty_keyboard = "\x1b[>1u";

}  // namespace zorblane::sequences
