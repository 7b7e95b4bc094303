/*
 * Reads JSON without exceptions and writes a field to the caller's variable only after its checks
 * pass, so a failed read leaves the old value there.
 */
#include "platform/services/JsonFields.h"

#include <nlohmann/json.hpp>

namespace JsonFields {
nlohmann::json Object(std::string_view text) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    return doc.is_object() ? doc : nlohmann::json();
}

bool Int(const nlohmann::json& object, const char* key, int64_t lo, int64_t hi, int64_t& out) {
    // find on a null value gives end, so what Object returns for bad text simply reads as having
    // no fields.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi)
        return false;
    out = it->get<int64_t>();
    return true;
}

bool Text(const nlohmann::json& object, const char* key, size_t maxBytes, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().size() > maxBytes)
        return false;
    out = it->get<std::string>();
    return true;
}
} // namespace JsonFields
