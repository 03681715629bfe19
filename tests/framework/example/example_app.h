#pragma once
#include <memory>
#include <string>

#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenSystem.h"

namespace example {

// The framework's smallest whole application: logos, a loading screen over the group "Common",
// then a main screen whose button opens a modal dialog.
class ExampleApp : public zelvo::plinth::App {
public:
    ExampleApp();
    ~ExampleApp() override;

    bool is_finished() override { return finished_; }
    zelvo::plinth::ScreenSystem* screen_system() override;
    void OnInitialised() override;

    void finish() { finished_ = true; }
    zelvo::plinth::BasicScreen* main_screen() const { return main_.get(); }
    zelvo::plinth::BasicScreen* dialog() const { return dialog_.get(); }

private:
    void start_loading();
    void start_main();

    bool finished_ = false;
    std::unique_ptr<zelvo::plinth::ScreenSystem> screens_;
    std::unique_ptr<zelvo::plinth::BasicScreen> logos_;
    std::unique_ptr<zelvo::plinth::BasicScreen> loading_;
    std::unique_ptr<zelvo::plinth::BasicScreen> main_;
    std::unique_ptr<zelvo::plinth::BasicScreen> dialog_;
};

}  // namespace example
