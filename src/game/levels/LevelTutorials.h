#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/plinth/Point.h"

namespace Plinth {
class MemoryImage;
}
namespace zelvo::plinth {
class BasicScreen;
class Control;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class GameSession;
class Level;

// The pieces the levels build their tutorial screens from.
namespace level_tutorials {

// The user of the session has not been shown the tutorial yet.
bool unseen(GameSession& session, const char* id);
// A window-sized image under the tutorial veil, to cut holes into.
std::shared_ptr<Plinth::MemoryImage> make_overlay(GameSession& session);
// Cuts the skin image's shape at the point; the image is required.
void cut_skin_image(Plinth::MemoryImage& overlay, const char* image_id, zelvo::plinth::Point at);
// Cuts every cell of the level's board carrying the overlay kind, by rows.
void cut_cells_with_overlay(Plinth::MemoryImage& overlay, Level& level, int overlay_kind);
// A simple tutorial screen with the skin text of the key.
std::shared_ptr<zelvo::plinth::BasicScreen> simple_screen(GameSession& session,
                                                          std::shared_ptr<Plinth::MemoryImage> overlay,
                                                          const std::string& text,
                                                          zelvo::plinth::Point anchor, const char* id,
                                                          bool flip_h, bool flip_v);

using ScreenPointer = std::shared_ptr<zelvo::plinth::BasicScreen>;

// A kind's own lesson, asked after the base chain has nothing: tried once per level object, at the
// first question where the kind's condition holds, and built only for a user who has not seen it.
ScreenPointer kind_step(Level& level, GameSession& session, bool& checked,
                        const std::function<bool()>& condition, const char* id,
                        const std::function<ScreenPointer()>& build);

// The clearing kinds' lesson: the gauge's place cut out, then the weed cells when `weed`, then the
// control when there is one; the balloon at the gauge.
ScreenPointer gauge_screen(GameSession& session, Level& level, const char* text_key, const char* id,
                           bool weed, zelvo::plinth::Control* control);

// The clearing kinds' lesson: the gauge's place cut out, then what the kind adds, the balloon at
// the gauge.
inline constexpr const char* kGaugeFader = "root/tutorial/remove_spec_cell_ctrl_fader";
inline constexpr zelvo::plinth::Point kGaugeFaderAt{0, 132};
inline constexpr zelvo::plinth::Point kGaugeBalloonAt{30, 170};

}  // namespace level_tutorials

}  // namespace zelvo::kandrel
