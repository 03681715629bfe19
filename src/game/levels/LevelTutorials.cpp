/*
 * Builds tutorial screens from a screen-sized veil with holes cut in it and a piece of text.
 * `make_overlay` makes the veil, the cutting helpers open it over skin images or board cells, and
 * `simple_screen` takes the finished overlay with its text and anchor. `gauge_screen` runs that
 * path from start to end, while `kind_step` decides whether a level kind's lesson is built at all.
 */
#include "game/levels/LevelTutorials.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/User.h"
#include "game/board/CellSkin.h"
#include "game/board/CellType.h"
#include "game/levels/Level.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialOverlay.h"
#include "game/tutorial/TutorialSimpleScreen.h"

namespace zelvo::kandrel::level_tutorials {

bool unseen(GameSession& session, const char* id) {
    // With no current user the answer is false, the same as for a lesson already seen.
    const std::shared_ptr<User> user = session.current_user();
    return user && !user->has_item(id);
}

std::shared_ptr<Plinth::MemoryImage> make_overlay(GameSession& session) {
    // Owned by the current image host, which drops its textures when it goes.
    auto overlay = std::make_shared<Plinth::MemoryImage>();
    const zelvo::plinth::Point screen = session.app().screen_size();
    overlay->Allocate(screen.x, screen.y);
    shade_overlay(*overlay);
    return overlay;
}

void cut_skin_image(Plinth::MemoryImage& overlay, const char* image_id, zelvo::plinth::Point at) {
    Plinth::SharedImageHandle image = zelvo::plinth::skin()->image(image_id);
    cut_overlay_hole(overlay, at, *image.GetImage());
}

void cut_cells_with_overlay(Plinth::MemoryImage& overlay, Level& level, int overlay_kind) {
    BoardManager* board = level.board_manager();
    // Without a board manager the veil stays uncut here and the caller can still use the overlay.
    if (!board) return;
    const CellGrid& cells = level.cells();
    for (int row = 0; row < cells.height(); ++row)
        for (int column = 0; column < cells.width(); ++column)
            if (cells.at(column, row).overlay() == overlay_kind)
                cut_overlay_cell_hole(overlay, *board, level.skin(), CellIndex{column, row});
}

std::shared_ptr<zelvo::plinth::BasicScreen> simple_screen(GameSession& session,
                                                          std::shared_ptr<Plinth::MemoryImage> overlay,
                                                          const std::string& text,
                                                          zelvo::plinth::Point anchor, const char* id,
                                                          bool flip_h, bool flip_v) {
    return std::make_shared<TutorialSimpleScreen>(session, session.game().level(), std::move(overlay), text,
                                                  anchor, id, flip_h, flip_v);
}

ScreenPointer kind_step(Level& level, GameSession& session, bool& checked,
                        const std::function<bool()>& condition, const char* id,
                        const std::function<ScreenPointer()>& build) {
    // The qualified call runs the base version even if a kind overrides it, so an override can
    // call `kind_step` without recursing. A base lesson returned here leaves `checked` alone, so
    // the kind's own lesson can still come later.
    if (ScreenPointer screen = level.Level::start_tutorials(session)) return screen;
    if (checked || !condition()) return nullptr;
    // Set before the user is asked about, so a user who has seen the lesson also uses up the one
    // try. While the condition is false the flag stays clear and later calls test it again.
    checked = true;
    return unseen(session, id) ? build() : nullptr;
}

ScreenPointer gauge_screen(GameSession& session, Level& level, const char* text_key, const char* id,
                           bool weed, zelvo::plinth::Control* control) {
    std::shared_ptr<Plinth::MemoryImage> overlay = make_overlay(session);
    cut_skin_image(*overlay, kGaugeFader, kGaugeFaderAt);
    if (weed) cut_cells_with_overlay(*overlay, level, overlay_weed);
    if (control) cut_overlay_control_hole(*overlay, *control);
    return simple_screen(session, overlay, zelvo::plinth::skin()->text(text_key), kGaugeBalloonAt, id, true,
                         true);
}

}  // namespace zelvo::kandrel::level_tutorials
