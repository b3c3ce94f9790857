// An EnzymeML document's JSON fields, read with null and absence alike, a wrong kind refused
// naming where it was: `where.key: expected a list` (or a string).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace formats {

// The key's value, or null where it is absent or null (or the object no object).
const nlohmann::json* field(const nlohmann::json& object, const char* key);

// The key's list, empty where absent. Throws InputError where it is no list.
const nlohmann::json& list_at(const nlohmann::json& object, const char* key,
                              const std::string& where);

// The key's text, "" where absent. Throws InputError where it is no string.
std::string text_at(const nlohmann::json& object, const char* key, const std::string& where);

}  // namespace formats
