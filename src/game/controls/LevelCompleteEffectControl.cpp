/*
 * Plays a timed show driven by update, which does nothing until start is called. The veil darkens
 * over the first second, two rockets leave at once and a third a second later, and the texts begin
 * to slide after 2.5 seconds. Each Salute runs its own shots, stars and sparks and is dropped when
 * its update reports that none are left. The texts end side by side at the meeting point taken
 * from the skin.
 */
#include "game/controls/LevelCompleteEffectControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/Graphics.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/GameSound.h"
#include "game/controls/OneShotSpot.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

using zelvo::plinth::Point;

constexpr int kVeilAlpha = 150;
constexpr int kSlideStep = 5;
constexpr float kShotGravity = 200.0f;
constexpr float kStarPace = 3.0f;
constexpr float kStarTurn = 2.0f;
constexpr int kBurstStars = 32;
constexpr double kPi = 3.14159265358979323846;

void set_up_text(zelvo::plinth::StringSpot& spot, const std::string& text_key, Plinth::Font* font) {
    spot.set_font(font);
    spot.set_color(Plinth::Color(255, 255, 255));
    spot.set_text(zelvo::plinth::skin()->text(text_key));
    // The measured size is stored because the starting places and the stopping test both use the
    // spot's width.
    spot.set_size(spot.text_size().x, spot.text_size().y);
}

}  // namespace

LevelCompleteEffectControl::LevelCompleteEffectControl(zelvo::plinth::Control& parent) : Control(parent, "") {
    set_position({0, 0});
    set_size(parent.size());
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    meeting_ = skin->position("root/level_complete_text");
    Plinth::Font* font = skin->font("root/level_complete_text/font");
    set_up_text(first_text_, "root/level_complete/@text_1", font);
    set_up_text(second_text_, "root/level_complete/@text_2", font);
    // Both texts start just outside the control: the first ends at x 0 and the second begins at
    // the right edge.
    first_text_.set_position({-first_text_.size().x, meeting_.y});
    second_text_.set_position({size().x, meeting_.y});
    hide();
}

LevelCompleteEffectControl::~LevelCompleteEffectControl() = default;

void LevelCompleteEffectControl::fire(Point from, float to_x, float to_y, int speed) {
    salutes_.push_back(std::make_shared<Salute>(from, to_x, to_y, speed));
}

void LevelCompleteEffectControl::start() {
    running_ = true;
    set_visible(true);
    // Each target's y is drawn before its x.
    int y = 50 + platform::CRand() % 100;
    int x = 150 + platform::CRand() % 100;
    // Flies from the right edge to the left part of the board, x 150 to 249 and y 50 to 149; the
    // next rocket mirrors it.
    fire({800, 300}, static_cast<float>(x), static_cast<float>(y), 80 + platform::CRand() % 40);
    y = 50 + platform::CRand() % 100;
    x = 550 + platform::CRand() % 100;
    fire({0, 300}, static_cast<float>(x), static_cast<float>(y), 80 + platform::CRand() % 40);
    salute_delay_ = 1.0f;
    play_game_sound("/level_complete/salute_shoot");
}

// The step grows by 5 pixels on each call, so the texts speed up: they move 5, then 10, then 15,
// for 30 in all after three calls. The pace depends on the number of updates, not on dt.
void LevelCompleteEffectControl::slide_texts() {
    slide_offset_ += kSlideStep;
    Point first = first_text_.position();
    Point second = second_text_.position();
    first.x += slide_offset_;
    second.x -= slide_offset_;
    const int first_width = first_text_.size().x;
    bool first_stopped = false;
    if (first.x + first_width >= meeting_.x) {
        first.x = meeting_.x - first_width;
        first_stopped = true;
    }
    first_text_.set_position(first);
    if (meeting_.x >= second.x) {
        second = meeting_;
        // The slide ends only when both have arrived. A text that gets there first is pushed on
        // and set back at each call until the other is in place.
        if (first_stopped) {
            moving_ = false;
            play_game_sound("/level_complete/move_text_fin");
        }
    }
    second_text_.set_position(second);
}

void LevelCompleteEffectControl::update(float dt) {
    if (!running_) return;
    invalidate();
    if (fade_ < 1.0f) fade_ = std::min(1.0f, fade_ + dt);
    // Runs before the delay is counted down, so the first step comes in the update after the one
    // that ends the delay.
    if (moving_) slide_texts();
    if (text_delay_ > 0) {
        text_delay_ -= dt;
        // Once at or below zero, the delay fails the outer test, so the slide is set off a single
        // time.
        if (text_delay_ <= 0) {
            moving_ = true;
            play_game_sound("/level_complete/move_text_start");
        }
    }
    if (salute_delay_ > 0) {
        salute_delay_ -= dt;
        if (salute_delay_ <= 0) {
            fire({400, 600}, 400.0f, -50.0f, 150);
            play_game_sound("/level_complete/salute_shoot");
        }
    }
    // The predicate does the work as well as the test: it advances each salute once and removes
    // those that have finished.
    std::erase_if(salutes_, [dt](const std::shared_ptr<Salute>& salute) { return !salute->update(dt); });
}

