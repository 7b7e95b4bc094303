/*
 * Turns JSON templates and scene files into live game objects in two steps. Build walks a tree,
 * creates the objects and components and sets their plain fields, while references and method
 * bindings go into queues. Finish then looks up the queued paths, fills in the fields and wakes
 * the new objects, so it has to come after the last Build. Instantiate does this for one template
 * and BuildScene for all roots of a scene. Wrong content is reported with its file and JSON path,
 * and the rest of the tree is still built.
 */
#include "platform/core/Template.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

using json = nlohmann::json;

Template::~Template() = default;

namespace {

std::string Describe(const json& v) {
    return ContentJson::Describe(v);
}

// A number of content: finite and within what any field holds (kContentNumberLimit); 1e308 would
// turn into inf, then NaN positions.
bool ContentFloat(const json& v, float& out) {
    double d = 0;
    if (!ContentJson::NumberWithin(v, -kContentNumberLimit, kContentNumberLimit, &d))
        return false;
    out = static_cast<float>(d);
    return true;
}

// The cast holds because Parse stores a json in the template's tree.
const json& TreeOf(const Template& t) { return *static_cast<const json*>(t.tree()); }

// Where paths inside one template file are resolved from.
struct Scope {
    // Content errors found in this scope name this file.
    std::string file;
    GameObject* root = nullptr;           // the template's root object
    std::vector<GameObject*>* sceneRoots = nullptr; // scene files: paths start at a root's name
};

// A reference to be looked up in Finish, because its target may stand later in the tree than the
// component that holds it. The component is kept as a Ref, so one that is gone by then is skipped.
struct PendingRef {
    Ref<Component> component;
    const FieldInfo* field;
    // An empty path, from a null list entry or an empty "ref" string, assigns null without an
    // error.
    std::string path;
    std::string jsonPath;
    const Scope* scope;
};

// A method binding waiting for Finish, for the same reason as a PendingRef.
struct PendingBinding {
    Ref<Component> component;
    const FieldInfo* field;
    size_t index; // position in a binding list; 0 for a single binding
    // A copy, not a pointer into the tree: BuildNode holds a nested template only until it
    // returns, and this is read later, in Finish.
    json spec;
    std::string jsonPath;
    const Scope* scope;
};

// Holds the state of one instantiation: one or more Build calls, then a single Finish. The queues
// point into m_scopes, so the Builder must live until Finish is done.
class Builder {
public:
    explicit Builder(Scene& scene) : m_scene(scene) {}

    GameObject* Build(const json& node, Transform* parent, const std::string& file, const std::string& jsonPath,
                      std::vector<GameObject*>* sceneRoots = nullptr);
    void Finish();
    const std::vector<GameObject*>& created() const { return m_created; }

private:
    // `jsonPath` is one buffer for the whole walk: each child appends its part and takes it off
    // again, so a deep tree costs no copy of its path per level.
    GameObject* BuildNode(const json& node, Transform* parent, const Scope* outer, std::string& jsonPath,
                          bool isRoot);
    GameObject* NewObject(std::string name, Transform* parent);
    void ApplyObjectKeys(GameObject& go, const json& node, const Scope& scope, const std::string& jsonPath);
    void ApplyTransform(Transform& t, const json& node, const Scope& scope, const std::string& jsonPath);
    void ApplyComponents(GameObject& go, const json& list, const Scope& scope, const std::string& jsonPath, bool merge);
    void ApplyFields(Component& c, const TypeInfo& type, const json& entry, const Scope& scope, const std::string& jsonPath);
    // False when the value does not fit the field; *expected then says what would (left as it is
    // for a value of the wrong kind altogether).
    bool SetValue(Component& c, const FieldInfo& f, const json& v, const Scope& scope,
                  const std::string& jsonPath, std::string* expected);
    // An override of a nested template's reference or binding replaces what the nested file asked for.
    void DropPending(const Component& c, const FieldInfo& f);
    Object* Resolve(const std::string& path, const FieldInfo* field, const Scope& scope, const std::string& jsonPath,
                    std::string_view what);

