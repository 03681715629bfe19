/*
 * Turns cursor events into a button's hover, press and click. The constructor takes a hit mask and
 * a sound pattern from the skin, and from then on hits() decides whether a point counts as on the
 * button. handle() changes the active and selected flags first and then calls the matching hook,
 * which plays that state's sound. A move or press that another handler has taken does not activate
 * or press the button, but a release still ends a press it holds.
 */
#include "framework/plinth/BasicButton.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/AppCursor.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Sounds.h"
#include "zelvo/text_template.h"

namespace zelvo::plinth {

namespace {

constexpr uint32_t kAlphaShift = 24;

}  // namespace

BasicButton::BasicButton(Control& parent, const std::string& skin_path) : Control(parent, skin_path) {
    if (Skin* s = skin()) {
        Plinth::SharedImageHandle mask = s->find_image(skin_path + "/input_mask");
        if (Plinth::MemoryImage* image = mask.GetImage()) {
            // The button keeps a mask image of its own, so hits() does not depend on the shared
            // handle, which is local to this block.
            input_mask_ = std::make_unique<Plinth::MemoryImage>();
            input_mask_->Allocate(image->mWidth, image->mHeight);
            input_mask_->ClearPixels();
            Plinth::Graphics g(input_mask_.get());
            g.DrawImageAt(image, 0, 0);
        }
        if (s->has_attribute(skin_path + "/sound", "path")) sound_path_ = s->file_path(skin_path + "/sound");
    }
    set_hand_cursor(true);
}

BasicButton::~BasicButton() {
    input_mask_.reset();
    on_click_ = nullptr;
}

// Switches off the widget's hand that the constructor turned on, so that select_cursor() alone
// chooses the cursor.
void BasicButton::use_hand_cursor() {
    set_hand_cursor(false);
    own_hand_cursor_ = true;
}

// The mask is read at its own size: a point beyond a mask smaller than the button misses.
bool BasicButton::hits(Point p) const {
    if (!input_mask_) return contains(p);
    if (!contains(p)) return false;
    const Point origin = absolute_position();
    const int x = p.x - origin.x;
    const int y = p.y - origin.y;
    if (x >= input_mask_->mWidth || y >= input_mask_->mHeight) return false;
    const uint32_t* pixels = input_mask_->GetPixels();
    if (!pixels) return false;
    // Pixels lie row by row: in a mask 20 wide, the point (3, 2) reads index 2 * 20 + 3 = 43.
    const uint32_t pixel =
        pixels[static_cast<size_t>(y) * static_cast<size_t>(input_mask_->mWidth) + static_cast<size_t>(x)];
    // The faintest alpha counts as a hit: 0x01000000 gives 1, while 0x00FFFFFF gives 0 and misses.
    return (pixel >> kAlphaShift) != 0;
}

std::shared_ptr<Control> BasicButton::tooltip() const { return active_ ? Control::tooltip() : nullptr; }

EventResult BasicButton::accepts(events::Event& event) {
    return dynamic_cast<events::CursorEvent*>(&event) != nullptr;
}

EventResult BasicButton::handle(events::Event& event) {
    const bool handled = event.handler() != nullptr;
    if (auto* move = dynamic_cast<PositionEvent*>(&event)) {
        const bool inside = hits(move->position());
        if (inside && !handled) {
            if (!active_) {
                active_ = true;
                on_activated();
            }
            select_cursor(true, handled);
            return true;
        }
        // A move taken by another handler ends the hover even when the pointer is still inside.
        if (active_) {
            active_ = false;
            on_deactivated();
        }
        select_cursor(inside, handled);
        return false;
    }
    if (auto* press = dynamic_cast<SelectPressEvent*>(&event)) {
        if (handled || !hits(press->position())) return false;
        // A toggle: a second press without a release between them deselects, and the release that
        // follows is then ignored.
        selected_ = !selected_;
        if (selected_)
            on_selected();
        else
            on_deselected();
        return true;
    }
    if (auto* release = dynamic_cast<SelectReleaseEvent*>(&event)) {
        if (!selected_) return false;
        // Cleared first, as on a second press, so the faces chosen now show the button released.
        selected_ = false;
        on_deselected();
        if (hits(release->position()) && on_click_) {
            // The click may destroy this button and the stored callback with it: run a copy.
            const std::function<void()> click = on_click_;
            click();
        }
        // No member is touched after the click, as the button may be gone. A release outside is
        // taken too, because it ended this button's press.
        return true;
    }
    return false;
}

void BasicButton::select_cursor(bool inside, bool handled) {
    // The shown flag limits the calls to real entries and exits; a handled move leaves both cursor
    // and flag as they are.
    if (!own_hand_cursor_ || handled) return;
    if (inside && !hand_cursor_shown_) {
        select_hand_cursor();
        hand_cursor_shown_ = true;
    } else if (!inside && hand_cursor_shown_) {
        release_hand_cursor();
        hand_cursor_shown_ = false;
    }
}

// An override of one of these hooks keeps the sound only if it calls the base version.
void BasicButton::on_selected() { play_state_sound("selected"); }
void BasicButton::on_deselected() { play_state_sound("deselected"); }
void BasicButton::on_activated() { play_state_sound("activated"); }
void BasicButton::on_deactivated() { play_state_sound("deactivated"); }

void BasicButton::play_state_sound(const char* state) const {
    if (sound_path_.empty()) return;
    TextTemplate words;
    words.set_text("%state%", state);
    // Filled in on a copy, so the pattern serves the next state: "button_%state%" becomes
    // "button_selected".
    std::string name = sound_path_;
    words.substitute(name);
    play_sound(name, false);
}

}  // namespace zelvo::plinth
