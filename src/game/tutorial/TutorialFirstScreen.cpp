/*
 * Runs the first lesson as a state machine over a board loaded from a file. Each on_calculate
 * moves the hint's pulse and then the mode: fading modes change the veil's alpha, waiting modes
 * watch the board, and the two reading modes end only when a click on the balloon calls next().
 * The lesson listens to the game for turned cells, and a turn counts as made once three are
 * reported, whether it came from a mouse button or from the dagger. While it runs, the input
 * handler filters the cursor and the game cannot be saved.
 */
#include "game/tutorial/TutorialFirstScreen.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/graphics/Color.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SharedImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/app/User.h"
#include "game/board/BoardManager.h"
#include "game/board/BoardSelection.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/CellView.h"
#include "game/board/CellViews.h"
#include "game/board/GameEventsListener.h"
#include "game/controls/BoardControl.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/controls/PlayedLevel.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialBalloon.h"
#include "game/tutorial/TutorialFirstInputHandler.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialOverlay.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

namespace plinth = zelvo::plinth;

constexpr const char* kBoardFile = "data/tutorial/board.dat";
constexpr const char* kTutorialFirstScreenGrandma = "root/start_location/grandma";
constexpr const char* kTutorialFirstScreenDagger = "root/dagger";
constexpr const char* kTutorialFirstScreenBalloonStyle = "root/tooltips/baloon";
constexpr const char* kHintImage = "root/cell_skin/simple/selection_down";
constexpr const char* kGatherFader = "root/tutorial/gather_ctrl_fader";
constexpr float kTutorialFirstScreenMillisecondsToSeconds = 0.001f;
constexpr int kTutorialFirstScreenGap = 5;
// Alpha units a second, so the hint takes about half a second to appear and as long to fade.
constexpr float kHintRate = 2.0f;
constexpr int kTutorialFirstScreenOpaque = 255;
// The three the board reports for one turned triangle.
constexpr int kCellsOfAMove = 3;

// The lesson's cells, (column, row).
const CellList kFirstMove{{4, 7}, {5, 7}, {5, 8}};
const CellList kShownChain{{3, 8}, {4, 8}, {5, 8}};
// The same three cells as kSecondMove in another order. This list cuts the holes and fills the
// handler's set, where order is lost; kSecondMove is the one passed to rotate(), where order gives
// the direction.
const CellList kSecondHoles{{0, 6}, {1, 6}, {0, 7}};
// The right button turns the other way round.
const CellList kSecondMove{{0, 7}, {1, 6}, {0, 6}};
// Each anchor is one cell of the group its balloon explains, and the balloon is placed from that
// cell's view.
const CellIndex kFirstAnchor{5, 7};
const CellIndex kChainAnchor{4, 8};
const CellIndex kSecondAnchor{1, 6};
constexpr plinth::Point kGatherFaderAt{0, 110};
constexpr plinth::Point kGatherAnchor{40, 150};
constexpr plinth::Point kFirstHintAt{370, 365};
constexpr plinth::Point kSecondHintAt{145, 320};

// The modes run in the order listed. step() makes the changes, except those out of kModeChainShown
// and kModeGatherShown, which next() makes.
enum FirstScreenMode {
    kModeWaitBoard,
    kModeFirstFadeIn,
    kModeFirstMove,
    kModeChainShown,
    kModeChainFadeOut,
    kModeWaitChain,
    kModeGatherFadeIn,
    kModeGatherShown,
    kModeSecondMove,
    kModeFinalFadeOut,
    kModeFinished,
};

CellSet as_set(const CellList& cells) { return CellSet(cells.begin(), cells.end()); }

}  // namespace

// The working state of the lesson, and also the listener given to the game, so it must be taken
// off the game's list before it is destroyed. The level, board and control pointers are borrowed.
// The time step is read once, at construction, so every fade and pulse step has the same size.
struct TutorialFirstScreen::Impl : GameEventsListener {
    Impl(TutorialFirstScreen& owner, GameSession& game_session, PlayedLevel* played)
        : screen(owner),
          session(game_session),
          dt(static_cast<float>(game_session.app().frame_time()) * kTutorialFirstScreenMillisecondsToSeconds),
          level(played),
          grandma(plinth::skin()->image(kTutorialFirstScreenGrandma)) {}