    Scene& m_scene;
    // Held by pointer so that a Scope keeps its address while the vector grows; the queued
    // references and bindings refer to it.
    std::vector<std::unique_ptr<Scope>> m_scopes;
    std::vector<PendingRef> m_refs;
    std::vector<PendingBinding> m_bindings;
    // In order of creation, which puts a parent ahead of its children. Finish wakes the objects in
    // this order.
    std::vector<GameObject*> m_created;
    // How many template files are open inside one another at this moment; plain children do not
    // count.
    int m_depth = 0;
};

GameObject* Builder::NewObject(std::string name, Transform* parent) {
    // Roots go into the active scene, which is the scene being built when a scene loads.
    (void)m_scene;
    GameObject* go = GameObject::Create(std::move(name), parent);
    m_created.push_back(go);
    return go;
}

// Gives the node a scope of its own. Without sceneRoots the object built becomes the scope's root
// and paths start there. With sceneRoots no root is set, and paths are looked up by root name in
// the caller's list, which may still grow until Finish runs.
GameObject* Builder::Build(const json& node, Transform* parent, const std::string& file, const std::string& jsonPath,
                           std::vector<GameObject*>* sceneRoots) {
    auto scope = std::make_unique<Scope>();
    scope->file = file;
    scope->sceneRoots = sceneRoots;
    const Scope* s = scope.get();
    m_scopes.push_back(std::move(scope));
    std::string path = jsonPath;
    return BuildNode(node, parent, s, path, sceneRoots == nullptr);
}

// Builds one node and everything under it. Null means that no object came of this node, and its
// "children" are then not looked at. `outer` is the scope of the file the node is written in,
// which sets both how its paths resolve and which file its errors name.
GameObject* Builder::BuildNode(const json& node, Transform* parent, const Scope* outer, std::string& jsonPath,
                               bool isRoot) {
    if (!node.is_object()) {
        ContentError::Report(outer->file, jsonPath, "an object", Describe(node));
        return nullptr;
    }
    GameObject* go = nullptr;
    if (auto it = node.find("template"); it != node.end()) {
        // A nested template: built from its own file, then the keys given here override it.
        if (!it->is_string()) {
            ContentError::Report(outer->file, jsonPath + ".template", "a resource path string", Describe(*it));
            return nullptr;
        }
        const std::string path = it->get<std::string>();
        // Each way out after this increment has to take it back, or siblings built later would
        // start too deep. A template with itself as its one child gets 16 copies nested inside it;
        // the 17th is reported and left out.
        if (++m_depth > 16) {
            --m_depth;
            ContentError::Report(outer->file, jsonPath + ".template", "templates nested at most 16 deep",
                                 "\"" + path + "\" (a template that contains itself?)");
            return nullptr;
        }
        // TryLoad: the content error below names the path, one line is enough.
        std::shared_ptr<Template> nested = Resources::TryLoad<Template>(path);
        if (!nested) {
            --m_depth;
            ContentError::Report(outer->file, jsonPath + ".template", "an existing template", "\"" + path + "\"");
            return nullptr;
        }
        // The nested file gets its own scope, so its paths start at its own root and work the same
        // wherever the template is used.
        auto scope = std::make_unique<Scope>();
        scope->file = nested->file();
        Scope* inner = scope.get();
        m_scopes.push_back(std::move(scope));
        // Starts empty because errors inside the nested tree are located from the top of the
        // nested file.
        std::string nestedPath;
        go = BuildNode(TreeOf(*nested), parent, inner, nestedPath, true);
        --m_depth;
        if (!go)
            return nullptr;
        // A template whose root is another template: its own paths start at that copy.
        if (isRoot && !outer->root && !outer->sceneRoots)
            const_cast<Scope*>(outer)->root = go;
        // The overriding keys are written in the outer file, so their references resolve in the
        // outer scope, not in the nested template's. They come after the nested build and
        // therefore win over its values.
        ApplyObjectKeys(*go, node, *outer, jsonPath);
        if (auto t = node.find("transform"); t != node.end())
            ApplyTransform(*go->transform(), *t, *outer, jsonPath + ".transform");
        if (auto c = node.find("components"); c != node.end())
            ApplyComponents(*go, *c, *outer, jsonPath + ".components", true);
    } else {
        // A missing name leaves this default. A name that is not a string leaves it too, and
        // ApplyObjectKeys reports it.
        std::string name = "GameObject";
        if (auto n = node.find("name"); n != node.end() && n->is_string())
            name = n->get<std::string>();
        go = NewObject(std::move(name), parent);
        // A scope is made before its root object exists, so the root is filled in here, once. In a
        // scene file it stays null.
        Scope* scope = const_cast<Scope*>(outer);
        if (isRoot && !scope->root && !scope->sceneRoots)
            scope->root = go;
        ApplyObjectKeys(*go, node, *outer, jsonPath);
        if (auto t = node.find("transform"); t != node.end())
            ApplyTransform(*go->transform(), *t, *outer, jsonPath + ".transform");
        if (auto c = node.find("components"); c != node.end())
            ApplyComponents(*go, *c, *outer, jsonPath + ".components", false);
    }
    // Under a nested template these children are built in addition to those from its own file;
    // they do not replace or change them.
    if (auto ch = node.find("children"); ch != node.end()) {
        if (!ch->is_array()) {
            ContentError::Report(outer->file, jsonPath + ".children", "an array", Describe(*ch));
        } else {
            // With jsonPath at ".objects[2]" the length is 11. The first child is built under
            // ".objects[2].children[0]", then the resize cuts the text back to 11 characters for
            // the next one.
            const size_t length = jsonPath.size();
            for (size_t i = 0; i < ch->size(); ++i) {
                jsonPath.append(".children[").append(std::to_string(i)).append("]");
                // The result is not needed: a child that could not be built has been reported, and
                // its siblings go on.
                BuildNode((*ch)[i], go->transform(), outer, jsonPath, false);
                jsonPath.resize(length);
            }
        }
    }
    return go;
}

// Sets the keys that belong to the object itself. A bad value is reported and the object keeps
// what it had, which for an override is the nested template's value. Unknown keys are reported
// too, so a misspelt key does not pass unnoticed.
void Builder::ApplyObjectKeys(GameObject& go, const json& node, const Scope& scope, const std::string& jsonPath) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        const std::string path = jsonPath + "." + key;
        if (key == "name") {
            if (v.is_string())
                go.SetName(v.get<std::string>());
            else
                ContentError::Report(scope.file, path, "a string", Describe(v));
        } else if (key == "tag") {
            if (!v.is_string())
                ContentError::Report(scope.file, path, "a tag name", Describe(v));
            else if (!ProjectSettings::IsTag(v.get<std::string>()))
                ContentError::Report(scope.file, path, "a tag defined in ProjectSettings.json", Describe(v));
            else
                go.SetTag(v.get<std::string>());
        } else if (key == "layer") {
            // A value that is neither an integer nor a string leaves -1 here and fails the same
            // range check as a number such as 32.
            int layer = -1;
            if (v.is_number_integer())
                layer = v.get<int>();
            else if (v.is_string())
                layer = LayerMask::NameToLayer(v.get<std::string>());
            if (layer < 0 || layer > 31)
                ContentError::Report(scope.file, path, "a layer name or number 0..31", Describe(v));
            else
                go.SetLayer(layer);
        } else if (key == "active") {
            // Changed without a notification because references are not filled in yet; Finish
            // syncs the components when they are.
            if (v.is_boolean())
                go.SetActiveWithoutNotify(v.get<bool>());
            else
                ContentError::Report(scope.file, path, "true or false", Describe(v));
        } else if (key == "template" || key == "transform" || key == "components" || key == "children" ||
                   key == "comment") {
            // handled by the caller
        } else {
            ContentError::Report(scope.file, path,
                                 "one of name, tag, layer, active, transform, components, children, template",
                                 "\"" + key + "\"");
        }
    }
}

