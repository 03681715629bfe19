#pragma once
#include <memory>
#include <string>

#include "framework/plinth/Point.h"
#include "game/tutorial/ClickHandler.h"

namespace zelvo::plinth {
class App;
class Control;
class Tooltip;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class ImageWithTextControl;

// The grandmother's speech balloon of the tutorial screens: her picture and a text in the balloon
// frame, pointing at an anchor, shown as a top-level widget over every screen.
class TutorialBalloon {
public:
    // Whether the balloon may flip by itself when it would leave the window's left or top edge.
    enum class Flipping { kAutomatic, kAsAsked };

    explicit TutorialBalloon(zelvo::plinth::App& app);
    ~TutorialBalloon();
    TutorialBalloon(const TutorialBalloon&) = delete;
    TutorialBalloon& operator=(const TutorialBalloon&) = delete;

    // Replaces the balloon shown, if any. With kAutomatic and no flip asked for, the balloon opens
    // to the right and downwards when it would otherwise cross the left or top edge.
    void show_balloon(const std::string& text, zelvo::plinth::Point anchor, bool flip_h, bool flip_v,
                      Flipping flipping = Flipping::kAutomatic);
    // The click handler goes first, then the balloon; nothing when none is shown.
    void remove_balloon();
    // A new click handler over the shown balloon's content, replacing the previous one.
    void add_click_handler(ClickHandler::Callback callback,
                           ClickHandler::Reach reach = ClickHandler::Reach::kInside);
    void remove_click_handler();

    zelvo::plinth::Tooltip* balloon() const { return balloon_.get(); }
    // The balloon's content, or null.
    zelvo::plinth::Control* content() const;
    ClickHandler* click_handler() const { return click_handler_.get(); }

private:
    zelvo::plinth::App& app_;
    std::shared_ptr<zelvo::plinth::Tooltip> balloon_;
    std::unique_ptr<ClickHandler> click_handler_;
};

// The grandmother's picture beside the text, word-wrapped to the tooltip width.
std::shared_ptr<ImageWithTextControl> make_balloon_face(const std::string& text);

// The face widened so that the text clears the dagger.
std::shared_ptr<zelvo::plinth::Control> make_balloon_content(const std::string& text);

// Where the balloon goes so that its tail points at the anchor, by its flips.
zelvo::plinth::Point balloon_position(const zelvo::plinth::Tooltip& balloon, zelvo::plinth::Point anchor);

}  // namespace zelvo::kandrel
