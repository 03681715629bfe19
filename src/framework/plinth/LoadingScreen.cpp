/*
 * Spreads the loading of a group over game steps. The first activation starts the group, each step
 * then loads resources until the budget is spent or nothing is left, and draw() hands the progress
 * to its callback. The step that finishes the load still repaints, so the completion callback
 * comes from the following step at the earliest.
 */
#include "framework/plinth/LoadingScreen.h"

#include <algorithm>
#include <exception>

#include "engine/app/PlinthAppBase.h"
#include "framework/plinth/DemoAnswer.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "zelvo/failure.h"
#include "zelvo/stopwatch.h"

namespace zelvo::plinth {

namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;

}  // namespace

LoadingScreen::LoadingScreen(ScreenSystem* system, const std::string& group, DrawCallback draw,
                             DoneCallback done, int budget_ms)
    : BasicScreen(system, std::string()),
      resources_(system ? system->resource_manager() : nullptr),
      draw_(std::move(draw)),
      done_(std::move(done)),
      budget_ms_(budget_ms),
      group_(group) {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current())
        control().set_size({app->mWidth, app->mHeight});
}

LoadingScreen::~LoadingScreen() {
    draw_ = nullptr;
    done_ = nullptr;
}

void LoadingScreen::on_activated() {
    BasicScreen::on_activated();
    // A screen that is activated again carries on with the group already under way instead of
    // starting it over.
    if (started_) return;
    started_ = true;
    if (resources_) resources_->start_loading(group_);
}

float LoadingScreen::progress() const {
    // A missing manager reads as complete, like an empty group, and the check also prevents a
    // division by zero.
    if (!resources_ || resources_->total_count() <= 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(resources_->loaded_count()) / resources_->total_count());
}

bool LoadingScreen::budget_spent(const Stopwatch& watch) {
    // A replay loads in the same steps as its recording, so its input meets the same screens.
    return as_recorded(watch.elapsed() * kMillisecondsPerSecond / Stopwatch::ticks_per_second() >=
                       budget_ms_);
}

void LoadingScreen::on_calculate() {
    BasicScreen::on_calculate();
    if (finished_) {
        // A copy: the callback normally pops and deletes this screen.
        if (DoneCallback done = done_) done();
        return;
    }
    if (!started_ || !resources_) return;
    const Stopwatch watch;
    for (;;) {
        bool more = false;
        try {
            more = resources_->load_next();
        } catch (const std::exception&) {
            // The manager's error text is reported in place of the caught exception's own message.
            throw_runtime_error(ZELVO_FAILURE_SITE("zelvo::plinth::LoadingScreen::on_calculate"),
                                resources_->ErrorText());
        }
        // Finished when nothing is left, whatever the counts say.
        if (!more) {
            finished_ = true;
            break;
        }
        // Checked after a load rather than before it, so even a budget of 0 gets one resource in
        // per step.
        if (budget_spent(watch)) break;
    }
    control().invalidate();
}

void LoadingScreen::draw(Plinth::Graphics& g) {
    if (draw_) draw_(g, progress());
}

}  // namespace zelvo::plinth