// Reads an array of exactly n numbers. On failure `out` may already hold the first few, so callers
// pass a local array and copy it only on success.
bool ReadFloats(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!ContentFloat(v[i], out[i]))
            return false;
    return true;
}

// Takes [x, y, z] or an object with x, y and z, whose other keys are ignored. `out` is written
// only on success: SetValue passes the component's own member, which must keep its value when the
// content is wrong.
bool ReadVector3(const json& v, Vector3& out) {
    float f[3];
    if (ReadFloats(v, f, 3)) {
        out = {f[0], f[1], f[2]};
        return true;
    }
    float x = 0, y = 0, z = 0;
    if (v.is_object() && v.contains("x") && v.contains("y") && v.contains("z") && ContentFloat(v["x"], x) &&
        ContentFloat(v["y"], y) && ContentFloat(v["z"], z)) {
        out = {x, y, z};
        return true;
    }
    return false;
}

// The number of elements decides the meaning: three are Euler degrees, four are a quaternion's x,
// y, z, w. The four need not have unit length, so [0, 0, 0, 2] becomes (0, 0, 0, 1). As in
// ReadVector3, a failure leaves `out` as it was.
bool ReadQuaternion(const json& v, Quaternion& out) {
    float f[4];
    if (ReadFloats(v, f, 3)) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
        return true;
    }
    if (ReadFloats(v, f, 4)) {
        // Computed in double, where the squares of very small floats do not vanish to zero.
        const double length =
            std::sqrt(double(f[0]) * f[0] + double(f[1]) * f[1] + double(f[2]) * f[2] + double(f[3]) * f[3]);
        if (!(length > 1e-6))
            return false; // no rotation at all: normalising it would give NaN
        out = Quaternion(f[0], f[1], f[2], f[3]).normalized();
        return true;
    }
    return false;
}

// Takes a hex string, three numbers or four. Three numbers mean an opaque colour: [1, 0.5, 0] gets
// alpha 1. Numbers are not held to 0..1 here; only the general content limit applies.
bool ReadColor(const json& v, Color& out) {
    if (v.is_string())
        return Color::FromHex(v.get<std::string>(), out);
    float f[4];
    if (ReadFloats(v, f, 3)) {
        out = Color(f[0], f[1], f[2], 1.0f);
        return true;
    }
    if (ReadFloats(v, f, 4)) {
        out = Color(f[0], f[1], f[2], f[3]);
        return true;
    }
    return false;
}

// Changes only the parts that are given. An override with just a position therefore keeps the
// rotation and scale of the nested template.
void Builder::ApplyTransform(Transform& t, const json& node, const Scope& scope, const std::string& jsonPath) {
    if (!node.is_object()) {
        ContentError::Report(scope.file, jsonPath, "an object with position, rotation, scale", Describe(node));
        return;
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string path = jsonPath + "." + it.key();
        const json& v = it.value();
        if (it.key() == "position") {
            Vector3 p;
            if (ReadVector3(v, p))
                t.SetLocalPosition(p);
            else
                ContentError::Report(scope.file, path, "[x, y, z]", Describe(v));
        } else if (it.key() == "rotation") {
            Quaternion q;
            if (ReadQuaternion(v, q))
                t.SetLocalRotation(q);
            else
                ContentError::Report(scope.file, path, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]",
                                     Describe(v));
        } else if (it.key() == "scale") {
            Vector3 s;
            // One number scales all three axes alike: 2 gives (2, 2, 2).
            float uniform = 0;
            if (v.is_number() && ContentFloat(v, uniform))
                t.SetLocalScale(Vector3(uniform, uniform, uniform));
            else if (!v.is_number() && ReadVector3(v, s))
                t.SetLocalScale(s);
            else
                ContentError::Report(scope.file, path, "[x, y, z] or a number", Describe(v));
        } else {
            ContentError::Report(scope.file, path, "position, rotation or scale", "\"" + it.key() + "\"");
        }
    }
}

