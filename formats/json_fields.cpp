/*
 * Looks up keys of a JSON object, treating an absent key and a JSON null alike as nothing. A value
 * of the wrong kind is refused with an InputError naming `where.key`.
 */
#include "formats/json_fields.h"

#include "formats/dataset.h"

namespace formats {

using nlohmann::json;

const json* field(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

const json& list_at(const json& object, const char* key, const std::string& where) {
    // This is a function-local static, so the reference returned for a missing list stays valid
    // after the call.
    static const json EMPTY = json::array();
    const json* value = field(object, key);
    if (!value) return EMPTY;
    if (!value->is_array()) throw InputError(where + "." + key + ": expected a list");
    return *value;
}

std::string text_at(const json& object, const char* key, const std::string& where) {
    const json* value = field(object, key);
    if (!value) return "";
    if (!value->is_string()) throw InputError(where + "." + key + ": expected a string");
    return *value;
}

}  // namespace formats