    // Counts cells, not turns: one turned triangle adds three. step() reads the count and
    // lesson_over() sets it back to zero.
    void on_cell_rotated(BoardManager&, const CellIndex&) override { ++rotated; }

    void set_up();
    bool load_board();
    void step();
    void step_hint();
    // Only the hint's picture changes while it pulses.
    void invalidate_hint();
    void next();

    void build_overlay(const CellList& holes);
    plinth::Point cell_anchor(const CellIndex& cell) const;
    void show_balloon(const std::string& text_key, plinth::Point anchor, bool flip_h, bool flip_v,
                      std::function<void()> dagger_action);
    void place_balloon(plinth::Point anchor);
    void remove_balloon();
    void click_on_balloon();
    void show_hint(plinth::Point at);
    void lesson_over();

    TutorialFirstScreen& screen;
    GameSession& session;
    float dt;
    Plinth::MemoryImage overlay;
    float alpha = 0.0f;
    int mode = kModeWaitBoard;
    PlayedLevel* level;
    const CellSkin* skin = nullptr;
    BoardManager* board = nullptr;
    BoardControl* board_control = nullptr;
    std::shared_ptr<plinth::Tooltip> balloon;
    plinth::Point hint_position;
    float hint_alpha = 0.0f;
    float hint_rate = kHintRate;
    Plinth::SharedImageHandle hint_image;
    bool hint_shown = false;
    Plinth::SharedImageHandle grandma;
    std::unique_ptr<InputHandler> input;
    std::unique_ptr<plinth::ImagePushButton> dagger;
    int rotated = 0;
    bool loaded = false;
    // Keeps a skipped lesson from asking to be popped more than once.
    bool pop_queued = false;
};

TutorialFirstScreen::TutorialFirstScreen(GameSession& session, PlayedLevel* level)
    : plinth::BasicScreen(session.app().screen_system(), std::string()),
      impl_(std::make_unique<Impl>(*this, session, level)) {
    control().set_position({0, 0});
    control().set_size(session.app().screen_size());
    set_dim_level(0.0f);
    // Comes last because the overlay is allocated at the size the control was given above.
    impl_->set_up();
}

TutorialFirstScreen::~TutorialFirstScreen() {
    Impl& d = *impl_;
    // A lesson that never loaded made no balloon or input handler, added no listener and left the
    // game saveable, so there is nothing to undo.
    if (!d.loaded) return;
    d.remove_balloon();
    d.input.reset();
    Game* game = nullptr;
    try {
        game = &d.session.game();
    } catch (const std::logic_error&) {
        // The game has already gone, and its listeners with it.
    }
    if (!game) return;
    game->set_saveable(true);
    game->listeners().remove_listener(&d);
}

// Prepares the lesson, or leaves `loaded` false so that on_calculate closes the screen. The
// overlay is allocated before any check, so overlay() and draw() have an image to work with even
// when the lesson is skipped.
void TutorialFirstScreen::Impl::set_up() {
    overlay.Allocate(screen.control().size().x, screen.control().size().y);
    overlay.ClearPixels();
    if (!level || !level->board_manager() || !level->board_control()) {
        log_write(error_log(), "The first-game tutorial has no level to teach on; it is skipped.");
        return;
    }
    skin = &level->skin();
    board = level->board_manager();
    board_control = level->board_control();
    if (!load_board()) return;
    loaded = true;
    input = std::make_unique<InputHandler>(screen.control(), *board_control);
    input->set_tracking(true);
    // Only now: a lesson that never starts must leave no listener behind.
    session.game().listeners().add_listener(this);
    session.game().set_saveable(false);
}

// The board is read aside and checked whole before the level's cells change, so a damaged file
// leaves the level as it was.
bool TutorialFirstScreen::Impl::load_board() {
    CellGrid read;
    try {
        zelvo::io::IFStream in(kBoardFile);
        read.read(in);
        // A stream can fail without throwing; this sends that case down the same path as a thrown
        // error.
        if (!in.good()) throw std::runtime_error("damaged board");
    } catch (const std::exception& e) {
        log_write_string(error_log(), std::string("The tutorial board '") + kBoardFile +
                                          "' cannot be read (" + e.what() + "); the tutorial is skipped.");
        return false;
    }
    CellGrid& cells = board->cells();
    // The cell count is checked as well as the sides, so the copy below finds a cell for each
    // column and row. A 10 by 9 grid must hold 90 cells.
    if (read.width() != cells.width() || read.height() != cells.height() ||
        read.size() != cells.width() * cells.height()) {
        log_write_string(error_log(), std::string("The tutorial board '") + kBoardFile +
                                          "' does not fit the level's board; the tutorial is skipped.");
        return false;
    }
    for (int32_t row = 0; row < read.height(); ++row)
        for (int32_t col = 0; col < read.width(); ++col) board->set_cell(col, row, read.at(col, row));
    return true;
}