// Works through the entries in list order; one that cannot be used is reported and skipped. With
// `merge`, used for overrides of a nested template, an entry changes the component of that type if
// the object has one. Without it each entry adds a component, so two entries of one type make two
// components. Transform is the exception in both cases.
void Builder::ApplyComponents(GameObject& go, const json& list, const Scope& scope, const std::string& jsonPath,
                              bool merge) {
    if (!list.is_array()) {
        ContentError::Report(scope.file, jsonPath, "an array of components", Describe(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const std::string path = jsonPath + "[" + std::to_string(i) + "]";
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            ContentError::Report(scope.file, path + ".type", "a component type name", Describe(entry));
            continue;
        }
        const std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* type = ComponentRegistry::Find(typeName);
        // This test comes before the Transform case, so Transform must be registered with a create
        // function as well, although it is not called for it here.
        if (!type || !type->create) {
            ContentError::Report(scope.file, path + ".type", "a registered component type", "\"" + typeName + "\"");
            continue;
        }
        Component* c = nullptr;
        // An object has its Transform from the start, so an entry for it only sets fields.
        if (typeName == "Transform") {
            c = go.transform();
        } else if (merge) {
            c = go.GetComponent(typeName);
        }
        // In an override this is reached when the nested object has no component of the type; the
        // entry then adds one.
        if (!c)
            c = go.Attach(type->create(), false);
        if (auto e = entry.find("enabled"); e != entry.end()) {
            if (e->is_boolean())
                c->SetEnabledWithoutNotify(e->get<bool>());
            else
                ContentError::Report(scope.file, path + ".enabled", "true or false", Describe(*e));
        }
        ApplyFields(*c, *type, entry, scope, path);
    }
}

// Sets each field named in the entry and leaves the others at their present values. "type" and
// "enabled" were dealt with by ApplyComponents, and "comment" is for notes. A field that fails
// does not stop the ones after it.
void Builder::ApplyFields(Component& c, const TypeInfo& type, const json& entry, const Scope& scope,
                          const std::string& jsonPath) {
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "enabled" || key == "comment")
            continue;
        const std::string path = jsonPath + "." + key;
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            ContentError::Report(scope.file, path, "a field of " + type.name, "\"" + key + "\"");
            continue;
        }
        // Starts as the name of the field's kind, and SetValue may put something more exact in its
        // place. For an Int field limited to 0..10, a string is reported against the kind name,
        // but 12 against "a whole number 0..10".
        std::string expected = FieldKindName(f->kind);
        if (!SetValue(c, *f, it.value(), scope, path, &expected))
            ContentError::Report(scope.file, path, expected, Describe(it.value()));
    }
}

// All or nothing: the elements are gathered in a temporary list, so one bad element leaves the
// field's old list whole.
template <class T, class Read> bool ReadList(const json& v, std::vector<T>& out, Read read) {
    if (!v.is_array())
        return false;
    std::vector<T> tmp;
    tmp.reserve(v.size());
    for (const json& e : v) {
        T x{};
        if (!read(e, x))
            return false;
        tmp.push_back(x);
    }
    out = std::move(tmp);
    return true;
}

// Without this, Finish would still apply what the nested file queued: a null override would be
// undone, and a shortened binding list would be written past its end by the index of an old entry.
// Field and component must both match, since components of one type share their FieldInfo.
void Builder::DropPending(const Component& c, const FieldInfo& f) {
    std::erase_if(m_refs, [&](const PendingRef& r) { return r.field == &f && r.component.Get() == &c; });
    std::erase_if(m_bindings, [&](const PendingBinding& b) { return b.field == &f && b.component.Get() == &c; });
}

// "0..10000", or "within ±1e9" for the range every number has.
std::string RangeText(double lo, double hi) {
    if (lo == -kContentNumberLimit && hi == kContentNumberLimit)
        return "within \u00b11e9";
    const auto text = [](double x) {
        char buf[32];
        // Ten digits are enough to print 2147483647 in full; the default six of %g would show
        // 2.14748e+09.
        std::snprintf(buf, sizeof buf, "%.10g", x);
        return std::string(buf);
    };
    return text(lo) + ".." + text(hi);
}

