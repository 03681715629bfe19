#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::plinth::xml {

// One element of a data file: its name, its last text, its attributes and its children in file
// order.
class Node {
public:
    std::string name;
    std::string text;
    std::map<std::string, std::string> attributes;
    std::vector<std::shared_ptr<Node>> children;

    // Lenient, as the data files expect: leading blanks skipped, trailing text ignored, 0 when
    // there is no number.
    int text_as_int() const;
    float text_as_float() const;
};

}  // namespace zelvo::plinth::xml
