// Developer facilities: the debug keys, the small overlays in the bottom right corner,
// screenshots, the image dump and the video statistics.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/fonts/SysFont.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/D3DTester.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextureSet.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/util/ModValFileMap.h"
#include "engine/util/Paths.h"
#include "engine/util/Profiler.h"
#include "engine/util/Stopwatch.h"
#include "engine/util/Strings.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/clock.h"
#include "platform/system/dxresult.h"
#include "platform/system/file.h"
#include "platform/window/messages.h"

namespace Plinth {

namespace {

constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F8 = 0x77;
constexpr int VK_F11 = 0x7A;

const char* const kScreenshotFolder = "_screenshots";
const char* const kDumpFolder = "_dump";
// A folder just deleted may refuse to be made again for a moment; it may also never come back.
constexpr int kDumpFolderTries = 5;
// Width and height of a thumbnail, and the size the page's IMG tags give.
constexpr int kThumbSize = 64;

std::string InFolder(const char* folder, const std::string& name) {
    return platform::NativePath(WithTrailingSlash(folder, false) + name);
}

// The pixels must be width times height 32-bit values with no padding between rows, as they are
// copied in one block.
bool SavePixelsAsPng(const std::string& path, const uint32_t* pixels, int width, int height) {
    std::unique_ptr<ImageLib::Image> out = ImageLib::NewImage(width, height);
    if (!out) return false;
    std::memcpy(out->bits.get(), pixels, out->PixelCount() * sizeof(uint32_t));
    return ImageLib::SavePngFile(path, *out);
}

// The bytes an image holds, by the form they are held in.
struct ImageSizes {
    // Borrowed, not owned: the pointer is good only while the image stays registered, which is why
    // DumpImages holds the image lock for as long as it uses these.
    MemoryImage* image = nullptr;
    int bits = 0;
    int palettized = 0;
    int surface = 0;
    int texture = 0;
    int nativeAlpha = 0;
    int alphaRuns = 0;
    int additiveRuns = 0;
    // The order of the dump and its grand total both come from this sum, so a new form has to be
    // added here as well.
    int Total() const {
        return bits + palettized + surface + texture + nativeAlpha + alphaRuns + additiveRuns;
    }
};

// Mostly worked out from the picture's area rather than measured. A 64 x 64 image has 4096 pixels:
// 16384 bytes as 32-bit pixels, or 5120 in palette form, which is one byte a pixel and 1024 for
// the palette. Alpha and additive runs are counted as one byte a pixel. Forms the image does not
// hold stay 0.
ImageSizes SizesOf(MemoryImage* image) {
    ImageSizes s;
    s.image = image;
    const int n = image->GetWidth() * image->GetHeight();
    if (image->PeekPixels()) s.bits = 4 * n;
    if (image->HasPaletteForm()) s.palettized = n + 1024;
    if (auto* dd = dynamic_cast<DDImage*>(image); dd && dd->PeekSurface()) s.surface = 4 * n;
    // The texture set keeps its own byte count, so this one is not derived from the area.
    if (image->mTextureSet) s.texture = image->mTextureSet->mTextureBytes;
    if (image->PeekDisplayCopy()) s.nativeAlpha = image->HasPaletteForm() ? 1024 : 4 * n;
    if (image->PeekAlphaRuns()) s.alphaRuns = n;
    if (image->PeekAdditiveRuns()) s.additiveRuns = n;
    return s;
}

std::string Cell(const std::string& content) { return "<TD>" + content + "</TD>\n"; }
// A size of 0 means the form is not held, and gives a blank cell so that the columns still line
// up.
std::string SizeCell(const char* label, int size) {
    return Cell(size ? std::string(label) + "<BR>" + GroupThousands(size) : "&nbsp;");
}
std::string FlagCell(const char* label, bool on) { return Cell(on ? label : "&nbsp;"); }

// The 64 x 64 thumbnail samples the middle of each cell of a 64 x 64 grid laid over the picture.
std::unique_ptr<ImageLib::Image> Thumbnail(const uint32_t* pixels, int width, int height) {
    // Needs a picture of at least one pixel, since a sample is read for each cell whatever the
    // size.
    std::unique_ptr<ImageLib::Image> thumb = ImageLib::NewImage(kThumbSize, kThumbSize);
    if (!thumb) return nullptr;
    for (int y = 0; y < kThumbSize; ++y) {
        // The half picks the middle of the cell. At height 128, y 0 reads row 1 and y 63 row 127;
        // at height 10, y 63 reads row 9. The result stays below the height, and rows repeat when
        // the picture is smaller than the thumbnail.
        const int row = static_cast<int>((y + 0.5) * height) / kThumbSize;
        for (int x = 0; x < kThumbSize; ++x) {
            const int column = static_cast<int>((x + 0.5) * width) / kThumbSize;
            thumb->Row(y)[x] =
                pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
        }
    }
    return thumb;
}

}  // namespace

// What the overlays keep between frames. It is made on first need, by the F3 key or by a draw
// method, and dropped as a whole by ReleaseOverlays.
struct PlinthAppBase::OverlayState {
    // One font per overlay, as each overlay could be given its own face.
    std::unique_ptr<SysFont> frameRateFont;
    std::unique_ptr<SysFont> pointerFont;
    std::unique_ptr<SysFont> demoTimeFont;
    // Shared by the frame-rate and the pointer overlay.
    std::unique_ptr<DDImage> overlayImage;
    std::unique_ptr<DDImage> demoTimeImage;
    // Calls of DrawFrameRateOverlay since the stopwatch was last started.
    int frames = 0;
    int framesPerSecond = 0;
    // Set when the overlay is turned on: the next frame then writes 0 at once instead of waiting a
    // second for a rate.
    bool counterReset = false;
    uint32_t lastDemoTimeDraw = 0;
    // Lets the first drawing through, when lastDemoTimeDraw holds no real time yet.
    bool demoTimeDrawn = false;
};

// Stands here because delete needs the full type, which is defined in this source.
void PlinthAppBase::OverlayStateDeleter::operator()(OverlayState* state) const { delete state; }

// Debug keys.

bool PlinthAppBase::OnDebugKey(int key) {
    const bool shift = mWidgetManager->IsKeyDown(platform::VK_SHIFT);
    const bool ctrl = mWidgetManager->IsKeyDown(platform::VK_CONTROL);
    const bool alt = mWidgetManager->IsKeyDown(platform::VK_MENU);
    // The result does not tell whether a key did something: R, F2 and F3 act and still return
    // false, like a key that is not handled, while F8, F10 and F11 return true.
    switch (key) {
        case 'R':
            // The reread may have shown a message box, which swallows the key releases: without a
            // change the key state starts afresh so the held Alt does not stick. The system sound
            // that marks a change has no counterpart here.
            if (alt && !ReparseModVals())
                std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
            return false;
        case VK_F2:
            // The key starts and stops in turn; the report is shown on the stop.
            if (ProfilingActive()) {
                StopProfiling();
                ShowMessageBox(ProfileReportText(), "Perf Results", 0);
            } else {
                StartProfiling();
            }
            // Whatever the profiling or its report took is not caught up.
            mTimeOwed = 0;
            mLastSample = platform::TickCount();
            return false;
        case VK_F3:
            if (shift) {
                mOverlayShown = true;
                // Mode 0 is the frame rate, 1 the pointer position. Shift steps to the other one
                // and shows it even if the overlay was hidden; the plain key only shows or hides.
                mOverlayMode = (mOverlayMode + 1) % 2;
            } else {
                mOverlayShown = !mOverlayShown;
            }
            mWidgetManager->SetAllDirty();
            if (mOverlayShown) {
                if (!mOverlayState) mOverlayState.reset(new OverlayState);
                // A fresh count: the stopwatch and the frame counter have to start together, or
                // the first rate would divide frames by a time they were not counted over.
                GlobalStopwatch().Start();
                mOverlayState->frames = 0;
                mOverlayState->framesPerSecond = 0;
                mOverlayState->counterReset = true;
            }
            return false;
        case VK_F8:
            if (shift) {
                SwitchRenderer(!Is3DActive(), true);
                // The mode is asked again after the switch, so the message tells what is in force
                // and not what was wanted.
                ShowMessageBox(FormatText("3D-Mode: %s", Is3DActive() ? "ON" : "OFF"), "Mode Switch", 0);
            } else {
                ShowVideoStats();
            }
            return true;
        case platform::VK_F10:
            if (ctrl) {
                // Any speed other than a quarter becomes a quarter, and a quarter becomes normal.
                // The exact comparison holds because 0.25 has an exact binary form.
                mSpeed = mSpeed == 0.25 ? 1.0 : 0.25;
            } else if (shift) {
                // Shift ends the stepping that the plain key sets. The owed time and the last
                // sample start afresh, so the time spent stepping is not caught up in a burst.
                mStepMode = 0;
                mTimeOwed = 0;
                mLastSample = platform::TickCount();
            } else {
                mStepMode = 1;
            }
            return true;
        case VK_F11:
            if (shift)
                DumpImages();
            else
                TakeScreenshot();
            return true;
        default: return false;
    }
}

// Overlays.

namespace {

// The overlay's font and image, made on first use on the display.
void PrepareOverlay(PlinthAppBase* app, std::unique_ptr<SysFont>& font, std::unique_ptr<DDImage>& image,
                    DDInterface* display) {
    // The font comes first because the image's height is taken from it. The two are checked apart:
    // the frame-rate and the pointer overlay each bring a font but share one image, which keeps
    // the height of whichever font was there first.
    if (!font) font = std::make_unique<SysFont>(app, "Tahoma", 8, platform::ANSI_CHARSET);
    if (image) return;
    image = std::make_unique<DDImage>(display);
    image->Allocate(50, font->GetHeight() + 4);
    image->SetAlphaFlags(false, false);
    image->SetVolatile(true);
    image->mWantsSurface = true;
    image->DropPixelsKeepDisplayCopy();
}

// Black, with the text in white on the font's baseline.
void WriteOverlay(DDImage* image, Font* font, const std::string& text) {
    // The whole image is filled before the text is drawn; otherwise a longer text from the last
    // call would show behind a shorter one.
    Graphics g(image);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, image->GetWidth(), image->GetHeight());
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255));
    g.DrawText(text, 2, font->GetAscent());
}

}  // namespace