// Plain values and assets are set at once. References and bindings are only checked for shape and
// queued, as their targets may not be built yet. A false result makes ApplyFields report the
// value, so a case that has reported its own error returns true.
bool Builder::SetValue(Component& c, const FieldInfo& f, const json& v, const Scope& scope,
                       const std::string& jsonPath, std::string* expected) {
    // The reference and asset kinds go through assignRef, assignAsset and clearList and do not use
    // `at`. The other kinds, bindings among them, need an address.
    void* at = f.address ? f.address(c) : nullptr;
    switch (f.kind) {
    case FieldKind::Bool:
        if (!v.is_boolean())
            return false;
        *static_cast<bool*>(at) = v.get<bool>();
        return true;
    case FieldKind::Int: {
        if (!v.is_number())
            return false;
        // Whole and inside what the member holds (narrow enums may be unsigned) and what the field
        // allows; anything else is reported instead of silently wrapping.
        const double d = v.get<double>();
        // The limits cover signed and unsigned members of the same size, then the field's own
        // limits narrow them. One byte gives -128..255, and a field with min 0 and max 5 ends at
        // 0..5. An 8-byte member gets the 32-bit limits as well.
        const double lo = std::max(f.min, f.intSize == 1   ? -128.0
                                          : f.intSize == 2 ? -32768.0
                                                           : -2147483648.0);
        const double hi = std::min(f.max, f.intSize == 1 ? 255.0 : f.intSize == 2 ? 65535.0 : 2147483647.0);
        // 3.0 counts as a whole number, 3.5 does not. The range test is written as a negation so
        // that a NaN would fail it too.
        if (!(d >= lo && d <= hi) || d != std::floor(d)) {
            *expected = "a whole number " + RangeText(lo, hi);
            return false;
        }
        const long long i = static_cast<long long>(d);
        // Writes exactly as many bytes as the member has, so its neighbours are not touched. The
        // signed cast keeps the bits: 200 in one byte is stored as -56, which an unsigned member
        // reads back as 200.
        switch (f.intSize) {
        case 1: *static_cast<int8_t*>(at) = static_cast<int8_t>(i); break;
        case 2: *static_cast<int16_t*>(at) = static_cast<int16_t>(i); break;
        case 8: *static_cast<int64_t*>(at) = static_cast<int64_t>(i); break;
        default: *static_cast<int32_t*>(at) = static_cast<int32_t>(i); break;
        }
        return true;
    }
    case FieldKind::Float: {
        double d = 0;
        if (!v.is_number())
            return false;
        if (!ContentJson::NumberWithin(v, f.min, f.max, &d)) {
            *expected = "a number " + RangeText(f.min, f.max);
            return false;
        }
        *static_cast<float*>(at) = static_cast<float>(d);
        return true;
    }
    case FieldKind::String:
        if (!v.is_string())
            return false;
        *static_cast<std::string*>(at) = v.get<std::string>();
        return true;
    case FieldKind::Vector2: {
        float a[2];
        if (!ReadFloats(v, a, 2))
            return false;
        *static_cast<Vector2*>(at) = Vector2(a[0], a[1]);
        return true;
    }
    // Written straight into the member, which relies on ReadVector3 leaving it alone when it
    // fails.
    case FieldKind::Vector3: return ReadVector3(v, *static_cast<Vector3*>(at));
    case FieldKind::Vector4: {
        float a[4];
        if (!ReadFloats(v, a, 4))
            return false;
        *static_cast<Vector4*>(at) = Vector4(a[0], a[1], a[2], a[3]);
        return true;
    }
    case FieldKind::Quaternion: return ReadQuaternion(v, *static_cast<Quaternion*>(at));
    case FieldKind::Color: return ReadColor(v, *static_cast<Color*>(at));
    case FieldKind::Rect: {
        float a[4];
        if (!ReadFloats(v, a, 4))
            return false;
        *static_cast<Rect*>(at) = Rect{a[0], a[1], a[2], a[3]};
        return true;
    }
    // Stricter than a single Int: the elements must be written as integers, so 3.0 is refused
    // here. The range is put into *expected beforehand, so a value that is not an array is
    // reported with it as well.
    case FieldKind::IntList:
        *expected = "an array of whole numbers " + RangeText(f.min, f.max);
        return ReadList<int>(v, *static_cast<std::vector<int>*>(at), [&f](const json& e, int& x) {
            double d = 0;
            if (!e.is_number_integer() || !ContentJson::NumberWithin(e, f.min, f.max, &d))
                return false;
            x = static_cast<int>(d);
            return true;
        });
    case FieldKind::FloatList:
        *expected = "an array of numbers " + RangeText(f.min, f.max);
        return ReadList<float>(v, *static_cast<std::vector<float>*>(at), [&f](const json& e, float& x) {
            double d = 0;
            if (!ContentJson::NumberWithin(e, f.min, f.max, &d))
                return false;
            x = static_cast<float>(d);
            return true;
        });
    case FieldKind::StringList:
        return ReadList<std::string>(v, *static_cast<std::vector<std::string>*>(at), [](const json& e, std::string& x) {
            if (!e.is_string())
                return false;
            x = e.get<std::string>();
            return true;
        });
    case FieldKind::BoolList: {
        if (!v.is_array())
            return false;
        std::vector<bool> tmp;
        for (const json& e : v) {
            if (!e.is_boolean())
                return false;
            tmp.push_back(e.get<bool>());
        }
        *static_cast<std::vector<bool>*>(at) = std::move(tmp);
        return true;
    }
    case FieldKind::Vector2List:
        return ReadList<Vector2>(v, *static_cast<std::vector<Vector2>*>(at), [](const json& e, Vector2& x) {
            float a[2];
            if (!ReadFloats(e, a, 2))
                return false;
            x = Vector2(a[0], a[1]);
            return true;
        });
    case FieldKind::Vector3List:
        return ReadList<Vector3>(v, *static_cast<std::vector<Vector3>*>(at), ReadVector3);
    case FieldKind::ColorList:
        return ReadList<Color>(v, *static_cast<std::vector<Color>*>(at), ReadColor);
    case FieldKind::ObjectRef:
        if (!v.is_null() && (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()))
            return false;
        // Comes after the shape check, so a malformed override leaves the nested template's
        // reference queued.
        DropPending(c, f);
        if (v.is_null()) {
            f.assignRef(c, nullptr);
            return true;
        }
        m_refs.push_back({Ref<Component>(&c), &f, v["ref"].get<std::string>(), jsonPath, &scope});
        return true;
    case FieldKind::ObjectRefList: {
        if (!v.is_array())
            return false;
        // The entire list is checked before anything is dropped or cleared, because there is no
        // way back after clearList.
        for (const json& e : v)
            if (!e.is_null() && (!e.is_object() || !e.contains("ref") || !e["ref"].is_string()))
                return false;
        DropPending(c, f);
        f.clearList(c);
        // Null entries are queued too, with an empty path. Finish works in queue order and assigns
        // null for them, so the later entries keep their places in the list.
        for (size_t i = 0; i < v.size(); ++i)
            m_refs.push_back({Ref<Component>(&c), &f, v[i].is_null() ? std::string() : v[i]["ref"].get<std::string>(),
                              jsonPath + "[" + std::to_string(i) + "]", &scope});
        return true;
    }
    case FieldKind::Asset: {
        if (v.is_null()) {
            f.assignAsset(c, nullptr);
            return true;
        }
        if (!v.is_string())
            return false;
        // A missing resource is reported here, with a more fitting text than the field's kind, and
        // the field becomes null. Returning true then keeps ApplyFields from reporting it a second
        // time.
        auto asset = Resources::LoadAsset(f.assetType, v.get<std::string>(), false);
        if (!asset)
            ContentError::Report(scope.file, jsonPath, "an existing resource", Describe(v));
        f.assignAsset(c, std::move(asset));
        return true;
    }
    case FieldKind::AssetList: {
        if (!v.is_array())
            return false;
        for (const json& e : v)
            if (!e.is_string() && !e.is_null())
                return false;
        f.clearList(c);
        // An entry that is null or cannot be loaded is still assigned, as null, so entry 2 of the
        // content stays entry 2 of the list.
        for (size_t i = 0; i < v.size(); ++i) {
            std::shared_ptr<Asset> asset;
            if (v[i].is_string()) {
                asset = Resources::LoadAsset(f.assetType, v[i].get<std::string>(), false);
                if (!asset)
                    ContentError::Report(scope.file, jsonPath + "[" + std::to_string(i) + "]", "an existing resource",
                                         Describe(v[i]));
            }
            f.assignAsset(c, std::move(asset));
        }
        return true;
    }
    case FieldKind::Binding:
        // Only the outer shape is checked here; "target", "method" and "arg" are checked in
        // Finish.
        if (!v.is_null() && !v.is_object())
            return false;
        DropPending(c, f);
        if (v.is_null()) {
            *static_cast<MethodBinding*>(at) = MethodBinding{};
            return true;
        }
        m_bindings.push_back({Ref<Component>(&c), &f, 0, v, jsonPath, &scope});
        return true;
    case FieldKind::BindingList: {
        if (!v.is_array())
            return false;
        DropPending(c, f);
        auto& list = *static_cast<std::vector<MethodBinding>*>(at);
        // The list gets its full size now, because Finish writes each binding by index. An entry
        // that turns out to be wrong leaves an empty binding in its slot.
        list.assign(v.size(), MethodBinding{});
        for (size_t i = 0; i < v.size(); ++i)
            m_bindings.push_back({Ref<Component>(&c), &f, i, v[i], jsonPath + "[" + std::to_string(i) + "]", &scope});
        return true;
    }
    }
    return false;
}

