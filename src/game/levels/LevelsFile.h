#pragma once
#include <string>

namespace zelvo::kandrel {

// The file of the level descriptions, which also holds the prices and the comb table.
const std::string& levels_xml_path();

}  // namespace zelvo::kandrel