// Only refreshes the overlays' own images; PlaceOverlays puts them on the screen image. The demo
// time is drawn beside either mode while a demo plays.
void PlinthAppBase::UpdateOverlays() {
    if (!mOverlayShown || !mDDInterface) return;
    if (mOverlayMode == 0)
        DrawFrameRateOverlay();
    else if (mOverlayMode == 1)
        DrawPointerOverlay(mWidgetManager->mLastPointerX, mWidgetManager->mLastPointerY);
    if (mPlaying) DrawDemoTimeOverlay();
}

// Each call counts as one frame, so it has to run once a frame for the rate to be true. The text
// is rewritten about once a second and the image is kept as it is in between.
void PlinthAppBase::DrawFrameRateOverlay() {
    if (!mDDInterface) return;
    if (!mOverlayState) mOverlayState.reset(new OverlayState);
    OverlayState& s = *mOverlayState;
    PrepareOverlay(this, s.frameRateFont, s.overlayImage, mDDInterface.get());
    ++s.frames;
    Stopwatch& watch = GlobalStopwatch();
    const double elapsed = watch.ElapsedMilliseconds();
    if (elapsed < 1000 && !s.counterReset) return;
    watch.Start();
    if (s.counterReset) {
        s.framesPerSecond = 0;
        s.counterReset = false;
    } else {
        // Uses the time that really passed, rounded to the nearest: 61 frames in 1016 ms give 60.
        // The elapsed time is at least 1000 here, so it cannot be a division by zero.
        s.framesPerSecond = static_cast<int>(s.frames * 1000 / elapsed + 0.5);
    }
    s.frames = 0;
    WriteOverlay(s.overlayImage.get(), s.frameRateFont.get(), FormatText("FPS: %d", s.framesPerSecond));
}

