#pragma once
#include <string>

#include "engine/graphics/Rect.h"
#include "framework/plinth/BasicSpot.h"

namespace Plinth {
class Image;
}

namespace zelvo::plinth {

// A sprite-sheet animation: the image's cels, left to right then top to bottom, over a play time.
class AnimationSpot : public BasicSpot {
public:
    static constexpr int kForward = 0;
    static constexpr int kBackward = 1;
    // The cel time when the play time gives none.
    static constexpr int kDefaultCelMs = 100;

    // Sizes the spot to one cel; the cel time is not recomputed.
    void set_image(Plinth::Image* image);
    Plinth::Image* image() const { return image_; }
    // Needs the image first.
    void set_play_time(float seconds);
    void set_time(float seconds);
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    bool is_finished() const { return finished_; }
    void set_loop(bool loop) { loop_ = loop; }
    void set_additive(bool additive) { additive_ = additive; }
    void set_position(float x, float y);
    using BasicSpot::set_position;
    struct FloatPoint {
        float x = 0;
        float y = 0;
    };
    FloatPoint float_position() const;
    Point frame_size() const;
    // Where drawing the spot may change pixels: its frame, scaled and turned, at its sub-pixel
    // place, with a pixel more around for the filtering of a sub-pixel placement.
    Plinth::Rect drawn_area() const;
    const Plinth::Rect& cel() const { return cel_; }
    int time_ms() const { return time_; }
    int play_time_ms() const { return play_time_; }
    int cel_time_ms() const { return cel_time_; }
    // A stopped copy at (0, 0) with the same image, timing and looks; owned by the caller.
    virtual AnimationSpot* clone() const;

protected:
    void draw_impl(Plinth::Graphics* g) override;
    bool update_impl(float seconds) override;
    void on_moved() override { fraction_x_ = fraction_y_ = 0; }

private:
    bool end_run();

    Plinth::Image* image_ = nullptr;
    int time_ = 0;
    int play_time_ = 0;
    int cel_time_ = 0;
    Plinth::Rect cel_;
    bool playing_ = false;
    bool finished_ = false;
    bool paused_ = false;
    bool loop_ = false;
    bool additive_ = false;
    bool hide_when_finished_ = true;
    int direction_ = kForward;
    float rotation_ = 0;
    float scale_ = 1.0f;
    float fraction_x_ = 0;
    float fraction_y_ = 0;
};

// Places, loads and times the spot from the skin: position, the image whose id is the path,
// "play_time", "loop" and "additive". The spot is not started.
void setup_animation_spot(AnimationSpot& spot, const std::string& skin_path);

}  // namespace zelvo::plinth
