#include "game_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/main/GameEntry.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/CellViews.h"
#include "game/levels/Level.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "platform/ddraw/ddraw.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "zelvo/path.h"

namespace kandrel::test {

namespace {

constexpr int kPlayerWindowWidth = 800;
constexpr int kPlayerWindowHeight = 600;
// Text buttons are at least this tall: a click this far below a button's top lands on it.
constexpr int kIntoButton = 8;
constexpr double kPlayerSettleLimitSeconds = 10;
constexpr int kMaxDialoguePages = 12;
constexpr int kRightButton = 1;
// A stale picture is told by its first few differing pixels.
constexpr int kStalePixelsTold = 3;
constexpr double kButtonHoldSeconds = 0.02;
// The folders the player's files go to, named after their variables below one home folder.
const char* const kXdgFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};

// The window's picture into `bytes`, row after row without the pitch's padding (empty when it has
// none); gives the bytes of one pixel. Whole rows are copied: the checks run often, and pixel by
// pixel they would cost more than the game's own drawing.
int CopyScreen(Plinth::WidgetManager& widgets, std::vector<uint8_t>& bytes) {
    auto* screen = dynamic_cast<Plinth::DDImage*>(widgets.mTargetImage);
    bytes.clear();
    if (!screen || !screen->PeekSurface()) return 0;
    platform::DirectDrawSurface& surface = *screen->PeekSurface();
    const int pixel = int(surface.Format().dwRGBBitCount / 8);
    const size_t row = size_t(surface.Width()) * size_t(pixel);
    bytes.resize(row * size_t(surface.Height()));
    for (int y = 0; y < surface.Height(); ++y)
        std::memcpy(bytes.data() + size_t(y) * row, surface.Bits() + size_t(y) * size_t(surface.Pitch()),
                    row);
    return pixel;
}

// One pixel's raw word, as the surface reads it.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t k, int pixel) {
    uint32_t word = 0;
    for (int i = 0; i < pixel; ++i) word |= uint32_t(bytes[k * size_t(pixel) + size_t(i)]) << (8 * i);
    return word;
}

}  // namespace

GamePlayer::Home::Home(const std::string& home) {
    if (home.empty()) return;
    for (const char* name : kXdgFolders) setenv(name, (home + "/" + name).c_str(), 1);
}

std::string GamePlayer::home() {
    return std::filesystem::path(std::getenv(kXdgFolders[0])).parent_path().string();
}

GamePlayer::GamePlayer(const std::string& program_folder, const std::string& home)
    : env_(program_folder), home_(home) {
    // The program's name gives its configuration and log files their names.
    zelvo::detail::set_module_path(program_folder + "/kandrel");
    zelvo::kandrel::prepare_process();
    zelvo::kandrel::configure_app(app_);
    StartHeadlessApp(app_);
    session_ = zelvo::kandrel::start_game(app_);
    // What the loop's start does to the window, which the options may have made anew.
    platform::ShowAppWindow(app_.mMainWindow, platform::SW_SHOW);
    platform::SetKeyboardFocus(app_.mMainWindow);
}

GamePlayer::~GamePlayer() { zelvo::kandrel::shut_down_game(app_, session_); }

void GamePlayer::advance(double seconds) {
    player_.advance(seconds);
    count_step();
}

bool GamePlayer::wait_for(const std::string& screen, double limit_seconds) {
    const bool shown = player_.run_until([&] { return player_.top_screen_name() == screen; }, limit_seconds);
    count_step();
    return shown;
}

void GamePlayer::count_step() {
    if (paint_check_steps_ <= 0 || ++steps_ % paint_check_steps_ != 0 || app_.mShuttingDown) return;
    if (!app_.mWidgetManager || !app_.mWidgetManager->mTargetImage) return;
    ++painting_checks_;
    const std::string stale = stale_pixels();
    if (!stale.empty() && stale_screens_.insert(top()).second)
        ADD_FAILURE() << "stale pixels on " << top() << ": " << stale;
}

std::string GamePlayer::stale_pixels() {
    Plinth::WidgetManager& widgets = *app_.mWidgetManager;
    widgets.PaintDirty();
    const int pixel = CopyScreen(widgets, partial_);
    if (partial_.empty()) return "no picture";
    widgets.SetAllDirty();
    widgets.PaintDirty();
    CopyScreen(widgets, full_);
    if (partial_ == full_) return "";
    const size_t width = size_t(widgets.mTargetImage->mWidth);
    std::ostringstream told;
    int wrong = 0;
    for (size_t k = 0; k * size_t(pixel) < full_.size() && wrong < kStalePixelsTold; ++k) {
        const uint32_t painted = WordAt(partial_, k, pixel);
        const uint32_t whole = WordAt(full_, k, pixel);
        if (painted == whole) continue;
        ++wrong;
        told << "at " << std::dec << k % width << "," << k / width << std::hex << " painted " << painted
             << ", whole repaint " << whole << "; ";
    }
    return told.str();
}