// Rewritten on each call. It writes over the image the frame rate uses, and the reset made by F3
// is what brings the frame rate's text back at once after a change of mode.
void PlinthAppBase::DrawPointerOverlay(int x, int y) {
    if (!mDDInterface) return;
    if (!mOverlayState) mOverlayState.reset(new OverlayState);
    OverlayState& s = *mOverlayState;
    PrepareOverlay(this, s.pointerFont, s.overlayImage, mDDInterface.get());
    WriteOverlay(s.overlayImage.get(), s.pointerFont.get(), FormatText("%d,%d", x, y));
}

void PlinthAppBase::DrawDemoTimeOverlay() {
    if (!mDDInterface) return;
    if (!mOverlayState) mOverlayState.reset(new OverlayState);
    OverlayState& s = *mOverlayState;
    PrepareOverlay(this, s.demoTimeFont, s.demoTimeImage, mDDInterface.get());
    const uint32_t now = platform::TickCount();
    // The wait follows the demo's pace: one real second at normal speed, four at a quarter. At a
    // speed of 0 or less the time does not move, and the test of it also keeps the division from
    // being reached. The unsigned difference stays right when the tick count wraps round.
    if (s.demoTimeDrawn && (mSpeed <= 0 || now - s.lastDemoTimeDraw < 1000 / mSpeed)) return;
    s.demoTimeDrawn = true;
    s.lastDemoTimeDraw = now;
    // The time left at normal speed, from the updates still to come: 9000 updates of 10 ms are
    // 90000 ms, shown as 00:01:30.
    const int ms = (mDemoLength - mUpdateCount) * mFrameTime;
    WriteOverlay(s.demoTimeImage.get(), s.demoTimeFont.get(),
                 FormatText("%02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60));
}

// Without the main overlay's image nothing is placed, the demo time included, since its position
// is measured from that image.
void PlinthAppBase::PlaceOverlays() {
    if (!mOverlayShown || !mOverlayState || !mDDInterface) return;
    Image* screen = mDDInterface->ScreenImage();
    DDImage* overlay = mOverlayState->overlayImage.get();
    if (!screen || !overlay) return;
    Graphics g(screen);
    // Ten pixels are kept free at the right and the bottom. The demo time goes above, and its 15
    // leaves a gap of five between the two.
    const int x = mWidth - overlay->GetWidth() - 10;
    g.DrawImageAt(overlay, x, mHeight - overlay->GetHeight() - 10);
    DDImage* demoTime = mOverlayState->demoTimeImage.get();
    if (mPlaying && demoTime) {
        g.DrawImageAt(demoTime, mWidth - demoTime->GetWidth() - 10,
                      mHeight - overlay->GetHeight() - demoTime->GetHeight() - 15);
    }
}

// Frees the fonts and images together; the draw methods make them again when they find no state.
void PlinthAppBase::ReleaseOverlays() { mOverlayState.reset(); }

// Screenshots.

void PlinthAppBase::TakeScreenshot() {
    if (!mDDInterface || !mDDInterface->mDrawSurface) return;
    MakeDirectoryPath(kScreenshotFolder);
    // The new number follows the highest one taken and gaps are not filled: after 1, 2 and 5 comes
    // 6. An earlier screenshot is so not written over.
    const std::vector<int> taken = NumberedFilesIn(kScreenshotFolder, "image", ".png");
    const int number = taken.empty() ? 1 : taken.back() + 1;
    const std::string path = InFolder(kScreenshotFolder, FormatText("image%d.png", number));

    // The display's own image set must not hold an image that borrows its drawing surface.
    DDImage shot(mDDInterface.get());
    mDDInterface->RemoveImage(&shot);
    shot.AttachSurface(mDDInterface->mDrawSurface);
    const uint32_t* pixels = shot.GetPixels();
    if (!pixels) return;
    SavePixelsAsPng(path, pixels, shot.GetWidth(), shot.GetHeight());
    // The time spent reading and saving the picture is not caught up by the loop.
    mTimeOwed = 0;
    mLastSample = platform::TickCount();
}

// The image dump.

void PlinthAppBase::DumpImages() {
    const std::string folder = platform::NativePath(kDumpFolder);
    // The old dump goes first, so that pictures from a longer one do not stay among the new.
    RemoveDirectoryTree(folder);
    for (int attempt = 0; attempt < kDumpFolderTries; ++attempt) {
        // Waits only between tries, 400 ms in all at most. Success is judged by the folder being
        // there, not by what the creation returned.
        if (attempt > 0) platform::SleepMs(100);
        platform::CreateDirectory(folder);
        if (platform::IsDirectory(folder)) break;
    }
    if (!platform::IsDirectory(folder)) return;

    // Loading may add or drop images meanwhile; the copies made below register themselves.
    ScopedLock lock(ImageLock());
    // Sizes are taken into a list of its own before any copy is made. The copies join the
    // registered images, so walking that set while making them would change it underfoot and count
    // them too.
    std::vector<ImageSizes> images;
    for (MemoryImage* image : mRegisteredImages) images.push_back(SizesOf(image));
    // Largest first; images of equal size keep the order they were registered in.
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageSizes& a, const ImageSizes& b) { return a.Total() > b.Total(); });
    // Holds sums only; its image stays null.
    ImageSizes totals;
    int grandTotal = 0;
    for (const ImageSizes& s : images) {
        totals.bits += s.bits;
        totals.palettized += s.palettized;
        totals.surface += s.surface;
        totals.texture += s.texture;
        totals.nativeAlpha += s.nativeAlpha;
        totals.alphaRuns += s.alphaRuns;
        totals.additiveRuns += s.additiveRuns;
        grandTotal += s.Total();
    }

    const std::time_t now = std::time(nullptr);
    std::string page = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    page += std::asctime(std::localtime(&now));
    page += "</B></FONT><BR>\n";
    page += "Total Image Allocation: " + GroupThousands(grandTotal) + " bytes<BR>";
    page += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    for (size_t i = 0; i < images.size(); ++i) {
        const ImageSizes& s = images[i];
        MemoryImage* image = s.image;
        // The place in the sorted list names the files. The loop that saves the pictures has to
        // use the same order and the same formats, or the links would lead to other images.
        const std::string img = FormatText("img%04d.png", static_cast<int>(i));
        const std::string thumb = FormatText("thumb%04d.jpg", static_cast<int>(i));
        const int w = image->GetWidth();
        const int h = image->GetHeight();
        page += "<TR>\n";
        page += "<TD><A HREF=" + img + "><IMG SRC=" + thumb + " WIDTH=" + std::to_string(kThumbSize) +
                " HEIGHT=" + std::to_string(kThumbSize) + "></A></TD>\n";
        page += "<TD ALIGN=RIGHT>" +
                FormatText("%d x %d<BR>%s bytes", w, h, GroupThousands(s.Total()).c_str()) + "</TD>\n";
        page += SizeCell("mBits", s.bits);
        page += SizeCell("Palletized", s.palettized);
        page += SizeCell("DDSurface", s.surface);
        // The set is looked into only when its size is not 0, and SizesOf gives such a size only
        // when there is a set.
        page += Cell(s.texture ? std::string("Texture<BR>") + TextureFormatName(image->mTextureSet->mFormat) +
                                     "<BR>" + GroupThousands(s.texture)
                               : "&nbsp;");
        page += FlagCell("Volatile", image->mVolatile);
        page += FlagCell("Forced", image->mAlphaFlagsExplicit);
        page += FlagCell("HasAlpha", image->mHasTranslucent);
        page += FlagCell("HasTrans", image->mHasTransparent);
        page += SizeCell("NativeAlpha", s.nativeAlpha);
        page += SizeCell("RLAlpha", s.alphaRuns);
        page += SizeCell("RLAdditive", s.additiveRuns);
        page += "</TR>\n";
    }

    for (size_t i = 0; i < images.size(); ++i) {
        MemoryImage* image = images[i].image;
        const int w = image->GetWidth();
        const int h = image->GetHeight();
        // An empty image has no pixel to sample.
        if (w <= 0 || h <= 0) continue;
        // The pixels are asked of a copy, so whatever has to be built to deliver them is not added
        // to the registered image. The copy has to live until both files are saved.
        MemoryImage copy(*image);
        const uint32_t* pixels = copy.GetPixels();
        // Such an image keeps its row on the page but gets no files.
        if (!pixels) continue;
        // A thumbnail that cannot be made does not keep the full picture from being saved.
        if (std::unique_ptr<ImageLib::Image> t = Thumbnail(pixels, w, h))
            ImageLib::SaveJpegFile(InFolder(kDumpFolder, FormatText("thumb%04d.jpg", static_cast<int>(i))),
                                   *t);
        SavePixelsAsPng(InFolder(kDumpFolder, FormatText("img%04d.png", static_cast<int>(i))), pixels, w, h);
    }

    page += Cell("Totals");
    for (int total : {grandTotal, totals.bits, totals.palettized, totals.surface, totals.texture})
        page += Cell(GroupThousands(total));
    // Blank cells under the four flag columns, which have no sum; the totals after them then stand
    // under their own headings.
    for (int i = 0; i < 4; ++i) page += Cell("&nbsp;");
    for (int total : {totals.nativeAlpha, totals.alphaRuns, totals.additiveRuns})
        page += Cell(GroupThousands(total));
    page += "</TABLE></CENTER></BODY></HTML>\n";

    // The page is written last, in one piece. If it cannot be opened, the pictures stay without
    // it.
    platform::NativeFile file;
    if (file.Open(InFolder(kDumpFolder, "imagelist.html"), platform::FileAccess::Write,
                  platform::FileCreation::CreateOrReplace, true))
        file.Write(page.data(), static_cast<int64_t>(page.size()));
}

