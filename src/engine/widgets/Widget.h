#pragma once

namespace Plinth {

class WidgetManager;

// A node of the widget tree. The application only deletes widgets (deferred deletion) and hands
// them to the manager; the tree itself is built on this.
class Widget {
 public:
  Widget() = default;
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  int mId = 0;
  WidgetManager* mWidgetManager = nullptr;
};

}  // namespace Plinth
