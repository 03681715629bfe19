#pragma once
#include <cstddef>
#include <vector>

#include "engine/graphics/Rect.h"

namespace Plinth {

class Widget;
class WidgetContainer;

// The screen areas where widgets changed since they were last painted. Each is kept with the
// top-level widget whose subtree changed there, until that widget is painted; a change among
// the top-level widgets themselves (null) goes with the next pass that paints anything.
class ChangedAreas {
public:
    void Add(const Widget* top, const Rect& area);
    // Takes the areas of the top level and of the dirty, visible top-level widgets of the root,
    // merged until no two overlap; those of a widget no longer on the root are dropped.
    std::vector<Rect> Take(const WidgetContainer& root);
    bool Empty() const { return mEntries.empty(); }

private:
    // More areas than this become one.
    static constexpr std::size_t kMaxAreas = 8;
    struct Entry {
        const Widget* mTop;
        Rect mArea;
    };
    // Adds the area to the list, merging it with every area it overlaps.
    static void Merge(std::vector<Rect>& areas, Rect area);

    std::vector<Entry> mEntries;
};

}  // namespace Plinth