// A view's position is relative to the board's origin. With the origin at (20, 30) and a view at
// (100, 200) the anchor is (120, 230).
plinth::Point TutorialFirstScreen::Impl::cell_anchor(const CellIndex& cell) const {
    const CellView& view = board->views().at(cell);
    const plinth::Point origin = skin->board_origin();
    return {view.x() + origin.x, view.y() + origin.y};
}

void TutorialFirstScreen::Impl::build_overlay(const CellList& holes) {
    // Shading again closes the holes of the step before, so only the cells passed in stay open.
    shade_overlay(overlay);
    for (const CellIndex& cell : holes) cut_overlay_cell_hole(overlay, *board, *skin, cell);
    screen.control().invalidate();
}

// Replaces the current balloon with one that holds the text and, to its right, the dagger button.
// With no action the dagger is still shown but gets no click handler. `flip_v` has to be false,
// because place_balloon throws on a vertically flipped balloon.
void TutorialFirstScreen::Impl::show_balloon(const std::string& text_key, plinth::Point anchor, bool flip_h,
                                             bool flip_v, std::function<void()> dagger_action) {
    remove_balloon();
    std::shared_ptr<ImageWithTextControl> content = make_balloon_face(plinth::skin()->text(text_key));
    dagger = std::make_unique<plinth::ImagePushButton>(*content, kTutorialFirstScreenDagger);
    const Plinth::MemoryImage* face = dagger->current_image();
    const plinth::Point dagger_size =
        face ? plinth::Point{face->GetWidth(), face->GetHeight()} : plinth::Point{};
    dagger->set_size(dagger_size);
    // Room for the gap and the button is added on the right. A text face 200 wide with a dagger 40
    // wide becomes 245, and the dagger starts at 205, five pixels after the text.
    content->set_size({content->size().x + dagger_size.x + kTutorialFirstScreenGap, content->size().y});
    dagger->set_position({content->size().x - dagger_size.x, 0});
    if (dagger_action) dagger->set_on_click(std::move(dagger_action));
    balloon = std::make_shared<plinth::Tooltip>(kTutorialFirstScreenBalloonStyle);
    if (flip_h) balloon->flip_horizontally();
    if (flip_v) balloon->flip_vertically();
    balloon->set_content(content);
    place_balloon(anchor);
    session.app().screen_system()->show_overlay(*balloon);
}

// This lesson's balloons never open downwards.
void TutorialFirstScreen::Impl::place_balloon(plinth::Point anchor) {
    if (balloon->is_flipped_vertically()) throw "Cant place tutorial baloon";
    balloon->set_position(balloon_position(*balloon, anchor));
}

// May be called with no balloon shown: resetting an empty dagger does nothing and the function
// returns. The balloon is taken off the screen system before it is released, since show_overlay
// was given a reference to it.
void TutorialFirstScreen::Impl::remove_balloon() {
    // The button is a child of the balloon's content: it goes first.
    dagger.reset();
    if (!balloon) return;
    session.app().screen_system()->hide_overlay(*balloon);
    balloon.reset();
}

// Clicks inside the balloon's content (the dagger too) go on to `next`.
void TutorialFirstScreen::Impl::click_on_balloon() {
    // Needs a balloon already in its place: the rectangle is measured once, in screen coordinates,
    // and does not follow later moves.
    const plinth::Control& content = *balloon->content();
    const plinth::Point at = content.absolute_position();
    const plinth::Point size = content.size();
    input->set_click({at.x, at.y, at.x + size.x, at.y + size.y}, [this] { next(); });
}

