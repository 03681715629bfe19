#include "engine/graphics/D3DTester.h"

#include <cstring>

#include "engine/graphics/TextureSet.h"
#include "engine/util/DirectXResults.h"

namespace Plinth {

using namespace platform;

namespace {

constexpr int kTile = 64;

bool Close(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int s = 0; s < 24; s += 8) {
        const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
        sum += d * d;
    }
    return sum <= 768;
}

D3DTestImage Solid(uint32_t color) {
    D3DTestImage image;
    image.Create(kTile, kTile);
    for (int i = 0; i < kTile * kTile; ++i) image.mPixels[i] = color;
    return image;
}

}  // namespace

void D3DTestImage::Create(int width, int height) {
    mPixels.reset();
    mWidth = width;
    mHeight = height;
    if (width > 0 && height > 0) mPixels = std::make_unique<uint32_t[]>(size_t(width) * height);
}

HRESULT D3DTester::SetRenderState(D3DDevice* device, D3DRENDERSTATETYPE state, uint32_t value) {
    return device->SetRenderState(state, value);
}

void D3DTester::Check(HRESULT hr, const char* step) {
    if (FAILED(hr)) throw TestException(std::string("DXError - ") + step + ": " + DirectXErrorName(hr));
}

void D3DTester::BeginStep(uint32_t srcBlend, const char* srcText, uint32_t destBlend, const char* destText) {
    Check(mDevice->BeginScene(), "BeginScene");
    Check(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), "Clear");
    Check(SetRenderState(mDevice, D3DRENDERSTATE_ALPHABLENDENABLE, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    Check(SetRenderState(mDevice, D3DRENDERSTATE_SRCBLEND, srcBlend), srcText);
    Check(SetRenderState(mDevice, D3DRENDERSTATE_DESTBLEND, destBlend), destText);
    Check(SetRenderState(mDevice, D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
}

void D3DTester::EndStep() {
    Check(mDevice->EndScene(), "EndScene");
    CopyPrimary();
}

void D3DTester::DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t color) {
    const uint32_t format = mTexture->Format() == TexelFormat::A4R4G4B4 ? TEXFMT_A4R4G4B4 : TEXFMT_A8R8G8B8;
    for (int ty = 0; ty < image.mHeight; ty += kTile)
        for (int tx = 0; tx < image.mWidth; tx += kTile) {
            void* bits = nullptr;
            int pitch = 0;
            Check(mTexture->Lock(&bits, &pitch), "Lock Texture");
            auto* out = static_cast<uint8_t*>(bits);
            const int w = std::min(kTile, image.mWidth - tx), h = std::min(kTile, image.mHeight - ty);
            if (w < kTile || h < kTile) std::memset(out, 0, size_t(pitch) * kTile);
            for (int row = 0; row < h; ++row)
                ConvertToTexels(format, &image.mPixels[size_t(ty + row) * image.mWidth + tx],
                                out + size_t(row) * pitch, w);
            Check(mTexture->Unlock(), "Texture Unlock");
            const float left = float(x + tx) - 0.5f, top = float(y + ty) - 0.5f;
            const D3DTLVERTEX quad[4] = {{left, top, 0, 1, color, 0, 0, 0},
                                         {left, top + kTile, 0, 1, color, 0, 0, 1},
                                         {left + kTile, top, 0, 1, color, 0, 1, 0},
                                         {left + kTile, top + kTile, 0, 1, color, 0, 1, 1}};
            Check(mDevice->SetTexture(0, mTexture.get()), "SetTexture theTexture");
            Check(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, quad, 4, 0), "DrawPrimitive");
            Check(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
        }
}

void D3DTester::CopyPrimary() {
    const RenderTarget& t = mTarget;
    if (t.format == TargetFormat::X8R8G8B8) {
        for (int y = 0; y < t.height && y < mReadBack.mHeight; ++y)
            for (int x = 0; x < t.width && x < mReadBack.mWidth; ++x) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t.pixels) + size_t(y) * t.pitch);
                mReadBack.mPixels[size_t(y) * mReadBack.mWidth + x] = row[x] | 0xFF000000u;
            }
        return;
    }
    // 16 bits: each channel's top bit moved to bit 23, 15 or 7.
    const bool is565 = t.format == TargetFormat::R5G6B5;
    const uint32_t rMask = is565 ? 0xF800 : 0x7C00, gMask = is565 ? 0x07E0 : 0x03E0, bMask = 0x001F;
    const int rShift = is565 ? 8 : 9, gShift = is565 ? 5 : 6, bShift = 3;
    for (int y = 0; y < t.height && y < mReadBack.mHeight; ++y)
        for (int x = 0; x < t.width && x < mReadBack.mWidth; ++x) {
            const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(t.pixels) + size_t(y) * t.pitch);
            const uint32_t p = row[x];
            mReadBack.mPixels[size_t(y) * mReadBack.mWidth + x] =
                0xFF000000u | ((p & rMask) << rShift) | ((p & gMask) << gShift) | ((p & bMask) << bShift);
        }
}

