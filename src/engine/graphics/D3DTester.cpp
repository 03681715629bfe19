/*
 * Decides whether the video card can run the 3-D renderer and keeps that verdict in the settings
 * store. Run drives the work: Setup gathers the adapter's identity and memory, looks for a stored
 * verdict that still applies and, failing that, puts a device on a small off-screen surface;
 * RunTests then draws scenes on it and compares the pixels read back. A step that fails throws
 * TestException, which Setup and RunTests turn into mFailureReason, while milder findings go to
 * mWarning. The verdict has to be stored before ReleaseAll, which marks the key closed while it
 * frees the device and surface.
 */
#include "engine/graphics/D3DTester.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/TextureSet.h"
#include "engine/util/DirectXResults.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/system/registry.h"

namespace Plinth {

using namespace platform;

namespace {

constexpr int kTile = 64;
constexpr int kTargetSize = 100;
// Written with the verdict and compared on loading, so changing it makes verdicts stored under
// another number count as absent and the card is tested again.
constexpr uint32_t kResultVersion = 2;
// A card-list line is read in pieces of this many characters; a longer line is several patterns.
constexpr size_t kPatternLength = 3999;
// ReadStoredText refuses anything longer, and LoadResult then drops the whole verdict.
constexpr size_t kMaxStoredText = 4096;

// Compares two colours by squared distance over the low three bytes; the alpha byte is ignored.
// The limit allows 16 off in each channel (3 * 256 = 768) or 27 in a single one (729). That leaves
// room for narrow targets: white read back from R5G6B5 is F8 FC F8, which gives 49 + 9 + 49 = 107.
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

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ContainsNoCase(const std::string& text, const std::string& pattern) {
    return Lower(text).find(Lower(pattern)) != std::string::npos;
}

// A pattern as the list holds it: up to its first zero byte, white space around it dropped.
std::string TrimPattern(std::string piece) {
    const size_t nul = piece.find('\0');
    // Cutting at the zero byte comes before the trimming, so white space just ahead of that byte
    // is dropped as well.
    if (nul != std::string::npos) piece.resize(nul);
    size_t b = 0, e = piece.size();
    while (b < e && std::isspace(static_cast<unsigned char>(piece[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1]))) --e;
    return piece.substr(b, e - b);
}

// True when one pattern of the list occurs in the description; `opened` tells whether the list
// could be read at all. The file is read in blocks, so a huge list costs no more memory.
bool ListMatches(const std::string& path, const std::string& description, bool& opened) {
    NativeFile file;
    opened = file.Open(path, FileAccess::Read, FileCreation::OpenExisting, false);
    if (!opened) return false;
    const std::string lowered = Lower(description);
    auto matches = [&](const std::string& piece) {
        const std::string pattern = TrimPattern(piece);
        // An empty string is found in every text, so without the first test a blank line in the
        // list would match every card.
        return !pattern.empty() && lowered.find(Lower(pattern)) != std::string::npos;
    };
    // Kept outside the read loop so that a line lying across two blocks is still put together as
    // one pattern.
    std::string piece;
    char block[4096];
    for (;;) {
        const int64_t n = file.Read(block, sizeof block);
        if (n <= 0) break;
        for (int64_t i = 0; i < n; ++i) {
            piece += block[i];
            // The line break counts towards the length and is trimmed off later. A line of 5000
            // characters is tried as its first 3999 and then as the rest.
            if (block[i] == '\n' || piece.size() == kPatternLength) {
                if (matches(piece)) return true;
                piece.clear();
            }
        }
    }
    // The last line may end without a line break, so what is left over is tried too.
    return matches(piece);
}

// The top bit of a channel's mask moved onto the given bit.
uint32_t MoveChannel(uint32_t pixel, uint32_t mask, int topBit) {
    // A channel without a mask gives zero; the bit count below is undefined for a zero argument.
    if (!mask) return 0;
    // For red in R5G6B5 the mask 0xF800 has its top at bit 15, so moving it to bit 23 shifts left
    // by 8 and 0xF800 becomes 0xF80000. The low bits a narrow channel lacks stay zero.
    const int top = 31 - __builtin_clz(mask);
    const uint32_t v = pixel & mask;
    return top >= topBit ? v >> (top - topBit) : v << (topBit - top);
}

bool ReadStoredText(RegistryStore& store, const std::string& key, const char* name, std::string& out) {
    uint32_t type = 0;
    std::string bytes;
    // A missing value, another type or an oversized text all count as unreadable, and `out` is
    // then left untouched.
    if (!store.Read(key, name, type, bytes) || type != REG_SZ || bytes.size() > kMaxStoredText) return false;
    const size_t nul = bytes.find('\0');
    out = nul == std::string::npos ? bytes : bytes.substr(0, nul);
    return true;
}

// The device draws straight into the surface's memory, in one of the layouts it knows.
HRESULT TargetOfSurface(DirectDrawSurface* surface, RenderTarget& target) {
    // The green mask alone tells the two 16-bit layouts apart: six bits for 5-6-5, five bits for
    // 5-5-5. The target points into the surface's memory, so the surface has to outlive a device
    // made on it.
    const DDPIXELFORMAT& f = surface->Format();
    target.pixels = surface->Bits();
    target.pitch = surface->Pitch();
    target.width = surface->Width();
    target.height = surface->Height();
    if (f.dwRGBBitCount == 32) {
        target.format = TargetFormat::X8R8G8B8;
    } else if (f.dwRGBBitCount == 16 && f.dwGBitMask == 0x07E0) {
        target.format = TargetFormat::R5G6B5;
    } else if (f.dwRGBBitCount == 16 && f.dwGBitMask == 0x03E0) {
        target.format = TargetFormat::X1R5G5B5;
    } else {
        return DDERR_INVALIDPIXELFORMAT;
    }
    return S_OK;
}

}  // namespace

void D3DTestImage::Create(int width, int height) {
    // The new pixels start at zero. A width or height that is not positive leaves no pixel array,
    // though the size is still recorded.
    mPixels.reset();
    mWidth = width;
    mHeight = height;
    if (width > 0 && height > 0) mPixels = std::make_unique<uint32_t[]>(size_t(width) * height);
}

D3DTester::D3DTester(DisplayHost* host, int minVidMemory, int recVidMemory)
    : mHost(host),
      mMinVidMemory(minVidMemory),
      mRecVidMemory(recVidMemory),
      mStoreFile(RegistryStore::DefaultPath()) {}

D3DTester::~D3DTester() { ReleaseAll(); }

void D3DTester::ReleaseAll() {
    // The device draws into the surface's memory, so it goes before the surface, and the surface
    // before the display object that made it. mActiveDevice may point at a caller's device and is
    // just forgotten. The verdict texts are kept for whoever asks after Run.
    mActiveDevice = nullptr;
    mDevice.reset();
    mTexture1.reset();
    mTexture2.reset();
    if (mRenderSurface) mRenderSurface->Release();
    mRenderSurface = nullptr;
    if (mDD7) mDD7->Release();
    mDD7 = nullptr;
    mKeyOpen = false;
}

std::string D3DTester::ResultKey() const {
    // The fixed prefix means the key is not empty when its last character is looked at. Without a
    // host, "SOFTWARE\" loses its separator and the result is "SOFTWARE\Test3D".
    std::string key = "SOFTWARE\\" + (mHost ? mHost->GetRegistryKey() : std::string());
    if (key.back() == '\\' || key.back() == '/') key.pop_back();
    return key + "\\Test3D";
}

HRESULT D3DTester::SetRenderState(D3DDevice* device, D3DRENDERSTATETYPE state, uint32_t value) {
    return device->SetRenderState(state, value);
}

// This version always answers, so SetupSteps asks the display object just when an override returns
// false.
bool D3DTester::IdentifyAdapter(AdapterIdentifier& out) {
    out = SoftwareAdapterIdentifier();
    return true;
}

// Turns a failed call into an exception naming the step, so the scenes need no error paths of
// their own. Callers must run under the handlers of Setup or RunTests.
void D3DTester::Check(HRESULT hr, const char* step) {
    if (FAILED(hr)) throw TestException(std::string("DXError - ") + step + ": " + DirectXErrorName(hr));
}

void D3DTester::Run(WindowHandle window, DirectDraw* dd7) {
    // During a demo's playback nothing is tested or stored; the verdict comes from the calls at
    // the end.
    if (!(mHost && mHost->IsPlayingDemo())) {
        mStoreResult = false;
        if (Setup(window, dd7)) {
            // The returned flag is not needed here, since a failure has already been written to
            // mFailureReason.
            RunTests();
        } else if (!mStoreResult) {
            // Nothing was tested: the verdict is new unless one was kept before.
            uint32_t type = 0;
            std::string bytes;
            // Reached when a stored verdict was reused, when memory was too small, or when a step
            // threw before the lookup finished. Being able to read the old reason is enough to
            // call the verdict known; its text is not compared.
            mNewResult = !RegistryStore(mStoreFile).Read(ResultKey(), "FailureReason", type, bytes);
            mStoreResult = true;
        }
        // Has to come before ReleaseAll, because StoreResult does nothing once mKeyOpen is false.
        if (mStoreResult) StoreResult();
        ReleaseAll();
    }
    if (mHost) {
        // Recording and playback pass through these same calls, so their order and number must
        // stay alike for both. The flag travels as a byte and is copied back because playback may
        // have replaced it.
        mHost->RecordOrReplayString(mFailureReason);
        mHost->RecordOrReplayString(mWarning);
        uint8_t isNew = mNewResult ? 1 : 0;
        mHost->RecordOrReplayByte(isNew);
        mNewResult = isNew != 0;
    }
}

bool D3DTester::Setup(WindowHandle window, DirectDraw* dd7) {
    // Drops what an earlier Setup left. It also clears mKeyOpen, so the flag is set after this
    // call.
    ReleaseAll();
    mDriverYear = 0;
    // The store makes the key with the first value written to it.
    mKeyOpen = true;
    try {
        SetupSteps(window, dd7);
    } catch (const TestException& e) {
        mFailureReason = e.mMessage;
        return false;
    }
    // SetupSteps also returns without throwing when memory is short, a stored verdict stands or no
    // usable texture format exists. In those cases mDevice is still null, and that is what tells
    // the caller there is nothing to test.
    return mDevice != nullptr;
}

void D3DTester::SetupSteps(WindowHandle window, DirectDraw* dd7) {
    if (dd7) {
        // Takes a reference of its own, so ReleaseAll can release the object the same way whether
        // it was passed in or created here.
        dd7->AddRef();
        mDD7 = dd7;
    } else {
        Check(DirectDrawCreateEx(nullptr, &mDD7, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx");
    }

    AdapterIdentifier adapter;
    if (!IdentifyAdapter(adapter)) {
        DDDEVICEIDENTIFIER2 id;
        Check(mDD7->GetDeviceIdentifier(&id, 0), "GetDeviceIdentifier");
        adapter.driver = id.szDriver;
        adapter.description = id.szDescription;
        std::memcpy(adapter.deviceIdentifier.bytes, id.guidDeviceIdentifier, 16);
    }
    mDriverFile = adapter.driver;
    mDescription = adapter.description;
    mDeviceIdentifier = adapter.deviceIdentifier;

    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    uint32_t total = 0;
    const HRESULT memory = mDD7->GetAvailableVidMem(&caps, &total, nullptr);
    if (FAILED(memory)) {
        mWarning = "GetAvailableVidMem failed: " + DirectXErrorName(memory);
    } else {
        // The total leaves out the memory of the primary surface, so the size of the current mode
        // is added, in 64 bits to avoid wrapping. With 5,500,000 bytes reported and a 1024 x 768
        // mode of 16 bits, the sum is 7,072,864 bytes, or 6 whole megabytes; the report alone
        // would give 5 and miss the default minimum of 6.
        uint64_t bytes = total;
        DDSURFACEDESC2 mode;
        if (SUCCEEDED(mDD7->GetDisplayMode(&mode)))
            bytes += uint64_t(mode.dwWidth) * mode.dwHeight * mode.ddpfPixelFormat.dwRGBBitCount / 8;
        const uint64_t megabytes = bytes >> 20;
        // A negative threshold is raised to zero first, since as an unsigned number it would be
        // huge and refuse every card.
        if (megabytes < uint64_t(std::max(mMinVidMemory, 0))) {
            mFailureReason = "Not enough video memory.";
            return;
        }
        if (megabytes < uint64_t(std::max(mRecVidMemory, 0))) mWarning = "Low video memory.";
    }

    // A stored verdict ends the setup before a device is made. The identifier must already be
    // known here, because LoadResult compares it.
    if (LoadResult()) return;
    // From here on the outcome is this run's own, so even a step that throws below leads to a
    // stored verdict.
    mStoreResult = true;

    ReadDriverYear();
    // A refused card gets a warning and no more; the scenes still decide whether it works. The
    // driver year must be read first, because CardIsAllowed may fall back on it.
    if (!CardIsAllowed(mDescription)) mWarning = "Unsupported video card: " + mDescription;

    // The device is made straight on the surface: there is no separate 3-D object to ask for.
    Check(mDD7->SetCooperativeLevel(window, DDSCL_NORMAL), "SetCooperativeLevel");
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = kTargetSize;
    desc.dwHeight = kTargetSize;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    Check(mDD7->CreateSurface(&desc, &mRenderSurface, nullptr), "CreateSurface (Primary)");
    // Same size as the surface, so ConvertPixels copies the whole picture.
    mReadBack.Create(kTargetSize, kTargetSize);
    RenderTarget target;
    Check(TargetOfSurface(mRenderSurface, target), "CreateDevice");
    // Held locally until the texture formats have been checked, so that an early return leaves
    // mDevice null and Setup reports nothing to test.
    auto device = std::make_unique<D3DDevice>(target);

    bool argb = false, argb4 = false;
    for (const DDPIXELFORMAT& f : device->EnumTextureFormats()) {
        argb = argb || SamePixelFormat(f, PixelFormatA8R8G8B8());
        argb4 = argb4 || SamePixelFormat(f, PixelFormatA4R4G4B4());
    }
    if (!argb && !argb4) {
        mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
        return;
    }
    if (!argb) mWarning = "A8R8G8B8 texture format not supported.";
    // The 8-bit format is preferred; the 4-bit one serves as a fallback and leaves a warning.
    const TexelFormat format = argb ? TexelFormat::A8R8G8B8 : TexelFormat::A4R4G4B4;
    mTexture1 = std::make_unique<D3DTexture>(kTile, kTile, format);
    mTexture2 = std::make_unique<D3DTexture>(kTile, kTile, format);
    mDevice = std::move(device);
    mActiveDevice = mDevice.get();
}

// Takes the year in which the driver file was last modified, in UTC, as the driver's age. Without
// a name, a file or a usable time the year stays 0, which CardIsAllowed treats as older than 2002.
void D3DTester::ReadDriverYear() {
    mDriverYear = 0;
    if (mDriverFile.empty()) return;
    std::string path = mDriverFile;
    // A bare name lies where the system keeps its drivers; ours is part of the program.
    if (path.find_first_of("/\\") == std::string::npos) path = ProgramFolder() + "/" + path;
    if (!FileExists(path) || IsDirectory(path)) return;
    const int64_t seconds = FileModifiedTime(path);
    if (seconds <= 0) return;
    const std::chrono::sys_seconds when{std::chrono::seconds(seconds)};
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(when)};
    mDriverYear = int(day.year());
}

bool D3DTester::LoadResult() {
    // Assumed new at first, so each early return below leaves the flag right. It turns false once
    // the whole stored verdict has been accepted.
    mNewResult = true;
    if (!mKeyOpen) return false;
    RegistryStore store(mStoreFile);
    const std::string key = ResultKey();
    uint32_t value = 0;
    // The version, both thresholds and the adapter must match this run; a difference in one of
    // them makes the old verdict worthless.
    if (!store.ReadDword(key, "Version", value) || value != kResultVersion) return false;
    if (!store.ReadDword(key, "MinVidMemory", value) || value != uint32_t(mMinVidMemory)) return false;
    if (!store.ReadDword(key, "RecVidMemory", value) || value != uint32_t(mRecVidMemory)) return false;
    uint32_t type = 0;
    std::string guid;
    // The length is checked before the bytes are compared, so a short value cannot be read past
    // its end.
    if (!store.Read(key, "DisplayGUID", type, guid) || guid.size() != 16 ||
        std::memcmp(guid.data(), mDeviceIdentifier.bytes, 16) != 0)
        return false;
    // Read whole before anything is taken, so a half-read verdict never mixes with this run's.
    std::string failure, warning;
    if (!ReadStoredText(store, key, "FailureReason", failure) ||
        !ReadStoredText(store, key, "Warning", warning))
        return false;
    mFailureReason = failure;
    mWarning = warning;
    mNewResult = false;
    return true;
}

void D3DTester::StoreResult() {
    if (!mKeyOpen) return;
    RegistryStore store(mStoreFile);
    const std::string key = ResultKey();
    // Writes the very values LoadResult checks; one added here without a check there would not
    // invalidate old verdicts.
    store.WriteDword(key, "Version", kResultVersion);
    store.WriteDword(key, "MinVidMemory", uint32_t(mMinVidMemory));
    store.WriteDword(key, "RecVidMemory", uint32_t(mRecVidMemory));
    // The length is given outright because the identifier may contain zero bytes, at which a plain
    // C string would end.
    store.Write(key, "DisplayGUID", REG_BINARY,
                std::string(reinterpret_cast<const char*>(mDeviceIdentifier.bytes), 16));
    store.WriteString(key, "FailureReason", mFailureReason);
    store.WriteString(key, "Warning", mWarning);
}

bool D3DTester::CardIsAllowed(const std::string& description) {
    bool opened = false;
    // The refusing list has the first word: a card found there is turned down even if the other
    // list names it.
    if (ListMatches(mCardListFolder + "/vhwb.dat", description, opened)) return false;
    const bool allowed = ListMatches(mCardListFolder + "/vhw.dat", description, opened);
    // This is the state of the second list, since the second call overwrote the flag. A readable
    // list settles the matter; otherwise the driver's year does. The space after "ati" keeps words
    // such as "compatible" from matching.
    if (opened) return allowed;
    // Old drivers are trusted only on the makers whose old drivers were known to work.
    if (mDriverYear < 2002)
        return ContainsNoCase(description, "nvidia") || ContainsNoCase(description, "radeon") ||
               ContainsNoCase(description, "ati ");
    return true;
}

void D3DTester::BeginStep(uint32_t srcBlend, const char* srcText, uint32_t destBlend, const char* destText) {
    // Starts a scene on opaque black with the blend factors given. The alpha operation of the
    // texture stage is not reset here, so what one step sets carries over to the next.
    Check(mActiveDevice->BeginScene(), "BeginScene");
    Check(mActiveDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), "Clear");
    Check(SetRenderState(mActiveDevice, D3DRENDERSTATE_ALPHABLENDENABLE, 1),
          "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    Check(SetRenderState(mActiveDevice, D3DRENDERSTATE_SRCBLEND, srcBlend), srcText);
    Check(SetRenderState(mActiveDevice, D3DRENDERSTATE_DESTBLEND, destBlend), destText);
    // The quads are then drawn whichever way their corners run.
    Check(SetRenderState(mActiveDevice, D3DRENDERSTATE_CULLMODE, D3DCULL_NONE),
          "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
}

void D3DTester::EndStep() {
    // The scene is closed before the surface is locked for reading, so that the drawing is
    // finished.
    Check(mActiveDevice->EndScene(), "EndScene");
    CopyPrimary();
}

void D3DTester::DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t color) {
    const uint32_t format = mTexture1->Format() == TexelFormat::A4R4G4B4 ? TEXFMT_A4R4G4B4 : TEXFMT_A8R8G8B8;
    // An image larger than the texture is drawn as a grid of tiles, all passed through the one
    // texture in turn.
    for (int ty = 0; ty < image.mHeight; ty += kTile)
        for (int tx = 0; tx < image.mWidth; tx += kTile) {
            void* bits = nullptr;
            int pitch = 0;
            Check(mTexture1->Lock(&bits, &pitch), "Lock Texture");
            auto* out = static_cast<uint8_t*>(bits);
            const int w = std::min(kTile, image.mWidth - tx), h = std::min(kTile, image.mHeight - ty);
            // A tile at the right or bottom edge may fill just part of the texture; clearing it
            // first keeps the previous tile's texels from showing.
            if (w < kTile || h < kTile) std::memset(out, 0, size_t(pitch) * kTile);
            for (int row = 0; row < h; ++row)
                ConvertToTexels(format, &image.mPixels[size_t(ty + row) * image.mWidth + tx],
                                out + size_t(row) * pitch, w);
            Check(mTexture1->Unlock(), "Texture Unlock");
            // Direct3D 7 puts pixel centres on whole coordinates. Moving the quad by half a pixel
            // makes pixel 0 sample at 0.5 / 64, the middle of texel 0, instead of the border
            // between two texels.
            const float left = float(x + tx) - 0.5f, top = float(y + ty) - 0.5f;
            const D3DTLVERTEX quad[4] = {{left, top, 0, 1, color, 0, 0, 0},
                                         {left, top + kTile, 0, 1, color, 0, 0, 1},
                                         {left + kTile, top, 0, 1, color, 0, 1, 0},
                                         {left + kTile, top + kTile, 0, 1, color, 0, 1, 1}};
            Check(mActiveDevice->SetTexture(0, mTexture1.get()), "SetTexture theTexture");
            Check(mActiveDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, quad, 4, 0),
                  "DrawPrimitive");
            Check(mActiveDevice->SetTexture(0, nullptr), "SetTexture NULL");
        }
}

void D3DTester::CompareArea(uint32_t expected, int size, const char* failure, const char* warning) {
    const uint32_t first = mReadBack.mPixels[0];
    bool uniform = true;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = mReadBack.mPixels[size_t(y) * mReadBack.mWidth + x];
            // The expected colour may come without alpha, since Close does not look at it.
            if (!Close(p, expected)) throw TestException(failure);
            if (p != first) uniform = false;
        }
    if (!uniform) mWarning = warning;
}

