/*
 * Two string helpers: one drops the first segment of a path, the other escapes text for an
 * attribute value.
 */
#include "framework/plinth/XmlText.h"

namespace zelvo::plinth {

std::string strip_root(const std::string& path) {
    const size_t slash = path.find('/');
    // "root/a/@b" gives "a/@b"; a path without a slash comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string xml_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Looks back at the input, so a lone line feed is copied unchanged.
        if (c == '\n' && i > 0 && text[i - 1] == '\r') {
            out += "&cr;";
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace zelvo::plinth
