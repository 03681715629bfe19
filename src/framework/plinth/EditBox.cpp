/*
 * Builds a text field from skin entries and brings the engine's edit callbacks back to the box
 * they concern. The boxes share one listener, which gets just a widget id and looks the box up in
 * the registry, so a box has to be registered under its id for as long as callbacks may come.
 * Commits and filters take that path, while typed characters reach the box directly through its
 * own override.
 */
#include "framework/plinth/EditBox.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/ListenerRegistry.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

namespace {

using Registry = impl::ListenerRegistry<EditBox, impl::EBListener>;

enum EditColor { kBackground = 0, kBorder = 1, kText = 2, kHilite = 3, kHiliteText = 4 };

const Plinth::Color kTransparent(0, 0, 0, 0);

}  // namespace

EditBox::EditBox(Plinth::WidgetContainer* parent, const std::string& skin_path)
    : Plinth::EditWidget(Registry::instance().take_id(), Registry::instance().listener()),
      skin_path_(skin_path),
      parent_(parent) {
    Registry::instance().add(mId, this);
    try {
        build();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the entry is taken out here;
        // otherwise the registry would keep a pointer to a dead box.
        Registry::instance().remove(mId);
        throw;
    }
}

void EditBox::build() {
    impl::place_from_skin(*this, skin_path_);
    Skin& s = impl::required_skin();
    SetFont(*s.font(skin_path_ + "/font"));
    try {
        // A throw here is not fatal: the handle stays empty, and the box takes its background and
        // border colours from the skin instead.
        background_ = s.image(skin_path_);
    } catch (const std::exception&) {
        background_ = Plinth::SharedImageHandle();
    }
    if (background_.GetImage()) {
        // Paint draws the image before the base widget, whose own background and border would
        // otherwise cover it.
        SetColor(kBackground, kTransparent);
        SetColor(kBorder, kTransparent);
    } else {
        impl::color_from_skin(*this, kBackground, skin_path_ + "/background");
        impl::color_from_skin(*this, kBorder, skin_path_ + "/border");
    }
    impl::color_from_skin(*this, kText, skin_path_ + "/text");
    impl::color_from_skin(*this, kHilite, skin_path_ + "/hilite");
    impl::color_from_skin(*this, kHiliteText, skin_path_ + "/hilite_text");
    // Attaching comes last, so a skin entry that throws above leaves no half-built box in the
    // parent.
    if (parent_) parent_->AttachChild(this);
}

EditBox::~EditBox() {
    Registry::instance().remove(mId);
    // The box may have been detached or moved since it was built, so it leaves the parent only if
    // it is still there.
    if (parent_ && mParent == parent_) parent_->DetachChild(this);
}

void EditBox::set_focus() {
    if (mManager) mManager->MoveFocusTo(this);
}

void EditBox::Paint(Plinth::Graphics& g) {
    if (Plinth::MemoryImage* image = background_.GetImage()) g.DrawImageAt(image, 0, 0);
    Plinth::EditWidget::Paint(g);
}

void EditBox::OnCharTyped(char c) {
    // The base class takes the character in first, so the callback sees the resulting text. It is
    // called even if the text did not change.
    Plinth::EditWidget::OnCharTyped(c);
    if (on_change_) on_change_();
}

bool EditBox::allow_key(int) { return true; }
bool EditBox::allow_char(char) { return true; }
bool EditBox::allow_text(const std::string&) { return true; }

void EditBox::committed() {
    if (on_commit_) on_commit_(mText);
}

namespace impl {

void EBListener::OnTextCommitted(int id, const std::string&) {
    if (EditBox* box = Registry::instance().find(id)) box->committed();
}

bool EBListener::AllowKey(int id, int key) {
    // An id that is no longer registered finds no box, and the input is refused.
    EditBox* box = Registry::instance().find(id);
    return box && box->allow_key(key);
}

bool EBListener::AllowChar(int id, char c) {
    EditBox* box = Registry::instance().find(id);
    return box && box->allow_char(c);
}

bool EBListener::AllowText(int id, const std::string& text) {
    EditBox* box = Registry::instance().find(id);
    return box && box->allow_text(text);
}

}  // namespace impl

}  // namespace zelvo::plinth