void LevelCompleteEffectControl::draw(Plinth::Graphics& g) {
    g.SetColor(Plinth::Color(0, 0, 0, static_cast<int>(fade_ * kVeilAlpha + 0.5f)));
    g.FillRect(0, 0, size().x, size().y);
    first_text_.draw(&g);
    second_text_.draw(&g);
    for (const auto& salute : salutes_) salute->draw(g);
}

// The velocity is the whole distance to the target, because a shot flies for one second: from x
// 800 to x 200 it is -600. The star picture is drawn by lot once, so shots, stars and sparks of
// one rocket match.
LevelCompleteEffectControl::Salute::Salute(Point start, float to_x, float to_y, int speed)
    : start_(start),
      shot_vx_(to_x - static_cast<float>(start.x)),
      shot_vy_(to_y - static_cast<float>(start.y)),
      speed_(speed),
      star_key_("root/level_complete_effect_star/t" + std::to_string(platform::CRand() % 4)) {}

void LevelCompleteEffectControl::Salute::update_shots(float dt) {
    for (auto it = shots_.begin(); it != shots_.end();) {
        SaluteShot& shot = *it;
        if (shot.spot->is_playing() && shot.elapsed < 1.0f) {
            shot.spot->update(dt);
            shot.elapsed = std::min(1.0f, shot.elapsed + dt);
            shot.vy += kShotGravity * dt;
            // Places the shot from its origin with the current velocity, not by adding to the last
            // position. Gravity thus pulls it down by about 200 * t * t pixels: 50 at half a
            // second, 200 at the end.
            shot.spot->set_position(shot.origin.x + shot.vx * shot.elapsed,
                                    shot.origin.y + shot.vy * shot.elapsed);
            ++it;
            continue;
        }
        // Only the first shot to end bursts.
        if (stars_.empty()) explode(shot.spot->position());
        it = shots_.erase(it);
    }
}

void LevelCompleteEffectControl::Salute::update_stars(float dt) {
    for (auto it = stars_.begin(); it != stars_.end();) {
        SaluteShot& star = *it;
        if (!star.spot->is_playing() || star.elapsed >= 1.0f) {
            it = stars_.erase(it);
            continue;
        }
        star.spot->update(dt);
        // Time runs three times as fast for a star, so it lasts about a third of a second.
        star.elapsed = std::min(1.0f, star.elapsed + kStarPace * dt);
        const float a = kStarTurn * dt;
        // Turns the velocity by a small angle, which bends the path into a curl. The new x waits
        // in a local because the next line still needs the old vx.
        const float x = star.vx * std::cos(a) - star.vy * std::sin(a);
        star.vy = star.vy * std::cos(a) + star.vx * std::sin(a);
        star.vx = x;
        star.spot->set_position(star.origin.x + star.vx * star.elapsed,
                                star.origin.y + star.vy * star.elapsed);
        // Every moving star leaves one spark per update, which stays where it was dropped and
        // plays out.
        auto spark = start_one_shot_spot(star_key_);
        spark->set_position(star.spot->position());
        sparks_.push_back(std::move(spark));
        ++it;
    }
}

bool LevelCompleteEffectControl::Salute::update(float dt) {
    // Launches one shot in each of the first five updates, so they fly in a trail. This comes
    // before the return test, which would otherwise end the salute at its first update.
    if (shots_left_ > 0) {
        --shots_left_;
        SaluteShot shot{start_one_shot_spot(star_key_), start_, shot_vx_, shot_vy_, 0};
        shot.spot->set_position(start_);
        shots_.push_back(std::move(shot));
    }
    update_shots(dt);
    update_stars(dt);
    for (const auto& spark : sparks_) spark->update(dt);
    std::erase_if(sparks_, [](const auto& spark) { return !spark->is_playing(); });
    return !shots_.empty() || !stars_.empty() || !sparks_.empty();
}

void LevelCompleteEffectControl::Salute::explode(Point centre) {
    for (int i = 0; i < kBurstStars; ++i) {
        // Steps of a sixteenth of pi spread the 32 stars evenly over a full circle; star 8 points
        // straight left with velocity (-speed, 0).
        const double angle = i * kPi / 16;
        SaluteShot star{start_one_shot_spot(star_key_), centre, static_cast<float>(-speed_ * std::sin(angle)),
                        static_cast<float>(speed_ * std::cos(angle)), 0};
        star.spot->set_position(centre);
        stars_.push_back(std::move(star));
    }
    play_game_sound("/level_complete/salute_explosion");
}

void LevelCompleteEffectControl::Salute::draw(Plinth::Graphics& g) {
    for (const auto& shot : shots_) shot.spot->draw(&g);
    for (const auto& star : stars_) star.spot->draw(&g);
    for (const auto& spark : sparks_) spark->draw(&g);
}

}  // namespace zelvo::kandrel
