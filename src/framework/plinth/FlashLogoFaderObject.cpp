/*
 * Shows a movie logo and fades it by laying a black image of varying opacity over it. The
 * constructor sizes movie and veil to the application, starts the movie and blackens the veil.
 * Each draw stores the alpha, then paints the movie and the veil in that order, since the veil has
 * to lie on top.
 */
#include "framework/plinth/FlashLogoFaderObject.h"

#include <algorithm>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/FlashWidget.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

namespace {

constexpr int kMovieId = 0;
constexpr int kNormalMode = 0;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr float kFullAlpha = 255.0f;

Point app_size() {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current()) return {app->mWidth, app->mHeight};
    return screen_size();
}

}  // namespace

struct FlashLogoFaderObject::Impl {
    // The black veil over the movie.
    class Fader : public Plinth::Widget {
    public:
        void Paint(Plinth::Graphics& g) override {
            if (!g.mDestImage) return;
            // The veil's opacity runs against the logo's alpha: 1 gives 0 and 0 gives 255. At 0.25
            // the sum is 191.25 + 0.5, cut to 191, so the half rounds to the nearest step. Nothing
            // clamps here, so alpha must be within 0 to 1.
            const Plinth::Color veil(255, 255, 255, static_cast<int>((1.0f - alpha) * kFullAlpha + 0.5f));
            g.mDestImage->Blit(image.get(), 0, 0, Plinth::Rect(0, 0, image->mWidth, image->mHeight), veil,
                               kNormalMode);
        }
        float alpha = 0;
        std::shared_ptr<Plinth::MemoryImage> image = std::make_shared<Plinth::MemoryImage>();
    };

    Plinth::FlashWidget movie{kMovieId, nullptr};
    Fader fader;
};

FlashLogoFaderObject::FlashLogoFaderObject(const std::string& movie_path) : impl_(std::make_unique<Impl>()) {
    const Point size = app_size();
    impl_->movie.SetBounds(0, 0, size.x, size.y);
    impl_->movie.StartMovie(movie_path);
    impl_->fader.SetBounds(0, 0, size.x, size.y);
    Plinth::MemoryImage& veil = *impl_->fader.image;
    veil.Allocate(size.x, size.y);
    std::fill(veil.GetPixels(), veil.GetPixels() + static_cast<size_t>(size.x) * size.y, kOpaqueBlack);
    // The pixels were written directly through the pointer, so the image has to be told that they
    // changed.
    veil.NotePixelsChanged();
    impl_->movie.AttachChild(&impl_->fader);
}

// The fader is declared after the movie and so destroyed before it; it must leave the movie's
// child list first.
FlashLogoFaderObject::~FlashLogoFaderObject() { impl_->movie.DetachChild(&impl_->fader); }

void FlashLogoFaderObject::draw(Plinth::Graphics* g, float alpha) {
    impl_->fader.alpha = alpha;
    impl_->movie.Paint(*g);
    impl_->fader.Paint(*g);
}

}  // namespace zelvo::plinth
