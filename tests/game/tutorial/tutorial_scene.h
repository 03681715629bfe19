#pragma once
// The tutorial screens' scene on the headless application: the session's dialogue fixture with the
// balloon's pieces (the grandmother, the dagger, a frame of uneven borders so that the flips show)
// and the tutorial texts.
#include <string>
#include <vector>

#include "../support/session_fixture.h"

namespace kandrel::test {

struct TutorialScene {
    static constexpr int kGrandmaWidth = 20;
    static constexpr int kGrandmaHeight = 16;
    static constexpr int kDaggerSide = 6;
    // The frame's borders, each a different width.
    static constexpr int kBorderLeft = 4;
    static constexpr int kBorderTop = 6;
    static constexpr int kBorderRight = 10;
    static constexpr int kBorderBottom = 12;

    static std::vector<HudSkin::Picture> Pictures(std::vector<HudSkin::Picture> more = {}) {
        more.push_back({"root/start_location/grandma", kGrandmaWidth, kGrandmaHeight, 0xFFC08040u});
        more.push_back({"root/dagger/normal", kDaggerSide, kDaggerSide, 0xFF800000u});
        return more;
    }
    static std::string SkinXml(const std::string& more = "") {
        return "<root><tooltips><baloon><border left=\"" + std::to_string(kBorderLeft) + "\" top=\"" +
               std::to_string(kBorderTop) + "\" right=\"" + std::to_string(kBorderRight) + "\" bottom=\"" +
               std::to_string(kBorderBottom) +
               "\"/></baloon></tooltips><below position=\"0 0\" dimensions=\"800 600\"/>" + more + "</root>";
    }
};

}  // namespace kandrel::test