void GamePlayer::settle() {
    zelvo::plinth::ScreenSystem* screens = app_.screen_system();
    auto idle = [screens] {
        if (!screens->requests_empty()) return false;
        auto* top = dynamic_cast<zelvo::plinth::BasicScreen*>(screens->top_screen());
        // The main menu stays hidden while it fades in.
        return !top || (!top->effect_running() && top->control().is_visible());
    };
    // Input waits for the next game step: let it arrive before asking whether all is quiet.
    player_.advance(0.1);
    player_.run_until(idle, kPlayerSettleLimitSeconds);
    // One more step so that a screen uncovered by a pop has run its activation.
    player_.advance(0.1);
    count_step();
}

void GamePlayer::click_menu(const std::string& key) {
    const zelvo::plinth::Point at = zelvo::plinth::skin()->position("root/main_menu/" + key);
    player_.click_at(at.x + kIntoButton, at.y + kIntoButton);
}

zelvo::plinth::Point GamePlayer::dialog_point(const std::string& prefix, const std::string& key) const {
    zelvo::plinth::Skin* s = zelvo::plinth::skin();
    const zelvo::plinth::Point size = s->dimensions(prefix);
    const zelvo::plinth::Point at = s->position(prefix + "/" + key);
    return {(kPlayerWindowWidth - size.x) / 2 + at.x,
            (kPlayerWindowHeight - size.y) / 2 + at.y + kIntoButton};
}

void GamePlayer::click_dialog(const std::string& prefix, const std::string& key) {
    click_at(dialog_point(prefix, key));
}

void GamePlayer::click_dialog_left(const std::string& prefix, const std::string& key) {
    const zelvo::plinth::Point at = dialog_point(prefix, key);
    click_at({at.x + kIntoButton, at.y});
}

void GamePlayer::click_right_at(zelvo::plinth::Point at) {
    player_.move_to(at.x, at.y);
    platform::HeadlessBackend& backend = *platform::ActiveHeadlessBackend();
    backend.Press(app_.mMainWindow, kRightButton, at.x, at.y);
    player_.advance(kButtonHoldSeconds);
    backend.Release(app_.mMainWindow, kRightButton, at.x, at.y);
    player_.advance(kButtonHoldSeconds);
}

zelvo::kandrel::Level* GamePlayer::level() const {
    return session_ && session_->has_game() ? session_->game().level() : nullptr;
}

bool GamePlayer::board_idle() const {
    zelvo::kandrel::Level* running = level();
    zelvo::kandrel::BoardManager* board = running ? running->board_manager() : nullptr;
    if (!board || board->falls_pending() || board->removals_pending() || board->arrivals_pending())
        return false;
    const zelvo::kandrel::CellGrid& cells = running->cells();
    for (int row = 0; row < cells.height(); ++row) {
        for (int col = 0; col < cells.width(); ++col) {
            // A position that is not part of the board is held for good.
            const zelvo::kandrel::CellIndex at{col, row};
            if (cells.at(at).flags() != 0 && board->views().at(at).is_busy()) return false;
        }
    }
    return true;
}

bool GamePlayer::answer_dialogue(const std::string& button) {
    const std::string prefix = "root/start_location";
    for (int page = 0; page < kMaxDialoguePages; ++page) {
        auto* dialogue = top_as<zelvo::kandrel::StartLocationScreen>();
        if (!dialogue) return false;
        if (dialogue->ok_button().is_visible() || dialogue->accept_button().is_visible()) {
            click_dialog(prefix, button);
            settle();
            return true;
        }
        zelvo::plinth::Skin* s = zelvo::plinth::skin();
        const zelvo::plinth::Point size = s->dimensions(prefix);
        const zelvo::plinth::Point at = s->position(prefix + "/dialog_next");
        const zelvo::plinth::Point arrow = s->dimensions(prefix + "/dialog_next");
        click_at({(kPlayerWindowWidth - size.x) / 2 + at.x + arrow.x / 2,
                  (kPlayerWindowHeight - size.y) / 2 + at.y + arrow.y / 2});
        settle();
    }
    return false;
}

std::vector<uint32_t> GamePlayer::frame(int step) const {
    // Every widget painted afresh, as a full redraw of the window shows them.
    Plinth::MemoryImage image;
    image.Allocate(kPlayerWindowWidth, kPlayerWindowHeight);
    image.ClearPixels();
    Plinth::Graphics g(&image);
    app_.mWidgetManager->PaintAllTo(g);
    const uint32_t* bits = image.GetPixels();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kPlayerWindowHeight; y += step)
        for (int x = 0; x < kPlayerWindowWidth; x += step) pixels.push_back(bits[y * kPlayerWindowWidth + x]);
    return pixels;
}

bool GamePlayer::finished() { return app_.screen_system()->empty() && app_.is_finished(); }

}  // namespace kandrel::test
