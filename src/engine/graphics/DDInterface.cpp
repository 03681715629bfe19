#include "engine/graphics/DDInterface.h"

namespace Plinth {

DDInterface::DDInterface(PlinthAppBase* app) : mApp(app) {}

DDInterface::~DDInterface() { Cleanup(); }

int DDInterface::Open(platform::WindowHandle window, bool windowed) {
  ScopedLock lock(mLock);
  mWindow = window;
  mWindowed = windowed;
  mInitialized = true;
  return RESULT_OK;
}

std::string DDInterface::ResultName(int result) {
  switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
  }
}

void DDInterface::Cleanup() {
  ScopedLock lock(mLock);
  mInitialized = false;
}

bool DDInterface::PresentFrame() { return mInitialized; }

Image* DDInterface::ScreenImage() { return nullptr; }

bool DDInterface::ChangeCursorImage(Image* image) {
  ScopedLock lock(mLock);
  if (image == mCursorImage) return false;
  mCursorImage = image;
  return true;
}

void DDInterface::MoveCursor(int x, int y) {
  ScopedLock lock(mLock);
  mRequestedCursorX = mDrawnCursorX = x;
  mRequestedCursorY = mDrawnCursorY = y;
}

void DDInterface::ForgetImageTextures(MemoryImage*) {}

}  // namespace Plinth