// Video statistics.

std::string PlinthAppBase::VideoStatsText() {
    uint32_t total = 0;
    uint32_t free = 0;
    if (mDDInterface && mDDInterface->mDD7) {
        platform::DDSCAPS2 caps{};
        caps.dwCaps = platform::DDSCAPS_VIDEOMEMORY;
        // A failed query may have left one of the two filled in, so both are cleared and the text
        // shows 0/0.
        if (platform::FAILED(mDDInterface->mDD7->GetAvailableVidMem(&caps, &total, &free))) total = free = 0;
    }
    // The place in this table is also the place in counts and bytes, and sets the order of the
    // lines in the text.
    const uint32_t formats[4] = {TEXFMT_A8R8G8B8, TEXFMT_A4R4G4B4, TEXFMT_R5G6B5, TEXFMT_PALETTE8};
    int counts[4] = {};
    int bytes[4] = {};
    int textureBytes = 0;
    {
        // The lock covers only the walk over the images and is let go before the text is put
        // together.
        ScopedLock lock(ImageLock());
        for (MemoryImage* image : mRegisteredImages) {
            const TextureSet* set = image->mTextureSet;
            if (!set) continue;
            // Counts textures of every format, so the total can be more than the four lines below
            // it add up to.
            textureBytes += set->mTextureBytes;
            for (int f = 0; f < 4; ++f) {
                if (set->mFormat != formats[f]) continue;
                ++counts[f];
                bytes[f] += set->mTextureBytes;
            }
        }
    }
    // A pass that left a warning is supported but not recommended.
    const D3DTester* tester = mDDInterface ? mDDInterface->mD3DTester.get() : nullptr;
    // Stays so with no display, with no tester, or when the tester gave a reason for failing.
    const char* verdict = "Unsupported";
    if (tester && tester->mFailureReason.empty())
        verdict = tester->mWarning.empty() ? "Recommended" : "Supported";
    std::string text =
        FormatText("3D-Mode is %s (3D is %s on this system)\r\n\r\n", Is3DActive() ? "On" : "Off", verdict);
    // Memory in use, then all there is: 64 MB with 48 MB free gives 16384 and 65536 KB.
    text += FormatText("Video Memory: %s/%s KB\r\n\r\n",
                       GroupThousands(static_cast<int>((total - free) / 1024)).c_str(),
                       GroupThousands(static_cast<int>(total / 1024)).c_str());
    text += FormatText("Texture Memory: %s KB\r\n", GroupThousands(textureBytes / 1024).c_str());
    for (int f = 0; f < 4; ++f)
        text += FormatText("%s: %d - %s KB\r\n", TextureFormatName(formats[f]), counts[f],
                           GroupThousands(bytes[f] / 1024).c_str());
    return text;
}

void PlinthAppBase::ShowVideoStats() { ShowMessageBox(VideoStatsText(), "Video Stats", 0); }

}  // namespace Plinth
