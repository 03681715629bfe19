#pragma once
#include <memory>
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Point.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::kandrel {

class GameSession;
class PlayedLevel;

// One balloon over the veil: the veil fades in, the balloon shows until the player clicks it, the
// veil fades out and the tutorial's id joins the user's items. The game stands still meanwhile.
class TutorialSimpleScreen : public zelvo::plinth::BasicScreen {
public:
    // The text is already looked up and the overlay already shaded and cut; the caller pushes the
    // screen as a modal one. The level is the game's current one, or null: its board's selection
    // is cleared.
    TutorialSimpleScreen(GameSession& session, PlayedLevel* level,
                         std::shared_ptr<Plinth::MemoryImage> overlay, const std::string& text,
                         zelvo::plinth::Point anchor, const std::string& id, bool flip_h, bool flip_v);
    ~TutorialSimpleScreen() override;

    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

    // The step the screen is in: fading in, waiting for the click, fading out, done.
    int mode() const;
    float overlay_alpha() const;
    // What the screen was built with.
    const std::string& text() const;
    zelvo::plinth::Point anchor() const;
    const std::string& id() const;
    bool flip_h() const;
    bool flip_v() const;
    Plinth::MemoryImage* overlay() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::kandrel
