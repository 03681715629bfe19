#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/D3DTester.h"

using namespace Plinth;
using namespace platform;

namespace {

struct Scene {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(100 * 100, 0);
    RenderTarget target{pixels.data(), 400, 100, 100, TargetFormat::X8R8G8B8};
    D3DDevice device{target};
};

TEST(D3DTester, OurDevicePassesEveryStepWithoutAWarning) {
    for (TexelFormat format : {TexelFormat::A8R8G8B8, TexelFormat::A4R4G4B4}) {
        Scene scene;
        D3DTester tester;
        EXPECT_TRUE(tester.RunTests(&scene.device, scene.target, format));
        EXPECT_EQ(tester.mFailureReason, "");
        EXPECT_EQ(tester.mWarning, "");
    }
    std::vector<uint16_t> pixels(100 * 100);
    RenderTarget target{pixels.data(), 200, 100, 100, TargetFormat::R5G6B5};
    D3DDevice device(target);
    D3DTester tester;
    EXPECT_TRUE(tester.RunTests(&device, target, TexelFormat::A8R8G8B8));
    EXPECT_EQ(tester.mWarning, "");
}

// Turns one blend factor into another, as a faulty driver would.
class SabotagedTester : public D3DTester {
public:
    uint32_t from, to;
    SabotagedTester(uint32_t f, uint32_t t) : from(f), to(t) {}
    HRESULT SetRenderState(D3DDevice* device, D3DRENDERSTATETYPE state, uint32_t value) override {
        if (state == D3DRENDERSTATE_DESTBLEND && value == from) value = to;
        return D3DTester::SetRenderState(device, state, value);
    }
};

TEST(D3DTester, ASabotagedBlendGivesItsStepsFailure) {
    struct Case {
        uint32_t from, to;
        const char* reason;
    } cases[] = {
        {D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO, "Alpha blend Not Supported"},
        {D3DBLEND_ONE, D3DBLEND_ZERO, "Additive blend not supported."},
    };
    for (const Case& c : cases) {
        Scene scene;
        SabotagedTester tester(c.from, c.to);
        EXPECT_FALSE(tester.RunTests(&scene.device, scene.target, TexelFormat::A8R8G8B8));
        EXPECT_EQ(tester.mFailureReason, c.reason);
        EXPECT_FALSE(scene.device.InScene());
    }
}

TEST(D3DTester, AFailingDeviceCallIsNamed) {
    Scene scene;
    scene.device.SetDrawFault(DDERR_SURFACELOST);
    D3DTester tester;
    EXPECT_FALSE(tester.RunTests(&scene.device, scene.target, TexelFormat::A8R8G8B8));
    EXPECT_EQ(tester.mFailureReason, "DXError - DrawPrimitive: DDERR_SURFACELOST");
}

}  // namespace
