#pragma once
#include "engine/widgets/Widget.h"

namespace Plinth {

// A dialog box of the application; its two standard buttons report ids 1000 and 1001.
class Dialog : public Widget {
 public:
  enum : int { ID_YES = 1000, ID_NO = 1001 };
  Dialog() = default;
  ~Dialog() override = default;
};

}  // namespace Plinth
