/*
 * Holds a map as an ordered JSON tree and loads, edits and writes it, so keys stay in the order
 * the file had them. LoadFile goes through LoadText, and SaveFile writes what Text returns.
 * Objects are addressed by child indices from the root, which Node resolves. Rename also rewrites
 * the references that run through the renamed object, using the file-local helpers to collect and
 * follow them. Pointers handed out lead into the tree itself, so they last only until the arrays
 * or objects holding them change.
 */
#include "tools/editor/LevelDocument.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/ContentJson.h"
#include "platform/core/OutsideFile.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// m_root is allocated by both constructors and never left null, which lets the other methods
// dereference it unchecked.
LevelDocument::LevelDocument() : m_root(std::make_unique<Json>(Json::object())) {}
LevelDocument::~LevelDocument() = default;
LevelDocument::LevelDocument(const LevelDocument& other) : m_root(std::make_unique<Json>(*other.m_root)) {}
// Copies into the existing root, so a reference from root() stays valid, while pointers to nodes
// below it do not.
LevelDocument& LevelDocument::operator=(const LevelDocument& other) {
    *m_root = *other.m_root;
    return *this;
}

Json& LevelDocument::root() {
    return *m_root;
}
const Json& LevelDocument::root() const {
    return *m_root;
}

// The document is replaced only once the text has passed every check, so a failed load leaves the
// old map as it was.
bool LevelDocument::LoadText(const std::string& text, std::string* error) {
    // A map nested deeper than any content is refused before it is built: writing the document back
    // out walks it recursively.
    if (!ContentJson::NestsWithin(text, ContentJson::kMaxDepth)) {
        if (error)
            *error = "the map is nested deeper than " + std::to_string(ContentJson::kMaxDepth) + " levels";
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) {
            try {
                // The text is parsed a second time, with exceptions on, just to get the parser's
                // message. If this succeeds, the JSON was valid but its root was something else,
                // such as "[1]".
                const Json again = Json::parse(text);
                (void)again;
                *error = "the map is not a JSON object";
            } catch (const Json::parse_error& e) {
                *error = e.what();
            }
        }
        return false;
    }
    *m_root = std::move(parsed);
    return true;
}

bool LevelDocument::LoadFile(const std::string& path, std::string* error) {
    std::string text;
    std::string reason;
    if (OutsideFile::Read(path, OutsideFile::kContentBytes, &text, &reason) != OutsideFile::Status::Ok) {
        if (error)
            *error = path + ": cannot be read (" + reason + ")";
        return false;
    }
    if (!LoadText(text, &reason)) {
        if (error)
            *error = path + ": " + reason;
        return false;
    }
    return true;
}

