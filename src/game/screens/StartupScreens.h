#pragma once
#include <memory>
#include <string>

namespace zelvo::plinth {
class LogoFaderObject;
}

namespace zelvo::kandrel {

class App;
class GameSession;

// The start-up flow from the logos to the main menu. Each of its three screens lives in a
// process-wide holder; the program's shutdown empties the holders before the application goes.
void start_logo_screen(GameSession& session);
void start_loading_screen(GameSession& session);
void start_main_menu(GameSession& session);
void destroy_logo_screen();
void destroy_loading_screen();
void destroy_main_menu();
// Empties the holders as the process's end does: a screen still held outlived its application,
// so it is let go, not deleted.
void forget_startup_screens();

// A logo from a file name relative to the program folder: the file as an image, else with
// ".png", else with ".jpg", else a movie with ".swf" when that file exists; null otherwise.
std::shared_ptr<plinth::LogoFaderObject> make_logo(App& app, const std::string& name);

// Called by the logo and loading screens once their pop has been applied: the holder deletes
// the screen when it is the one it holds.
void release_logo_screen(const void* screen);
void release_loading_screen(const void* screen);

}  // namespace zelvo::kandrel