// Starts a pulse from transparent. The old picture's area is invalidated first, while its image
// and position are still known. The rate keeps its sign from the last pulse; if it is negative,
// the first step falls below zero, is clamped to 0 and turns the rate round, so the pulse starts
// one step later.
void TutorialFirstScreen::Impl::show_hint(plinth::Point at) {
    invalidate_hint();
    hint_alpha = 0.0f;
    hint_image = plinth::skin()->image(kHintImage);
    hint_position = at;
    hint_shown = true;
}

// Closes one turn of the lesson. The count returns to zero so the next turn can reach three again,
// and with tracking off and both triangles empty the handler passes nothing more to the board. The
// hint's area is invalidated before its image is released, because the image gives the size.
void TutorialFirstScreen::Impl::lesson_over() {
    invalidate_hint();
    hint_shown = false;
    hint_image.Release();
    rotated = 0;
    input->set_tracking(false);
    input->set_left_triangle({});
    input->set_right_triangle({});
}

// The alpha climbs to 1 and falls back to 0, changing direction at each end. With dt = 0.125 it
// moves by 0.25 a step, so four steps lead from 0 to 1 and four more back. Clamping keeps it in
// the range draw() turns into a colour.
void TutorialFirstScreen::Impl::step_hint() {
    if (!hint_shown) return;
    hint_alpha += dt * hint_rate;
    if (hint_alpha >= 1.0f) {
        hint_alpha = 1.0f;
        hint_rate = -hint_rate;
    } else if (hint_alpha <= 0.0f) {
        hint_alpha = 0.0f;
        hint_rate = -hint_rate;
    }
    invalidate_hint();
}

void TutorialFirstScreen::Impl::invalidate_hint() {
    if (Plinth::Image* image = hint_image.GetImage())
        screen.control().widget().InvalidateArea(
            Plinth::Rect(hint_position.x, hint_position.y, image->mWidth, image->mHeight));
}

// Makes at most one mode change a call, so each new mode gets its first look at the board or the
// alpha on the next call.
void TutorialFirstScreen::Impl::step() {
    const int before = mode;
    switch (mode) {
        case kModeWaitBoard:
            if (!board_in_place(*level)) break;
            // The holes are cut while the alpha is still 0, so the finished veil appears only
            // through the fade.
            build_overlay(kFirstMove);
            mode = kModeFirstFadeIn;
            break;
        case kModeFirstFadeIn:
            if (!fade_overlay_in(alpha, dt)) break;
            // The dagger turns the triangle directly, while a left press goes through the handler
            // and needs the same three cells selected. Both ways end in the same count of turned
            // cells.
            show_balloon("root/tutorial/@rotate_1", cell_anchor(kFirstAnchor), false, false,
                         [this] { board_control->rotate(kFirstMove); });
            input->set_left_triangle(as_set(kFirstMove));
            show_hint(kFirstHintAt);
            mode = kModeFirstMove;
            break;
        case kModeFirstMove:
            if (rotated != kCellsOfAMove) break;
            lesson_over();
            // The chain waits until the player has read about it.
            session.game().set_tutorial_pause(true);
            board_control->selection().clear();
            build_overlay(kShownChain);
            show_balloon("root/tutorial/@show_chain", cell_anchor(kChainAnchor), false, false, nullptr);
            click_on_balloon();
            mode = kModeChainShown;
            break;
        // Nothing to poll here: the two shown modes wait for a click to call next(), and the
        // finished one for the screen to go.
        case kModeChainShown:
        case kModeGatherShown:
        case kModeFinished: break;
        case kModeChainFadeOut:
            if (fade_overlay_out(alpha, dt)) mode = kModeWaitChain;
            break;
        case kModeWaitChain:
            // All three counts must be zero in the same step, so the lesson goes on only after the
            // removed flowers have been replaced and the board is at rest.
            if (board->removals_pending() > 0 || board->falls_pending() > 0 || board->arrivals_pending() > 0)
                break;
            // The faded veil is at alpha 0 here, so it can be redrawn with a different hole
            // unseen.
            shade_overlay(overlay);
            cut_overlay_hole(overlay, kGatherFaderAt, *plinth::skin()->image(kGatherFader).GetImage());
            screen.control().invalidate();
            mode = kModeGatherFadeIn;
            break;
        case kModeGatherFadeIn:
            if (!fade_overlay_in(alpha, dt)) break;
            show_balloon("root/tutorial/@show_gather_ctrl", kGatherAnchor, true, false, nullptr);
            click_on_balloon();
            mode = kModeGatherShown;
            break;
        case kModeSecondMove:
            if (rotated != kCellsOfAMove) break;
            remove_balloon();
            lesson_over();
            mode = kModeFinalFadeOut;
            break;
        case kModeFinalFadeOut:
            if (!fade_overlay_out(alpha, dt)) break;
            // Recorded only once the whole lesson has been played, so one that is left early is
            // not marked as shown. Without a current user the lesson still closes.
            if (auto user = session.current_user()) user->add_item(tutorial_id::kFirstScreen);
            screen.framework_system()->pop_screen(&screen);
            // Written after the pop, so the screen has to outlive that call. The new mode keeps a
            // further step from popping it again.
            mode = kModeFinished;
            break;
        default: throw "Unknown tutorial mode";
    }
    // Judged by the mode at the start of the step, so the last step of a fade, which has already
    // changed the mode, is painted too.
    const bool fading = before == kModeFirstFadeIn || before == kModeChainFadeOut ||
                        before == kModeGatherFadeIn || before == kModeFinalFadeOut;
    const bool waited = before == kModeWaitBoard || before == kModeFirstMove || before == kModeSecondMove;
    if (fading || (waited && mode != before)) screen.control().invalidate();
}

