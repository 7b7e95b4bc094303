/*
 * Turns live component fields into the JSON values the map document stores. Read picks the
 * conversion by the field's kind; floats, alone or inside vectors, colours and lists, end up in
 * Number, which gets the old JSON value at the same index and decides on the spelling. The results
 * are new values, and the old tree is only read.
 */
#include "tools/editor/FieldJson.h"

#include "platform/core/Reflector.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

using Json = nlohmann::ordered_json;

namespace {
// Null when there is no old spelling to keep: no old array, or a new one that has grown past its
// end.
const Json* At(const Json* old, size_t i) {
    return old && old->is_array() && i < old->size() ? &(*old)[i] : nullptr;
}

Json FloatArray(std::initializer_list<float> values, const Json* old) {
    Json out = Json::array();
    size_t i = 0;
    for (float v : values)
        out.push_back(FieldJson::Number(v, At(old, i++)));
    return out;
}
} // namespace

Json FieldJson::Number(float value, const Json* old) {
    // Compared as floats, since the file's 0.1 read as a double does not equal 0.1f widened to a
    // double.
    if (old && old->is_number() && static_cast<float>(old->get<double>()) == value)
        return *old;
    // An integer in the file stays one while the value is whole: 3 changed to 5.0f gives 5,
    // changed to 5.5f gives 5.5.
    if (old && old->is_number_integer() && std::floor(value) == value && std::fabs(value) < 1e9f)
        return Json(static_cast<int64_t>(value));
    // The shortest text that reads back as this float, then as a double: 0.1f is written 0.1.
    char buf[32];
    // One byte is held back for the terminator strtod needs.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
    *end = '\0';
    return Json(ec == std::errc() ? std::strtod(buf, nullptr) : static_cast<double>(value));
}

Json FieldJson::Vector3Value(const Vector3& v, const Json* old) {
    return FloatArray({v.x, v.y, v.z}, old);
}

Json FieldJson::Vector3List(const std::vector<Vector3>& points, const Json* old) {
    Json out = Json::array();
    for (size_t i = 0; i < points.size(); ++i)
        out.push_back(Vector3Value(points[i], At(old, i)));
    return out;
}

std::optional<Json> FieldJson::Read(Component& c, const FieldInfo& f, const Json* old) {
    if (!f.address)
        return std::nullopt;
    void* p = f.address(c);
    switch (f.kind) {
    case FieldKind::Bool:
        return Json(*static_cast<bool*>(p));
    case FieldKind::Int:
        // Reading an integer of another width through an int pointer would take the wrong bytes,
        // so the file keeps its value.
        if (f.intSize != sizeof(int))
            return std::nullopt;
        return Json(*static_cast<int*>(p));
    case FieldKind::Float:
        return Number(*static_cast<float*>(p), old);
    case FieldKind::String:
        return Json(*static_cast<std::string*>(p));
    case FieldKind::Vector2: {
        const auto& v = *static_cast<Vector2*>(p);
        return FloatArray({v.x, v.y}, old);
    }
    case FieldKind::Vector3:
        return Vector3Value(*static_cast<Vector3*>(p), old);
    case FieldKind::Vector4: {
        const auto& v = *static_cast<Vector4*>(p);
        return FloatArray({v.x, v.y, v.z, v.w}, old);
    }
    case FieldKind::Color: {
        const auto& v = *static_cast<Color*>(p);
        return FloatArray({v.r, v.g, v.b, v.a}, old);
    }
    case FieldKind::IntList:
        return Json(*static_cast<std::vector<int>*>(p));
    case FieldKind::FloatList: {
        Json out = Json::array();
        const auto& list = *static_cast<std::vector<float>*>(p);
        for (size_t i = 0; i < list.size(); ++i)
            out.push_back(Number(list[i], At(old, i)));
        return out;
    }
    case FieldKind::Vector3List:
        return Vector3List(*static_cast<std::vector<Vector3>*>(p), old);
    case FieldKind::StringList:
        return Json(*static_cast<std::vector<std::string>*>(p));
    default:
        return std::nullopt;
    }
}
