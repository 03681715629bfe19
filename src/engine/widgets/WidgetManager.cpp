#include "engine/widgets/WidgetManager.h"

namespace Plinth {

namespace {
int ButtonBit(int code) { return code < 0 ? 2 : code == 3 ? 4 : 1; }
}  // namespace

WidgetManager::WidgetManager(PlinthAppBase* app) : mApp(app) {}
WidgetManager::~WidgetManager() = default;

void WidgetManager::Resize(int width, int height) {
  mWidth = width;
  mHeight = height;
}

bool WidgetManager::HandlePointerMove(int x, int y) {
  mPointerInWindow = true;
  mLastPointerX = x;
  mLastPointerY = y;
  return true;
}

bool WidgetManager::HandlePointerDown(int x, int y, int code) {
  mLastPointerX = x;
  mLastPointerY = y;
  mPhysicalButtons |= ButtonBit(code);
  mHeldButtons |= ButtonBit(code);
  return true;
}

bool WidgetManager::HandlePointerUp(int x, int y, int code) {
  mLastPointerX = x;
  mLastPointerY = y;
  mPhysicalButtons &= ~ButtonBit(code);
  mHeldButtons &= ~ButtonBit(code);
  return true;
}

bool WidgetManager::HandlePointerExit(int x, int y) {
  mLastPointerX = x;
  mLastPointerY = y;
  mPointerInWindow = false;
  return true;
}

bool WidgetManager::HandleWheel(int) { return true; }
bool WidgetManager::HandleChar(char) { return true; }

bool WidgetManager::HandleKeyDown(int key) {
  if (key >= 0 && key < kKeyCount) mKeyDown[key] = true;
  return true;
}

bool WidgetManager::HandleKeyUp(int key) {
  if (key >= 0 && key < kKeyCount) mKeyDown[key] = false;
  return true;
}

void WidgetManager::OnWindowFocusGained() { mWindowFocused = true; }

void WidgetManager::OnWindowFocusLost() {
  mWindowFocused = false;
  for (bool& k : mKeyDown) k = false;
}

void WidgetManager::ReleaseHeldButtons() {
  mHeldButtons = 0;
  mPhysicalButtons = 0;
}

void WidgetManager::UpdateTick() {}
bool WidgetManager::PaintDirty() { return false; }
void WidgetManager::SetAllDirty() {}
void WidgetManager::DetachChild(Widget*) {}

}  // namespace Plinth
