#pragma once
// Helpers of the content-pack checks: where the generated pack lies and its XML as the game reads it.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

// The program folder the build generated the pack into.
std::string ProgramDir();
// A file of the program folder.
std::string InPack(const std::string& relative);

// Every key of an XML file flattened as the skin and string readers do it: attributes give
// "<section>/<tag>/@<name>", element text gives "<section>". Empty with an error on a parse error.
struct Flat {
    std::map<std::string, std::string> keys;
    std::string error;
};
Flat Flatten(const std::string& file);

// A node tree of an XML file, as the level reader walks it.
struct Node {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<std::shared_ptr<Node>> children;
    std::string text;

    // The first child of that name, or null.
    const Node* child(const std::string& name) const;
    // Path below this node, "a/b/c".
    const Node* find(const std::string& path) const;
    bool has(const std::string& attribute) const { return attributes.count(attribute) != 0; }
    std::string attr(const std::string& attribute) const;
};
// The top-level node of the file (null with an error on a parse error).
std::shared_ptr<Node> LoadTree(const std::string& file, std::string& error);

// Ints read the way the game reads number lists: blanks before a number skipped, exactly one
// character consumed after it; reading stops at the first item that is not a number.
std::vector<int> GameIntList(const std::string& text);
// Strict integer: the whole text is one decimal number.
bool StrictInt(const std::string& text, int& value);

// The required ids: one "<kind> <id>" a line.
struct Required {
    std::string kind, id;
    int line;
};
std::vector<Required> ReadRequired();

}  // namespace contenttest
