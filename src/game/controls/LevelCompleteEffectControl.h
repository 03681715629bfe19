#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/Control.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::plinth {
class AnimationSpot;
}

namespace zelvo::kandrel {

// The firework of a won level: the board darkens, two texts slide in from either side and meet,
// and three salutes burst over the board. Hidden and idle until started.
class LevelCompleteEffectControl : public zelvo::plinth::Control {
public:
    class Salute;

    explicit LevelCompleteEffectControl(zelvo::plinth::Control& parent);
    ~LevelCompleteEffectControl() override;

    void start();
    void update(float dt);
    bool is_running() const { return running_; }
    bool salutes_done() const { return salutes_.empty(); }

    void draw(Plinth::Graphics& g) override;

    // Read by tests: the veil's opacity factor and the texts' spots.
    float fade() const { return fade_; }
    const zelvo::plinth::StringSpot& first_text() const { return first_text_; }
    const zelvo::plinth::StringSpot& second_text() const { return second_text_; }

private:
    void fire(zelvo::plinth::Point from, float to_x, float to_y, int speed);
    void slide_texts();

    zelvo::plinth::StringSpot first_text_;
    zelvo::plinth::StringSpot second_text_;
    zelvo::plinth::Point meeting_;
    bool moving_ = false;
    float text_delay_ = 2.5f;
    int slide_offset_ = 0;
    bool running_ = false;
    std::vector<std::shared_ptr<Salute>> salutes_;
    float salute_delay_ = 0;
    float fade_ = 0;
};

// One rocket of the effect: five shots fly from the start point; the first to end bursts into 32
// stars that trail sparks. It lives until its last spark ends.
class LevelCompleteEffectControl::Salute {
public:
    Salute(zelvo::plinth::Point start, float to_x, float to_y, int speed);
    // False once no shot, star or spark is left.
    bool update(float dt);
    void draw(Plinth::Graphics& g);
    void explode(zelvo::plinth::Point centre);
    int star_count() const { return static_cast<int>(stars_.size()); }

private:
    struct SaluteShot {
        std::shared_ptr<zelvo::plinth::AnimationSpot> spot;
        zelvo::plinth::Point origin;
        float vx = 0;
        float vy = 0;
        float elapsed = 0;
    };
    void update_shots(float dt);
    void update_stars(float dt);

    zelvo::plinth::Point start_;
    float shot_vx_;
    float shot_vy_;
    int shots_left_ = 5;
    std::vector<SaluteShot> shots_;
    std::vector<SaluteShot> stars_;
    std::vector<std::shared_ptr<zelvo::plinth::AnimationSpot>> sparks_;
    int speed_;
    std::string star_key_;
};

}  // namespace zelvo::kandrel
