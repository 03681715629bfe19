#pragma once
#include <memory>
#include <string>

#include "engine/graphics/Color.h"
#include "engine/graphics/Rect.h"
#include "engine/widgets/Widget.h"

namespace platform {
class FlashPlayer;
}

namespace Plinth {

class Image;

class FlashListener {
public:
    virtual ~FlashListener() = default;
    // The movie stopped playing by itself.
    virtual void OnFlashFinished(int id) { (void)id; }
    virtual void OnFlashCommand(int id, const std::string& command, const std::string& args) {
        (void)id, (void)command, (void)args;
    }
};

// Plays a movie through the platform's player. Without a player StartMovie answers false
// and everything else does nothing beyond painting the background.
class FlashWidget : public Widget {
public:
    enum PlayState { STOPPED = 0, PLAYING = 1, FINISHED = 2 };

    int mPlayState = STOPPED;
    int mId;
    FlashListener* mListener;
    std::unique_ptr<platform::FlashPlayer> mPlayer;
    int mPauseCount = 0;
    // A pause is in force because the application lost the focus; the first update applies it.
    bool mPausedForInactivity = false;
    Rect mDirtyRect;
    bool mNeedsRedraw = true;
    bool mPauseWhenInactive = true;
    Image* mBackgroundImage = nullptr;
    Rect mBackgroundRect;
    Color mBackgroundColor{0, 0, 0, 0};

    FlashWidget(int id, FlashListener* listener);
    ~FlashWidget() override;

    bool StartMovie(const std::string& path);
    void Pause();
    void Unpause();

    void Tick() override;
    void Paint(Graphics& g) override;
    void SetBounds(int x, int y, int width, int height) override;
    void OnMouseLeft() override;
    void OnPointerMove(int x, int y) override;
    void OnPointerButtonDown(int x, int y, int button, int clicks) override;
    void OnPointerButtonUp(int x, int y, int button, int clicks) override;
    void OnPointerDrag(int x, int y) override;
    virtual void PaintBackground(Graphics& g);

private:
    void Send(uint32_t message, uint32_t keyFlags, int x, int y);
};

}  // namespace Plinth
