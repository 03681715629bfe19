#pragma once
#include <functional>
#include <memory>

#include "framework/plinth/Control.h"
#include "framework/plinth/Point.h"

namespace zelvo::plinth {
class ImagePushButton;
}

namespace zelvo::kandrel {

// Spreads over a tutorial balloon's content and reports the player's select presses, with the
// closing dagger at its top-right corner. It never claims a press, so the dagger and whatever lies
// below still take it.
class ClickHandler : public zelvo::plinth::Control {
public:
    using Callback = std::function<void(zelvo::plinth::Point)>;
    // Which presses reach the callback: those inside the handler (the dagger's included), or all.
    enum class Reach { kInside, kAnywhere };

    ClickHandler(zelvo::plinth::Control& content, Callback callback, Reach reach = Reach::kInside);
    ~ClickHandler() override;

    zelvo::plinth::ImagePushButton& dagger() const { return *dagger_; }

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;

private:
    Callback callback_;
    Reach reach_;
    std::unique_ptr<zelvo::plinth::ImagePushButton> dagger_;
};

}  // namespace zelvo::kandrel