// A string that is not valid UTF-8 is written with replacement characters, where dump's default
// handler would throw.
std::string LevelDocument::Text() const {
    // The generator writes one-space indents, keeps UTF-8 and ends with a newline.
    return m_root->dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool LevelDocument::SaveFile(const std::string& path, std::string* error) const {
    return AtomicFile::Write(path, Text(), error);
}

// An empty path is the root, and {2, 0} is the first child of the root's third child. An index out
// of range, or a node without a "children" array, gives nullptr.
Json* LevelDocument::Node(const std::vector<int>& path) {
    Json* node = m_root.get();
    for (int index : path) {
        auto children = node->find("children");
        if (children == node->end() || !children->is_array() || index < 0 ||
            index >= static_cast<int>(children->size()))
            return nullptr;
        node = &(*children)[static_cast<size_t>(index)];
    }
    return node;
}

namespace {
// A missing or non-string name reads as "", which Walk never matches because it does not look up
// empty segments.
std::string NameOf(const Json& node) {
    auto it = node.find("name");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every {"ref": "..."} string of the tree.
void CollectRefs(Json& node, std::vector<Json*>& out) {
    // Only an object whose single key is "ref" counts as a reference. The pointers collected lead
    // to the strings themselves, so Rename can overwrite them in place.
    if (node.is_object()) {
        if (auto ref = node.find("ref"); ref != node.end() && ref->is_string() && node.size() == 1)
            out.push_back(&*ref);
        for (auto& [key, value] : node.items())
            CollectRefs(value, out);
    } else if (node.is_array()) {
        for (Json& value : node)
            CollectRefs(value, out);
    }
}

// The path segments of a reference and the child index each one finds, as the template builder
// finds them: from the root, the first child of that name ("" and "." stay where they are).
struct RefWalk {
    std::vector<std::string> segments;
    std::vector<int> found; // child index per segment, -1 for "" and ".", -2 once lost
    std::string type;       // "#Type", kept as it is
};

// "Road0/Post#MeshFilter" splits into the segments "Road0" and "Post" and the type "#MeshFilter".
// There is always at least one segment: "#MapInfo" gives a single empty one, which stays at the
// root.
RefWalk Walk(const Json& root, const std::string& ref) {
    RefWalk w;
    const size_t hash = ref.find('#');
    const std::string objPath = ref.substr(0, hash);
    w.type = hash == std::string::npos ? std::string() : ref.substr(hash);
    size_t at = 0;
    const Json* node = &root;
    while (true) {
        const size_t slash = objPath.find('/', at);
        w.segments.push_back(objPath.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        const std::string& part = w.segments.back();
        int index = -1;
        // Once a name is not found, node is null and the segments after it get -1, not -2. For
        // "A/X/B" with no X under A, found is {0, -2, -1} if A is the first child, so a reader has
        // to stop at the first -2.
        if (!part.empty() && part != "." && node) {
            index = -2;
            auto children = node->find("children");
            if (children != node->end() && children->is_array())
                for (size_t i = 0; i < children->size(); ++i)
                    if (NameOf((*children)[i]) == part) {
                        index = static_cast<int>(i);
                        // Among siblings of the same name the first one wins; a reference cannot
                        // reach the later ones.
                        break;
                    }
            node = index >= 0 ? &(*children)[static_cast<size_t>(index)] : nullptr;
        }
        w.found.push_back(index);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return w;
}
} // namespace

// All checks come before the first change, so a refused rename leaves the tree untouched.
bool LevelDocument::Rename(const std::vector<int>& path, const std::string& name, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    Json* node = Node(path);
    if (!node || path.empty())
        return fail("only objects under the map's root can be renamed");
    if (name.empty() || name.find_first_of("/#") != std::string::npos)
        return fail("a name cannot be empty or hold '/' or '#' (references spell paths with them)");
    // The object was found, so its parent and the parent's "children" array exist. The object
    // itself is skipped in the comparison, which lets it be given the name it already has.
    Json* parent = Node(std::vector<int>(path.begin(), path.end() - 1));
    for (size_t i = 0; i < (*parent)["children"].size(); ++i)
        if (static_cast<int>(i) != path.back() && NameOf((*parent)["children"][i]) == name)
            return fail("a sibling is already called " + name);
    // Which references run through the object, found before its name changes.
    std::vector<Json*> refs;
    // Walk finds children by their current names, so after the rename these references would no
    // longer resolve to the object.
    CollectRefs(*m_root, refs);
    std::vector<std::pair<Json*, RefWalk>> through;
    for (Json* ref : refs) {
        RefWalk w = Walk(*m_root, ref->get<std::string>());
        // The child indices followed so far, compared with path after each step. Take path {0, 1}
        // and "A/B/C#T", where A is child 0 and B is child 1 of A: the chain becomes {0}, then {0,
        // 1}, and segment 1 gets the new name. References to objects below the renamed one are
        // thus caught too.
        std::vector<int> chain;
        for (size_t i = 0; i < w.segments.size(); ++i) {
            if (w.found[i] == -2)
                break;
            // "" and "." do not move, so they add nothing to the chain but stay in the segments
            // and are written back as they were.
            if (w.found[i] < 0)
                continue;
            chain.push_back(w.found[i]);
            if (chain == path) {
                w.segments[i] = name;
                through.emplace_back(ref, std::move(w));
                break;
            }
        }
    }
    (*node)["name"] = name;
    // The collected pointers are still good here. A reference can only reach an object that has a
    // name, so setting "name" replaced a value and added no key that could move the object's
    // contents.
    for (auto& [ref, w] : through) {
        std::string text;
        for (size_t i = 0; i < w.segments.size(); ++i)
            text += (i ? "/" : "") + w.segments[i];
        *ref = text + w.type;
    }
    return true;
}

// Finds an entry by type and by its place among entries of that type, counted from 0. With create,
// a missing one is appended at the end of the list, which may move the other entries and
// invalidate pointers to them.
Json* LevelDocument::ComponentEntry(Json& node, const std::string& type, int occurrence, bool create) {
    if (!node.contains("components") || !node["components"].is_array()) {
        if (!create)
            return nullptr;
        node["components"] = Json::array();
    }
    Json& list = node["components"];
    int seen = 0;
    // The type is compared first, so seen counts only matching entries: occurrence 1 is the second
    // one of that type.
    for (Json& entry : list)
        if (entry.is_object() && entry.value("type", std::string()) == type && seen++ == occurrence)
            return &entry;
    if (!create)
        return nullptr;
    // One entry is added whatever occurrence was asked for; gaps are not filled.
    list.push_back(Json{{"type", type}});
    return &list.back();
}

std::string LevelDocument::NewLevelText(const std::string& name) {
    // The same shape scripts/gen-levels writes: a road of points 2 m apart, stars 1.6 m over
    // its top, the finish on it.
    constexpr double kHalfThick = 0.5;
    Json points = Json::array();
    // Both ends are included, which makes 71 points, from z -10 to z 130.
    for (int z = -10; z <= 130; z += 2)
        points.push_back(Json::array({0, 0.0, static_cast<double>(z)}));
    // Nested braces whose pairs start with a string become JSON objects; lists are spelled with
    // Json::array to keep them arrays. The DrawCube's reference starts at the map's root and names
    // this road, so Rename keeps it in step when the road is renamed.
    Json road = {
        {"name", "Road0"},
        {"layer", "Ground"},
        {"components", Json::array({
                           {{"type", "LineRenderer"},
                            {"useWorldSpace", false},
                            {"startWidth", 0.1},
                            {"endWidth", 0.1},
                            {"enabled", false},
                            {"positions", points}},
                           {{"type", "MeshFilter"}},
                           {{"type", "MeshRenderer"}, {"materials", Json::array({"Materials/Track"})}},
                           {{"type", "MeshCollider"}},
                           {{"type", "DrawCube"},
                            {"mat", "Materials/Track"},
                            {"cubeX", 1.6},
                            {"cubeY", kHalfThick},
                            {"lineRenderer", {{"ref", "Road0#LineRenderer"}}}},
                           {{"type", "MapLineConfig"}},
                       })}};
    Json children = Json::array({road});
    // The stars stand at z 30, 60 and 90, each at height 0.5 + 1.6 = 2.1.
    for (int i = 0; i < 3; ++i)
        children.push_back(
            {{"name", "Star" + std::to_string(i)},
             {"transform", {{"position", Json::array({0, kHalfThick + 1.6, 30.0 + 30.0 * i})}}},
             {"components", Json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.0}},
                                         {{"type", "StarCon"}}})}});
    // The box is 6 high and its centre is 3 up, so it stands on the road's top and reaches from y
    // 0.5 to 6.5.
    children.push_back({{"name", "FinishPoint"},
                        {"transform", {{"position", Json::array({0, kHalfThick, 120.0})}}},
                        {"components", Json::array({{{"type", "BoxCollider"},
                                                     {"isTrigger", true},
                                                     {"size", Json::array({3, 6, 1})},
                                                     {"center", Json::array({0, 3, 0})}},
                                                    {{"type", "FinishPointCon"}}})}});
    // minZ and maxZ repeat the z of the road's first and last point, so they have to change
    // together with the loop above.
    Json map = {{"comment", "A new level, made in the level editor."},
                {"name", name},
                {"components", Json::array({{{"type", "MapInfo"},
                                             {"minZ", -10},
                                             {"maxZ", 130},
                                             {"minY", -2},
                                             {"maxY", 4},
                                             {"startPosition", Json::array({0, 1.4, 4})},
                                             {"levelTime", Json::array({40, 30, 25})}}})},
                {"children", children}};
    // Uses the same indent and final newline as Text, so a new level that is loaded and saved
    // unedited keeps its layout.
    return map.dump(1, ' ', false) + "\n";
}