void D3DTester::CompareArea(uint32_t expected, int size, const char* failure, const char* warning) {
    const uint32_t first = mReadBack.mPixels[0];
    bool uniform = true;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = mReadBack.mPixels[size_t(y) * mReadBack.mWidth + x];
            if (!Close(p, expected)) throw TestException(failure);
            if (p != first) uniform = false;
        }
    if (!uniform) mWarning = warning;
}

void D3DTester::Step(int index) {
    switch (index) {
        case 0:
            BeginStep(D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_INVSRCALPHA,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
            DrawTestImage(Solid(0xFF0000FF), 0, 0, 0xFFFFFFFF);
            DrawTestImage(Solid(0x80FF0000), 0, 0, 0xFFFFFFFF);
            EndStep();
            CompareArea(0x7F007F, 10, "Alpha blend Not Supported", "Alpha blend test not uniform.");
            break;
        case 1:
            BeginStep(D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE", D3DBLEND_ONE,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE");
            DrawTestImage(Solid(0xFF404040), 0, 0, 0xFFFFFFFF);
            DrawTestImage(Solid(0xFF404040), 0, 0, 0xFFFFFFFF);
            EndStep();
            CompareArea(0x808080, 10, "Additive blend not supported.", "Additive blend test not uniform.");
            break;
        case 2:
            BeginStep(D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_ONE,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE");
            DrawTestImage(Solid(0xFF404040), 0, 0, 0xFFFFFFFF);
            DrawTestImage(Solid(0x80808080), 0, 0, 0xFFFFFFFF);
            EndStep();
            CompareArea(0x808080, 10, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
            break;
        case 3:
            BeginStep(D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_INVSRCALPHA,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
            Check(mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
            DrawTestImage(Solid(0xFF0000FF), 0, 0, 0xFFFFFFFF);
            DrawTestImage(Solid(0xFFFF0000), 0, 0, 0x80FFFFFF);
            EndStep();
            CompareArea(0x7F007F, 10, "AlphaModulated blend not supported.",
                        "AlphaModulated blend test not uniform.");
            break;
        default: {
            BeginStep(D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_INVSRCALPHA,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
            D3DTestImage stripes;
            stripes.Create(kTile, kTile);
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) stripes.mPixels[size_t(y) * kTile + x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
            DrawTestImage(stripes, -2, -2, 0xFFFFFFFF);
            EndStep();
            for (int y = 0; y < 62; ++y)
                for (int x = 0; x < 62; ++x)
                    if (!Close(mReadBack.mPixels[size_t(y) * mReadBack.mWidth + x], x % 2 ? 0xFFFFFF : 0))
                        mWarning = "Clip problem detected.";
            break;
        }
    }
}

bool D3DTester::RunTests(D3DDevice* device, const RenderTarget& target, TexelFormat textureFormat) {
    mDevice = device;
    mTarget = target;
    mReadBack.Create(target.width, target.height);
    mTexture = std::make_unique<D3DTexture>(kTile, kTile, textureFormat);
    for (int step = 0; step < 5; ++step) {
        try {
            Step(step);
        } catch (const TestException& e) {
            if (mDevice->InScene()) mDevice->EndScene();
            mFailureReason = e.mMessage;
            return false;
        }
    }
    return true;
}

}  // namespace Plinth