// Finds what a content path names, or reports the problem and returns null. `field` is null for
// binding targets, which have no field type to match. `what` is the wording for the error, such as
// "a reference".
Object* Builder::Resolve(const std::string& path, const FieldInfo* field, const Scope& scope,
                         const std::string& jsonPath, std::string_view what) {
    // "Body/Arm#Light" splits into the object path "Body/Arm" and the component type "Light". In a
    // template, Body is looked for below the root; in a scene file, Body is the name of a root and
    // only "Arm" is looked for below it.
    const size_t hash = path.find('#');
    const std::string objPath = path.substr(0, hash);
    const std::string typeName = hash == std::string::npos ? std::string() : path.substr(hash + 1);

    GameObject* go = nullptr;
    if (scope.sceneRoots) {
        const size_t slash = objPath.find('/');
        const std::string first = objPath.substr(0, slash);
        // The first root with the name is taken, so a later root of the same name cannot be
        // reached by a path.
        for (GameObject* r : *scope.sceneRoots)
            if (Object::Resolve(r->handle()) && r->name() == first) {
                go = r;
                break;
            }
        if (go && slash != std::string::npos) {
            Transform* t = go->transform()->Find(objPath.substr(slash + 1));
            go = t ? t->gameObject() : nullptr;
        }
    } else if (scope.root && Object::Resolve(scope.root->handle())) {
        Transform* t = scope.root->transform()->Find(objPath);
        go = t ? t->gameObject() : nullptr;
    }
    if (!go) {
        ContentError::Report(scope.file, jsonPath, std::string(what) + " that resolves inside the template",
                             "\"" + path + "\" (no such object)");
        return nullptr;
    }
    Object* found = nullptr;
    if (!typeName.empty()) {
        found = go->GetComponent(typeName);
        if (!found && typeName == "Transform")
            found = go->transform();
        if (!found) {
            ContentError::Report(scope.file, jsonPath, std::string(what) + " that resolves inside the template",
                                 "\"" + path + "\" (no " + typeName + " on that object)");
            return nullptr;
        }
        // Finding the named component is not enough: its type must also suit the field, or
        // assignRef would be given an object the field cannot hold.
        if (field && field->accepts && !field->accepts(found)) {
            ContentError::Report(scope.file, jsonPath, std::string("a reference of the field's type"),
                                 "\"" + path + "\" (a " + typeName + ")");
            return nullptr;
        }
        return found;
    }
    // With no type in the path, the field picks the component that suits it from the object.
    // Without a pick function, or for a binding target, the result is the object itself.
    if (field && field->pick) {
        found = field->pick(*go);
        if (!found)
            ContentError::Report(scope.file, jsonPath, "a reference of the field's type",
                                 "\"" + path + "\" (that object has no such component)");
        return found;
    }
    return go;
}

