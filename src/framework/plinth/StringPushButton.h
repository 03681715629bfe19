#pragma once
#include <memory>
#include <string>

#include "engine/graphics/Color.h"
#include "framework/plinth/impl/FacedPushButton.h"

namespace Plinth {
class Font;
class MemoryImage;
}  // namespace Plinth

namespace zelvo::plinth {

// A text button: the label rendered once into four faces (normal, active, pressed, disabled).
// The button is exactly the label's width and the font's height.
class StringPushButton : public impl::FacedPushButton {
public:
    // The style path names a shared text style ("<style>/font" must exist).
    StringPushButton(Control& parent, const std::string& skin_path, const std::string& style_path);
    // The label is the text "<label key>/@label".
    StringPushButton(Control& parent, const std::string& skin_path, const std::string& style_path,
                     const std::string& label_key);
    ~StringPushButton() override;

    void set_font(Plinth::Font* font);
    void set_active_font(Plinth::Font* font);
    void set_color(const Plinth::Color& color);
    void set_active_color(const Plinth::Color& color);
    void set_label(const std::string& label);
    const std::string& label() const { return label_; }

    void draw(Plinth::Graphics& g) override;

private:
    void rebuild_faces();
    void show(Plinth::MemoryImage* face);
    void show_face(Face face) override;

    std::unique_ptr<Plinth::MemoryImage> normal_face_;
    std::unique_ptr<Plinth::MemoryImage> active_face_;
    std::unique_ptr<Plinth::MemoryImage> pressed_face_;
    std::unique_ptr<Plinth::MemoryImage> disabled_face_;
    Plinth::MemoryImage* current_face_ = nullptr;
    Plinth::Font* normal_font_ = nullptr;
    Plinth::Font* active_font_ = nullptr;
    Plinth::Font* disabled_font_ = nullptr;
    Plinth::Color normal_color_;
    Plinth::Color active_color_;
    Plinth::Color disabled_color_;
    float on_select_scale_ = 0.95f;
    std::string label_;
};

}  // namespace zelvo::plinth
