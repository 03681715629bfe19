#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <typeinfo>
#include <vector>

#include "support/restored.h"

namespace zelvo::plinth {
class App;
}

namespace kandrel::test {

// The surroundings of a framework application under test: the headless window backend with its
// virtual clock, fresh XDG folders, a seeded generator, the configuration subfolder and a data
// folder as the working folder. Build it before the application; it restores the working folder
// and the XDG folders and stops the backend when it goes.
class HeadlessAppEnvironment {
public:
    explicit HeadlessAppEnvironment(const std::string& data_folder);
    ~HeadlessAppEnvironment();
    HeadlessAppEnvironment(const HeadlessAppEnvironment&) = delete;
    HeadlessAppEnvironment& operator=(const HeadlessAppEnvironment&) = delete;

    const std::string& data_folder() const { return data_folder_; }

private:
    std::string data_folder_;
    WorkingFolderRestored working_folder_;
    std::string home_;
    EnvironmentVariableSet config_home_;
    EnvironmentVariableSet data_home_;
};

// An application class as the tests run it: it stays in the data folder (the working folder)
// instead of moving to the program's folder, reads no command line and plays no sound.
template <class AppClass>
class Headless : public AppClass {
public:
    template <class... Args>
    explicit Headless(Args&&... args) : AppClass(std::forward<Args>(args)...) {
        this->mCommandLineRead = true;
        this->mSoundOff = true;
    }
    bool SkipChangeDirectory(const std::string&) override { return true; }
};

// A class's name without its namespaces.
std::string ClassName(const std::type_info& type);

// Initialises the application and makes its engine loop ready to be stepped by hand.
void StartHeadlessApp(zelvo::plinth::App& app);

// Starts the application recording a demo into the file, or playing one back from it. As in the
// program, the loading thread is done before the first update, and the demo marks when the
// application took note of it.
void StartHeadlessDemoApp(zelvo::plinth::App& app, bool recording, const std::string& demo_file);

// A demo's replay that lost its way: a desync, or an answer due now that no operation asks for.
// The engine then never runs another update, so nothing more may be stepped.
bool DemoReplayStuck(const zelvo::plinth::App& app);

// Plays the application as a person would: native pointer and key events through the window
// procedure, time only through the virtual clock.
class ScriptedPlayer {
public:
    explicit ScriptedPlayer(zelvo::plinth::App& app) : app_(app) {}

    // Moves to the centre of the skin key's "position" and "dimensions" (the position itself when
    // it has no size) and clicks there.
    void click(const std::string& skin_key);
    void click_at(int x, int y);
    // A second press counted as a double click.
    void double_click_at(int x, int y);
    void move_to(int x, int y);
    // Presses at the first point, moves to the second with the button held and releases there.
    void drag(int from_x, int from_y, int to_x, int to_y);
    void press_key(int key);
    // Characters as the keyboard types them (UTF-8).
    void type_text(const std::string& utf8);
    // Runs engine updates until the virtual clock has moved on by the time.
    void advance(double seconds);
    // Runs until the condition holds; false when the limit (virtual seconds) passed first.
    bool run_until(const std::function<bool()>& condition, double limit_seconds);
    // The dynamic type of the top screen without its namespaces ("" for none or a null entry).
    std::string top_screen_name() const;
    // The lines the running test has added to the default log so far that contain the text.
    static std::vector<std::string> log_lines(const std::string& containing = std::string());

private:
    void update();
    zelvo::plinth::App& app_;
};

}  // namespace kandrel::test
