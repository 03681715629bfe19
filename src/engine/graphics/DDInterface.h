#pragma once
#include <string>

#include "engine/graphics/NativeDisplay.h"
#include "engine/util/CriticalSection.h"
#include "platform/window/messages.h"

namespace Plinth {

class PlinthAppBase;
class Image;
class MemoryImage;

// The display of the main window: opened on the window, presents each drawn frame and keeps the
// software cursor. The application creates one with the main window and its cursor thread moves
// the cursor through it. Until the display itself is built, this opens nothing and presents
// nothing; the operations the application calls are virtual so they can be observed.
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

  explicit DDInterface(PlinthAppBase* app);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  virtual int Open(platform::WindowHandle window, bool windowed);
  static std::string ResultName(int result);
  virtual void Cleanup();
  // Presents the whole screen image; false when the presentation was lost.
  virtual bool PresentFrame();
  virtual Image* ScreenImage();
  // False when the picture is already the cursor picture.
  virtual bool ChangeCursorImage(Image* image);
  // The cursor thread's entry: draws the software cursor at once at the position.
  virtual void MoveCursor(int x, int y);
  virtual void ForgetImageTextures(MemoryImage* image);

  PlinthAppBase* mApp;
  bool mIs3D = false;
  CriticalSection mLock;
  int mWidth = 0;
  int mHeight = 0;
  int mRefreshRate = 60;
  int mMillisPerRefresh = 16;
  bool mInitialized = false;
  platform::WindowHandle mWindow = 0;
  bool mWindowed = true;
  Image* mCursorImage = nullptr;
  int mRequestedCursorX = 0, mRequestedCursorY = 0;
  int mDrawnCursorX = 0, mDrawnCursorY = 0;
  std::string mLastError;
};

}  // namespace Plinth
