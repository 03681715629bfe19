#pragma once
#include <functional>
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "zelvo/stopwatch.h"

namespace zelvo::plinth {

class ResourceManager;

// Loads a resource group a few resources per game step, within a time budget, while a draw
// callback shows the progress; the completion callback runs every step once the group is in.
class LoadingScreen : public BasicScreen {
public:
    using DrawCallback = std::function<void(Plinth::Graphics&, float)>;
    using DoneCallback = std::function<void()>;

    LoadingScreen(ScreenSystem* system, const std::string& group, DrawCallback draw, DoneCallback done,
                  int budget_ms);
    ~LoadingScreen() override;

    void on_activated() override;
    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

    // Loaded over total; 1 for an empty group.
    float progress() const;
    bool finished() const { return finished_; }

private:
    bool budget_spent(const Stopwatch& watch);

    ResourceManager* resources_;
    DrawCallback draw_;
    DoneCallback done_;
    int budget_ms_;
    std::string group_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace zelvo::plinth
