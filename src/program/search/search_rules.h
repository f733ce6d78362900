// The place search's rules as pure functions: the target's clamping, the hit test and what
// a press on the map asks of the target.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "program/app/pointing.h"

namespace ondefica {

// The target's steps, its size beyond its corner, and the result panel's size.
inline constexpr int target_step_x = 10;
inline constexpr int target_step_y = 6;
inline constexpr int target_width = 20;
inline constexpr int target_height = 10;
inline constexpr int target_max_x = 612;
inline constexpr int target_max_y = 180;
inline constexpr int panel_width = 211;
inline constexpr int panel_height = 150;

struct TargetCorner {
    int x;
    int y;
    bool operator==(const TargetCorner&) const = default;
};

// Clamps the target's top-left corner in this order: x below 0, y below 0, x above 612,
// y above 180.
constexpr TargetCorner clamp_target(TargetCorner t) {
    if (t.x < 0) t.x = 0;
    if (t.y < 0) t.y = 0;
    if (t.x > target_max_x) t.x = target_max_x;
    if (t.y > target_max_y) t.y = target_max_y;
    return t;
}

// A point of the 640x200 map lies strictly inside the 21x11 target's outline.
constexpr bool inside_target(TargetCorner t, int sx, int sy) {
    return t.x < sx && sx < t.x + 20 && t.y < sy && sy < t.y + 10;
}

// The presses along one axis that bring a corner at `from` (0..`max`, moved by `step` and
// clamped to the edges, which shifts its grid) nearest to having its middle, `half` beyond
// it, at `point`: presses one way, as a user makes them, the fewest of equally near ones.
inline std::vector<KeyPress> target_axis_presses(int from, int point, int step, int max, int half,
                                                 KeyPress less, KeyPress more) {
    const auto off = [&](int corner) { return std::abs(corner + half - point); };
    int best = from, best_presses = 0, best_way = 0;
    for (const int way : {-1, 1}) {
        int at = from;
        for (int presses = 1;; ++presses) {
            const int next = std::clamp(at + way * step, 0, max);
            if (next == at) break;
            at = next;
            if (off(at) < off(best) || (off(at) == off(best) && presses < best_presses)) {
                best = at;
                best_presses = presses;
                best_way = way;
            }
        }
    }
    return std::vector<KeyPress>(static_cast<std::size_t>(best_presses),
                                 best_way < 0 ? less : more);
}

// What a press at display pixel (x, y) of the search asks: on the open result panel, only
// that it close (any cursor key does); anywhere else on the map, the cursor presses a user
// would make to bring the target's middle as near that point as its grid allows (the first
// of them closes an open panel, and the walk goes on).
inline std::optional<PointerTarget> search_target(TargetCorner t, bool panel_open, int panel_x,
                                                  int x, int y) {
    if (panel_open && x >= panel_x && x <= panel_x + panel_width && y >= 0 && y <= panel_height)
        return PointerTarget{{}, key_up};
    PointerTarget walk;
    walk.moves = target_axis_presses(t.x, x, target_step_x, target_max_x, target_width / 2,
                                     key_left, key_right);
    const std::vector<KeyPress> down = target_axis_presses(t.y, y, target_step_y, target_max_y,
                                                           target_height / 2, key_up, key_down);
    walk.moves.insert(walk.moves.end(), down.begin(), down.end());
    return walk;
}

}  // namespace ondefica
