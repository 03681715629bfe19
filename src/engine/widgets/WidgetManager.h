#pragma once
#include <cstdint>

namespace Plinth {

class PlinthAppBase;
class Image;
class Widget;

// The root of the widget tree as the application feeds it: input in queue order, focus changes,
// the update tick and the paint pass. Until the tree itself is built, this keeps only the state
// the application reads back (key flags, held buttons, the pointer). The entry points are virtual
// so the application's input handling can be observed.
class WidgetManager {
 public:
  explicit WidgetManager(PlinthAppBase* app);
  virtual ~WidgetManager();
  WidgetManager(const WidgetManager&) = delete;
  WidgetManager& operator=(const WidgetManager&) = delete;

  virtual void Resize(int width, int height);
  virtual bool HandlePointerMove(int x, int y);
  // Codes: press 1 left, 2 left double click, -1 right, -2 right double click, 3 middle;
  // release 1, -1, 3.
  virtual bool HandlePointerDown(int x, int y, int code);
  virtual bool HandlePointerUp(int x, int y, int code);
  virtual bool HandlePointerExit(int x, int y);
  virtual bool HandleWheel(int notches);
  virtual bool HandleChar(char c);
  virtual bool HandleKeyDown(int key);
  virtual bool HandleKeyUp(int key);
  virtual void OnWindowFocusGained();
  virtual void OnWindowFocusLost();
  virtual void ReleaseHeldButtons();
  virtual void UpdateTick();
  // Draws the dirty widgets into the target image; true when anything was drawn.
  virtual bool PaintDirty();
  virtual void SetAllDirty();
  virtual void DetachChild(Widget* widget);

  void SetTargetImage(Image* image) { mTargetImage = image; }
  Image* TargetImage() const { return mTargetImage; }
  // Buttons held on the held widget: left 1, right 2, middle 4.
  int HeldButtons() const { return mHeldButtons; }

  static constexpr int kKeyCount = 255;

  PlinthAppBase* mApp;
  Image* mTargetImage = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  bool mWindowFocused = true;
  bool mPointerInWindow = false;
  int mLastPointerX = 0;
  int mLastPointerY = 0;
  int mHeldButtons = 0;
  int mPhysicalButtons = 0;
  bool mKeyDown[kKeyCount] = {};
};

}  // namespace Plinth
