#pragma once
// The one-time check of the 3-D device: who the adapter is, whether it has the memory and a recent
// enough driver, whether the card lists refuse it, and five off-screen scenes that prove it blends,
// modulates and clips as the renderer needs. The verdict is kept in the settings store and reused
// while the adapter and the memory thresholds stay the same.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/d3d/d3d.h"

namespace Plinth {

class DisplayHost;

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

    // The host (may be null) supplies the settings-store key and the demo recorder.
    explicit D3DTester(DisplayHost* host = nullptr, int minVidMemory = 6, int recVidMemory = 14);
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;
    virtual ~D3DTester();

    // Tests the device, or reuses the stored verdict; afterwards the failure reason, the warning
    // and the new-result flag hold the verdict. A replayed demo supplies the recorded verdict.
    void Run(platform::WindowHandle window, platform::DirectDraw* dd7);
    // False when there is nothing to test: a failure, or a stored verdict that stands.
    bool Setup(platform::WindowHandle window, platform::DirectDraw* dd7);
    // The five scenes on the device made by Setup; stops at the first failure.
    bool RunTests();
    // The five scenes on a device drawing into a 100 x 100 target in A8R8G8B8 or A4R4G4B4 textures.
    bool RunTests(platform::D3DDevice* device, const platform::RenderTarget& target,
                  platform::TexelFormat textureFormat);
    bool LoadResult();
    void StoreResult();
    bool CardIsAllowed(const std::string& description);
    void CopyPrimary();
    void ReleaseAll();

    // The settings-store key of the verdict: "SOFTWARE\<application key>\Test3D".
    std::string ResultKey() const;
    // Converts locked pixels into the read-back image; the error text for a depth that cannot be
    // read, else empty.
    static std::string ConvertPixels(const platform::DDSURFACEDESC2& desc, D3DTestImage& image);

    DisplayHost* mHost;
    platform::DirectDraw* mDD7 = nullptr;
    platform::DirectDrawSurface* mRenderSurface = nullptr;
    std::unique_ptr<platform::D3DTexture> mTexture1;
    std::unique_ptr<platform::D3DTexture> mTexture2;
    std::unique_ptr<platform::D3DDevice> mDevice;
    bool mKeyOpen = false;
    platform::GUID mDeviceIdentifier{};
    std::string mDriverFile;
    std::string mDescription;
    D3DTestImage mReadBack;
    std::string mFailureReason;
    std::string mWarning;
    int mMinVidMemory;
    int mRecVidMemory;
    bool mStoreResult = false;
    bool mNewResult = false;
    int mDriverYear = 0;

    // Where the verdict and the card lists are kept: the settings store's file and the folder of
    // "vhwb.dat" and "vhw.dat" (the working folder, which is the program's).
    std::string mStoreFile;
    std::string mCardListFolder = ".";

protected:
    // Every state change of the scenes goes through here.
    virtual platform::HRESULT SetRenderState(platform::D3DDevice* device, platform::D3DRENDERSTATETYPE state,
                                             uint32_t value);
    // Who the adapter says it is; false when it cannot say, and the display object is asked.
    virtual bool IdentifyAdapter(platform::AdapterIdentifier& out);

private:
    void Check(platform::HRESULT hr, const char* step);
    void SetupSteps(platform::WindowHandle window, platform::DirectDraw* dd7);
    void ReadDriverYear();
    void BeginStep(uint32_t srcBlend, const char* srcText, uint32_t destBlend, const char* destText);
    void EndStep();
    void DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t color);
    // Compares the area at the top left with one colour: a wrong pixel throws the failure,
    // an uneven area sets the warning.
    void CompareArea(uint32_t expected, int size, const char* failure, const char* warning);
    // The scenes, in order; the first failure ends the test.
    struct BlendStep;
    static const BlendStep kBlendSteps[4];
    void RunBlendStep(const BlendStep& step);
    void RunClipStep();

    // The target the scenes draw into when no render surface was made (the device given to
    // RunTests).
    platform::RenderTarget mTarget;
    platform::D3DDevice* mActiveDevice = nullptr;
};

}  // namespace Plinth
