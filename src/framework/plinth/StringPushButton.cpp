/*
 * Draws a button's label ahead of time into images, so that drawing the button only copies one of
 * them. The constructor and the setters store a font, colour or label and then call rebuild_faces,
 * which renders the images again, resizes the button and shows the normal one. show_face picks an
 * image by button state, and draw puts it on screen. current_face_ only points at one of the owned
 * images, so it has to be set again whenever they are replaced.
 */
#include "framework/plinth/StringPushButton.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/util/Matrix.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

namespace {

std::unique_ptr<Plinth::MemoryImage> blank_face(int width, int height) {
    auto face = std::make_unique<Plinth::MemoryImage>();
    face->Allocate(width, height);
    face->ClearPixels();
    return face;
}

std::unique_ptr<Plinth::MemoryImage> text_face(int width, int height, const std::string& label,
                                               Plinth::Font* font, const Plinth::Color& color, int ascent) {
    auto face = blank_face(width, height);
    Plinth::Graphics g(face.get());
    g.SetFont(font);
    g.SetColor(color);
    g.DrawText(label, 0, ascent);
    return face;
}

}  // namespace

StringPushButton::StringPushButton(Control& parent, const std::string& skin_path,
                                   const std::string& style_path)
    : impl::FacedPushButton(parent, skin_path) {
    Skin& s = impl::required_skin();
    set_position(s.position(skin_path));
    normal_font_ = s.font(style_path + "/font");
    // These two may be null; rebuild_faces then uses the normal font.
    active_font_ = s.find_font(style_path + "/active_font");
    disabled_font_ = s.find_font(style_path + "/disabled_font");
    normal_color_ = s.color(style_path + "/normal");
    active_color_ = s.color(style_path + "/active");
    disabled_color_ = s.color(style_path + "/disabled");
    if (s.has_attribute(style_path, "on_select_scale"))
        on_select_scale_ = s.get_float(style_path, "on_select_scale");
    label_ = s.text(skin_path + "/@label");
    // Comes last because it reads the fonts, colours, scale and label set above.
    rebuild_faces();
}

StringPushButton::StringPushButton(Control& parent, const std::string& skin_path,
                                   const std::string& style_path, const std::string& label_key)
    : StringPushButton(parent, skin_path, style_path) {
    set_label(impl::required_skin().text(label_key + "/@label"));
}

StringPushButton::~StringPushButton() = default;

void StringPushButton::set_font(Plinth::Font* font) {
    normal_font_ = font;
    rebuild_faces();
}

void StringPushButton::set_active_font(Plinth::Font* font) {
    active_font_ = font;
    rebuild_faces();
}

void StringPushButton::set_color(const Plinth::Color& color) {
    normal_color_ = color;
    rebuild_faces();
}

void StringPushButton::set_active_color(const Plinth::Color& color) {
    active_color_ = color;
    rebuild_faces();
}

void StringPushButton::set_label(const std::string& label) {
    label_ = label;
    rebuild_faces();
}

void StringPushButton::rebuild_faces() {
    // Without a normal font there is nothing to measure, so the old faces and size stay.
    if (!normal_font_) return;
    // All four faces share the normal font's measurements and baseline, so the button keeps its
    // size when the face changes.
    const int w = normal_font_->TextWidth(label_);
    const int h = normal_font_->GetHeight();
    const int ascent = normal_font_->GetAscent();
    normal_face_ = text_face(w, h, label_, normal_font_, normal_color_, ascent);
    active_face_ = text_face(w, h, label_, active_font_ ? active_font_ : normal_font_, active_color_, ascent);
    disabled_face_ =
        text_face(w, h, label_, disabled_font_ ? disabled_font_ : normal_font_, disabled_color_, ascent);
    // The active face shrunk about its centre.
    pressed_face_ = blank_face(w, h);
    {
        Plinth::Graphics g(pressed_face_.get());
        Plinth::AffineTransform transform;
        // At 0.95 a 100 by 20 face is drawn 95 by 19 about the point (50, 10), leaving 2.5 pixels
        // free at the left and right.
        transform.Scale(on_select_scale_, on_select_scale_);
        g.DrawImageTransformed(active_face_.get(), transform, static_cast<float>(w) * 0.5f,
                               static_cast<float>(h) * 0.5f);
    }
    set_size({w, h});
    // The assignments above freed the old images, so current_face_ would dangle without this.
    show(normal_face_.get());
}

void StringPushButton::show(Plinth::MemoryImage* face) {
    current_face_ = face;
    invalidate();
}

void StringPushButton::draw(Plinth::Graphics& g) {
    // The disabled face overrides the stored one without replacing it, so enabling the button
    // brings back the last shown face.
    Plinth::MemoryImage* face = is_enabled() || !disabled_face_ ? current_face_ : disabled_face_.get();
    if (face) g.DrawImageAt(face, 0, 0);
}

void StringPushButton::show_face(Face face) {
    show(face == Face::kPressed  ? pressed_face_.get()
         : face == Face::kActive ? active_face_.get()
                                 : normal_face_.get());
}

}  // namespace zelvo::plinth
