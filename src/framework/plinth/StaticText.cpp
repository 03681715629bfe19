/*
 * Feeds a text spot from the skin and keeps apart the spot's fitted size and the control's own
 * size.
 */
#include "framework/plinth/StaticText.h"

#include "engine/resources/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

StaticText::StaticText(Control& parent, const std::string& skin_path) : BasicStatic(parent, skin_path) {
    Skin* s = skin();
    if (skin_path.empty() || !s) return;
    // The width has to be in place before the fit below, which wraps at it.
    spot_.set_size(size().x, size().y);
    spot_.set_text(s->text(skin_path));
    Plinth::Font* font = nullptr;
    try {
        font = s->font(skin_path + "/font");
    } catch (const Plinth::ResourceManagerException&) {
        // A text without its font still takes its place.
    }
    spot_.set_font(font);
    spot_.set_color(s->color(skin_path));
    // Only the spot takes the text's size here.
    spot_.fit_to_text();
}

void StaticText::fit_to_text() {
    spot_.fit_to_text();
    set_size(spot_.size());
}

}  // namespace zelvo::plinth
