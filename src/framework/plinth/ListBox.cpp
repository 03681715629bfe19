/*
 * Skins the engine's list widget and routes its callbacks back to the right object. The engine
 * reports clicks and highlight changes to a shared listener by numeric id, which a registry maps
 * to the ListBox whose virtual handlers then run. Lines should be added, removed and cleared
 * through this class's own methods, since those also create or drop the scroll bar to match the
 * content height.
 */
#include "framework/plinth/ListBox.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ScrollBar.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/ListenerRegistry.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

namespace {

using ListBoxRegistry = impl::ListenerRegistry<ListBox, impl::LBListener>;

enum ListColor {
    kListBoxBackground = 0,
    kListBoxBorder = 1,
    kListBoxText = 2,
    kListBoxHilite = 3,
    kSelect = 4,
    kSelectText = 5
};

const Plinth::Color kListBoxTransparent(0, 0, 0, 0);

}  // namespace

// The base class gets a null font at first; the real one is set below, once the skin is known to
// be there.
ListBox::ListBox(Plinth::WidgetContainer* parent, const std::string& skin_path)
    : Plinth::ListWidget(ListBoxRegistry::instance().take_id(), nullptr,
                         ListBoxRegistry::instance().listener()),
      skin_path_(skin_path),
      parent_(parent) {
    ListBoxRegistry::instance().add(mId, this);
    // A constructor that throws never runs its destructor, so the registry entry has to be removed
    // here or it would keep pointing at a dead list.
    try {
        Skin& s = impl::required_skin();
        mFont = s.font(skin_path_ + "/font");
        impl::place_from_skin(*this, skin_path_);
        background_ = s.find_image(skin_path_ + "/background");
    } catch (...) {
        ListBoxRegistry::instance().remove(mId);
        throw;
    }
    // Both start transparent so that a background image shows through the list. The skin's plain
    // background and border colours are read only when there is no such image.
    SetColor(kListBoxBackground, kListBoxTransparent);
    SetColor(kListBoxBorder, kListBoxTransparent);
    if (!background_.GetImage()) {
        impl::color_from_skin(*this, kListBoxBackground, skin_path_ + "/background");
        impl::color_from_skin(*this, kListBoxBorder, skin_path_ + "/border");
    }
    impl::color_from_skin(*this, kListBoxText, skin_path_ + "/text");
    impl::color_from_skin(*this, kListBoxHilite, skin_path_ + "/hilite");
    impl::color_from_skin(*this, kSelect, skin_path_ + "/select");
    impl::color_from_skin(*this, kSelectText, skin_path_ + "/select_text");
    if (parent_) parent_->AttachChild(this);
}

ListBox::~ListBox() {
    ListBoxRegistry::instance().remove(mId);
    // The bar leaves this list before the list goes.
    scroll_bar_.reset();
    // The list may have been detached or moved since it was built, so the parent is asked to let
    // go only while it still holds it.
    if (parent_ && mParent == parent_) parent_->DetachChild(this);
}

void ListBox::add_line(const std::string& text) {
    AddLine(text, false);
    update_scroll_bar();
}

void ListBox::remove_line(int index) {
    RemoveLine(index);
    // The selection keeps its index, so when its own line goes the next line (or the new last
    // one) is selected.
    const int count = GetLineCount();
    if (count == 0) mSelection = -1;
    // With three lines and index 2 selected, removing one leaves a count of 2 and the selection
    // drops to 1.
    if (mSelection >= count) mSelection = count - 1;
    update_scroll_bar();
}

void ListBox::clear() {
    RemoveAll();
    update_scroll_bar();
}

// An existing bar is kept while the lines overflow and destroyed as soon as they fit. If
// create_scroll_bar() returns null, the list goes without a bar and the next change of lines tries
// again.
void ListBox::update_scroll_bar() {
    if (GetOptimalHeight() > mHeight) {
        if (scroll_bar_) return;
        scroll_bar_.reset(create_scroll_bar());
        if (scroll_bar_) scroll_bar_->attach_to(this);
    } else {
        scroll_bar_.reset();
    }
}

ScrollBar* ListBox::create_scroll_bar() { return new ScrollBar(skin_path_ + "/scrollbar"); }

void ListBox::Paint(Plinth::Graphics& g) {
    // The image goes first because the base class paints the lines over it.
    if (Plinth::MemoryImage* image = background_.GetImage()) g.DrawImageAt(image, 0, 0);
    Plinth::ListWidget::Paint(g);
}

void ListBox::OnMouseLeft() {
    Plinth::ListWidget::OnMouseLeft();
    InvalidateFully();
}

void ListBox::on_line_clicked(int line) {
    InvalidateFully();
    SetSelection(line);
}

void ListBox::on_line_double_clicked(int line) {
    if (on_select_) on_select_(line);
}

void ListBox::on_highlight_changed(int, int) { InvalidateFully(); }

namespace impl {

namespace {

constexpr int kSingleClick = Plinth::POINTER_LEFT;
constexpr int kDoubleClick = Plinth::POINTER_LEFT_DOUBLE;

}  // namespace

void LBListener::OnListLineClicked(int id, int line, int code) {
    ListBox* box = ListBoxRegistry::instance().find(id);
    // A notification whose id has no registered list is dropped.
    if (!box) return;
    if (code == kSingleClick) box->on_line_clicked(line);
    if (code == kDoubleClick) box->on_line_double_clicked(line);
}

void LBListener::OnListHiliteChanged(int id, int old_line, int new_line) {
    if (ListBox* box = ListBoxRegistry::instance().find(id)) box->on_highlight_changed(old_line, new_line);
}

}  // namespace impl

}  // namespace zelvo::plinth
