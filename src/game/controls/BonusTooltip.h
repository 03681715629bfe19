#pragma once
#include <memory>
#include <string>

namespace Plinth {
class Image;
}
namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

// The tooltip of a bonus kind wherever its picture is shown: the picture beside the kind's
// description.
std::shared_ptr<plinth::Control> make_bonus_tooltip(Plinth::Image* image, const std::string& kind);

}  // namespace zelvo::kandrel