// Runs in a fixed order: references, then bindings, then waking. Components must not wake earlier,
// or they could see fields that are still empty or point at objects not yet set up.
void Builder::Finish() {
    for (const PendingRef& r : m_refs) {
        Component* c = r.component.Get();
        if (!c)
            continue;
        // A path that does not resolve has been reported by Resolve and assigns null, so the field
        // does not keep an older value and a list keeps its length.
        Object* target = r.path.empty() ? nullptr : Resolve(r.path, r.field, *r.scope, r.jsonPath, "a reference");
        r.field->assignRef(*c, target);
    }
    for (const PendingBinding& b : m_bindings) {
        Component* c = b.component.Get();
        if (!c)
            continue;
        // Starts empty and is written to the field whatever happens below, so a binding with an
        // error ends up empty rather than keeping an earlier one.
        MethodBinding binding;
        const json& spec = b.spec;
        const Scope& scope = *b.scope;
        // A binding list entry that is null or not an object also ends up here, since SetValue
        // queues list entries unchecked.
        if (!spec.contains("target") || !spec["target"].is_string() || !spec.contains("method") ||
            !spec["method"].is_string()) {
            ContentError::Report(scope.file, b.jsonPath, "{\"target\": path, \"method\": name, \"arg\": value}",
                                 Describe(spec));
        } else if (Object* o = Resolve(spec["target"].get<std::string>(), nullptr, scope, b.jsonPath + ".target",
                                       "a target")) {
            // A method needs a component, so the target path has to name one, as in
            // "Door#Animator". A path without "#" resolves to the game object, the cast gives
            // null, and the error says "a method of a component".
            Component* target = dynamic_cast<Component*>(o);
            const TypeInfo* type = target ? ComponentRegistry::TypeOf(*target) : nullptr;
            const std::string method = spec["method"].get<std::string>();
            const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
            if (!m) {
                ContentError::Report(scope.file, b.jsonPath + ".method",
                                     "a method of " + (type ? type->name : std::string("a component")),
                                     "\"" + method + "\"");
            } else {
                binding.target = Ref<Component>(target);
                binding.method = m;
                // A missing "arg" reads as null, which suits a method without an argument and
                // fails the check for the other kinds. For a method without one, an "arg" that is
                // given is ignored.
                const json arg = spec.value("arg", json());
                bool ok = true;
                switch (m->arg) {
                case MethodArgKind::None: break;
                case MethodArgKind::Bool: ok = arg.is_boolean(); if (ok) binding.arg = arg.get<bool>(); break;
                case MethodArgKind::Int: ok = arg.is_number_integer(); if (ok) binding.arg = arg.get<int>(); break;
                // Takes whole numbers as well: 2 is passed as 2.0, whereas the Int case refuses
                // 2.0.
                case MethodArgKind::Float: ok = arg.is_number(); if (ok) binding.arg = arg.get<float>(); break;
                case MethodArgKind::String: ok = arg.is_string(); if (ok) binding.arg = arg.get<std::string>(); break;
                }
                if (!ok) {
                    ContentError::Report(scope.file, b.jsonPath + ".arg", "an argument of the method's type",
                                         Describe(arg));
                    // Target and method were already set above; clearing them prevents a call with
                    // an argument that was never given.
                    binding = {};
                }
            }
        }
        // For a list, b.index is in range because SetValue sized the list and DropPending removed
        // the entries queued for an earlier one.
        void* at = b.field->address(*c);
        if (b.field->kind == FieldKind::Binding)
            *static_cast<MethodBinding*>(at) = binding;
        else
            (*static_cast<std::vector<MethodBinding>*>(at))[b.index] = binding;
    }
    // Everything is in place: wake the new objects, parents first.
    Engine* engine = Engine::Current();
    // Refs rather than plain pointers: an object that is gone when its turn comes is skipped
    // instead of being read after its end.
    std::vector<Ref<GameObject>> order;
    order.reserve(m_created.size());
    for (GameObject* g : m_created)
        order.emplace_back(g);
    for (const auto& ref : order)
        if (GameObject* g = ref.Get()) {
            // The components are noted before the first one is synced, so a change to the object's
            // component list during a sync cannot break the loop.
            std::vector<Ref<Component>> comps;
            for (const auto& c : g->components())
                comps.emplace_back(c.get());
            for (const auto& c : comps)
                engine->SyncComponent(c.Get());
        }
}

} // namespace

