#include "pack.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/resources/XMLParser.h"

namespace contenttest {

std::string ProgramDir() { return KANDREL_PROGRAM_DIR; }
std::string InPack(const std::string& relative) { return ProgramDir() + "/" + relative; }

Flat Flatten(const std::string& file) {
    Flat flat;
    Plinth::XMLParser parser;
    if (!parser.OpenFile(file)) {
        flat.error = "cannot open " + file;
        return flat;
    }
    Plinth::XMLToken t;
    while (parser.ReadNext(t)) {
        if (t.kind == Plinth::XMLToken::StartTag) {
            const std::string path = t.section.empty() ? t.value : t.section + "/" + t.value;
            for (const auto& [name, value] : t.attributes) flat.keys[path + "/@" + name] = value;
        } else if (t.kind == Plinth::XMLToken::Text) {
            flat.keys[t.section] = t.value;
        }
    }
    if (parser.HasFailed()) flat.error = parser.ErrorText() + " line " + std::to_string(parser.Line());
    return flat;
}

const Node* Node::child(const std::string& n) const {
    for (const auto& c : children)
        if (c->name == n) return c.get();
    return nullptr;
}

const Node* Node::find(const std::string& path) const {
    const Node* node = this;
    std::istringstream parts(path);
    std::string part;
    while (node && std::getline(parts, part, '/')) node = node->child(part);
    return node;
}

std::string Node::attr(const std::string& a) const {
    const auto it = attributes.find(a);
    return it == attributes.end() ? std::string() : it->second;
}

std::shared_ptr<Node> LoadTree(const std::string& file, std::string& error) {
    Plinth::XMLParser parser;
    if (!parser.OpenFile(file)) {
        error = "cannot open " + file;
        return nullptr;
    }
    std::shared_ptr<Node> root;
    std::vector<Node*> open;
    Plinth::XMLToken t;
    while (parser.ReadNext(t)) {
        if (t.kind == Plinth::XMLToken::StartTag) {
            auto node = std::make_shared<Node>();
            node->name = t.value;
            node->attributes = t.attributes;
            if (open.empty()) {
                if (!root) root = node;
            } else {
                open.back()->children.push_back(node);
            }
            open.push_back(node.get());
        } else if (t.kind == Plinth::XMLToken::EndTag) {
            if (!open.empty()) open.pop_back();
        } else if (t.kind == Plinth::XMLToken::Text && !open.empty()) {
            open.back()->text = t.value;
        }
    }
    if (parser.HasFailed()) {
        error = parser.ErrorText() + " line " + std::to_string(parser.Line());
        return nullptr;
    }
    return root;
}

std::vector<int> GameIntList(const std::string& text) {
    std::vector<int> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (ec != std::errc()) break;
        out.push_back(value);
        i = size_t(end - text.data()) + 1;  // one separator, whatever it is
    }
    return out;
}

bool StrictInt(const std::string& text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<Required> ReadRequired() {
    std::vector<Required> out;
    std::ifstream in(std::string(KANDREL_CONTENT_TEST_DIR) + "/required_ids.txt");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Required r{"", "", number};
        words >> r.kind >> r.id;
        out.push_back(r);
    }
    return out;
}

}  // namespace contenttest
