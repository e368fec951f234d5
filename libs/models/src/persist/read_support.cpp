#include "read_support.hpp"

#include <cmath>
#include <limits>

namespace tarvine::models::persist::reading {

Read<std::optional<std::string>> read_optional_string(const JsonValue& v) {
    if (v.is_null()) {
        return std::optional<std::string>{};
    }
    if (const auto* s = v.get_if<std::string>()) {
        return std::optional<std::string>{*s};
    }
    return Fail(invalid_type(v, "a string"));
}

bool number_to_f32(const JsonValue& v, float& out) {
    switch (v.kind()) {
        case JsonValue::Kind::Unsigned: out = static_cast<float>(*v.get_if<std::uint64_t>()); return true;
        case JsonValue::Kind::Signed: out = static_cast<float>(*v.get_if<std::int64_t>()); return true;
        case JsonValue::Kind::Float: {
            auto f = read_f32(v);
            if (!f) return false;
            out = *f;
            return true;
        }
        default: return false;
    }
}

Read<VariantKey> split_variant(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) {
        return VariantKey{*s, nullptr};
    }
    if (const auto* o = v.get_if<JsonObject>()) {
        if (o->size() != 1) {
            return Fail(invalid_value_text("map", "map with a single key"));
        }
        const JsonMember& m = *o->begin();
        return VariantKey{m.key, &m.value};
    }
    return Fail(invalid_type(v, "string or map"));
}

Read<std::size_t> variant_index(std::string_view name, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    return Fail(unknown_variant(name, names));
}

Read<std::size_t> read_unit_enum(const JsonValue& v, std::span<const std::string_view> names) {
    auto key = split_variant(v);
    if (!key) {
        return Fail(std::move(key.error()));
    }
    auto index = variant_index(key->name, names);
    if (!index) {
        return index;
    }
    if (key->payload != nullptr && !key->payload->is_null()) {
        return Fail(invalid_type(*key->payload, "unit"));
    }
    return index;
}

}  // namespace tarvine::models::persist::reading
