#pragma once
#include <memory>
#include <string>

#include "framework/plinth/LogoFaderObject.h"

namespace zelvo::plinth {

// A movie logo: the engine's movie widget paints itself and a black veil over it thins as the
// logo fades in and thickens as it fades out. The widget belongs to no manager: only this object
// paints it.
class FlashLogoFaderObject : public LogoFaderObject {
public:
    explicit FlashLogoFaderObject(const std::string& movie_path);
    ~FlashLogoFaderObject() override;
    void draw(Plinth::Graphics* g, float alpha) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::plinth
