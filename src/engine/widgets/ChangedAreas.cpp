/*
 * Collects changed rectangles per top-level widget and hands them over, merged, when those widgets
 * are about to be painted. Add keeps the list short by joining areas of the same widget; Take
 * joins across widgets and holds back what is not yet due.
 */
#include "engine/widgets/ChangedAreas.h"

#include <algorithm>

#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetContainer.h"

namespace Plinth {

void ChangedAreas::Add(const Widget* top, const Rect& area) {
    if (area.IsEmpty()) return;
    for (Entry& e : mEntries)
        if (e.mTop == top && !e.mArea.Intersection(area).IsEmpty()) {
            // The grown area may now overlap another entry of this widget; that is left for Take
            // to merge.
            e.mArea = e.mArea.Union(area);
            return;
        }
    if (mEntries.size() < kMaxAreas) {
        mEntries.push_back({top, area});
        return;
    }
    // Too many: this widget's areas become one.
    Rect all = area;
    for (const Entry& e : mEntries)
        if (e.mTop == top) all = all.Union(e.mArea);
    mEntries.erase(
        std::remove_if(mEntries.begin(), mEntries.end(), [top](const Entry& e) { return e.mTop == top; }),
        mEntries.end());
    // Other widgets' entries stay apart, so the list can still pass kMaxAreas.
    mEntries.push_back({top, all});
}

void ChangedAreas::Merge(std::vector<Rect>& areas, Rect area) {
    for (auto it = areas.begin(); it != areas.end();) {
        if (area.Intersection(*it).IsEmpty()) {
            ++it;
            continue;
        }
        area = area.Union(*it);
        areas.erase(it);
        // The union may now touch areas already passed over, so the scan starts again.
        it = areas.begin();
    }
    areas.push_back(area);
}

std::vector<Rect> ChangedAreas::Take(const WidgetContainer& root) {
    std::vector<Rect> areas;
    std::vector<Entry> kept;
    for (const Entry& e : mEntries) {
        // The pointer is only compared here, before any use, so an entry whose widget has been
        // deleted is dropped without touching it.
        const bool onRoot = !e.mTop || std::find(root.mChildren.begin(), root.mChildren.end(), e.mTop) !=
                                           root.mChildren.end();
        if (!onRoot) continue;
        if (e.mTop && !(e.mTop->mDirty && e.mTop->mVisible)) {
            // Not painted in this pass, so its area waits for a later one.
            kept.push_back(e);
            continue;
        }
        Merge(areas, e.mArea);
    }
    mEntries.swap(kept);
    if (areas.size() > kMaxAreas) {
        Rect all;
        for (const Rect& r : areas) all = all.Union(r);
        areas.assign(1, all);
    }
    return areas;
}

}  // namespace Plinth
