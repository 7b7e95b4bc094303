#pragma once
// A level map as the editor holds it: the JSON tree of the map file, kept in the file's own key
// order and number spelling, so saving an unchanged map writes the same bytes and a changed one
// differs only where it was edited. Written back in the generator's layout (one-space indent,
// UTF-8 kept, a final newline) through a temporary file and a rename.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class LevelDocument {
public:
    LevelDocument();
    ~LevelDocument();
    LevelDocument(const LevelDocument& other);
    LevelDocument& operator=(const LevelDocument& other);

    // False with a one-line reason (file, line and column of a syntax error); the document is
    // unchanged then.
    bool LoadFile(const std::string& path, std::string* error);
    bool LoadText(const std::string& text, std::string* error);
    // The map as the file holds it.
    std::string Text() const;
    bool SaveFile(const std::string& path, std::string* error) const;

    nlohmann::ordered_json& root();
    const nlohmann::ordered_json& root() const;

    // The node of a map object: child indices from the root (empty: the root). Null when the
    // path leaves the tree.
    nlohmann::ordered_json* Node(const std::vector<int>& path);
    // Renames the object at path and points every reference that went through it ("Road0#LineRenderer")
    // at the new name, so the links between the map's objects survive. False, changing nothing,
    // with the reason for a name a reference cannot spell (empty, with '/' or '#') or one that a
    // sibling already has (a reference would find the other one).
    bool Rename(const std::vector<int>& path, const std::string& name, std::string* error);
    // The occurrence-th entry of a component type on a node, appended when missing and create.
    static nlohmann::ordered_json* ComponentEntry(nlohmann::ordered_json& node, const std::string& type,
                                                  int occurrence, bool create);

    // A new level: start, a flat road, three stars over it and the finish.
    static std::string NewLevelText(const std::string& name);

private:
    std::unique_ptr<nlohmann::ordered_json> m_root;
};
