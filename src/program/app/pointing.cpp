/*
 * Turns pointer presses and wheel notches into key presses. `pointer` only records what was asked,
 * as one pending click or a count of notches, and `feed` later hands the device at most one key
 * per call. Each new request that is accepted displaces the other kind, so a click and wheel
 * notches never wait together. The rules read `App::pointer_offer` at each question, so both steps
 * answer to the screen as it stands then.
 */
#include "program/app/pointing.h"

#include <algorithm>
#include <cstdlib>

#include "program/app/program_state.h"

namespace ondefica {

namespace {

// How far apart two presses may lie to be one double click, in display pixels.
constexpr int double_click_reach = 8;

// With no moves and no double-click Enter, a click gives one Space, and so does a double click.
std::optional<PointerTarget> anywhere(const App&, int, int) {
    return PointerTarget{{}, key_space};
}

}  // namespace

const PointerOffer any_key_offer{anywhere, false, true};

// In "L - MAPA    ESC - MENU", index 18 (the M of MENU) walks back past the single blanks to 12,
// where two blanks precede, and yields Esc.
std::optional<KeyPress> command_at(std::string_view line, int index) {
    if (index < 0 || index >= static_cast<int>(line.size())) return std::nullopt;
    auto start = static_cast<std::size_t>(index);
    if (line[start] == ' ') return std::nullopt;
    // Back to the group's start: the line's start, or two blanks before it.
    while (start > 0 && !(line[start - 1] == ' ' && (start == 1 || line[start - 2] == ' ')))
        --start;
    // With no later blank, `find` gives npos and `substr` cuts the oversized count at the line's
    // end.
    const std::string_view word = line.substr(start, line.find(' ', start) - start);
    if (word == "ESC") return key_esc;
    if (word.size() != 1) return std::nullopt;
    return KeyPress{static_cast<std::uint8_t>(word[0]), 0};
}

std::optional<PointerTarget> OfferedRules::target(int x, int y) const {
    const PointerOffer* offer = app_.pointer_offer;
    if (!offer || !offer->target) return std::nullopt;
    return offer->target(app_, x, y);
}

bool OfferedRules::takes_escape() const {
    return app_.pointer_offer && app_.pointer_offer->escape;
}

bool OfferedRules::takes_wheel() const {
    return app_.pointer_offer && app_.pointer_offer->wheel;
}

void PointerLayer::pointer(const PointerEvent& event, Micros) {
    using Kind = PointerEvent::Kind;
    if (event.kind == Kind::release) return;  // a click acts at its press
    if (event.kind == Kind::wheel) {
        if (event.notches == 0 || !rules_.takes_wheel()) return;
        active_ = false;
        // Opposite notches cancel: 2 waiting and -3 arriving leave -1.
        notches_ = std::clamp(notches_ + event.notches, -notches_waiting, notches_waiting);
        return;
    }
    if (event.button == PointerEvent::Button::secondary) {
        if (!rules_.takes_escape()) return;
        click_ = Click{event.x, event.y, true};
        active_ = true;
        notches_ = 0;
        return;
    }
    // The second press of a double click finishes the first click rather than starting one.
    if (event.clicks >= 2 && !click_.escape && !click_.repeats &&
        std::abs(event.x - click_.x) <= double_click_reach &&
        std::abs(event.y - click_.y) <= double_click_reach) {
        click_.twice = true;
        // If the first press has already chosen, nothing is re-armed, so the choice is not made
        // twice; a finished walk that chose nothing wakes again to give its Enter.
        active_ = !click_.chosen;
        return;
    }
    const std::optional<PointerTarget> target = rules_.target(event.x, event.y);
    if (!target) return;  // nothing there now: the click does nothing and is not kept
    // `walks` is fixed here because the moves will be empty once the walk ends, and `feed` must
    // still tell that click from one on a selected item.
    click_ = Click{event.x, event.y, false, !target->moves.empty(), target->repeats};
    active_ = true;
    notches_ = 0;
}

void PointerLayer::feed(Micros now) {
    if (now - last_given_ < press_gap) return;
    if (notches_ != 0) {
        if (!rules_.takes_wheel()) {
            notches_ = 0;
            return;
        }
        const KeyPress press = notches_ > 0 ? key_down : key_up;
        // A refused press stays pending, and a later call tries it again.
        if (!dev_.key_would_act_now(press)) return;
        give(press, now);
        notches_ += notches_ > 0 ? -1 : 1;
        return;
    }
    if (!active_) return;
    if (click_.escape) {
        if (!rules_.takes_escape()) {
            active_ = false;
        } else if (dev_.key_would_act_now(key_esc)) {
            give(key_esc, now);
            active_ = false;
        }
        return;
    }
    // Asked afresh each time, so only the first move is ever used: four rows away gives four
    // moves, then three, even if the keyboard steps in between.
    const std::optional<PointerTarget> target = rules_.target(click_.x, click_.y);
    if (!target) {  // the screen has gone on: the rest of the click with it
        active_ = false;
        return;
    }
    std::optional<KeyPress> press;
    bool chooses = false;
    if (!target->moves.empty()) {
        press = target->moves.front();
    } else if (!click_.chosen) {
        chooses = true;
        if (click_.twice && target->double_enters)
            press = key_enter;
        else if (!click_.walks)
            press = target->choose;
    }
    // A single click that had to walk ends here, as does a target with no choosing press.
    if (!press) {
        active_ = false;
        return;
    }
    if (!dev_.key_would_act_now(*press)) return;
    give(*press, now);
    // Marked only after the press is really given; a refusal above leaves the click active and
    // unchosen.
    if (chooses) {
        click_.chosen = true;
        active_ = false;
    }
}

void PointerLayer::give(KeyPress press, Micros now) {
    dev_.key_arrived(press);
    last_given_ = now;
}

}  // namespace ondefica
