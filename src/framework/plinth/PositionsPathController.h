#pragma once

namespace zelvo::plinth {

class PositionsPath;

// Moves a position along a path at a constant speed, forwards or backwards. A long step crosses
// as many segments as it covers, so no time is lost at the corners.
class PositionsPathController {
public:
    struct Position {
        float x = 0;
        float y = 0;
    };

    // The path is not owned. Finished until started.
    explicit PositionsPathController(PositionsPath* path) : path_(path) {}

    void set_speed(float pixels_per_second) { speed_ = pixels_per_second; }
    float speed() const { return speed_; }
    // May be called again at any time to restart, in either direction.
    void start(bool reverse);
    void update(float seconds);
    Position position() const { return position_; }
    bool is_finished() const { return finished_; }
    // Travelled over the total length: exactly 1 at the end, and 1 for a path without length.
    float progress() const;

private:
    bool start_segment();
    void finish();

    PositionsPath* path_;
    float speed_ = 1.0f;
    float carried_time_ = 0;
    int index_ = 0;
    Position segment_start_;
    Position position_;
    Position delta_;
    float segment_length_ = 0;
    bool segment_active_ = false;
    bool finished_ = true;
    bool reverse_ = false;
    float travelled_ = 0;
    float total_length_ = 0;
};

}  // namespace zelvo::plinth
