#pragma once
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/graphics/Rect.h"

namespace Plinth {

// The rectangle a horizontal or vertical line covers, ends included: such a line is drawn as a
// fill. False for a slanted line.
inline bool AxisAlignedLine(double x1, double y1, double x2, double y2, Rect& out) {
    if (y1 == y2) {
        const int a = int(std::min(x1, x2)), b = int(std::max(x1, x2));
        out = Rect(a, int(y1), b - a + 1, 1);
        return true;
    }
    if (x1 == x2) {
        const int a = int(std::min(y1, y2)), b = int(std::max(y1, y2));
        out = Rect(int(x1), a, 1, b - a + 1);
        return true;
    }
    return false;
}

// The walk of a line in both image kinds: along the major axis from the end with the smaller
// major coordinate, the minor coordinate kept within the line's own span. With `startFraction`
// the error term starts with the fraction of the minor start. plot(x, y) is called per pixel.
template <class Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool startFraction, Plot&& plot) {
    const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    double ma1 = xMajor ? x1 : y1, mi1 = xMajor ? y1 : x1;
    double ma2 = xMajor ? x2 : y2, mi2 = xMajor ? y2 : x2;
    if (ma2 < ma1) {
        std::swap(ma1, ma2);
        std::swap(mi1, mi2);
    }
    const double dMajor = std::fabs(ma2 - ma1), dMinor = std::fabs(mi2 - mi1);
    const int minorStep = mi2 > mi1 ? 1 : -1;
    const int minorLo = int(std::min(mi1, mi2)), minorHi = int(std::max(mi1, mi2));
    const int majorEnd = int(ma2);
    int major = int(ma1), minor = int(mi1);
    double err = 2 * dMinor - dMajor;
    if (startFraction) err += (mi1 - std::trunc(mi1)) * 2 * dMinor;
    while (major <= majorEnd && minor >= minorLo && minor <= minorHi) {
        if (xMajor)
            plot(major, minor);
        else
            plot(minor, major);
        if (err < 1) {
            err += 2 * dMinor;
        } else {
            minor += minorStep;
            err += 2 * (dMinor - dMajor);
        }
        ++major;
    }
}

}  // namespace Plinth
