#pragma once
#include <string>

#include "framework/plinth/Control.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::kandrel {

// The survival clock, "m:ss". It counts down to 0 and stops there, or counts up; the text is
// rebuilt only when the shown minute or second changes.
class TimeControl : public zelvo::plinth::Control {
public:
    // Laid out from the key; the text's colour and offset are the key's, its font the key's "/font".
    explicit TimeControl(const std::string& skin_key);
    ~TimeControl() override;

    void advance(float dt);
    void set_time(float seconds);
    bool time_out() const { return time_ <= 0.0f; }
    float time() const { return time_; }
    const zelvo::plinth::StringSpot& text() const { return text_; }

    void draw(Plinth::Graphics& g) override;

private:
    void refresh();

    float time_ = 0.0f;
    bool counting_down_ = true;
    zelvo::plinth::StringSpot text_;
    int last_minutes_ = -1;
    int last_seconds_ = -1;
};

}  // namespace zelvo::kandrel
