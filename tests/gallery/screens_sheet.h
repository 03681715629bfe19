#pragma once
// The gallery's pictures: one PNG per state and one sheet of them all, each labelled.
#include <string>
#include <vector>

#include "gallery/screen_snapshot.h"

namespace kandrel::test {

// "<folder>/<nn>_<state>.png" for each snapshot; false when a file could not be written.
bool WriteScreenPictures(const std::vector<ScreenSnapshot>& shots, const std::string& folder);
// The snapshots' frames at a quarter of their size in rows, each under its name.
bool WriteScreensSheet(const std::vector<ScreenSnapshot>& shots, const std::string& path);

}  // namespace kandrel::test
