// Where the nine menu icons lie in the icon picture "ICONES.PIC" (mode 1).
#pragma once

#include <array>

namespace ondefica {

// An icon's rectangle in the icon picture, corners inclusive.
struct IconRect {
    int left, top, right, bottom;
    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
};

inline constexpr int icon_count = 9;

// Option k's icon at index k - 1: options 1 to 4 in a top row, 5 to 9 in a second row;
// the gaps between the rectangles are not captured.
inline constexpr std::array<IconRect, icon_count> icon_rects = {{
    {0, 0, 51, 60},
    {53, 0, 104, 60},
    {105, 0, 156, 60},
    {158, 0, 215, 60},
    {0, 61, 51, 120},
    {53, 61, 104, 120},
    {105, 61, 156, 120},
    {157, 61, 209, 120},
    {210, 61, 263, 120},
}};

// Columns of an icon that the menu's icon frame shows (it is placed at x = 45 and the
// frame's right edge is x = 98).
inline constexpr int icon_visible_columns = 53;

}  // namespace ondefica
