#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "engine/widgets/ListWidget.h"

namespace zelvo::plinth {

class ScrollBar;

// A skinned list of text lines: a single click selects a line, a double click activates it. A
// scroll bar appears on the right edge while the lines overflow the list.
class ListBox : public Plinth::ListWidget {
public:
    // Needs the font "<path>/font"; "<path>/background" is an optional image, the scroll bar is
    // "<path>/scrollbar".
    ListBox(Plinth::WidgetContainer* parent, const std::string& skin_path);
    ~ListBox() override;

    void add_line(const std::string& text);
    void remove_line(int index);
    void clear();
    std::string line(int index) { return GetLine(index); }
    int line_count() { return GetLineCount(); }
    int selected_index() const { return mSelection; }
    // Stored as it is: no repaint, no callback.
    void set_selected_index(int index) { mSelection = index; }
    // A double click on a line.
    void set_on_select(std::function<void(int)> callback) { on_select_ = std::move(callback); }
    const std::string& skin_path() const { return skin_path_; }
    ScrollBar* scroll_bar() const { return scroll_bar_.get(); }

    void Paint(Plinth::Graphics& g) override;
    void OnMouseLeft() override;

    virtual void on_line_clicked(int line);
    virtual void on_line_double_clicked(int line);
    virtual void on_highlight_changed(int old_line, int new_line);
    // A derived list may supply another bar.
    virtual ScrollBar* create_scroll_bar();

private:
    void update_scroll_bar();

    std::string skin_path_;
    Plinth::SharedImageHandle background_;
    std::function<void(int)> on_select_;
    Plinth::WidgetContainer* parent_;
    std::shared_ptr<ScrollBar> scroll_bar_;
};

namespace impl {

class LBListener : public Plinth::ListListener {
public:
    void OnListLineClicked(int id, int line, int code) override;
    void OnListHiliteChanged(int id, int old_line, int new_line) override;
};

}  // namespace impl

}  // namespace zelvo::plinth
