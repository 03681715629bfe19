#pragma once
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/NativeDisplay.h"
#include "engine/graphics/Rect.h"
#include "engine/util/CriticalSection.h"
#include "platform/ddraw/ddraw.h"
#include "platform/window/messages.h"

namespace Plinth {

class DisplayHost;
class Image;
class MemoryImage;
class DDImage;
class D3DTester;
class D3DInterface;

// The display of the main window: opens the display objects on the window, learns the pixel
// format, presents each drawn frame and keeps the software cursor over the picture. The
// application creates one with the main window; its cursor thread moves the cursor through it.
class DDInterface : public NativeDisplay {
public:
    // Results of Open.
    enum : int {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };
    static constexpr int kCursorAreaSize = 64;

    // The host may be null: the display then opens at the size and depth set on it.
    explicit DDInterface(DisplayHost* host);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    virtual int Open(platform::WindowHandle window, bool windowed);
    static std::string ResultName(int result);
    virtual void Cleanup();
    platform::HRESULT CreateSurface(platform::DDSURFACEDESC2* desc, platform::DirectDrawSurface** out);
    // True when the result is a failure; the last error then names the call and the result.
    bool CheckResult(platform::HRESULT result, const char* call);
    // Presents the whole screen image; false when not open or when the final copy failed.
    bool PresentFrame();
    // Presents the part of the screen image that changed since the last presentation; null for all
    // of it. What the window showed elsewhere stays, the cursor included.
    virtual bool PresentArea(const Rect* area);
    // Where the cursor's saved area lies when the cursor is at the point.
    Rect CursorAreaAt(int x, int y) const;
    virtual Image* ScreenImage();
    // False when the picture is already the cursor picture.
    virtual bool ChangeCursorImage(Image* image);
    // The cursor thread's entry.
    virtual void MoveCursor(int x, int y);
    virtual void ForgetImageTextures(MemoryImage* image);
    // Runs the 3-D test once, when the application asks for automatic 3-D or for its stored choice to
    // be checked, and turns 3-D off (or, when automatic, on) from its verdict; true when it ran.
    bool Choose3D(platform::WindowHandle window);
    // Rebuilds an image's pixels from the renderer's textures; false when it has none.
    bool ReadBackTextures(MemoryImage* image);
    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);

    // The software cursor, in the target's coordinates; `screen` moves them by the client origin.
    void DrawCursor(platform::DirectDrawSurface* target, bool screen);
    void RedrawCursorAt(platform::DirectDrawSurface* target, bool screen, int x, int y);
    void RestoreCursorArea(platform::DirectDrawSurface* target, bool screen);

    // Rebuilds the clamp and scale tables from the masks.
    void BuildFormatTables();
    // The width of a full display at the application's size.
    int DisplayWidth() const { return mWidth; }
    int DisplayHeight() const { return mHeight; }
    bool Is3DScreenSurface(platform::DirectDrawSurface* surface) const {
        return mIs3D && surface && surface == mDrawSurface;
    }

    DisplayHost* mHost;
    std::unique_ptr<D3DTester> mD3DTester;
    std::unique_ptr<D3DInterface> mRenderer;
    bool mIs3D = false;
    CriticalSection mLock;
    // Set while a frame is presented: the cursor thread then leaves the screen to the present,
    // which draws the cursor at the requested position itself.
    std::atomic<bool> mPresenting{false};
    platform::DirectDraw* mDD = nullptr;
    platform::DirectDraw* mDD7 = nullptr;
    platform::DirectDrawSurface* mPrimarySurface = nullptr;
    platform::DirectDrawSurface* mBackSurface = nullptr;
    platform::DirectDrawSurface* mDrawSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mAppBitsPerPixel = 0;
    int mRefreshRate = 60;
    std::atomic<int> mMillisPerRefresh{16};  // the cursor thread reads it
    std::vector<int> mRedClamp, mGreenClamp, mBlueClamp;
    std::vector<int> mRedScale, mGreenScale, mBlueScale;
    bool mInitialized = false;
    platform::WindowHandle mWindow = 0;
    bool mWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mImages;
    int mCursorAreaWidth = kCursorAreaSize;
    int mCursorAreaHeight = kCursorAreaSize;
    // Written by the cursor thread without the lock, so that it never waits for a present; a
    // present that reads one coordinate old and one new is put right by the next.
    std::atomic<int> mRequestedCursorX{0}, mRequestedCursorY{0};
    int mDrawnCursorX = 0, mDrawnCursorY = 0;
    Image* mCursorImage = nullptr;
    bool mCursorAreaSaved = false;
    platform::DirectDrawSurface* mOldCursorArea = nullptr;
    platform::DirectDrawSurface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;
    std::string mLastError;
    // Set when the monitor's refresh rate could not be read or was out of range.
    bool mRefreshRateUnreliable = false;

protected:
    // The 3-D renderer's start on the opened display; the error is the renderer's recorded text.
    virtual bool InitRenderer(std::string& error);
    // Full screen: whether the application shows a modal popup over the display.
    virtual bool ModalPopupShown();
    // The tester Choose3D runs.
    virtual D3DTester* NewD3DTester();

private:
    int OpenLocked(platform::WindowHandle window, bool windowed);
    int CreateDirectDraw();
    // The application's size and depth, or a fallback mode where it gives none.
    void TakeAppMode();
    platform::DDSURFACEDESC2 DrawSurfaceDesc() const;
    // The primary and draw surfaces and the clipper the primary takes, for each kind of display.
    int CreateWindowedSurfaces(platform::DirectDrawClipper*& clipper);
    int CreateFullScreenSurfaces(platform::DirectDrawClipper*& clipper);
    void ReadRefreshRate();
    // The primary's pixel format becomes the display's.
    int ReadPrimaryFormat();
    void AttachScreenImage();
    int CreateCursorAreas();
    platform::IntPoint ClientOrigin() const;
    // Copies with one retry cut to the primary's area; false when both fail.
    bool SaveArea(platform::DirectDrawSurface* target, platform::DirectDrawSurface* area, int ax, int ay,
                  bool screen);
    void DrawCursorImageInto(DDImage* image, int ox, int oy);
};

}  // namespace Plinth
