#pragma once
#include <string>

namespace zelvo::plinth {

// The flattened keys of the data files drop the root element's name: everything up to and
// including the first '/' goes.
std::string strip_root(const std::string& path);

// The text with & < > " written as entities, for attribute values the parser decodes again. A line
// feed right after a CR is written as the parser's "&cr;": the parser reads CR LF as one line feed.
std::string xml_escape(const std::string& text);

}  // namespace zelvo::plinth
