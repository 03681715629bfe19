/*
 * Flattens a data file into one map with an entry for each attribute of each start tag; text and
 * end tags add nothing.
 */
#include "framework/plinth/XmlProperties.h"

#include "engine/resources/XMLParser.h"
#include "framework/plinth/XmlText.h"

namespace zelvo::plinth {

bool XmlProperties::load(const std::string& file) {
    values_.clear();
    loaded_ = false;
    Plinth::XMLParser parser;
    if (!parser.OpenFile(file)) return false;
    Plinth::XMLToken token;
    while (parser.ReadNext(token)) {
        if (token.kind != Plinth::XMLToken::StartTag) continue;
        // Section "root/a", value "b" and attribute "c" give the key "a/b/@c".
        for (const auto& [name, value] : token.attributes)
            values_[strip_root(token.section + "/" + token.value + "/@" + name)] = value;
    }
    loaded_ = true;
    return true;
}

}  // namespace zelvo::plinth