// One blend scene of the device test: two solid tiles drawn over black, the second tinted by its
// vertex colour, and the colour the blend must give at the top left.
struct D3DTester::BlendStep {
    uint32_t srcBlend;
    // Named in the error message when setting the state fails.
    const char* srcText;
    uint32_t destBlend;
    const char* destText;
    bool modulateAlpha;  // the tint's alpha scales the texture's
    uint32_t first;
    uint32_t second;
    uint32_t secondTint;
    uint32_t expected;
    const char* failure;
    const char* warning;
};

namespace {

constexpr const char* kSrcAlpha = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA";
constexpr const char* kSrcOne = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE";
constexpr const char* kDestInvSrcAlpha = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA";
constexpr const char* kDestOne = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE";

}  // namespace

// In the first scene red at alpha 0x80 over blue gives 255 * 128 / 255 = 128 red and 127 blue, one
// off the expected 0x7F. The sums are 0x40 + 0x40 = 0x80; the third scene first scales 0x80 by its
// alpha to about 0x40. The fourth gets its half alpha from the tint, and without modulation would
// show plain red. It stands last because its alpha operation stays set.
const D3DTester::BlendStep D3DTester::kBlendSteps[] = {
    {D3DBLEND_SRCALPHA, kSrcAlpha, D3DBLEND_INVSRCALPHA, kDestInvSrcAlpha, false, 0xFF0000FF, 0x80FF0000,
     0xFFFFFFFF, 0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform."},
    {D3DBLEND_ONE, kSrcOne, D3DBLEND_ONE, kDestOne, false, 0xFF404040, 0xFF404040, 0xFFFFFFFF, 0x808080,
     "Additive blend not supported.", "Additive blend test not uniform."},
    {D3DBLEND_SRCALPHA, kSrcAlpha, D3DBLEND_ONE, kDestOne, false, 0xFF404040, 0x80808080, 0xFFFFFFFF,
     0x808080, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."},
    {D3DBLEND_SRCALPHA, kSrcAlpha, D3DBLEND_INVSRCALPHA, kDestInvSrcAlpha, true, 0xFF0000FF, 0xFFFF0000,
     0x80FFFFFF, 0x7F007F, "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform."},
};

void D3DTester::RunBlendStep(const BlendStep& step) {
    BeginStep(step.srcBlend, step.srcText, step.destBlend, step.destText);
    if (step.modulateAlpha)
        Check(mActiveDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
              "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
    DrawTestImage(Solid(step.first), 0, 0, 0xFFFFFFFF);
    DrawTestImage(Solid(step.second), 0, 0, step.secondTint);
    EndStep();
    CompareArea(step.expected, 10, step.failure, step.warning);
}

// Stripes drawn two pixels up and left of the target: what lands must still be the stripes.
void D3DTester::RunClipStep() {
    BeginStep(D3DBLEND_SRCALPHA, kSrcAlpha, D3DBLEND_INVSRCALPHA, kDestInvSrcAlpha);
    D3DTestImage stripes;
    stripes.Create(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            stripes.mPixels[size_t(y) * kTile + x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
    // The offset is even, so column x shows stripe x + 2 of the same colour; an odd offset would
    // swap black and white.
    DrawTestImage(stripes, -2, -2, 0xFFFFFFFF);
    EndStep();
    // With two rows and columns cut off, 62 of the 64 remain. A wrong pixel here is a warning and
    // does not fail the card.
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x)
            if (!Close(mReadBack.mPixels[size_t(y) * mReadBack.mWidth + x], x % 2 ? 0xFFFFFF : 0))
                mWarning = "Clip problem detected.";
}

std::string D3DTester::ConvertPixels(const DDSURFACEDESC2& desc, D3DTestImage& image) {
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    if (f.dwRGBBitCount == 24) return "Can't test 24-bit mode.";
    if (f.dwRGBBitCount != 16 && f.dwRGBBitCount != 32) return "Invalid Color Depth";
    // Limited to the smaller of surface and image, so neither is overrun.
    const int width = std::min(int(desc.dwWidth), image.mWidth),
              height = std::min(int(desc.dwHeight), image.mHeight);
    const auto* bits = static_cast<const uint8_t*>(desc.lpSurface);
    for (int y = 0; y < height; ++y) {
        // Rows are lPitch bytes apart, which can be more than the pixels take up.
        const uint8_t* row = bits + size_t(y) * desc.lPitch;
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            if (f.dwRGBBitCount == 32) {
                std::memcpy(&p, row + size_t(x) * 4, 4);
            } else {
                uint16_t h;
                std::memcpy(&h, row + size_t(x) * 2, 2);
                p = h;
            }
            image.mPixels[size_t(y) * image.mWidth + x] = 0xFF000000u | MoveChannel(p, f.dwRBitMask, 23) |
                                                          MoveChannel(p, f.dwGBitMask, 15) |
                                                          MoveChannel(p, f.dwBBitMask, 7);
        }
    }
    return "";
}

void D3DTester::CopyPrimary() {
    if (mRenderSurface) {
        DDSURFACEDESC2 desc;
        Check(mRenderSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), "CopyPrimary Lock");
        const std::string error = ConvertPixels(desc, mReadBack);
        // Unlocked before the error is thrown, or the surface would stay locked.
        mRenderSurface->Unlock(nullptr);
        if (!error.empty()) throw TestException(error);
        return;
    }
    // Describes the caller's memory as if it were a locked surface, so one converter serves both
    // cases.
    DDSURFACEDESC2 desc;
    desc.lpSurface = mTarget.pixels;
    desc.lPitch = mTarget.pitch;
    desc.dwWidth = uint32_t(mTarget.width);
    desc.dwHeight = uint32_t(mTarget.height);
    DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    switch (mTarget.format) {
        case TargetFormat::X8R8G8B8:
            f.dwRGBBitCount = 32, f.dwRBitMask = 0xFF0000, f.dwGBitMask = 0xFF00, f.dwBBitMask = 0xFF;
            break;
        case TargetFormat::R5G6B5:
            f.dwRGBBitCount = 16, f.dwRBitMask = 0xF800, f.dwGBitMask = 0x07E0, f.dwBBitMask = 0x1F;
            break;
        case TargetFormat::X1R5G5B5:
            f.dwRGBBitCount = 16, f.dwRBitMask = 0x7C00, f.dwGBitMask = 0x03E0, f.dwBBitMask = 0x1F;
            break;
    }
    const std::string error = ConvertPixels(desc, mReadBack);
    if (!error.empty()) throw TestException(error);
}

bool D3DTester::RunTests(D3DDevice* device, const RenderTarget& target, TexelFormat textureFormat) {
    // The device is borrowed and must outlive the test. No render surface may be left from Setup,
    // because CopyPrimary would read that instead of this target.
    mActiveDevice = device;
    mTarget = target;
    mReadBack.Create(target.width, target.height);
    mTexture1 = std::make_unique<D3DTexture>(kTile, kTile, textureFormat);
    return RunTests();
}

bool D3DTester::RunTests() {
    try {
        for (const BlendStep& step : kBlendSteps) RunBlendStep(step);
        RunClipStep();
    } catch (const TestException& e) {
        // A step may have thrown between BeginScene and EndScene. The result of closing the scene
        // is ignored, so the first error remains the reason reported.
        if (mActiveDevice->InScene()) mActiveDevice->EndScene();
        mFailureReason = e.mMessage;
        return false;
    }
    return true;
}

}  // namespace Plinth