// Turns JSON text into a template, or reports the error and returns null. Only the syntax is
// checked: a file holding just an array is accepted here and reported when it is built.
// fileForMessages is kept as the template's file name for later errors.
std::shared_ptr<Template> Template::Parse(std::string_view text, std::string_view fileForMessages) {
    // Nesting is bounded here, once: building objects, copying and printing a tree all recurse.
    std::string error;
    json tree = ContentJson::Parse(text, &error);
    if (tree.is_discarded()) {
        ContentError::ReportMessage(fileForMessages, error);
        return nullptr;
    }
    auto t = std::shared_ptr<Template>(new Template());
    t->m_file = std::string(fileForMessages);
    // The tree is const from here on. Building only reads it, so one template can be instantiated
    // any number of times.
    t->m_tree = std::make_shared<const json>(std::move(tree));
    return t;
}

// Null when the file cannot be read within the size limit for content or does not parse. The text
// is read from filePath, while messages show fileForMessages.
std::shared_ptr<Template> Template::LoadFile(const std::string& filePath, std::string_view fileForMessages) {
    std::string text;
    if (!OutsideFile::ReadContent(filePath, fileForMessages, OutsideFile::kContentBytes, &text))
        return nullptr;
    return Parse(text, fileForMessages);
}

// Returns null without a template, when the root could not be built, or when the new object is
// already gone after waking. If only a child or a field was wrong, the object is still returned.
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent, bool worldPositionStays) {
    if (!tpl)
        return nullptr;
    Engine* engine = Engine::Current();
    Scene& scene = parent ? *parent->gameObject()->scene() : *engine->activeScene();
    Builder b(scene);
    GameObject* go = b.Build(TreeOf(*tpl), parent, tpl->file(), "");
    if (!go)
        return nullptr;
    // Take a template position of (1, 0, 0) and an unrotated, unscaled parent at (5, 0, 0). With
    // worldPositionStays the object stands at world (1, 0, 0); without it, at (6, 0, 0). The scale
    // stays local either way.
    if (parent && worldPositionStays) {
        // The template's own pose is taken as a world pose.
        Transform* t = go->transform();
        t->SetPositionAndRotation(t->localPosition(), t->localRotation());
    }
    b.Finish();
    // Waking the object may have destroyed it, so its handle is looked up again before the pointer
    // is handed out.
    return Object::Resolve(go->handle()) ? go : nullptr;
}

GameObject* Instantiate(const std::shared_ptr<Template>& tpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!tpl)
        return nullptr;
    Engine* engine = Engine::Current();
    Scene& scene = parent ? *parent->gameObject()->scene() : *engine->activeScene();
    Builder b(scene);
    GameObject* go = b.Build(TreeOf(*tpl), parent, tpl->file(), "");
    if (!go)
        return nullptr;
    // Replaces the position and rotation from the template but keeps its scale. It is done before
    // Finish so that components already find the object in its final place when they wake.
    go->transform()->SetPositionAndRotation(position, rotation);
    b.Finish();
    return Object::Resolve(go->handle()) ? go : nullptr;
}

// Gives null when the resource does not load.
GameObject* InstantiatePath(std::string_view resourcePath, Transform* parent) {
    auto tpl = Resources::Load<Template>(resourcePath);
    return tpl ? Instantiate(tpl, parent) : nullptr;
}

// Fills a scene from a file with an "objects" array and optional "settings". The settings are
// stored first, so they are kept even when "objects" is missing or wrong.
void BuildScene(const Template& source, Scene& scene) {
    const json& tree = TreeOf(source);
    if (!tree.is_object()) {
        ContentError::Report(source.file(), "", "a scene object with \"objects\"", Describe(tree));
        return;
    }
    if (auto s = tree.find("settings"); s != tree.end())
        scene.SetSettingsJson(s->dump());
    auto objects = tree.find("objects");
    if (objects == tree.end() || !objects->is_array()) {
        ContentError::Report(source.file(), ".objects", "an array of objects",
                             objects == tree.end() ? "nothing" : Describe(*objects));
        return;
    }
    Builder b(scene);
    // Each root's scope points to this list, so it has to outlive Finish. It grows as the roots
    // are built, and a root that could not be built is not in it.
    std::vector<GameObject*> roots;
    for (size_t i = 0; i < objects->size(); ++i)
        if (GameObject* go = b.Build((*objects)[i], nullptr, source.file(), ".objects[" + std::to_string(i) + "]", &roots))
            roots.push_back(go);
    // Called once, after all roots exist, so a reference in the first root can name an object
    // under the last.
    b.Finish();
}
