/*
 * Takes the program from process settings to exit code. run_game() places the log, then runs
 * start-up and the main loop in one guarded step and the shutdown in another, so a failed start is
 * still shut down. start_game() checks content in stages, each before the code that relies on it,
 * and throws MissingContent with the full list of faults. guarded() turns exceptions into log
 * lines and a false result, which becomes the exit code.
 */
#include "game/main/GameEntry.h"

#include <cstdio>
#include <exception>

#include "engine/graphics/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Paths.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/PlayList.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/DataPaths.h"
#include "game/app/GameLog.h"
#include "game/app/LanguageId.h"
#include "game/app/Options.h"
#include "game/main/ContentCheck.h"
#include "game/main/LogPlace.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/screens/StartupScreens.h"
#include "game/session/GameSession.h"
#include "platform/system/file.h"
#include "platform/system/registry.h"
#include "platform/window/window.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr const char* kStartGroups[] = {"Loading", "Common"};
constexpr int kFailed = 1;
// A flower of the pack stands for the game in the window's frame and the task bar.
constexpr const char* kIconFile = "data/images/cells/flower1_normal.png";

std::string fault_lines(const std::vector<std::string>& faults) {
    std::string text = "The game cannot start; its program folder is incomplete:";
    for (const std::string& fault : faults) text += "\n  " + fault;
    return text;
}

void require(const std::vector<std::string>& faults) {
    if (!faults.empty()) throw MissingContent(faults);
}

void set_skin_files(const std::string& lang) {
    plinth::set_skin_file(skin_file_for(lang));
    plinth::set_language(lang);
    plinth::set_texts_file(texts_file_for(lang));
    plinth::set_resources_file("xml/resource.xml");
    plinth::set_screen_size({kWidth, kHeight});
}

void set_icon(App& app) {
    std::unique_ptr<Plinth::MemoryImage> image(app.LoadImageFile(kIconFile, true));
    bool set = false;
    // A missing image and one without pixels both end up in the log line below; the game runs on
    // without its icon.
    if (const uint32_t* pixels = image ? image->GetPixels() : nullptr) {
        const plinth::Point size = plinth::image_size(image.get());
        const std::vector<uint32_t> argb(pixels, pixels + static_cast<size_t>(size.x) * size.y);
        set = platform::SetApplicationIcon(size.x, size.y, argb);
    }
    if (!set) log_write_string(game_log(), std::string("Cannot set the window icon from ") + kIconFile);
}

void set_title(App& app) { app.set_title(plinth::skin()->text("root/app/@title")); }

// Told to the log and to whoever started the program from a terminal.
void report(const std::string& text) {
    log_write_string(game_log(), text);
    std::fprintf(stderr, "kandrel: %s\n", text.c_str());
}

// The step where the game failed: every save is still attempted.
template <class Body>
bool guarded(const char* what, Body body) {
    // MissingContent has to be caught before std::exception, its base, or its handler would never
    // run. Its message is already complete, so it is reported without the name of the step. Code
    // that throws plain text is covered as well, with a null pointer shown as empty text.
    try {
        body();
        return true;
    } catch (const MissingContent& e) {
        report(e.what());
    } catch (const std::exception& e) {
        report(std::string(what) + " failed: " + e.what());
    } catch (const char* text) {
        report(std::string(what) + " failed: " + (text ? text : ""));
    } catch (...) {
        report(std::string(what) + " failed with an unknown error");
    }
    return false;
}

// Temporary files of saves that a killed or crashed run left behind, in every folder the game
// keeps files in; what a live instance writes is left alone.
void sweep_stale_temporary_files() {
    const std::string settings = platform::RegistryStore::DefaultPath();
    int removed = 0;
    // The settings folder is the store's path up to its last slash: "a/b/settings" gives "a/b". A
    // path without a slash is passed on whole.
    for (const std::string& folder : {Plinth::GetUserAppDataFolder(), Plinth::GetSharedAppDataFolder(),
                                      settings.substr(0, settings.find_last_of('/'))})
        removed += platform::SweepStaleTemporaryFiles(folder);
    if (removed > 0)
        log_write_string(game_log(), "Removed " + std::to_string(removed) + " unfinished save files");
}

}  // namespace

MissingContent::MissingContent(const std::vector<std::string>& faults)
    : std::runtime_error(fault_lines(faults)) {}

void prepare_process() {
    Plinth::SetAppDataSubfolder("\\Zelvanor\\Kandrel\\");
    Plinth::SetApplicationPresent(true);
}

void configure_app(App& app) {
    app.resize_screen({kWidth, kHeight});
    app.request_3d_test();
}

std::unique_ptr<GameSession> start_game(App& app) {
    Plinth::InitSpanFillerTable();
    set_icon(app);
    const std::string lang = language_id();
    // This comes before the skin is created, so a missing skin or texts file is reported by name
    // together with all other missing files.
    require(check_content_files(lang));
    set_skin_files(lang);
    plinth::create_skin(app.resource_manager());
    // These checks need the created skin: its own faults come first, then the groups and images of
    // the resource manager it was given.
    require(plinth::skin()->faults());
    require(check_resource_groups(*app.resource_manager()));
    require(check_level_images(*app.resource_manager(), levels_xml_path()));
    // Without the loading screen its group is loaded here: the game's fonts refer to its fonts.
    if (!show_load_progress())
        for (const char* group : kStartGroups) plinth::skin()->load_resources(group);
    apply_options(app);
    // The title is one of the skin's texts, so it can be set only after create_skin().
    set_title(app);
    // Until the return the session belongs to this function. If a later step throws, it is
    // destroyed here and the caller's pointer stays null.
    auto session = std::make_unique<GameSession>(app, std::make_unique<SessionScreenMaker>());
    if (show_load_progress())
        start_logo_screen(*session);
    else
        start_main_menu(*session);
    app.play_list().load(play_list_path());
    return session;
}

// The screens were started on the session, so they go before it. The session comes by reference so
// that the caller's pointer is emptied, and resetting a null one after a failed start does
// nothing.
void shut_down_game(App& app, std::unique_ptr<GameSession>& session) {
    destroy_logo_screen();
    destroy_loading_screen();
    destroy_main_menu();
    // A mode switched during the run is remembered.
    set_option_full_screen(!app.is_windowed());
    // The session saves as it goes.
    session.reset();
}

// The data folder settings come first, because placing the log and sweeping old files both ask for
// those folders.
int run_game() {
    prepare_process();
    place_game_log();
    sweep_stale_temporary_files();
    bool ok = false;
    {
        // The session is declared after the app it refers to, so it is destroyed first if it is
        // still there when the block ends.
        App app;
        std::unique_ptr<GameSession> session;
        ok = guarded("The game", [&] {
            configure_app(app);
            app.InitializeApplication();
            session = start_game(app);
            app.RunApplication();
        });
        // guarded() stands to the left of && so that the shutdown runs even when ok is already
        // false; the other way round, a failed run would skip it. The result is true only if both
        // steps succeeded.
        ok = guarded("The shutdown", [&] { shut_down_game(app, session); }) && ok;
    }
    return ok ? 0 : kFailed;
}

}  // namespace zelvo::kandrel
