// The place search's rules as pure functions: the target's clamping and the hit test.
#pragma once

namespace ondefica {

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
    if (t.x > 612) t.x = 612;
    if (t.y > 180) t.y = 180;
    return t;
}

// A point of the 640x200 map lies strictly inside the 21x11 target's outline.
constexpr bool inside_target(TargetCorner t, int sx, int sy) {
    return t.x < sx && sx < t.x + 20 && t.y < sy && sy < t.y + 10;
}

}  // namespace ondefica
