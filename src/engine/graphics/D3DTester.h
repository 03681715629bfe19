#pragma once
// The off-screen scenes that prove a 3-D device blends, modulates and clips as the renderer needs.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/d3d/d3d.h"

namespace Plinth {

class D3DTestImage {
public:
    D3DTestImage() = default;
    D3DTestImage(D3DTestImage&&) = default;
    D3DTestImage& operator=(D3DTestImage&&) = default;
    virtual ~D3DTestImage() = default;
    void Create(int width, int height);
    std::unique_ptr<uint32_t[]> mPixels;  // 0xAARRGGBB
    int mWidth = 0;
    int mHeight = 0;
};

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }
        std::string mMessage;
    };

    virtual ~D3DTester() = default;

    // Runs the five scenes on a device drawing into a 100 x 100 target; stops at the first
    // failure. The texture format is A8R8G8B8 or A4R4G4B4.
    bool RunTests(platform::D3DDevice* device, const platform::RenderTarget& target,
                  platform::TexelFormat textureFormat);

    std::string mFailureReason;
    std::string mWarning;
    D3DTestImage mReadBack;

protected:
    // Every state change of the scenes goes through here.
    virtual platform::HRESULT SetRenderState(platform::D3DDevice* device,
                                             platform::D3DRENDERSTATETYPE state, uint32_t value);

private:
    void Check(platform::HRESULT hr, const char* step);
    void BeginStep(uint32_t srcBlend, const char* srcText, uint32_t destBlend, const char* destText);
    void EndStep();
    void DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t color);
    void CopyPrimary();
    // Compares the area at the top left with one colour: a wrong pixel throws the failure,
    // an uneven area sets the warning.
    void CompareArea(uint32_t expected, int size, const char* failure, const char* warning);
    void Step(int index);

    platform::D3DDevice* mDevice = nullptr;
    platform::RenderTarget mTarget;
    std::unique_ptr<platform::D3DTexture> mTexture;
};

}  // namespace Plinth
