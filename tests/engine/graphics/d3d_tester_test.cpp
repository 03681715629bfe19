/*
 * Exercises the 3-D capability check at three levels: its scenes run directly on a device, the
 * complete Run with adapter, memory, card lists and stored verdict, and the pixel conversion
 * alone. Subclasses bend single steps by overriding virtual methods, so the base class has to make
 * those calls through them. A failure makes the scene tests return false, while a warning lets
 * them pass. Run keeps its verdict in a store file in the test's folder and reuses it while
 * adapter and thresholds match, so a test that needs a fresh check must also take a fresh folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/graphics/D3DTester.h"
#include "platform/system/registry.h"
#include "support/test_env.h"

using namespace Plinth;
using namespace platform;

namespace {

// Member order matters: target takes its pointer from pixels, and device is built from target. A
// copied Scene would still have its target point into the original's pixels.
struct Scene {
    // The round brackets give 10000 zeros; curly ones would make a vector of two elements.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(100 * 100, 0);
    // The pitch is in bytes: 100 pixels of 4 bytes. The 16-bit target further down uses 200 for
    // the same reason.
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
        // Only the destination factor is swapped; every other state reaches the base class
        // unchanged, so a failure can be put down to this one factor.
        if (state == D3DRENDERSTATE_DESTBLEND && value == from) value = to;
        return D3DTester::SetRenderState(device, state, value);
    }
};

// With a destination factor of zero the background is lost instead of mixed in. Each swap hits a
// factor that one step depends on, so the reason must name that step.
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
        // The tester must close the scene on its failure path too.
        EXPECT_FALSE(scene.device.InScene());
    }
}

// Leaves a faint speck on the cleared target before each additive scene's tiles: the result is
// still close to the expected colour everywhere, but no longer even.
class SpeckledTester : public D3DTester {
public:
    // Keeps a reference to the target's pixels, so the Scene has to outlive the tester.
    explicit SpeckledTester(std::vector<uint32_t>& pixels) : mPixels(pixels) {}
    HRESULT SetRenderState(D3DDevice* device, D3DRENDERSTATETYPE state, uint32_t value) override {
        // A source factor of one marks the additive scene; any other value switches the speck off
        // again.
        if (state == D3DRENDERSTATE_SRCBLEND) mAdditive = value == D3DBLEND_ONE;
        // Relies on the tester setting the cull mode after the source blend and after clearing, or
        // the speck would be wiped. The index is row 3, column 3 of the 100-pixel-wide target, and
        // the value differs from black by a single step of blue.
        if (state == D3DRENDERSTATE_CULLMODE && mAdditive) mPixels[3 * 100 + 3] = 0x000001;
        return D3DTester::SetRenderState(device, state, value);
    }

private:
    std::vector<uint32_t>& mPixels;
    bool mAdditive = false;
};

TEST(D3DTester, AnUnevenButCloseSceneIsAWarning) {
    Scene scene;
    SpeckledTester tester(scene.pixels);
    EXPECT_TRUE(tester.RunTests(&scene.device, scene.target, TexelFormat::A8R8G8B8));
    EXPECT_EQ(tester.mFailureReason, "");
    EXPECT_EQ(tester.mWarning, "Additive blend test not uniform.");
}

TEST(D3DTester, AFailingDeviceCallIsNamed) {
    Scene scene;
    scene.device.SetDrawFault(DDERR_SURFACELOST);
    D3DTester tester;
    EXPECT_FALSE(tester.RunTests(&scene.device, scene.target, TexelFormat::A8R8G8B8));
    // The reason is built from the name of the failing call and the name of its error code.
    EXPECT_EQ(tester.mFailureReason, "DXError - DrawPrimitive: DDERR_SURFACELOST");
}

}  // namespace

// The whole check against a fake adapter, a settings store and card lists in a temporary folder.
namespace {

using kandrel::test::MakeTempDir;

// An adapter of our own choosing; its driver file is dated to the given year (0: no file).
class FakeAdapterTester : public D3DTester {
public:
    // Store file and card lists are both redirected into the test's folder, so a run depends only
    // on what the test puts there.
    FakeAdapterTester(const std::string& folder, int minMemory, int recMemory)
        : D3DTester(nullptr, minMemory, recMemory) {
        mStoreFile = folder + "/registry.dat";
        mCardListFolder = folder;
    }
    bool IdentifyAdapter(AdapterIdentifier& out) override {
        if (!fake) return D3DTester::IdentifyAdapter(out);
        out = adapter;
        return true;
    }
    // While false, the adapter of the platform itself is identified and the adapter member is
    // ignored.
    bool fake = false;
    AdapterIdentifier adapter;
};

struct Verdict {
    std::string failure;
    std::string warning;
    // Not the same as rendered: with 2 MB of video memory the verdict is new although no scene was
    // drawn.
    bool isNew = false;
    bool rendered = false;
};

class D3DTesterRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempDir("test3d");
        SetDesktopSettings(DesktopOfDepth(32));
    }
    void TearDown() override { ResetDesktopSettings(); }

    // An adapter whose driver was last written in the given year.
    AdapterIdentifier Adapter(const std::string& description, int driverYear, uint8_t guidByte = 1) {
        AdapterIdentifier a;
        a.description = description;
        // Sixteen consecutive values from guidByte, so two adapters given different start bytes
        // differ in every byte.
        for (int i = 0; i < 16; ++i) a.deviceIdentifier.bytes[i] = uint8_t(guidByte + i);
        a.driver = folder + "/driver" + std::to_string(driverYear) + ".so";
        // Year 0 writes no file, yet a.driver still names one, which is how the missing driver
        // file is tested.
        if (driverYear > 0) {
            kandrel::test::WriteFileBytes(a.driver, "driver");
            using namespace std::chrono;
            // A date in the middle of the year keeps the year the same in any time zone.
            const sys_seconds when{sys_days{year(driverYear) / June / 1}.time_since_epoch()};
            std::filesystem::last_write_time(a.driver,
                                             std::filesystem::file_time_type::clock::from_sys(when));
        }
        return a;
    }

    // Builds a new tester each time, so the store in the folder is all that carries over between
    // two runs. The thresholds are megabytes.
    Verdict Run(const AdapterIdentifier* adapter = nullptr, int minMemory = 6, int recMemory = 14) {
        FakeAdapterTester tester(folder, minMemory, recMemory);
        if (adapter) {
            tester.fake = true;
            tester.adapter = *adapter;
        }
        tester.Run(0, nullptr);
        // Run must have released its display object and device by the time it returns, whatever
        // the verdict.
        EXPECT_EQ(tester.mDD7, nullptr);
        EXPECT_EQ(tester.mDevice, nullptr);
        // A read-back image with a width shows that scenes were really drawn and not just looked
        // up.
        return {tester.mFailureReason, tester.mWarning, tester.mNewResult, tester.mReadBack.mWidth > 0};
    }

    void WriteList(const char* name, const std::string& text) {
        kandrel::test::WriteFileBytes(folder + "/" + name, text);
    }

    std::string folder;
};

TEST_F(D3DTesterRun, OurDevicePassesAndItsVerdictIsReusedUntilTheAdapterOrThresholdsChange) {
    const Verdict first = Run();
    EXPECT_EQ(first.failure, "");
    EXPECT_EQ(first.warning, "");
    EXPECT_TRUE(first.isNew);
    EXPECT_TRUE(first.rendered);

    const Verdict again = Run();
    EXPECT_EQ(again.failure, "");
    EXPECT_FALSE(again.isNew);
    EXPECT_FALSE(again.rendered);

    struct Case {
        const char* name;
        bool otherAdapter;
        int minMemory, recMemory;
    } cases[] = {
        {"changed adapter", true, 6, 14},
        {"changed minimum memory", false, 5, 14},
        {"changed recommended memory", false, 6, 12},
    };
    // Start byte 9 instead of the default 1 gives this adapter an identifier of its own, and the
    // recent driver keeps it free of warnings.
    const AdapterIdentifier other = Adapter("Other card", 2010, 9);
    for (const Case& c : cases) {
        Run();  // the stored verdict is our device's at 6 / 14 again
        const Verdict v = Run(c.otherAdapter ? &other : nullptr, c.minMemory, c.recMemory);
        EXPECT_TRUE(v.isNew) << c.name;
        EXPECT_TRUE(v.rendered) << c.name;
        EXPECT_EQ(v.failure, "") << c.name;
    }
}

TEST_F(D3DTesterRun, AStoredWarningOrFailureStandsOnTheNextStart) {
    WriteList("vhwb.dat", "Refused Card\n");
    const AdapterIdentifier refused = Adapter("Refused Card 3000", 2010);
    EXPECT_EQ(Run(&refused).warning, "Unsupported video card: Refused Card 3000");
    // With the list gone, the warning can only come from the stored verdict.
    std::remove((folder + "/vhwb.dat").c_str());
    const Verdict v = Run(&refused);
    EXPECT_FALSE(v.isNew);
    EXPECT_FALSE(v.rendered);
    EXPECT_EQ(v.warning, "Unsupported video card: Refused Card 3000");
}

TEST_F(D3DTesterRun, CardListsAndDriverAge) {
    struct Case {
        const char* name;
        const char* refused;  // null: no file
        const char* allowed;
        const char* description;
        int driverYear;
        bool supported;
    };
    // The pattern that matches begins at character 4000. Taken as one pattern, the line could not
    // match "Generic VGA"; it is refused only because the first 3999 characters are split off and
    // "Generic" is left as a pattern of its own.
    const std::string longLine = std::string(3999, 'x') + "Generic";
    // Years 2001 and 2002 stand on either side of the driver age limit. The cases that use a list
    // have a 2010 driver, so that age cannot be what decides them.
    const Case cases[] = {
        {"refused even when allowed", "geforce\n", "GeForce\n", "NVIDIA GeForce2 MX", 2010, false},
        {"refused list matches without regard to case, trimmed", "  generic VGA \r\n", nullptr,
         "Generic vga adapter", 2010, false},
        {"not on the refused list, no allowed list", "Other\n", nullptr, "Generic VGA", 2010, true},
        {"allowed list names it", nullptr, "\nradeon\n", "ATI Radeon 9200", 2010, true},
        {"allowed list exists without it", nullptr, "radeon\n", "Generic VGA", 2010, false},
        {"blank lines match nothing", nullptr, "\n   \n\n", "Generic VGA", 2010, false},
        {"a long line is read as several patterns", longLine.c_str(), nullptr, "Generic VGA", 2010, false},
        {"old driver, unknown maker", nullptr, nullptr, "Generic VGA", 2001, false},
        {"old driver, known maker", nullptr, nullptr, "ATI Radeon 7000", 2001, true},
        {"old driver, nvidia", nullptr, nullptr, "NVIDIA RIVA TNT2", 2001, true},
        {"driver file missing counts as old", nullptr, nullptr, "Generic VGA", 0, false},
        {"recent driver", nullptr, nullptr, "Generic VGA", 2002, true},
    };
    for (const Case& c : cases) {
        // All cases share one adapter identifier, so in a common folder the second case would get
        // the first one's stored verdict. It must come before the lists and the driver file, which
        // are written into it.
        folder = MakeTempDir("lists");
        if (c.refused) WriteList("vhwb.dat", c.refused);
        if (c.allowed) WriteList("vhw.dat", c.allowed);
        const AdapterIdentifier a = Adapter(c.description, c.driverYear);
        const Verdict v = Run(&a);
        EXPECT_EQ(v.warning, c.supported ? "" : std::string("Unsupported video card: ") + c.description)
            << c.name;
        // The scenes still run: an unsupported card is a warning, not a failure.
        EXPECT_EQ(v.failure, "") << c.name;
        EXPECT_TRUE(v.rendered) << c.name;
    }
}

TEST_F(D3DTesterRun, VideoMemoryBelowTheThresholds) {
    // The desktop (1024 x 768 x 32 bits, 3 MB) counts with the video memory.
    struct Case {
        uint32_t videoMegabytes;
        const char* failure;
        const char* warning;
        bool rendered;
    } cases[] = {
        {2, "Not enough video memory.", "", false},
        {3, "", "Low video memory.", true},
        {10, "", "Low video memory.", true},
        {11, "", "", true},
    };
    // With the desktop's 3 MB added, 2 gives 5, below the minimum of 6; 3 gives exactly 6, which
    // passes the minimum but is under 14; 10 gives 13, still low; 11 gives exactly 14 and passes.
    // Both limits are inclusive.
    for (const Case& c : cases) {
        folder = MakeTempDir("memory");
        DesktopSettings d = DesktopOfDepth(32);
        // Shifting by 20 turns megabytes into bytes.
        d.videoMemory = c.videoMegabytes << 20;
        SetDesktopSettings(d);
        const Verdict v = Run();
        EXPECT_EQ(v.failure, c.failure) << c.videoMegabytes;
        EXPECT_EQ(v.warning, c.warning) << c.videoMegabytes;
        EXPECT_EQ(v.rendered, c.rendered) << c.videoMegabytes;
        EXPECT_TRUE(v.isNew) << c.videoMegabytes;
    }

    // Too little memory fails even over a stored passing verdict.
    folder = MakeTempDir("memory");
    SetDesktopSettings(DesktopOfDepth(32));
    ASSERT_EQ(Run().failure, "");
    DesktopSettings low = DesktopOfDepth(32);
    low.videoMemory = 1u << 20;
    SetDesktopSettings(low);
    const Verdict v = Run();
    EXPECT_EQ(v.failure, "Not enough video memory.");
    // The stored verdict was accepted, so nothing counts as new, but the memory check still
    // applies on top of it: 1 + 3 = 4 MB is below 6.
    EXPECT_FALSE(v.isNew);
}

TEST_F(D3DTesterRun, TheVerdictIsStoredAsSixValues) {
    WriteList("vhwb.dat", "Refused\n");
    const AdapterIdentifier a = Adapter("Refused Card", 2010, 0x40);
    // Thresholds other than the usual 6 and 14, so that the stored numbers must come from this
    // run's arguments.
    Run(&a, 5, 20);
    RegistryStore store(folder + "/registry.dat");
    auto raw = [&](const char* name, uint32_t expectedType) {
        uint32_t type = 0;
        std::string bytes;
        EXPECT_TRUE(store.Read("SOFTWARE\\Test3D", name, type, bytes)) << name;
        EXPECT_EQ(type, expectedType) << name;
        return bytes;
    };
    // Numbers are stored as four bytes, lowest first. The explicit length is needed because a
    // string built from the literal alone would stop at the first zero byte.
    EXPECT_EQ(raw("Version", REG_DWORD), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(raw("MinVidMemory", REG_DWORD), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(raw("RecVidMemory", REG_DWORD), std::string("\x14\0\0\0", 4));
    EXPECT_EQ(raw("DisplayGUID", REG_BINARY),
              std::string(reinterpret_cast<const char*>(a.deviceIdentifier.bytes), 16));
    // Text is stored with its closing zero, so an empty reason is one byte long, not none.
    EXPECT_EQ(raw("FailureReason", REG_SZ), std::string("\0", 1));
    // 64 MB of video memory is above both thresholds: the warning is the list's.
    EXPECT_EQ(raw("Warning", REG_SZ), std::string("Unsupported video card: Refused Card") + '\0');
}

TEST_F(D3DTesterRun, ADamagedStoredVerdictIsTestedAgainWithoutMixingIn) {
    // A verdict whose warning cannot be read must not leave its failure reason behind.
    Run();
    RegistryStore store(folder + "/registry.dat");
    // The device passes every scene, so this text could only show up in the verdict if it leaked
    // from the store.
    store.WriteString("SOFTWARE\\Test3D", "FailureReason", "Alpha blend Not Supported");
    store.Erase("SOFTWARE\\Test3D", "Warning");
    const Verdict v = Run();
    EXPECT_TRUE(v.isNew);
    EXPECT_TRUE(v.rendered);
    EXPECT_EQ(v.failure, "");
    std::string stored;
    // The new verdict must also replace the planted text in the file, or the next start would read
    // it.
    EXPECT_TRUE(store.ReadString("SOFTWARE\\Test3D", "FailureReason", stored));
    EXPECT_EQ(stored, "");
}

TEST_F(D3DTesterRun, DisplayDepths) {
    // Our device passes on every depth it can draw into.
    for (DesktopSettings d : {DesktopOfDepth(16), DesktopOfDepth(16, true), DesktopOfDepth(32)}) {
        // The adapter and thresholds are the same at each depth, so without a new folder the first
        // verdict would be reused and the other depths never drawn.
        folder = MakeTempDir("depth");
        SetDesktopSettings(d);
        const Verdict v = Run();
        EXPECT_EQ(v.failure, "") << d.bits;
        EXPECT_EQ(v.warning, "") << d.bits;
    }
    // A 24-bit desktop gives a render surface the device cannot be made on.
    folder = MakeTempDir("depth");
    SetDesktopSettings(DesktopOfDepth(24));
    EXPECT_EQ(Run().failure, "DXError - CreateDevice: DDERR_INVALIDPIXELFORMAT");
}

TEST(D3DTesterReadBack, ChannelsLandOnTheTopBitsAndOtherDepthsAreRefused) {
    struct Case {
        uint32_t bits, r, g, b;
        uint32_t pixel;
        uint32_t expected;
        const char* error;
    } cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0x00123456, 0xFF123456, ""},
        {16, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0xFFF8FCF8, ""},
        {16, 0x7C00, 0x03E0, 0x001F, 0x7C00, 0xFFF80000, ""},
        {16, 0x001F, 0x07E0, 0xF800, 0x001F, 0xFFF80000, ""},  // red in the low bits
        {24, 0xFF0000, 0xFF00, 0xFF, 0, 0, "Can't test 24-bit mode."},
        {8, 0xE0, 0x1C, 0x03, 0, 0, "Invalid Color Depth"},
    };
    for (const Case& c : cases) {
        // One 32-bit word serves as the whole surface; a 16-bit pixel is read from its first two
        // bytes, which hold the low half on a little-endian machine.
        uint32_t word = c.pixel;
        DDSURFACEDESC2 desc;
        desc.dwWidth = 1;
        desc.dwHeight = 1;
        desc.lPitch = 4;
        desc.lpSurface = &word;
        desc.ddpfPixelFormat.dwRGBBitCount = c.bits;
        desc.ddpfPixelFormat.dwRBitMask = c.r;
        desc.ddpfPixelFormat.dwGBitMask = c.g;
        desc.ddpfPixelFormat.dwBBitMask = c.b;
        D3DTestImage image;
        image.Create(1, 1);
        EXPECT_EQ(D3DTester::ConvertPixels(desc, image), c.error) << c.bits;
        // An empty error text means success; after a refusal there is no pixel worth comparing.
        if (!*c.error) {
            EXPECT_EQ(image.mPixels[0], c.expected) << std::hex << c.pixel;
        }
    }
}

}  // namespace
