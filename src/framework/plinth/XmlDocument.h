#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/XmlNode.h"

namespace Plinth {
class XMLParser;
}

namespace zelvo::plinth::xml {

// The element tree of one data file.
class Document {
public:
    explicit Document(const std::string& file = std::string());

    // Empties the tree; false when the file cannot be opened, else reads to the end or the first
    // fault, keeping what was read.
    bool load(const std::string& file);
    // "a/b/c" ('\' counts as '/'): the first node of each name down the path, or empty.
    std::shared_ptr<Node> find(const std::string& path) const;

    const std::vector<std::shared_ptr<Node>>& nodes() const { return nodes_; }

private:
    std::vector<std::shared_ptr<Node>> nodes_;
};

}  // namespace zelvo::plinth::xml
