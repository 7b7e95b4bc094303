#pragma once
// Typed, bounded reads of the fields of a JSON object that came from outside (the records
// server's requests, its answers in the game): a field is taken only when it is there, of its
// type and within its bounds.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace JsonFields {
// The text as a JSON object; a null value when it is not one (or not JSON at all).
nlohmann::json Object(std::string_view text);
// A whole number from lo to hi.
bool Int(const nlohmann::json& object, const char* key, int64_t lo, int64_t hi, int64_t& out);
// A string of at most maxBytes.
bool Text(const nlohmann::json& object, const char* key, size_t maxBytes, std::string& out);
} // namespace JsonFields
