/*
 * Reads an element's text through the C library: "12.7" gives 12 as an int.
 */
#include "framework/plinth/XmlNode.h"

#include <cstdlib>

namespace zelvo::plinth::xml {

int Node::text_as_int() const { return std::atoi(text.c_str()); }

float Node::text_as_float() const { return static_cast<float>(std::atof(text.c_str())); }

}  // namespace zelvo::plinth::xml
