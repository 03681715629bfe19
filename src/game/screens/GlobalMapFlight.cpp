#include "game/screens/GlobalMapFlight.h"

#include <cmath>
#include <limits>

#include "game/screens/GlobalMapScreen.h"

namespace zelvo::kandrel {

namespace {
// Progress gained per step squared: the flight's pace over its whole distance.
constexpr float kPace = 25.0f;
}  // namespace

void GlobalMapFlight::fly_to(zelvo::plinth::Point point) {
    Motion motion;
    motion.start = screen_.view_center();
    motion.target = screen_.clamp_view_center(point);
    const float dx = static_cast<float>(motion.target.x - motion.start.x);
    const float dy = static_cast<float>(motion.target.y - motion.start.y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    // No distance to cover: the first step arrives.
    motion.acceleration = distance > 0 ? kPace / distance : std::numeric_limits<float>::infinity();
    motion_ = motion;
}

void GlobalMapFlight::update(float dt) {
    if (!motion_) return;
    Motion& m = *motion_;
    m.speed += m.acceleration;
    if (m.speed < 0) m.speed = 0;
    m.progress += dt * m.speed;
    // Slowing down in whole steps can stop the view just short of the target; it lands
    // there instead of hanging. Not below 1 also ends a zero-distance flight stepped by no time.
    const bool stalled = m.speed == 0 && m.acceleration < 0;
    if (!(m.progress < 1.0f) || stalled) {
        const zelvo::plinth::Point target = m.target;
        motion_.reset();
        screen_.set_view_center(target);
        return;
    }
    if (m.progress > 0.5f && m.acceleration > 0) m.acceleration = -m.acceleration;
    const auto along = [&m](int from, int to) {
        return from + static_cast<int>(static_cast<float>(to - from) * m.progress + 0.5f);
    };
    screen_.set_view_center({along(m.start.x, m.target.x), along(m.start.y, m.target.y)});
}

}  // namespace zelvo::kandrel