// Moves on from a balloon that is only read. It is reached from kModeChainShown and
// kModeGatherShown, since only they set a click; the code after the branch serves the second.
void TutorialFirstScreen::Impl::next() {
    if (mode == kModeChainShown) {
        // Lets the chain held back since the first turn run; kModeWaitChain later waits for it to
        // finish.
        session.game().clear_tutorial_pause();
        input->clear_click();
        remove_balloon();
        shade_overlay(overlay);
        screen.control().invalidate();
        mode = kModeChainFadeOut;
        return;
    }
    // The alpha is still 1 from the gather step, so the new holes show at once and no fade is
    // needed. show_balloon takes the old balloon away.
    build_overlay(kSecondHoles);
    show_balloon("root/tutorial/@rotate_2", cell_anchor(kSecondAnchor), true, false,
                 [this] { board_control->rotate(kSecondMove); });
    input->set_tracking(true);
    input->set_right_triangle(as_set(kSecondHoles));
    input->clear_click();
    mode = kModeSecondMove;
    show_hint(kSecondHintAt);
}

void TutorialFirstScreen::on_calculate() {
    plinth::BasicScreen::on_calculate();
    Impl& d = *impl_;
    if (!d.loaded) {
        if (!d.pop_queued) framework_system()->pop_screen(this);
        d.pop_queued = true;
        return;
    }
    // The hint goes first, so one that step() has just shown is drawn once at alpha 0 before it
    // starts to rise.
    d.step_hint();
    d.step();
}

// The hint is drawn before the veil and so lies under it, showing clearly only through the holes.
// Its alpha is rounded to a byte: 0.5 gives 128.
void TutorialFirstScreen::draw(Plinth::Graphics& g) {
    Impl& d = *impl_;
    if (d.hint_shown && d.hint_image.GetImage()) {
        g.SaveState();
        g.SetColor(Plinth::Color(kTutorialFirstScreenOpaque, kTutorialFirstScreenOpaque,
                                 kTutorialFirstScreenOpaque,
                                 static_cast<int>(d.hint_alpha * kTutorialFirstScreenOpaque + 0.5f)));
        g.SetTintImages(true);
        g.DrawImageAt(d.hint_image.GetImage(), d.hint_position.x, d.hint_position.y);
        g.RestoreState();
    }
    draw_overlay(g, d.overlay, d.alpha);
}

int TutorialFirstScreen::mode() const { return impl_->mode; }
float TutorialFirstScreen::overlay_alpha() const { return impl_->alpha; }
const Plinth::MemoryImage& TutorialFirstScreen::overlay() const { return impl_->overlay; }
// The pointer is borrowed and becomes invalid when the balloon is replaced or removed; the same
// holds for dagger().
plinth::Tooltip* TutorialFirstScreen::balloon() const { return impl_->balloon.get(); }
plinth::Control* TutorialFirstScreen::dagger() const { return impl_->dagger.get(); }
bool TutorialFirstScreen::board_loaded() const { return impl_->loaded; }

}  // namespace zelvo::kandrel
