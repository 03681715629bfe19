/*
 * Builds an element tree from the parser's token stream and looks nodes up in it by path. Loading
 * keeps a stack of open elements so that a new node lands under the innermost one, and find walks
 * the finished tree one level per name.
 */
#include "framework/plinth/XmlDocument.h"

#include "engine/resources/XMLParser.h"

namespace zelvo::plinth::xml {

Document::Document(const std::string& file) {
    if (!file.empty()) load(file);
}

bool Document::load(const std::string& file) {
    nodes_.clear();
    Plinth::XMLParser parser;
    if (!parser.OpenFile(file)) return false;
    // The open elements, innermost last; tokens outside every element are ignored.
    std::vector<Node*> open;
    Plinth::XMLToken token;
    while (parser.ReadNext(token)) {
        if (token.kind == Plinth::XMLToken::StartTag) {
            auto node = std::make_shared<Node>();
            node->name = token.value;
            node->attributes = token.attributes;
            (open.empty() ? nodes_ : open.back()->children).push_back(node);
            // The raw pointer stays valid because the parent's list, or nodes_, already shares
            // ownership of the node.
            open.push_back(node.get());
        } else if (token.kind == Plinth::XMLToken::EndTag) {
            if (!open.empty()) open.pop_back();
        } else if (token.kind == Plinth::XMLToken::Text && !open.empty()) {
            open.back()->text = token.value;
        }
    }
    return true;
}

std::shared_ptr<Node> Document::find(const std::string& path) const {
    const std::vector<std::shared_ptr<Node>>* level = &nodes_;
    std::shared_ptr<Node> found;
    size_t start = 0;
    while (true) {
        size_t end = path.find_first_of("/\\", start);
        const std::string name =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        found.reset();
        for (const auto& node : *level) {
            // Only the first node of a name is entered: for "a/b", a "b" that lies under a second
            // "a" is not found.
            if (node->name == name) {
                found = node;
                break;
            }
        }
        if (!found || end == std::string::npos) return found;
        // The pointer outlasts the reset of found in the next round, because the tree still owns
        // the node.
        level = &found->children;
        start = end + 1;
    }
}

}  // namespace zelvo::plinth::xml
